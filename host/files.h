// File services for the programs: reading a file whole or record by record,
// writing a file safely (into a temporary file beside it, renamed over the
// old one only when everything is written), removing files and testing that
// they exist. Paths are passed as the program holds them (relative to the
// current directory, or absolute). A symbolic link stands for the file it
// names: writing through it replaces (or creates) that file and keeps the
// link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads up to buffer.size() bytes; the count read, or nullopt on an error.
  // Fewer bytes than asked means the end of the file was reached.
  virtual std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) = 0;
  // True when the read position is at the end of the file.
  virtual bool AtEnd() = 0;
  // Closes the file; false when closing failed.
  virtual bool Close() = 0;
};

// A file being written. Nothing is visible under the final name until Commit
// succeeds; destroying the writer without a commit removes what was written.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // False when the bytes could not all be written (a full disk, say).
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  bool Write(std::string_view text) {
    return Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  // Flushes the data to the disk and puts the file in place of any old one.
  // False on a failure; the old file is then as it was.
  virtual bool Commit() = 0;
  // Drops what was written; the old file stays as it was.
  virtual void Abandon() = 0;
};

// What a name stands for, symbolic links followed.
enum class FileKind {
  Missing,    // nothing (or a link that names nothing)
  Regular,    // a file that can be replaced
  Directory,  // never replaced
  Special,    // a pipe, a device or a socket: never replaced
};

class FileService {
 public:
  virtual ~FileService() = default;
  // True when a file or directory can be found under the name (a link
  // counts as what it names, so a dangling link finds nothing).
  virtual bool Exists(std::string_view path) = 0;
  virtual FileKind KindOf(std::string_view path) = 0;
  // nullptr when the file cannot be opened for reading.
  virtual std::unique_ptr<FileReader> OpenForReading(std::string_view path) = 0;
  // The whole file, or nullopt when it cannot be read.
  virtual std::optional<std::vector<std::uint8_t>> ReadWhole(std::string_view path) = 0;
  // At most limit bytes from the start of a file, a pipe or a device: read
  // to its end or to the limit, whichever comes first, so that an endless
  // input costs no more than the limit. A pipe's slow writer is waited for;
  // a FIFO without a writer reads as empty. nullopt when it cannot be read.
  virtual std::optional<std::vector<std::uint8_t>> ReadUpTo(std::string_view path, std::size_t limit) = 0;
  // nullptr when the file cannot be created (no such directory, no right to
  // write there, a read-only file, a directory) or when the name stands for
  // something that is not a regular file. Temporary files of earlier writes
  // of the same name that no writer holds any more are removed first.
  virtual std::unique_ptr<FileWriter> CreateForWriting(std::string_view path) = 0;
  // True when the file was removed.
  virtual bool Remove(std::string_view path) = 0;
};

// The files over POSIX.
class PosixFileService : public FileService {
 public:
  bool Exists(std::string_view path) override;
  FileKind KindOf(std::string_view path) override;
  std::unique_ptr<FileReader> OpenForReading(std::string_view path) override;
  std::optional<std::vector<std::uint8_t>> ReadWhole(std::string_view path) override;
  // Like Exists and KindOf, also takes a path longer than PATH_MAX.
  std::optional<std::vector<std::uint8_t>> ReadUpTo(std::string_view path, std::size_t limit) override;
  std::unique_ptr<FileWriter> CreateForWriting(std::string_view path) override;
  bool Remove(std::string_view path) override;
};

// The service the programs use: the POSIX one unless a test installed
// another. SetFiles(nullptr) goes back to the POSIX one.
FileService& Files();
void SetFiles(FileService* service);

}  // namespace host
