// A chain of directories whose path is longer than the system's path
// limit, made from descriptors since no such path can be passed whole.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace testing_support {

// Makes directories of 200-character names one inside the other under base
// until the path is longer than atLeast characters; the path, or "" when a
// step failed.
inline std::string MakeDeepTree(const std::string& base, std::size_t atLeast) {
  const std::string name(200, 'd');
  std::string path = base;
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd >= 0 && path.size() <= atLeast) {
    if (::mkdirat(fd, name.c_str(), 0755) != 0) break;
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = next;
    path += "/" + name;
  }
  if (fd < 0) return "";
  ::close(fd);
  return path.size() > atLeast ? path : "";
}

// Makes the deep path the working directory by one step at a time from
// base, without the directory service; false when a step failed.
inline bool EnterDeepTree(const std::string& base, const std::string& deep) {
  if (deep.compare(0, base.size(), base) != 0 || ::chdir(base.c_str()) != 0) return false;
  std::size_t at = base.size();
  while (at < deep.size()) {
    const std::size_t next = deep.find('/', at + 1);
    const std::string step = deep.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    if (::chdir(step.c_str()) != 0) return false;
    at = next == std::string::npos ? deep.size() : next;
  }
  return true;
}

}  // namespace testing_support
