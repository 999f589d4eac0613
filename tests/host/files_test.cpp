// The file service over POSIX: safe replacement of a file, what a name may
// stand for when it is written, a file-size limit, and the temporary files
// of killed writes; and the faulty service the other tests fail with.
#include "host/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/faulty_services.h"
#include "tests/support/scratch_dir.h"

using Names = std::vector<std::string>;

namespace {

// A file that cannot be opened also gives "", so this cannot tell a missing file from an empty
// one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the bytes are in the file before the service under test looks at
// it. Errors are not reported.
void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Expected listings are written in byte order, capitals before small letters, as in {"L", "sub"}.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The test framework builds a new fixture for each test, so each starts with its own scratch
// directory.
struct Files : ::testing::Test {
  testing_support::ScratchDir dir;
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
  // The second way to give up. This writer object still lives when the directory is listed below,
  // so its temporary file has to go at the Abandon call itself and not only on destruction.
  auto writer = files.CreateForWriting(path);
  writer->Write(std::string_view("half"));
  writer->Abandon();
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(dir.Names(), (Names{"A.STR"}));
}

TEST_F(Files, AFullDiskFailsTheWriteAndTheCommit) {
  const std::string path = dir.File("A.STR");
  WriteFile(path, "old");
  testing_support::FaultyFiles faulty;
  // Room for five bytes: "1234" takes four, and "5678" no longer fits. The single "9" would fit by
  // count but must fail too, since a write that succeeds after a failed one would leave a gap in
  // the contents.
  faulty.faults.diskSpace = 5;
  auto writer = faulty.CreateForWriting(path);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->Write(std::string_view("1234")));
  EXPECT_FALSE(writer->Write(std::string_view("5678")));
  EXPECT_FALSE(writer->Write(std::string_view("9")));
  // Commit has to remember the failed writes and refuse, or a truncated file would replace the old
  // one.
  EXPECT_FALSE(writer->Commit());
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(dir.Names(), (Names{"A.STR"}));
  // A new file on a full disk does not appear at all.
  auto fresh = faulty.CreateForWriting(dir.File("B.STR"));
  EXPECT_FALSE(fresh->Write(std::string_view("x")));
  EXPECT_FALSE(fresh->Commit());
  EXPECT_FALSE(faulty.Exists(dir.File("B.STR")));
}

// The other switches of the faulty service: each fails where it says and
// leaves the old file as it was, with no temporary file beside it.
TEST_F(Files, TheFaultyServiceFailsWhereItsSwitchesSay) {
  const std::string path = dir.File("A.STR");
  // The first three flags are the switches to set, the last three the results expected from
  // creating, committing and reading.
  struct Case {
    const char* what;
    bool failCreate, failCommit, failReadClose;
    bool created, committed, read;
  };
  const Case cases[] = {
      {"no fault", false, false, false, true, true, true},
      {"create fails", true, false, false, false, false, true},
      {"commit fails", false, true, false, true, false, true},
      {"closing a read file fails", false, false, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A row that commits leaves "new" behind, so the old contents are laid down again for each
    // row. The service is new each time as well, so no switch carries over.
    WriteFile(path, "old");
    testing_support::FaultyFiles faulty;
    faulty.faults.failCreate = c.failCreate;
    faulty.faults.failCommit = c.failCommit;
    faulty.faults.failReadClose = c.failReadClose;
    auto writer = faulty.CreateForWriting(path);
    ASSERT_EQ(writer != nullptr, c.created);
    if (writer) {
      EXPECT_TRUE(writer->Write(std::string_view("new")));
      EXPECT_EQ(writer->Commit(), c.committed);
    }
    EXPECT_EQ(ReadFile(path), c.committed ? "new" : "old");
    EXPECT_EQ(dir.Names(), (Names{"A.STR"}));
    // With failReadClose the bytes may all have arrived, yet both whole-file reads must report
    // failure, because they include the close.
    EXPECT_EQ(faulty.ReadWhole(path).has_value(), c.read);
    EXPECT_EQ(faulty.ReadUpTo(path, 100).has_value(), c.read);
    // Opening succeeds in every row. The fault appears only when the reader is closed.
    auto reader = faulty.OpenForReading(path);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Close(), c.read);
  }
}

// Ten bytes read through a four-byte buffer give counts of 4, 4 and 2. AtEnd must turn true right
// after the last byte is taken, or the loop would add another count. A failed read would be
// recorded as 99 and so break the comparison.
TEST_F(Files, ReadingByRecordSeesTheEnd) {
  const std::string path = dir.File("R.BIN");
  WriteFile(path, "0123456789");
  auto reader = files.OpenForReading(path);
  ASSERT_NE(reader, nullptr);
  std::uint8_t buffer[4];
  std::vector<std::size_t> counts;
  while (!reader->AtEnd()) counts.push_back(reader->Read(buffer).value_or(99));
  EXPECT_EQ(counts, (std::vector<std::size_t>{4, 4, 2}));
  // Only the first two bytes belong to the last read, whose count was 2.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "89");
  EXPECT_TRUE(reader->Close());
  WriteFile(path, "");
  // An empty file is at its end before any read.
  EXPECT_TRUE(files.OpenForReading(path)->AtEnd());
  // An empty file reads as a vector without elements, which differs from the nullopt of a file
  // that cannot be read.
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

TEST_F(Files, WhatCannotBeRead) {
  // POSIX lets a directory be opened read-only, so a successful open is not enough and the service
  // has to look at the kind of file.
  EXPECT_EQ(files.OpenForReading(dir.path()), nullptr);             // a directory
  EXPECT_EQ(files.CreateForWriting(dir.File("no/such")), nullptr);  // no such directory
  EXPECT_EQ(files.CreateForWriting(""), nullptr);
  // A pipe without a writer reads as empty instead of waiting forever.
  const std::string fifo = dir.File("PIPE");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reader = files.OpenForReading(fifo);
  // A plain open of a FIFO for reading blocks until a writer appears, so a service that waited
  // would hang the test at the call above.
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->AtEnd());
}

TEST_F(Files, ReadUpToStopsAtTheLimitOrTheEnd) {
  const std::string big(200000, 'b');
  WriteFile(dir.File("BIG"), big);
  WriteFile(dir.File("SMALL"), "abc");
  WriteFile(dir.File("EMPTY"), "");
  ASSERT_EQ(::mkfifo(dir.File("PIPE").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::size_t limit;
    // For a readable path this is the smaller of the limit and the file's length: BIG holds 200000
    // bytes, so a limit of 300000 gives 200000 and one of 163081 gives 163081. "/dev/zero" never
    // ends, so only the limit stops it.
    std::optional<std::size_t> size;  // nullopt: cannot be read
  } cases[] = {
      {dir.File("BIG"), 163081, 163081}, {dir.File("BIG"), 200000, 200000},
      {dir.File("BIG"), 300000, 200000}, {dir.File("SMALL"), 163081, 3},
      {dir.File("SMALL"), 2, 2},         {dir.File("EMPTY"), 10, 0},
      {"/dev/zero", 70000, 70000},       {"/dev/null", 10, 0},
      {dir.File("PIPE"), 10, 0},         {dir.File("MISSING"), 10, std::nullopt},
      {dir.path(), 10, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " up to " + std::to_string(c.limit));
    const auto bytes = files.ReadUpTo(c.path, c.limit);
    // Both must agree on having a value before the block below reads *c.size.
    ASSERT_EQ(bytes.has_value(), c.size.has_value());
    if (bytes) {
      EXPECT_EQ(bytes->size(), *c.size);
    }
  }
  EXPECT_EQ(files.ReadUpTo(dir.File("SMALL"), 10), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

// readlink adds no terminating zero, so the string is built from the returned length.
std::string LinkTarget(const std::string& link) {
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n < 0 ? "<not a link>" : std::string(buffer, static_cast<std::size_t>(n));
}

// lstat reports on a link itself and not on what it names. The 0 returned on failure passes none
// of the S_IS checks used below.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// What a name to be written may stand for, and what the writer must do with
// it: write the file the name stands for, or refuse and leave it as it was.
TEST(FileWriter, EveryKindOfTarget) {
  using Dir = testing_support::ScratchDir;
  // One row per kind of target. When written is false there is no writer, so file, mode and
  // tempDir are not looked at. Paths are relative to the scratch directory, and "" as tempDir
  // means that directory itself.
  struct Case {
    const char* what;
    // Lays out the directory; the name to write, or "" when the case cannot
    // be made here (a device node needs root).
    std::function<std::string(const Dir&)> make;
    // Links are followed, so a link to a file counts as Regular and a link to a FIFO as Special. A
    // dangling link and a loop of links both count as Missing.
    host::FileKind kind;  // what the name stands for beforehand
    bool written;
    std::string file;     // where the new contents land
    mode_t mode;          // its permission bits afterwards; 0: not checked
    // The temporary file has to be beside the final target, not beside the link, because a rename
    // works only within one file system.
    std::string tempDir;  // where the temporary file is meanwhile
    Names names;          // the directory afterwards
    // What else must hold afterwards.
    std::function<void(const Dir&)> after;
    int error = 0;  // errno of a refusal; 0: not checked
  };
  const std::vector<Case> cases = {
      {"a regular file is replaced and keeps its permission bits",
       [](const Dir& d) {
         WriteFile(d.File("T"), "old");
         ::chmod(d.File("T").c_str(), 0640);
         return d.File("T");
       },
       host::FileKind::Regular,
       true,
       "T",
       0640,
       "",
       {"T"},
       [](const Dir&) {}},
      {"a symbolic link writes the file it names, beside that file",
       [](const Dir& d) {
         ::mkdir(d.File("sub").c_str(), 0755);
         // The link text "sub/T" is relative and resolves from the link's own directory. The mode
         // 0604 is an unusual one, so finding it afterwards shows that it was carried over from
         // the old file.
         WriteFile(d.File("sub/T"), "old");
         ::chmod(d.File("sub/T").c_str(), 0604);
         ::symlink("sub/T", d.File("L").c_str());
         return d.File("L");
       },
       host::FileKind::Regular,
       true,
       "sub/T",
       0604,
       "sub",
       {"L", "sub"},
       [](const Dir& d) {
         EXPECT_EQ(LinkTarget(d.File("L")), "sub/T");
         EXPECT_EQ(d.Names("sub"), (Names{"T"}));
       }},
      {"a link to a link to a file",
       [](const Dir& d) {
         // The chain L2 to L1 to T mixes a relative and an absolute link, so both forms are
         // resolved in one write. Both links must survive it.
         WriteFile(d.File("T"), "old");
         ::symlink(d.File("T").c_str(), d.File("L1").c_str());  // absolute
         ::symlink("L1", d.File("L2").c_str());
         return d.File("L2");
       },
       host::FileKind::Regular,
       true,
       "T",
       0,
       "",
       {"L1", "L2", "T"},
       [](const Dir& d) {
         EXPECT_EQ(LinkTarget(d.File("L2")), "L1");
         EXPECT_EQ(LinkTarget(d.File("L1")), d.File("T"));
       }},
      {"a dangling link creates the file it names",
       [](const Dir& d) {
         ::symlink("NEW", d.File("L").c_str());
         // The link stays and NEW appears in its directory. Renaming over the link itself would
         // destroy it.
         return d.File("L");
       },
       host::FileKind::Missing,
       true,
       "NEW",
       0,
       "",
       {"L", "NEW"},
       [](const Dir& d) { EXPECT_EQ(LinkTarget(d.File("L")), "NEW"); }},
      {"a FIFO is refused",
       [](const Dir& d) {
         ::mkfifo(d.File("P").c_str(), 0644);
         // Opening a FIFO for writing could block, and renaming over it would turn it into a
         // regular file. The check afterwards rules out the second.
         return d.File("P");
       },
       host::FileKind::Special,
       false,
       "",
       0,
       "",
       {"P"},
       [](const Dir& d) { EXPECT_TRUE(S_ISFIFO(ModeOf(d.File("P")))); }},
      {"a link to a FIFO is refused",
       [](const Dir& d) {
         ::mkfifo(d.File("P").c_str(), 0644);
         ::symlink("P", d.File("L").c_str());
         return d.File("L");
       },
       host::FileKind::Special,
       false,
       "",
       0,
       "",
       {"L", "P"},
       [](const Dir& d) {
         EXPECT_TRUE(S_ISFIFO(ModeOf(d.File("P"))));
         EXPECT_EQ(LinkTarget(d.File("L")), "P");
       }},
      {"a device node is refused",
       [](const Dir& d) {
         // The null device's numbers; only root may make the node.
         if (::mknod(d.File("NULL").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return std::string();
         // An empty name from the failed mknod above makes the loop skip this row.
         return d.File("NULL");
       },
       host::FileKind::Special,
       false,
       "",
       0,
       "",
       {"NULL"},
       [](const Dir& d) { EXPECT_TRUE(S_ISCHR(ModeOf(d.File("NULL")))); }},
      {"a socket is refused",
       [](const Dir& d) {
         // Binding creates the socket's name in the directory, and closing the descriptor does not
         // remove it.
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // The address starts zeroed and the copy stops one byte short, so the path stays
         // terminated.
         std::strncpy(address.sun_path, d.File("S").c_str(), sizeof address.sun_path - 1);
         ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
         ::close(s);
         return d.File("S");
       },
       host::FileKind::Special,
       false,
       "",
       0,
       "",
       {"S"},
       [](const Dir& d) { EXPECT_TRUE(S_ISSOCK(ModeOf(d.File("S")))); }},
      {"a directory is refused as before",
       [](const Dir& d) {
         ::mkdir(d.File("D").c_str(), 0755);
         return d.File("D");
       },
       host::FileKind::Directory,
       false,
       "",
       0,
       "",
       {"D"},
       [](const Dir& d) { EXPECT_TRUE(S_ISDIR(ModeOf(d.File("D")))); },
       EISDIR},
      {"a read-only file is refused as before",
       [](const Dir& d) {
         WriteFile(d.File("RO"), "keep");
         ::chmod(d.File("RO").c_str(), 0444);
         // The directory is writable, so a rename would succeed over this file whatever its mode.
         // The refusal has to come from a check of the file's own permission.
         return d.File("RO");
       },
       host::FileKind::Regular,
       false,
       "",
       0,
       "",
       {"RO"},
       [](const Dir& d) { EXPECT_EQ(ReadFile(d.File("RO")), "keep"); },
       EACCES},
      {"a loop of links is refused",
       [](const Dir& d) {
         ::symlink("B", d.File("A").c_str());
         ::symlink("A", d.File("B").c_str());
         // A names B and B names A, so resolving never ends. KindOf says Missing, as for a
         // dangling link, but here nothing may be created, and ELOOP tells the two apart.
         return d.File("A");
       },
       host::FileKind::Missing,
       false,
       "",
       0,
       "",
       {"A", "B"},
       [](const Dir& d) { EXPECT_EQ(LinkTarget(d.File("A")), "B"); },
       ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row has its own directory, so the final listing holds only what that row made.
    Dir d;
    host::PosixFileService files;
    const std::string name = c.make(d);
    if (name.empty()) {
      std::cout << "[  SKIPPED ] " << c.what << ": needs root\n";
      continue;
    }
    EXPECT_EQ(files.KindOf(name), c.kind);
    EXPECT_EQ(files.Exists(name), c.kind != host::FileKind::Missing);
    // Cleared first and copied right after the call, since later library calls may change errno.
    errno = 0;
    auto writer = files.CreateForWriting(name);
    const int error = errno;
    ASSERT_EQ(writer != nullptr, c.written);
    if (writer) {
      ASSERT_TRUE(writer->Write(std::string_view("new")));
      const Names meanwhile = d.Names(c.tempDir);
      // While the writer is open, the listing must hold a hidden name that starts with a dot and
      // ends in ".tmp".
      EXPECT_TRUE(std::any_of(
          meanwhile.begin(), meanwhile.end(),
          [](const std::string& n) { return n.front() == '.' && n.size() > 4 && n.substr(n.size() - 4) == ".tmp"; }))
          << "no temporary file in '" << c.tempDir << "'";
      ASSERT_TRUE(writer->Commit());
      EXPECT_EQ(ReadFile(d.File(c.file)), "new");
      EXPECT_TRUE(S_ISREG(ModeOf(d.File(c.file))));
      if (c.mode != 0) {
        // The mask drops the file type bits that lstat puts in the same field.
        EXPECT_EQ(ModeOf(d.File(c.file)) & 07777, c.mode);
      }
    } else if (c.error != 0) {
      EXPECT_EQ(error, c.error) << std::strerror(error);
    }
    // This holds for written and refused rows alike: no temporary file remains, and a refusal adds
    // nothing.
    EXPECT_EQ(Sorted(d.Names()), c.names);
    c.after(d);
  }
}

// Waits for the child and returns its exit status, or -1 when it did not
// exit by itself.
int ExitStatusOf(pid_t child) {
  int status = 0;
  // A child ended by a signal has no exit status, so it gives -1 and cannot pass for a success.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(Files, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
  const std::string path = dir.File("BIG");
  WriteFile(path, "old");
  // The size limit applies to a whole process, so it is set in a child and leaves the test program
  // alone. The child ends with _exit, which skips destructors, so it does not run the fixture's
  // cleanup while the parent still needs the directory.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As the program runs: SIGXFSZ ignored, so the write fails with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 100 bytes. The kernel may accept the first 100 of the 1000
    // bytes as a short write and gives EFBIG only for the next attempt, so the writer must carry
    // on after a short write to see the error.
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto writer = files.CreateForWriting(path);
    // Status 2 means no writer was made, 1 that the write or the commit behaved wrongly.
    if (!writer) ::_exit(2);
    const bool wrote = writer->Write(std::string(1000, 'x'));
    // Saved before Commit, whose own system calls could overwrite it.
    const int error = errno;
    const bool committed = writer->Commit();
    ::_exit(!wrote && error == EFBIG && !committed ? 0 : 1);
  }
  EXPECT_EQ(ExitStatusOf(child), 0);
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(dir.Names(), (Names{"BIG"}));
}

TEST_F(Files, AWriterLocksItsTemporaryFile) {
  auto writer = files.CreateForWriting(dir.File("A.STR"));
  ASSERT_NE(writer, nullptr);
  const Names names = dir.Names();
  // The target does not exist before the commit, so the only name present is the temporary file.
  ASSERT_EQ(names.size(), 1u);
  // An flock lock belongs to one open of the file, so a second open conflicts with the writer's
  // even inside the same process.
  const int fd = ::open(dir.File(names[0]).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  ::close(fd);
  EXPECT_TRUE(writer->Commit());
}

TEST_F(Files, TemporaryFilesOfKilledWritesGoAtTheNextWrite) {
  const std::string path = dir.File("A.STR");
  WriteFile(path, "old");
  // A write going on in this process.
  auto going = files.CreateForWriting(path);
  // This writer stays open, and its temporary file locked, through all the steps below until it is
  // abandoned near the end.
  ASSERT_NE(going, nullptr);
  // A write killed in the middle leaves its temporary file.
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    auto writer = files.CreateForWriting(path);
    // SIGKILL cannot be caught, so no destructor removes the file. The kernel closes the
    // descriptor, which drops the lock and leaves an unlocked temporary file.
    if (writer) writer->Write(std::string_view("half"));
    ::raise(SIGKILL);
    ::_exit(1);
  }
  // The status does not matter here. The wait makes sure the child is gone, and its lock with it,
  // before the next write looks for leftovers.
  ExitStatusOf(killed);
  // Temporary names are built as a dot, the target's name, the process id, a second number and
  // ".tmp".
  const std::string killedPrefix = ".A.STR." + std::to_string(killed) + ".";
  std::string leftover;
  for (const auto& n : dir.Names()) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (n.rfind(killedPrefix, 0) == 0) leftover = n;
  }
  ASSERT_FALSE(leftover.empty());
  // Three also shows that the killed child's own start did not remove the file of the write still
  // going on.
  ASSERT_EQ(dir.Names().size(), 3u);  // the file, the going write's, the killed one's
  // One that names this very process: a process id proves nothing.
  const std::string ownId = ".A.STR." + std::to_string(::getpid()) + ".999.tmp";
  // A rule that spared files whose process is still alive would keep this one. Nobody holds a lock
  // on it, so it must go.
  WriteFile(dir.File(ownId), "unlocked");
  // Names that only look alike, and a link under the pattern.
  const Names alike = {".A.STR.tmp",     ".A.STR.1.tmp",  ".A.STR.1.2.tmp.bak", ".B.STR.1.2.tmp",
                       ".A.STR.x.2.tmp", "A.STR.1.2.tmp", ".A.STR..2.tmp"};
  // Each name misses the pattern in one way: no numbers, just one, a suffix after ".tmp", another
  // target, a letter for a number, no leading dot, or an empty number. A loose match would delete
  // somebody's file.
  for (const auto& n : alike) WriteFile(dir.File(n), "keep");
  WriteFile(dir.File("KEEP"), "keep");
  // The name fits the pattern, but it is a link to an unlocked file. Both the link and KEEP must
  // survive.
  ASSERT_EQ(::symlink("KEEP", dir.File(".A.STR.7.8.tmp").c_str()), 0);
  // A write going on in another process.
  WriteFile(dir.File(".A.STR.9.9.tmp"), "busy");
  // Two pipes keep the processes in step: ready tells the parent that the lock is held, release
  // tells the child it may exit.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The child opens the file for itself and holds the lock until it exits.
    const int fd = ::open(dir.File(".A.STR.9.9.tmp").c_str(), O_RDONLY);
    const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
    (void)::write(ready[1], &ok, 1);
    // Waits here, still holding the lock, until the parent writes a byte.
    char c;
    (void)::read(release[0], &c, 1);
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried to lock, so the write below cannot run before the lock
  // exists.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  // Taken once all the files are in place, so the later listing can be compared name by name.
  const Names before = dir.Names();

  // Creating the writer is what clears the leftovers. The listing is taken before any write or
  // commit.
  auto writer = files.CreateForWriting(path);
  ASSERT_NE(writer, nullptr);
  Names after = dir.Names();
  EXPECT_EQ(std::count(after.begin(), after.end(), leftover), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), ownId), 0);
  // Everything but the two unlocked leftovers must still be there: both locked files, the
  // lookalikes, the link, KEEP and the target.
  for (const auto& n : before) {
    if (n != leftover && n != ownId) {
      EXPECT_EQ(std::count(after.begin(), after.end(), n), 1) << n << " was removed";
    }
  }
  // Two leftovers gone and one new temporary file added, so the count falls by one.
  EXPECT_EQ(after.size(), before.size() - 2 + 1);  // and the new write's own
  EXPECT_EQ(LinkTarget(dir.File(".A.STR.7.8.tmp")), "KEEP");
  EXPECT_EQ(ReadFile(dir.File("KEEP")), "keep");

  // The new write must also finish normally while the other one is still open.
  ASSERT_TRUE(writer->Write(std::string_view("new")));
  ASSERT_TRUE(writer->Commit());
  EXPECT_EQ(ReadFile(path), "new");
  // Given up only after the commit, so its lock was held during the whole clearing. Abandoning
  // leaves the "new" just committed.
  going->Abandon();
  (void)::write(release[1], "x", 1);
  // The byte sent above lets the child exit, and waiting for it leaves no process behind.
  EXPECT_EQ(ExitStatusOf(holder), 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

}  // namespace
