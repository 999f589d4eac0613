/*
 * Checks how the FORTRAN source of a demo program is written to disk, and what the user is told
 * when that fails. The fixture fills the builder state with the demo modules and points the
 * program file at NEW.FOR in a test directory. A test prepares that path, queues the answers and
 * calls WriteProgramFile, directly or through MessageOf when the message shown is to be compared.
 * The result is held against a stored sample file, and failed writes must leave the old file as it
 * was.
 */
#include "builder/program_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/builder/disk_support.h"

using namespace builder;
using testing_support::DiskFixture;
using testing_support::Golden;
using testing_support::PutModule;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Lines = std::vector<std::string>;

namespace {

struct ProgramFile : DiskFixture {
  void SetUp() override {
    // The base set-up runs first, and the demo modules and file names are then put over the state
    // it leaves.
    DiskFixture::SetUp();
    testing_support::LayOutDemo(state());
    UseFiles("NEW.STR", "NEW.FOR");
  }
};

TEST_F(ProgramFile, WritesTheWorkedExample) {
  WriteProgramFile();  // no file yet: no question
  EXPECT_EQ(ReadFile(programPath()), Golden("demo_addv.for"));
  // The directory must hold the finished file and nothing else, so no working file may be left
  // beside it. The screen must also be as it was before the call.
  EXPECT_EQ(dir.Names(), (Lines{"NEW.FOR"}));
  EXPECT_EQ(host::PageText(machine, 0, 1, 43), screenBefore);
}

TEST_F(ProgramFile, OverwriteQuestion) {
  WriteFile(programPath(), "old");
  EXPECT_EQ(MessageOf(WriteProgramFile), (Lines{"NEW.FOR Already Exists", "Shall I Overwrite? (<Y> or N)"}));
  // Puts the old text back, so the next two calls start from a known file whatever the first one
  // did.
  WriteFile(programPath(), "old");
  Key('n');
  WriteProgramFile();
  EXPECT_EQ(ReadFile(programPath()), "old");
  // Enter takes the answer in angle brackets, Y. The check that no key is left shows that the
  // question did read it.
  host.Keys({pc::key::kEnter});
  WriteProgramFile();
  EXPECT_EQ(ReadFile(programPath()), Golden("demo_addv.for"));
  EXPECT_EQ(host.KeysLeft(), 0u);
}

TEST_F(ProgramFile, AFullDiskKeepsTheOldFileAndTheModel) {
  // Done before the snapshot, so that closing gaps in the table during the write would not count
  // as a change to the model.
  CompactModuleTable();
  const auto model = Model();
  WriteFile(programPath(), "old");
  // Less room than the demo source needs, so the write fails after the overwrite question has been
  // answered with yes.
  services.files.faults.diskSpace = 1000;
  Key('y');
  EXPECT_EQ(MessageOf(WriteProgramFile),
            (Lines{"Disk Error in Writing NEW.FOR", "Most Likely a Full Disk...  Hit Any"}));
  EXPECT_EQ(ReadFile(programPath()), "old");
  EXPECT_EQ(dir.Names(), (Lines{"NEW.FOR"}));
  EXPECT_EQ(Model(), model);
}

TEST_F(ProgramFile, AFileThatCannotBeCreated) {
  UseFiles("NEW.STR", "nowhere/NEW.FOR");
  EXPECT_EQ(MessageOf(WriteProgramFile), (Lines{"Can Not Create nowhere/NEW.FOR", "Hit Any Key to Continue"}));
  // A read-only file is not replaced either.
  UseFiles("NEW.STR", "RO.FOR");
  WriteFile(programPath(), "keep");
  // The directory itself stays writable, so putting a new file in place of the old one by renaming
  // could still succeed. The refusal has to come from the mode of the file.
  ASSERT_EQ(::chmod(programPath().c_str(), 0444), 0);
  host.Keys({pc::key::CharWord('y')});
  EXPECT_EQ(MessageOf(WriteProgramFile).at(0), "Can Not Create RO.FOR");
  EXPECT_EQ(ReadFile(programPath()), "keep");
}

// Gives the path stored in the link without following it, or a marker text when readlink fails.
// readlink adds no terminating zero, so the string is built from the returned length.
std::string LinkTarget(const std::string& link) {
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n < 0 ? "<not a link>" : std::string(buffer, static_cast<std::size_t>(n));
}

// What the program file's name stands for: the message the user gets, if
// any, and where the source lands.
TEST_F(ProgramFile, WhatTheNameStandsFor) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void(const std::string& dir)> make;
    Lines message;      // the message shown, after the keys; empty: none
    const char* keys;   // typed to the questions on the way
    const char* lands;  // where the source is written; nullptr: nowhere
  };
  // The cases share one directory, so their file names must differ. Pipes have to be recognised
  // before they are opened, as opening one for writing waits until something reads from it.
  const std::vector<Case> cases = {
      {"a pipe is refused before any question",
       "PIPE.FOR",
       [](const std::string& d) { ::mkfifo((d + "/PIPE.FOR").c_str(), 0644); },
       {"PIPE.FOR Is Not a Regular File", "Hit Any Key to Continue"},
       "",
       nullptr},
      {"a link to a pipe is refused",
       "TOPIPE.FOR",
       [](const std::string& d) {
         ::mkfifo((d + "/P").c_str(), 0644);
         ::symlink("P", (d + "/TOPIPE.FOR").c_str());
       },
       {"TOPIPE.FOR Is Not a Regular File", "Hit Any Key to Continue"},
       "",
       nullptr},
      {"a directory is asked about and cannot be created, as before",
       "DIR.FOR",
       [](const std::string& d) { ::mkdir((d + "/DIR.FOR").c_str(), 0755); },
       {"Can Not Create DIR.FOR", "Hit Any Key to Continue"},
       "y",
       nullptr},
      {"a link to a file asks and replaces the file",
       "LINK.FOR",
       [](const std::string& d) {
         WriteFile(d + "/T.FOR", "old");
         ::symlink("T.FOR", (d + "/LINK.FOR").c_str());
       },
       {},
       "y",
       "T.FOR"},
      {"a dangling link creates its file without a question",
       "DANGLE.FOR",
       [](const std::string& d) { ::symlink("MADE.FOR", (d + "/DANGLE.FOR").c_str()); },
       {},
       "",
       "MADE.FOR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(dir.path());
    UseFiles("NEW.STR", c.name);
    // The answers are queued before the write, and the check after it that none is left shows that
    // the expected question was asked.
    for (const char* k = c.keys; *k != '\0'; ++k) Key(*k);
    if (c.message.empty()) {
      WriteProgramFile();
    } else {
      EXPECT_EQ(MessageOf(WriteProgramFile), c.message);
    }
    EXPECT_EQ(host.KeysLeft(), 0u);
    if (c.lands != nullptr) {
      EXPECT_EQ(ReadFile(dir.File(c.lands)), Golden("demo_addv.for"));
      // The source goes to the file the link points to, so the link must still be a link and not
      // have been replaced by a regular file.
      EXPECT_NE(LinkTarget(dir.File(c.name)), "<not a link>");  // the link stays
    }
  }
  // Both pipes must still be pipes after the refusals, the one named directly and the one reached
  // through a link.
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("PIPE.FOR").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::stat(dir.File("P").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ProgramFile, AFileSizeLimitGivesTheWriteErrorAndKeepsTheOldFile) {
  WriteFile(programPath(), "old");
  // The limit is set in a child process, because a lowered hard limit cannot normally be raised
  // again and would hold for the tests that follow.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As the program runs: SIGXFSZ ignored, so the write fails with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
    // Sets the soft and the hard limit to 1000 bytes, less than the demo source takes.
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Key('y');
    // The child reports through its exit code, 0 for the expected message. It ends with _exit,
    // which runs no destructors or exit handlers, so clean-up is left to the parent.
    const Lines lines = MessageOf(WriteProgramFile);
    ::_exit(lines == Lines{"Disk Error in Writing NEW.FOR", "Most Likely a Full Disk...  Hit Any"} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells a normal end from death by a signal, which is what SIGXFSZ causes when it is not
  // ignored.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(programPath()), "old");
  EXPECT_EQ(dir.Names(), (Lines{"NEW.FOR"}));
}

TEST_F(ProgramFile, NoModulesGiveAnEmptyFile) {
  ClearAllModules();
  WriteProgramFile();
  // With no modules there is nothing to write, yet the file is still created, with a length of
  // zero.
  EXPECT_TRUE(host::Files().Exists(programPath()));
  EXPECT_EQ(ReadFile(programPath()), "");
}

}  // namespace
