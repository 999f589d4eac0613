#include "host/dirs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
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
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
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
  PosixDirectorySearch(std::string mask, bool fail) : mask_(std::move(mask)) {
    if (!fail) dir_ = ::opendir(".");
    failed_ = dir_ == nullptr;
  }
  ~PosixDirectorySearch() override {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  PosixDirectorySearch(const PosixDirectorySearch&) = delete;
  PosixDirectorySearch& operator=(const PosixDirectorySearch&) = delete;

  std::optional<std::string> Next() override {
    if (dir_ == nullptr) return std::nullopt;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir_);
      if (entry == nullptr) {
        ::closedir(dir_);
        dir_ = nullptr;
        return std::nullopt;
      }
      const std::string_view name(entry->d_name);
      if (name.empty() || name.front() == '.') continue;
      if (!MatchesMask(name, mask_)) continue;
      struct stat st {};
      if (::fstatat(::dirfd(dir_), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      return ListedName(name);
    }
  }

  bool Failed() const override { return failed_; }

 private:
  std::string mask_;
  DIR* dir_ = nullptr;
  bool failed_ = false;
};

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (Glob(name, mask)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*") {
    return Glob(name, mask.substr(0, mask.size() - 2));
  }
  return false;
}

std::string ListedName(std::string_view name) {
  if (name.size() <= kListedNameWidth) return std::string(name);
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
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

bool PosixDirectoryService::SelectDrive(char) { return false; }

bool PosixDirectoryService::ChangeDirectory(std::string_view path) {
  if (HasDrivePrefix(path)) return false;
  const std::string p(path);
  return !p.empty() && ::chdir(p.c_str()) == 0;
}

bool PosixDirectoryService::CreateDirectory(std::string_view path) {
  if (HasDrivePrefix(path)) return false;
  const std::string p(path);
  return !p.empty() && ::mkdir(p.c_str(), 0777) == 0;
}

std::unique_ptr<DirectorySearch> PosixDirectoryService::StartSearch(std::string_view mask) {
  return std::make_unique<PosixDirectorySearch>(std::string(mask), faults_.failSearch);
}

std::optional<std::uint64_t> PosixDirectoryService::FreeBytes() {
  if (faults_.freeBytes) return faults_.freeBytes;
  struct statvfs fs {};
  if (::statvfs(".", &fs) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
}

Date PosixDirectoryService::Today() {
  if (faults_.today) return *faults_.today;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return Date{};
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {
DirectoryService* installed = nullptr;
}

PosixDirectoryService& PosixDirs() {
  static PosixDirectoryService service;
  return service;
}

DirectoryService& Dirs() { return installed ? *installed : PosixDirs(); }

void SetDirs(DirectoryService* service) { installed = service; }

}  // namespace host
