#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace host {

namespace {

std::string PathOf(std::string_view path) { return std::string(path); }

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class PosixFileReader : public FileReader {
 public:
  explicit PosixFileReader(int fd) : fd_(fd) {}
  ~PosixFileReader() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) override {
    std::size_t got = 0;
    // What AtEnd looked ahead at comes first.
    const std::size_t fromPending = std::min(buffer.size(), pending_.size() - pendingAt_);
    if (fromPending > 0) std::memcpy(buffer.data(), pending_.data() + pendingAt_, fromPending);
    pendingAt_ += fromPending;
    got += fromPending;
    while (got < buffer.size()) {
      if (failed_) return std::nullopt;
      const ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        failed_ = true;
        return std::nullopt;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

  bool AtEnd() override {
    if (pendingAt_ < pending_.size()) return false;
    if (failed_) return false;  // the next Read reports the error
    pending_.resize(4096);
    pendingAt_ = 0;
    for (;;) {
      const ssize_t n = ::read(fd_, pending_.data(), pending_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failed_ = true;
        pending_.clear();
        return false;
      }
      pending_.resize(static_cast<std::size_t>(n));
      return n == 0;
    }
  }

  bool Close() override {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) == 0;
  }

 private:
  int fd_;
  bool failed_ = false;
  std::vector<std::uint8_t> pending_;
  std::size_t pendingAt_ = 0;
};

}  // namespace

namespace {

// The name of the directory part ("" for the current directory) and of the
// file part of a path.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The path with every symbolic link at its end followed to what it names;
// nullopt (errno ELOOP) for a chain that does not end.
std::optional<std::string> FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return path;
    if (static_cast<std::size_t>(n) >= buffer.size()) continue;  // grew meanwhile: read it again
    const std::string target(buffer.data(), static_cast<std::size_t>(n));
    path = (target.empty() || target.front() == '/') ? target : SplitPath(path).first + target;
  }
  errno = ELOOP;
  return std::nullopt;
}

// A path as the system takes it in one call: a path of PATH_MAX characters
// or more is walked to a directory piece by piece (each piece shorter), and
// the rest is named from there, so a long path reads as its relative form.
class ShortPath {
 public:
  explicit ShortPath(std::string path) : rest_(std::move(path)) {
    while (rest_.size() >= PATH_MAX) {
      const std::size_t slash = rest_.rfind('/', PATH_MAX - 1);
      if (slash == std::string::npos || slash == 0) {
        errno = ENAMETOOLONG;
        failed_ = true;
        return;
      }
      const int next = ::openat(dir_, rest_.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (dir_ >= 0) ::close(dir_);
      dir_ = next;
      if (next < 0) {
        failed_ = true;
        return;
      }
      rest_.erase(0, slash + 1);
    }
  }
  ~ShortPath() {
    if (dir_ >= 0) ::close(dir_);
  }
  ShortPath(const ShortPath&) = delete;
  ShortPath& operator=(const ShortPath&) = delete;

  // openat(2) and fstatat(2) over the path; -1 (errno set) when it cannot
  // be walked.
  int Open(int flags) const { return failed_ ? -1 : ::openat(dir_, rest_.c_str(), flags); }
  int Stat(struct stat& st) const { return failed_ ? -1 : ::fstatat(dir_, rest_.c_str(), &st, 0); }

 private:
  int dir_ = AT_FDCWD;
  std::string rest_;
  bool failed_ = false;
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True for ".BASE.<digits>.<digits>.tmp", the name of a temporary file
// that a write of BASE makes.
bool IsTemporaryOf(std::string_view name, std::string_view base) {
  if (name.size() < base.size() + 2 || name[0] != '.' || name.substr(1, base.size()) != base) return false;
  name.remove_prefix(base.size() + 1);
  for (int field = 0; field < 2; ++field) {
    if (name.empty() || name[0] != '.') return false;
    name.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0) return false;
    name.remove_prefix(digits);
  }
  return name == ".tmp";
}

// Removes the temporary files of earlier writes of the name that no writer
// holds locked: those of a write that was killed. A process id in the name
// proves nothing (ids are reused, directories shared); the lock does.
void RemoveAbandonedTemporaries(const std::string& dir, const std::string& base) {
  const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* listing = ::fdopendir(dirFd);
  if (listing == nullptr) {
    ::close(dirFd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryOf(entry->d_name, base)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named)) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(listing);
}

}  // namespace

class PosixFileWriter : public FileWriter {
 public:
  PosixFileWriter(std::string path, std::string tempPath, int fd)
      : path_(std::move(path)), tempPath_(std::move(tempPath)), fd_(fd) {}
  ~PosixFileWriter() override { Abandon(); }
  PosixFileWriter(const PosixFileWriter&) = delete;
  PosixFileWriter& operator=(const PosixFileWriter&) = delete;

  bool Write(std::span<const std::uint8_t> bytes) override {
    if (fd_ < 0 || failed_) return false;
    // A file-size limit fails the write with EFBIG (SIGXFSZ is ignored by
    // the program), like a full disk.
    if (!WriteAll(fd_, bytes.data(), bytes.size())) failed_ = true;
    return !failed_;
  }

  // The data reaches the disk before the rename, so that after a crash the
  // name holds either the old file or the whole new one. The lock on the
  // temporary file is held until it has its final name.
  bool Commit() override {
    if (fd_ < 0) return false;
    bool ok = !failed_;
    if (ok) ok = ::fsync(fd_) == 0;
    // What took the name meanwhile is replaced only when it is a regular
    // file too.
    struct stat now {};
    if (ok && ::lstat(path_.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) ok = false;
    if (ok) ok = ::rename(tempPath_.c_str(), path_.c_str()) == 0;
    if (ok) {
      tempPath_.clear();
      SyncDirectory();
    }
    Abandon();
    return ok;
  }

  void Abandon() override {
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  // The rename itself reaches the disk.
  void SyncDirectory() const {
    const std::string dir = SplitPath(path_).first;
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
  }

  std::string path_;
  std::string tempPath_;
  int fd_;
  bool failed_ = false;
};

bool PosixFileService::Exists(std::string_view path) {
  struct stat st {};
  return ShortPath(PathOf(path)).Stat(st) == 0;
}

FileKind PosixFileService::KindOf(std::string_view path) {
  struct stat st {};
  if (ShortPath(PathOf(path)).Stat(st) != 0) return FileKind::Missing;
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  if (S_ISDIR(st.st_mode)) return FileKind::Directory;
  return FileKind::Special;
}

std::unique_ptr<FileReader> PosixFileService::OpenForReading(std::string_view path) {
  // Non-blocking, so that a pipe without a writer cannot hang the program.
  const int fd = ::open(PathOf(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFileReader>(fd);
}

std::optional<std::vector<std::uint8_t>> PosixFileService::ReadWhole(std::string_view path) {
  auto reader = OpenForReading(path);
  if (!reader) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk{};
  for (;;) {
    const auto n = reader->Read(chunk);
    if (!n) return std::nullopt;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*n));
    if (*n < chunk.size()) break;
  }
  if (!reader->Close()) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::uint8_t>> PosixFileService::ReadUpTo(std::string_view path, std::size_t limit) {
  // Opened without waiting (a FIFO without a writer would hold the open
  // forever), then read waiting: a pipe is read to its end, however slowly
  // it is written.
  const int fd = ShortPath(PathOf(path)).Open(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  PosixFileReader reader(fd);
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::size_t got = 0;
  while (got < limit) {
    // Grown a chunk at a time, so that a short file costs what it holds.
    bytes.resize(std::min(limit, got + 65536));
    const auto n = reader.Read(std::span(bytes).subspan(got));
    if (!n) return std::nullopt;
    got += *n;
    if (got < bytes.size()) break;
  }
  bytes.resize(got);
  if (!reader.Close()) return std::nullopt;
  return bytes;
}

std::unique_ptr<FileWriter> PosixFileService::CreateForWriting(std::string_view pathText) {
  // Through a symbolic link the file it names is written, beside itself,
  // and the link stays; a dangling link creates the file it names.
  const auto followed = FollowLinks(PathOf(pathText));
  if (!followed) return nullptr;
  std::string path = *followed;
  const auto [dir, base] = SplitPath(path);
  if (base.empty() || base == "." || base == "..") {
    errno = EISDIR;
    return nullptr;
  }
  // An existing file is replaced only where it is a regular file that could
  // be written: not a directory, not a read-only file, not a pipe, device
  // or socket.
  struct stat old {};
  const bool replacing = ::lstat(path.c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) return nullptr;
  if (replacing) {
    if (S_ISDIR(old.st_mode)) {
      errno = EISDIR;
      return nullptr;
    }
    if (!S_ISREG(old.st_mode)) {
      errno = EINVAL;
      return nullptr;
    }
    if ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
      errno = EACCES;
      return nullptr;
    }
  }
  RemoveAbandonedTemporaries(dir, base);
  // A hidden temporary file in the same directory, so the rename stays on
  // one file system and directory listings do not show it. It is locked
  // while it is written, so that no later write takes it for abandoned.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp =
        dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    // Another write may have taken the new file for abandoned between its
    // creation and the lock, and removes it: then it is left to that write
    // and another name is taken. (Where the file system has no locks, no
    // write can remove another's file either.)
    struct stat made {};
    struct stat named {};
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (taken || ::fstat(fd, &made) != 0 || ::lstat(temp.c_str(), &named) != 0 || !SameFile(made, named)) {
      ::close(fd);
      continue;
    }
    // A replaced file keeps its owner where the system allows it, and its
    // permissions.
    if (replacing) {
      // Only root may give a file away; then the owner stays the writer's.
      const bool other_owner = made.st_uid != old.st_uid || made.st_gid != old.st_gid;
      [[maybe_unused]] const int owner_kept = other_owner ? ::fchown(fd, old.st_uid, old.st_gid) : 0;
      (void)::fchmod(fd, old.st_mode & 07777);
    }
    return std::make_unique<PosixFileWriter>(std::move(path), temp, fd);
  }
  return nullptr;
}

bool PosixFileService::Remove(std::string_view path) { return ::unlink(PathOf(path).c_str()) == 0; }

namespace {
FileService* installed = nullptr;
}

FileService& Files() {
  static PosixFileService posix;
  return installed ? *installed : posix;
}

void SetFiles(FileService* service) { installed = service; }

}  // namespace host
