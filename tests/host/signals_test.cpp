// The terminal host's signal handling without a terminal: the emergency
// reset goes to a pipe.
#include "host/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_earlier_calls = 0;
void EarlierHandler(int) { g_earlier_calls = g_earlier_calls + 1; }

struct SignalsFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(pipe(out), 0);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    g_earlier_calls = 0;
  }
  void TearDown() override {
    host::signals::Remove();
    host::signals::ClearEmergencyReset();
    close(out[0]);
    close(out[1]);
  }
  std::string Written() const {
    char buf[256];
    const ssize_t n = read(out[0], buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }
  static void Set(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = handler;
    sigaction(sig, &sa, nullptr);
  }
  static void (*Disposition(int sig))(int) {
    struct sigaction sa {};
    sigaction(sig, nullptr, &sa);
    return sa.sa_handler;
  }
  int out[2] = {-1, -1};
};

// A fatal signal with a handler installed before ours: the terminal is reset
// first, then that handler runs, and as it let the program live, the host is
// told to take the terminal back.
TEST_F(SignalsFixture, FatalSignalResetsTheTerminalThenChainsToTheEarlierHandler) {
  Set(SIGUSR1, EarlierHandler);
  host::signals::Install(STDIN_FILENO, out[1]);
  host::signals::SetEmergencyReset("RESET");
  raise(SIGUSR1);
  EXPECT_EQ(g_earlier_calls, 1);
  EXPECT_EQ(Written(), "RESET");
  EXPECT_TRUE(host::signals::TakeRetake());
  EXPECT_FALSE(host::signals::TakeRetake());
  host::signals::Remove();
  EXPECT_EQ(Disposition(SIGUSR1), EarlierHandler) << "the earlier handler is put back";
  Set(SIGUSR1, SIG_DFL);
}

TEST_F(SignalsFixture, FileSizeSignalIsIgnoredAndIgnoredSignalsStayIgnored) {
  Set(SIGXFSZ, SIG_DFL);
  Set(SIGHUP, SIG_IGN);
  Set(SIGUSR2, SIG_IGN);
  host::signals::Install(STDIN_FILENO, out[1]);
  EXPECT_EQ(Disposition(SIGXFSZ), SIG_IGN);
  EXPECT_EQ(Disposition(SIGHUP), SIG_IGN) << "as nohup left it";
  EXPECT_EQ(Disposition(SIGUSR2), SIG_IGN);
  EXPECT_NE(Disposition(SIGTERM), SIG_DFL);
  host::signals::Remove();
  EXPECT_EQ(Disposition(SIGXFSZ), SIG_DFL);
  Set(SIGHUP, SIG_DFL);
  Set(SIGUSR2, SIG_DFL);
}

TEST_F(SignalsFixture, HandledSignalsSetTheirFlagsAndWakeThePipe) {
  host::signals::Install(STDIN_FILENO, out[1]);
  raise(SIGCONT);
  raise(SIGWINCH);
  raise(SIGTERM);
  char c = 0;
  EXPECT_EQ(read(host::signals::WakeFd(), &c, 1), 1);
  host::signals::DrainWake();
  EXPECT_TRUE(host::signals::TakeContinue());
  EXPECT_TRUE(host::signals::TakeResize());
  EXPECT_EQ(host::signals::TakeStopSignal(), SIGTERM);
  EXPECT_EQ(host::signals::TakeStopSignal(), 0);
  EXPECT_EQ(Written(), "") << "no reset for signals that do not end the program";
}

// Without a handler before ours the signal still ends the program, after
// the reset.
TEST(SignalsDeath, FatalSignalWithoutEarlierHandlerEndsTheProgramAfterTheReset) {
  EXPECT_EXIT(
      {
        host::signals::Install(STDIN_FILENO, STDERR_FILENO);
        host::signals::SetEmergencyReset("RESET-BEFORE-DEATH");
        raise(SIGALRM);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGALRM), "RESET-BEFORE-DEATH");
}

// The signals taken by the reset-then-death handler are derived, not
// listed: every signal whose default ends the process, the real-time ones
// included, but the stop signals (ended in order) and SIGXFSZ (ignored).
TEST(SignalsSet, EveryTerminatingSignalButTheOrderlyOnesGetsTheReset) {
  const int with_reset[] = {SIGPIPE, SIGIO, SIGSTKFLT, SIGSEGV, SIGQUIT, SIGUSR1, SIGSYS, SIGPWR};
  for (int sig : with_reset) EXPECT_TRUE(host::signals::EndsWithEmergencyReset(sig)) << strsignal(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    EXPECT_TRUE(host::signals::EndsWithEmergencyReset(sig)) << "SIGRTMIN+" << sig - SIGRTMIN;
  }
  const int without[] = {SIGCHLD, SIGURG,  SIGWINCH, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU,     SIGSTOP,
                         SIGKILL, SIGTERM, SIGHUP,   SIGINT,  SIGXFSZ, 0,       SIGRTMAX + 1};
  for (int sig : without) EXPECT_FALSE(host::signals::EndsWithEmergencyReset(sig)) << sig;
}

// Each of them, sent with no handler before ours, ends the program by the
// signal after the reset; one ignored at the start stays ignored.
TEST(SignalsDeath, NewlyHandledSignalsEndTheProgramAfterTheReset) {
  const std::vector<int> signals = {SIGPIPE, SIGIO, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    EXPECT_EXIT(
        {
          host::signals::Install(STDIN_FILENO, STDERR_FILENO);
          host::signals::SetEmergencyReset("RESET-BEFORE-DEATH");
          raise(sig);
          _exit(0);
        },
        ::testing::KilledBySignal(sig), "RESET-BEFORE-DEATH");
  }
  EXPECT_EXIT(
      {
        signal(SIGRTMAX, SIG_IGN);
        host::signals::Install(STDIN_FILENO, STDERR_FILENO);
        raise(SIGRTMAX);
        _exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

// A pseudo-terminal whose other end is never read, filled to the brim.
int FullTerminal() {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(90);
  const int flags = fcntl(slave, F_GETFL);
  fcntl(slave, F_SETFL, flags | O_NONBLOCK);
  const std::string block(4096, 'x');
  while (write(slave, block.data(), block.size()) > 0) {
  }
  fcntl(slave, F_SETFL, flags);
  return slave;
}

// SIGTERM while the program waits in a write to a terminal that no longer
// reads: the watchdog gives up on it and the program ends with 128 + 15.
// (An SIGALRM timer of its own would end it otherwise, by that signal.)
TEST(SignalsDeath, AnEndingDoesNotWaitForATerminalThatDoesNotRead) {
  EXPECT_EXIT(
      {
        const int terminal = FullTerminal();
        host::signals::Install(STDIN_FILENO, terminal);
        host::signals::SetEmergencyReset("RESET");
        alarm(5);
        raise(SIGTERM);
        // Written whole, as a screen library writes: on after a partial
        // write or an interruption.
        std::string more(4096, 'y');
        while (!more.empty()) {
          const ssize_t n = write(terminal, more.data(), more.size());
          if (n > 0) more.erase(0, static_cast<std::size_t>(n));
          if (n < 0 && errno != EINTR) _exit(91);
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
}

// An ending that keeps writing to a terminal that keeps reading is not
// given up on.
TEST(SignalsDeath, AnEndingWaitsForATerminalThatReads) {
  EXPECT_EXIT(
      {
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(90);
        fcntl(master, F_SETFL, O_NONBLOCK);
        host::signals::Install(STDIN_FILENO, slave);
        raise(SIGTERM);
        char buf[4096];
        for (int i = 0; i < 20; ++i) {  // two seconds of a terminal that keeps up
          poll(nullptr, 0, 100);
          [[maybe_unused]] const ssize_t n = write(slave, "frame", 5);
          while (read(master, buf, sizeof buf) > 0) {
          }
        }
        host::signals::Remove();
        _exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
