#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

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
  PosixFileReader(int fd, bool failClose) : fd_(fd), failClose_(failClose) {}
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
    const bool closed = fd >= 0 && ::close(fd) == 0;
    return closed && !failClose_;
  }

 private:
  int fd_;
  bool failClose_;
  bool failed_ = false;
  std::vector<std::uint8_t> pending_;
  std::size_t pendingAt_ = 0;
};

}  // namespace

class PosixFileWriter : public FileWriter {
 public:
  PosixFileWriter(PosixFileService& service, std::string path, std::string tempPath, int fd)
      : service_(service), path_(std::move(path)), tempPath_(std::move(tempPath)), fd_(fd) {}
  ~PosixFileWriter() override { Abandon(); }

  bool Write(std::span<const std::uint8_t> bytes) override {
    if (fd_ < 0 || failed_) return false;
    std::size_t size = bytes.size();
    auto& space = service_.faults_.diskSpace;
    bool full = false;
    if (space && size > *space) {
      size = *space;
      full = true;
    }
    if (!WriteAll(fd_, bytes.data(), size)) failed_ = true;
    if (space) *space -= size;
    if (full) {
      errno = ENOSPC;
      failed_ = true;
    }
    return !failed_;
  }

  // The data reaches the disk before the rename, so that after a crash the
  // name holds either the old file or the whole new one.
  bool Commit() override {
    if (fd_ < 0) return false;
    bool ok = !failed_ && !service_.faults_.failCommit;
    if (ok) ok = ::fsync(fd_) == 0;
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
    if (ok && ::rename(tempPath_.c_str(), path_.c_str()) == 0) {
      tempPath_.clear();
      return true;
    }
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    return false;
  }

  void Abandon() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }

 private:
  PosixFileService& service_;
  std::string path_;
  std::string tempPath_;
  int fd_;
  bool failed_ = false;
};

bool PosixFileService::Exists(std::string_view path) {
  struct stat st {};
  return ::lstat(PathOf(path).c_str(), &st) == 0;
}

std::unique_ptr<FileReader> PosixFileService::OpenForReading(std::string_view path) {
  // Non-blocking, so that a pipe without a writer cannot hang the program.
  const int fd = ::open(PathOf(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFileReader>(fd, faults_.failReadClose);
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

std::unique_ptr<FileWriter> PosixFileService::CreateForWriting(std::string_view pathText) {
  if (faults_.failCreate) {
    errno = EACCES;
    return nullptr;
  }
  std::string path = PathOf(pathText);
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") {
    errno = EISDIR;
    return nullptr;
  }
  // An existing file is replaced only where it could be written: not a
  // directory, not a read-only file.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) {
      errno = EISDIR;
      return nullptr;
    }
    if (S_ISREG(old.st_mode) && ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
      errno = EACCES;
      return nullptr;
    }
  }
  // A hidden temporary file in the same directory, so the rename stays on
  // one file system and directory listings do not show it.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp =
        dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    // A replaced file keeps its permissions.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
    return std::make_unique<PosixFileWriter>(*this, std::move(path), temp, fd);
  }
  return nullptr;
}

bool PosixFileService::Remove(std::string_view path) { return ::unlink(PathOf(path).c_str()) == 0; }

namespace {
FileService* installed = nullptr;
}

PosixFileService& PosixFiles() {
  static PosixFileService service;
  return service;
}

FileService& Files() { return installed ? *installed : PosixFiles(); }

void SetFiles(FileService* service) { installed = service; }

}  // namespace host
