// Directory services for the programs, as the PC's disk system offered them,
// over POSIX: the current directory, changing and creating directories
// (with the PC's drive-letter syntax understood: Linux has no drives), the
// search of the current directory for the regular files whose names match a
// DOS mask, the free space of the current file system and the system date.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The longest name a directory listing shows; longer names are cut to this
// width, their last character replaced by kCutMark.
inline constexpr std::size_t kListedNameWidth = 12;
inline constexpr char kCutMark = '\xAF';  // code page 437 "»"

// True when the name matches the DOS mask: "*" stands for any run of
// characters, "?" for one character, letters match either case, and a mask
// ending in ".*" also matches the name without an extension ("*.*" matches
// every name, "NEW.*" matches NEW).
bool MatchesMask(std::string_view name, std::string_view mask);
// The name as a listing shows it: unchanged up to kListedNameWidth
// characters, else its first characters and kCutMark.
std::string ListedName(std::string_view name);
// True when the entry begins with a drive letter and a colon ("C:", "a:\X").
bool HasDrivePrefix(std::string_view entry);

// One search of a directory, continued match by match in directory order.
class DirectorySearch {
 public:
  virtual ~DirectorySearch() = default;
  // The listed name of the next regular, not hidden file that matches, or
  // nullopt when there is none left.
  virtual std::optional<std::string> Next() = 0;
  // True when the directory could not be read at all.
  virtual bool Failed() const = 0;
};

struct Date {
  int year = 1980, month = 1, day = 1;
};

class DirectoryService {
 public:
  virtual ~DirectoryService() = default;
  // The current directory's path, or nullopt when the system cannot tell
  // (the directory was removed).
  virtual std::optional<std::string> CurrentDirectory() = 0;
  // Makes the drive named by the letter the default drive; false when no
  // such drive exists, and nothing changes. On Linux no drive exists.
  virtual bool SelectDrive(char letter) = 0;
  // False when the directory cannot be entered. A path with a drive prefix
  // names a drive that does not exist and always fails.
  virtual bool ChangeDirectory(std::string_view path) = 0;
  // False when the directory cannot be created; a drive prefix fails.
  virtual bool CreateDirectory(std::string_view path) = 0;
  // Starts a search of the current directory for the mask.
  virtual std::unique_ptr<DirectorySearch> StartSearch(std::string_view mask) = 0;
  // Bytes free for the user on the current directory's file system; nullopt
  // when the system does not say.
  virtual std::optional<std::uint64_t> FreeBytes() = 0;
  // Today's date in the local calendar.
  virtual Date Today() = 0;
};

// The services over POSIX.
class PosixDirectoryService : public DirectoryService {
 public:
  std::optional<std::string> CurrentDirectory() override;
  bool SelectDrive(char letter) override;
  bool ChangeDirectory(std::string_view path) override;
  bool CreateDirectory(std::string_view path) override;
  std::unique_ptr<DirectorySearch> StartSearch(std::string_view mask) override;
  std::optional<std::uint64_t> FreeBytes() override;
  Date Today() override;
};

// The service the programs use: the POSIX one unless a test installed
// another. SetDirs(nullptr) goes back to the POSIX one.
DirectoryService& Dirs();
void SetDirs(DirectoryService* service);

}  // namespace host
