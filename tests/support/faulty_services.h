// File and directory services that fail on purpose: each decorates the POSIX
// one and fails as its switches say, so that tests can show what the
// programs do on a full disk, a failed close or an unreadable directory.
// FaultyServices installs both for as long as it lives.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/dirs.h"
#include "host/files.h"

namespace testing_support {

struct FileFaults {
  // The disk holds this many more bytes of new data; a write beyond writes
  // what fits and fails as on a full disk (ENOSPC).
  std::optional<std::size_t> diskSpace;
  // Creating a file for writing fails (EACCES).
  bool failCreate = false;
  // Putting a written file in place fails; the old file stays and the
  // temporary file is removed.
  bool failCommit = false;
  // Closing a file that was read fails, and with it every whole read.
  bool failReadClose = false;
};

class FaultyFiles : public host::FileService {
 public:
  FileFaults faults;

  bool Exists(std::string_view path) override { return inner_.Exists(path); }
  host::FileKind KindOf(std::string_view path) override { return inner_.KindOf(path); }
  std::unique_ptr<host::FileReader> OpenForReading(std::string_view path) override {
    auto reader = inner_.OpenForReading(path);
    if (!reader || !faults.failReadClose) return reader;
    return std::make_unique<FailingClose>(std::move(reader));
  }
  std::optional<std::vector<std::uint8_t>> ReadWhole(std::string_view path) override {
    auto bytes = inner_.ReadWhole(path);
    if (faults.failReadClose) return std::nullopt;
    return bytes;
  }
  std::optional<std::vector<std::uint8_t>> ReadUpTo(std::string_view path, std::size_t limit) override {
    auto bytes = inner_.ReadUpTo(path, limit);
    if (faults.failReadClose) return std::nullopt;
    return bytes;
  }
  std::unique_ptr<host::FileWriter> CreateForWriting(std::string_view path) override {
    if (faults.failCreate) {
      errno = EACCES;
      return nullptr;
    }
    auto writer = inner_.CreateForWriting(path);
    if (!writer) return nullptr;
    return std::make_unique<Writer>(std::move(writer), faults);
  }
  bool Remove(std::string_view path) override { return inner_.Remove(path); }

 private:
  class FailingClose : public host::FileReader {
   public:
    explicit FailingClose(std::unique_ptr<host::FileReader> inner) : inner_(std::move(inner)) {}
    std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) override { return inner_->Read(buffer); }
    bool AtEnd() override { return inner_->AtEnd(); }
    bool Close() override {
      (void)inner_->Close();
      return false;
    }

   private:
    std::unique_ptr<host::FileReader> inner_;
  };

  // Writes through to the POSIX writer until the disk space runs out; a
  // failed writer commits nothing and drops its temporary file.
  class Writer : public host::FileWriter {
   public:
    Writer(std::unique_ptr<host::FileWriter> inner, FileFaults& faults) : inner_(std::move(inner)), faults_(faults) {}
    using host::FileWriter::Write;
    bool Write(std::span<const std::uint8_t> bytes) override {
      if (failed_) return false;
      auto& space = faults_.diskSpace;
      const bool full = space && bytes.size() > *space;
      if (full) bytes = bytes.first(*space);
      if (!inner_->Write(bytes)) failed_ = true;
      if (space) *space -= bytes.size();
      if (full) {
        errno = ENOSPC;
        failed_ = true;
      }
      return !failed_;
    }
    bool Commit() override {
      if (failed_ || faults_.failCommit) {
        inner_->Abandon();
        return false;
      }
      return inner_->Commit();
    }
    void Abandon() override { inner_->Abandon(); }

   private:
    std::unique_ptr<host::FileWriter> inner_;
    FileFaults& faults_;
    bool failed_ = false;
  };

  host::PosixFileService inner_;
};

struct DirectoryFaults {
  // A search fails as in a directory without read permission.
  bool failSearch = false;
  // Fixed answers instead of the system's.
  std::optional<std::uint64_t> freeBytes;
  std::optional<host::Date> today;
};

class FaultyDirs : public host::DirectoryService {
 public:
  DirectoryFaults faults;

  std::optional<std::string> CurrentDirectory() override { return inner_.CurrentDirectory(); }
  bool SelectDrive(char letter) override { return inner_.SelectDrive(letter); }
  bool ChangeDirectory(std::string_view path) override { return inner_.ChangeDirectory(path); }
  bool CreateDirectory(std::string_view path) override { return inner_.CreateDirectory(path); }
  std::unique_ptr<host::DirectorySearch> StartSearch(std::string_view mask) override {
    if (faults.failSearch) return std::make_unique<FailedSearch>();
    return inner_.StartSearch(mask);
  }
  std::optional<std::uint64_t> FreeBytes() override { return faults.freeBytes ? faults.freeBytes : inner_.FreeBytes(); }
  host::Date Today() override { return faults.today ? *faults.today : inner_.Today(); }

 private:
  struct FailedSearch : host::DirectorySearch {
    std::optional<std::string> Next() override { return std::nullopt; }
    bool Failed() const override { return true; }
  };

  host::PosixDirectoryService inner_;
};

// Both faulty services, installed as the programs' services from
// construction to destruction; with no switch set they behave as the POSIX
// ones.
struct FaultyServices {
  FaultyFiles files;
  FaultyDirs dirs;

  FaultyServices() {
    host::SetFiles(&files);
    host::SetDirs(&dirs);
  }
  ~FaultyServices() {
    host::SetFiles(nullptr);
    host::SetDirs(nullptr);
  }
  FaultyServices(const FaultyServices&) = delete;
  FaultyServices& operator=(const FaultyServices&) = delete;
};

}  // namespace testing_support
