/*
 * Exercises host::PosixFileService on real files in a scratch directory. Writing goes through a
 * writer whose bytes stay apart from the target until Commit, so the tests look at the target and
 * the directory listing both before and after that call. Reading goes through a reader polled with
 * AtEnd, or through ReadWhole. Refused opens are expected as a null pointer, failed writes and
 * commits as false.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "builder_support.h"
#include "host/files.h"

using builder_test::ReadFile;
using builder_test::ScratchDir;
using builder_test::WriteFile;
using Names = std::vector<std::string>;

namespace {

// GoogleTest builds a new fixture for each test, so faults set on the service in one test cannot
// reach the next.
struct Files : ::testing::Test {
  ScratchDir dir;
  host::PosixFileService files;
};

TEST_F(Files, NothingIsReplacedUntilTheCommit) {
  const std::string path = dir.File("A.STR");
  WriteFile(path, "old");
  auto writer = files.CreateForWriting(path);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->Write(std::string_view("new contents")));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(dir.Names().size(), 2u);  // the old file and the hidden temporary one
  EXPECT_TRUE(writer->Commit());
  EXPECT_EQ(ReadFile(path), "new contents");
  EXPECT_EQ(dir.Names(), (Names{"A.STR"}));
}

TEST_F(Files, AWriterGivenUpLeavesTheOldFile) {
  const std::string path = dir.File("A.STR");
  WriteFile(path, "old");
  {
    auto writer = files.CreateForWriting(path);
    ASSERT_NE(writer, nullptr);
    writer->Write(std::string_view("half"));
  }  // destroyed without a commit
  auto writer = files.CreateForWriting(path);
  writer->Write(std::string_view("half"));
  writer->Abandon();
  EXPECT_EQ(ReadFile(path), "old");
  // One listing checks both ways of giving up: a temporary file left by the destructor or by
  // Abandon would show as a second name.
  EXPECT_EQ(dir.Names(), (Names{"A.STR"}));
}

TEST_F(Files, AFullDiskFailsTheWriteAndTheCommit) {
  const std::string path = dir.File("A.STR");
  WriteFile(path, "old");
  host::PosixFileService::Faults faults;
  // Room for five bytes: "1234" fits, "5678" does not. The single "9" must fail as well, although
  // the accepted writes add up to only four.
  faults.diskSpace = 5;
  files.SetFaults(faults);
  auto writer = files.CreateForWriting(path);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->Write(std::string_view("1234")));
  EXPECT_FALSE(writer->Write(std::string_view("5678")));
  EXPECT_FALSE(writer->Write(std::string_view("9")));
  EXPECT_FALSE(writer->Commit());
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(dir.Names(), (Names{"A.STR"}));
  // A new file on a full disk does not appear at all.
  auto fresh = files.CreateForWriting(dir.File("B.STR"));
  // The fault is still set on the service, and the failed writer above has not made room for even
  // one byte.
  EXPECT_FALSE(fresh->Write(std::string_view("x")));
  EXPECT_FALSE(fresh->Commit());
  EXPECT_FALSE(files.Exists(dir.File("B.STR")));
}

TEST_F(Files, ReadingByRecordSeesTheEnd) {
  const std::string path = dir.File("R.BIN");
  WriteFile(path, "0123456789");
  auto reader = files.OpenForReading(path);
  ASSERT_NE(reader, nullptr);
  std::uint8_t buffer[4];
  std::vector<std::size_t> counts;
  while (!reader->AtEnd()) counts.push_back(reader->Read(buffer).value_or(99));
  // Ten bytes through a four-byte buffer. The end must be known right after the short read, or a
  // trailing 0 would be counted; 99 stands for a failed read, since no real count can exceed 4.
  EXPECT_EQ(counts, (std::vector<std::size_t>{4, 4, 2}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "89");
  EXPECT_TRUE(reader->Close());
  WriteFile(path, "");
  EXPECT_TRUE(files.OpenForReading(path)->AtEnd());
  // An empty file gives an empty vector, while a missing one gives no value at all.
  EXPECT_EQ(files.ReadWhole(path), std::vector<std::uint8_t>{});
}

TEST_F(Files, ExistsReadWholeAndRemove) {
  const std::string path = dir.File("X");
  EXPECT_FALSE(files.Exists(path));
  EXPECT_EQ(files.OpenForReading(path), nullptr);
  EXPECT_FALSE(files.ReadWhole(path).has_value());
  WriteFile(path, "abc");
  EXPECT_TRUE(files.Exists(path));
  EXPECT_EQ(files.ReadWhole(path), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(files.Remove(path));
  EXPECT_FALSE(files.Exists(path));
  EXPECT_FALSE(files.Remove(path));
}

TEST_F(Files, WhatCannotBeReadOrReplaced) {
  EXPECT_EQ(files.OpenForReading(dir.path()), nullptr);  // a directory
  EXPECT_EQ(files.CreateForWriting(dir.path()), nullptr);
  EXPECT_EQ(files.CreateForWriting(dir.File("no/such")), nullptr);  // no such directory
  EXPECT_EQ(files.CreateForWriting(""), nullptr);
  const std::string ro = dir.File("RO");
  WriteFile(ro, "keep");
  ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
  // Renaming over a file needs write permission on its directory only, so the refusal has to come
  // from the mode of the file itself.
  EXPECT_EQ(files.CreateForWriting(ro), nullptr);
  // A pipe without a writer reads as empty instead of waiting forever.
  const std::string fifo = dir.File("PIPE");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reader = files.OpenForReading(fifo);
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->AtEnd());
}

TEST_F(Files, AReplacedFileKeepsItsPermissions) {
  const std::string path = dir.File("P");
  WriteFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  auto writer = files.CreateForWriting(path);
  writer->Write(std::string_view("new"));
  ASSERT_TRUE(writer->Commit());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that stat returns together with the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
