/*
 * Checks the launching of child programs and the codes it returns. One test maps errno values to
 * DOS error codes; the others write small shell scripts named orbit.exe into a scratch directory
 * and start them through the launcher. A script's exit status does not reach the caller, so
 * scripts leave files such as ran, got or survived, whose contents or absence the tests examine.
 * PATH, signal handling and the signal mask belong to the whole process, so tests that change them
 * put them back before they end.
 */
#include "host/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/headless.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(DosErrorFromErrno, LaunchErrorsGetDosCodes) {
  const struct {
    int err;
    int dos;
  } cases[] = {{0, 0},      {ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5},   {EPERM, 5},  {ETXTBSY, 5},
               {ENOMEM, 8}, {E2BIG, 8},  {EAGAIN, 8},  {ENOEXEC, 11}, {EMFILE, 4}, {EIO, 31}};
  for (const auto& c : cases) EXPECT_EQ(host::DosErrorFromErrno(c.err), c.dos) << "errno " << c.err;
}

// Each test runs in a fresh directory of its own, which it makes current.
struct Launch : ::testing::Test {
  // Declared first because members are built in order: dir takes its path from it, and launcher
  // below needs host and machine already built.
  testing_support::InScratchDir scratch;
  fs::path dir = scratch.path();
  pc::Machine machine;
  host::HeadlessHost host;
  host::ChildProcessLauncher launcher{host, machine};

  // A fatal failure here keeps the test body from running, so no scripts are written into some
  // other directory.
  void SetUp() override { ASSERT_TRUE(scratch.Entered()); }
  static void WriteFile(const fs::path& p, const std::string& text, fs::perms perms) {
    // The temporary stream closes at the end of this statement; a script still open for writing
    // could fail to start with ETXTBSY.
    std::ofstream(p) << text;
    fs::permissions(p, perms);
  }
  // A missing file reads as an empty string, so a script that never wrote shows up as a failed
  // comparison.
  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Expects exactly one suspend and one resume in total, so it suits only the first launch of a
  // test; later launches call launcher.Run directly.
  int RunIt() {
    const int code = launcher.Run("./orbit.exe");
    EXPECT_EQ(host.suspends(), 1);
    EXPECT_EQ(host.resumes(), 1);
    return code;
  }
};

constexpr fs::perms kExecutable = fs::perms::owner_all;
constexpr fs::perms kReadWrite = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(Launch, ProgramRunsWithAnEmptyArgumentTailAndItsStatusIsNotExamined) {
  // The script records its argument count and its own name, then exits with 3, yet the launch
  // still returns 0.
  WriteFile("orbit.exe", "#!/bin/sh\necho \"$# $0\" > ran\nexit 3\n", kExecutable);
  EXPECT_EQ(RunIt(), 0);
  EXPECT_EQ(ReadFile("ran"), "0 ./orbit.exe\n");
}

TEST_F(Launch, MissingProgramIsNotSearchedAlongThePath) {
  fs::create_directory("bin");
  WriteFile("bin/orbit.exe", "#!/bin/sh\ntouch ../ran\n", kExecutable);
  const char* old_path = std::getenv("PATH");
  // Copied because the setenv below may invalidate the pointer from getenv.
  const std::string saved = old_path ? old_path : "";
  setenv("PATH", (dir / "bin").c_str(), 1);
  const int code = RunIt();
  const int bare_code = launcher.Run("orbit.exe");  // a bare name is not searched either
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(bare_code, 2);
  EXPECT_FALSE(fs::exists("ran"));
}

TEST_F(Launch, FilesThatAreNoProgramsCannotRun) {
  const struct {
    const char* what;
    const char* text;
    fs::perms perms;
    int code;
  } cases[] = {
      {"no execute permission", "#!/bin/sh\ntouch ran\n", kReadWrite, 5},
      {"a script without #!", "touch ran\n", kExecutable, 11},
      {"an interpreter that does not exist", "#!/no/such/shell\ntouch ran\n", kExecutable, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("orbit.exe");
    WriteFile("orbit.exe", c.text, c.perms);
    EXPECT_EQ(launcher.Run("./orbit.exe"), c.code);
    EXPECT_FALSE(fs::exists("ran"));
  }
  // The script has to go first, as create_directory fails where a regular file has that name.
  fs::remove("orbit.exe");
  fs::create_directory("orbit.exe");
  EXPECT_EQ(launcher.Run("./orbit.exe"), 5);  // a directory of that name
  // Refused launches must leave the host balanced too, however many there were.
  EXPECT_EQ(host.suspends(), host.resumes());
}

int g_caught = 0;
void CountSignal(int) { ++g_caught; }

TEST_F(Launch, ChildHasDefaultSignalsAndTheCallersHandlingComesBack) {
  // The caller ignores and blocks SIGTERM and catches SIGINT; the child has
  // both at their default: each kill ends the script before it writes.
  struct sigaction catch_int {
  }, ignore{}, saved_int{}, saved_term{};
  catch_int.sa_handler = CountSignal;
  sigemptyset(&catch_int.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &catch_int, &saved_int);
  sigaction(SIGTERM, &ignore, &saved_term);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  // An ignored signal and a blocked one both stay so across exec, so the child gets the default
  // only if the launcher resets both.
  sigprocmask(SIG_BLOCK, &block, &old_mask);

  // The interrupt sent to the caller while the child runs is ignored.
  WriteFile("orbit.exe", "#!/bin/sh\nkill -INT $PPID\nkill -TERM $$\necho term > survived\n", kExecutable);
  EXPECT_EQ(RunIt(), 0);
  EXPECT_FALSE(fs::exists("survived"));
  WriteFile("orbit.exe", "#!/bin/sh\nkill -INT $$\necho int > survived\n", kExecutable);
  EXPECT_EQ(launcher.Run("./orbit.exe"), 0);
  EXPECT_FALSE(fs::exists("survived"));
  EXPECT_EQ(g_caught, 0);

  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, &CountSignal);
  raise(SIGINT);  // and caught again afterwards
  EXPECT_EQ(g_caught, 1);
  // The mask goes back while SIGTERM is still ignored, so one left pending is discarded instead of
  // reaching the restored handling.
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGTERM, &saved_term, nullptr);
}

volatile sig_atomic_t g_last_signal = 0;
volatile sig_atomic_t g_signal_count = 0;
void NoteSignal(int sig) {
  g_last_signal = sig;
  g_signal_count = g_signal_count + 1;
}

// SIGTERM and SIGHUP sent to the caller while the child runs reach the
// child; the caller's own handler gets them once the child has ended.
TEST_F(Launch, SignalsSentToTheCallerArePassedOnToTheChild) {
  const struct {
    int sig;
    const char* name;
  } cases[] = {{SIGTERM, "TERM"}, {SIGHUP, "HUP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct sigaction note {
    }, saved{};
    note.sa_handler = NoteSignal;
    sigemptyset(&note.sa_mask);
    sigaction(c.sig, &note, &saved);
    g_last_signal = 0;
    g_signal_count = 0;
    // A file left by the TERM case would end the HUP script's wait at once and read as passed.
    fs::remove("got");
    // The script signals its parent, then waits up to 100 times 0.05 s, about five seconds, for
    // its trap to write and exit.
    WriteFile("orbit.exe",
              std::string("#!/bin/sh\ntrap 'echo passed > got; exit 0' ") + c.name + "\nkill -" + c.name +
                  " $PPID\ni=0\nwhile [ $i -lt 100 ] && [ ! -e got ]; do sleep 0.05; i=$((i+1)); done\n" +
                  "[ -e got ] || echo not-passed > got\n",
              kExecutable);
    EXPECT_EQ(launcher.Run("./orbit.exe"), 0);
    EXPECT_EQ(ReadFile("got"), "passed\n");
    EXPECT_EQ(g_signal_count, 1);
    EXPECT_EQ(g_last_signal, c.sig);
    sigaction(c.sig, &saved, nullptr);
  }
}

// A caller that ignores SIGTERM (nohup-like) does not pass it on.
TEST_F(Launch, AnIgnoredSignalIsNotPassedOn) {
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTERM, &ignore, &saved);
  // The shell runs a trap only after the sleep ends, but still before the next command, so a
  // signal passed on within 0.3 s would write passed and exit.
  WriteFile("orbit.exe",
            "#!/bin/sh\ntrap 'echo passed > got; exit 0' TERM\nkill -TERM $PPID\nsleep 0.3\n"
            "[ -e got ] || echo not-passed > got\n",
            kExecutable);
  EXPECT_EQ(launcher.Run("./orbit.exe"), 0);
  EXPECT_EQ(ReadFile("got"), "not-passed\n");
  struct sigaction now {};
  // One call both restores the old handling and reports what was in force after the launch.
  sigaction(SIGTERM, &saved, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN) << "still ignored afterwards";
}

}  // namespace
