// A scratch directory for tests that touch files: made fresh under /tmp
// (short enough for the builder's 64-character file name fields) and
// removed with everything in it at the end, however deep its tree or
// whatever permissions a test left on it. InScratchDir also works in it.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/ot.XXXXXX";
    if (::mkdtemp(name) == nullptr) return;
    char resolved[PATH_MAX];
    path_ = ::realpath(name, resolved) != nullptr ? resolved : name;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) RemoveContents(fd);
    ::rmdir(path_.c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Names in the directory, hidden ones included, in directory order.
  std::vector<std::string> Names(std::string_view sub = {}) const {
    std::vector<std::string> names;
    const std::string dir = sub.empty() ? path_ : File(sub);
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) {
      const std::string_view n(e->d_name);
      if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
    return names;
  }

 private:
  // Empties the directory open on fd and closes it. Works from descriptors,
  // so no path grows with the depth of the tree.
  static void RemoveContents(int fd) {
    ::fchmod(fd, 0700);
    DIR* d = ::fdopendir(fd);
    if (d == nullptr) {
      ::close(fd);
      return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
      const std::string_view n(e->d_name);
      if (n != "." && n != "..") names.emplace_back(n);
    }
    for (const auto& n : names) {
      struct stat st {};
      if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        const int sub = ::openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) ::fchmodat(fd, n.c_str(), 0700, 0);
        const int again = sub >= 0 ? sub : ::openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (again >= 0) RemoveContents(again);
        ::unlinkat(fd, n.c_str(), AT_REMOVEDIR);
      } else {
        ::unlinkat(fd, n.c_str(), 0);
      }
    }
    ::closedir(d);
  }

  std::string path_;
};

// Goes back to the working directory of its making when it ends, however
// long the directory a test went to.
class WorkingDirectoryGuard {
 public:
  WorkingDirectoryGuard() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~WorkingDirectoryGuard() {
    if (fd_ < 0) return;
    (void)::fchdir(fd_);
    ::close(fd_);
  }
  WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
  WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;

  // False when the working directory could not be held.
  bool Holds() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A scratch directory that is the working directory while it lives; the
// one before it comes back at the end, before the scratch directory is
// removed.
class InScratchDir : public ScratchDir {
 public:
  InScratchDir() : entered_(!path().empty() && back_.Holds() && Enter()) {}

  // False when the directory could not be made or entered: a set-up asserts
  // it.
  bool Entered() const { return entered_; }
  // Makes the scratch directory the working directory again, after a test
  // changed directory.
  bool Enter() const { return ::chdir(path().c_str()) == 0; }

 private:
  WorkingDirectoryGuard back_;
  bool entered_;
};

}  // namespace testing_support
