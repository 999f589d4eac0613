// The terminal host's signal handling without a terminal: the emergency
// reset goes to a pipe.
#include "host/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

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

}  // namespace
