/*
 * Provides the directory services and the date on a POSIX system. Dirs() returns the service
 * installed with SetDirs, or else a built-in PosixDirectoryService. A search reads the current
 * directory entry by entry, filters the names with MatchesMask and returns them through
 * ListedName. Changing and creating directories both rely on OpenDirectory, which also follows
 * paths longer than one system call takes. Failures come back as false or an empty optional, while
 * Today returns a default Date.
 */
#include "host/dirs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <vector>

namespace host {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Glob matching with "*" and "?", case-insensitive for ASCII letters;
// iterative with one backtrack point, so no mask can make it slow.
bool Glob(std::string_view name, std::string_view mask) {
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      // The star first stands for nothing; its place is kept so that it can take more characters
      // later. A later star replaces this one.
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      // The star takes one more character and the mask is tried again behind it. For "*ab" and
      // "aab", b fails on the second a, so the star takes the first a and "ab" then fits.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

class PosixDirectorySearch : public DirectorySearch {
 public:
  explicit PosixDirectorySearch(std::string mask) : mask_(std::move(mask)), dir_(::opendir(".")) {
    failed_ = dir_ == nullptr;
  }
  ~PosixDirectorySearch() override {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  // A copy would hold the same DIR pointer and close it a second time.
  PosixDirectorySearch(const PosixDirectorySearch&) = delete;
  PosixDirectorySearch& operator=(const PosixDirectorySearch&) = delete;

  std::optional<std::string> Next() override {
    if (dir_ == nullptr) return std::nullopt;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir_);
      if (entry == nullptr) {
        ::closedir(dir_);
        // Null keeps the destructor from closing again and makes further calls report the end.
        dir_ = nullptr;
        return std::nullopt;
      }
      const std::string_view name(entry->d_name);
      // Leaves out hidden files along with "." and "..".
      if (name.empty() || name.front() == '.') continue;
      if (!MatchesMask(name, mask_)) continue;
      struct stat st {};
      // Looked up in the opened directory, so a change of the current directory during the search
      // does no harm. Flag 0 follows symbolic links: a link to a regular file is listed.
      if (::fstatat(::dirfd(dir_), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      return ListedName(name);
    }
  }

  bool Failed() const override { return failed_; }

 private:
  std::string mask_;
  DIR* dir_ = nullptr;
  // Set once, when opening fails. dir_ is also null after a finished search, so it could not tell
  // the two cases apart.
  bool failed_ = false;
};

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (Glob(name, mask)) return true;
  // As in DOS, ".*" at the end also fits names without a dot: "*.*" is tried again as "*" and then
  // finds "README".
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*") {
    return Glob(name, mask.substr(0, mask.size() - 2));
  }
  return false;
}

std::string ListedName(std::string_view name) {
  if (name.size() <= kListedNameWidth) return std::string(name);
  // One character is left for the mark, so the result is exactly kListedNameWidth long and no
  // longer the name on disk.
  std::string cut(name.substr(0, kListedNameWidth - 1));
  cut.push_back(kCutMark);
  return cut;
}

bool HasDrivePrefix(std::string_view entry) {
  if (entry.size() < 2 || entry[1] != ':') return false;
  const char c = entry[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::optional<std::string> PosixDirectoryService::CurrentDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    // Only a buffer that is too small is worth another try. It doubles from 4096 bytes up to 2 MiB
    // before the search for a fitting size ends.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

// POSIX has no drive letters, so no drive can be selected.
bool PosixDirectoryService::SelectDrive(char) { return false; }

namespace {

// Opens the directory a path names, however long the path: the system takes
// at most PATH_MAX characters at a time, so a longer one is followed in
// pieces that end at a slash, each from the directory the one before
// reached. The result is the same as the system's own lookup of the whole
// path. -1 with errno set when it names no directory that can be reached.
int OpenDirectory(std::string_view path) {
  int fd = AT_FDCWD;
  if (!path.empty() && path.front() == '/') {
    // O_PATH gives a handle that only marks the place, so the directory need not be readable.
    fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return fd;
  }
  constexpr std::size_t kPiece = PATH_MAX - 1;
  while (!path.empty()) {
    std::string_view piece = path;
    if (piece.size() > kPiece) {
      // One character more than a piece may hold is searched, so that a slash right behind a full
      // piece is found as well.
      const auto slash = path.substr(0, kPiece + 1).rfind('/');
      if (slash == std::string_view::npos || slash == 0) {
        if (fd != AT_FDCWD) ::close(fd);
        errno = ENAMETOOLONG;
        return -1;
      }
      piece = path.substr(0, slash);
    }
    // The slashes behind the piece are dropped too: openat would take a rest that begins with one
    // as absolute and ignore fd.
    path.remove_prefix(piece.size());
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const int next = ::openat(fd, std::string(piece).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Kept because close may change errno before the caller sees it.
    const int error = errno;
    if (fd != AT_FDCWD) ::close(fd);
    if (next < 0) {
      errno = error;
      return -1;
    }
    fd = next;
  }
  return fd;
}

}  // namespace

bool PosixDirectoryService::ChangeDirectory(std::string_view path) {
  if (HasDrivePrefix(path) || path.empty()) return false;
  const int fd = OpenDirectory(path);
  if (fd < 0) return false;
  const bool changed = fd == AT_FDCWD || ::fchdir(fd) == 0;
  if (fd != AT_FDCWD) ::close(fd);
  return changed;
}

bool PosixDirectoryService::CreateDirectory(std::string_view path) {
  if (HasDrivePrefix(path)) return false;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return false;
  // The new directory's name, made in its parent.
  const auto slash = path.rfind('/');
  // "a/b/c" gives the name "c" in parent "a/b", "/x" is made in the root, and "x" in the current
  // directory.
  const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (name.empty()) return false;  // the root
  int parent = AT_FDCWD;
  if (slash != std::string_view::npos) {
    parent = OpenDirectory(slash == 0 ? std::string_view("/") : path.substr(0, slash));
    if (parent < 0) return false;
  }
  const bool made = ::mkdirat(parent, name.c_str(), 0777) == 0;
  if (parent != AT_FDCWD) ::close(parent);
  return made;
}

std::unique_ptr<DirectorySearch> PosixDirectoryService::StartSearch(std::string_view mask) {
  return std::make_unique<PosixDirectorySearch>(std::string(mask));
}

std::optional<std::uint64_t> PosixDirectoryService::FreeBytes() {
  struct statvfs fs {};
  if (::statvfs(".", &fs) != 0) return std::nullopt;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Both are widened
  // before multiplying, so a large disk does not overflow a narrower type.
  return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
}

Date PosixDirectoryService::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return Date{};
  // The C library counts years from 1900 and months from 0, so 91, 2 and 7 become 1991, 3 and 7.
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {
DirectoryService* installed = nullptr;
}

DirectoryService& Dirs() {
  static PosixDirectoryService posix;
  return installed ? *installed : posix;
}

// Only the pointer is kept, so the service must live as long as it is installed; null brings the
// built-in one back.
void SetDirs(DirectoryService* service) { installed = service; }

}  // namespace host
