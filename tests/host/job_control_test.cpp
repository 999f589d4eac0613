// Job control on a pseudo-terminal whose foreground is another process
// group: the hand-over's terminal settings change without SIGTTOU stopping
// (or, in an orphaned group, failing) the call, both when the terminal is
// given up and when it is taken back after the stop that waits for fg.
#include "host/job_control.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Records each half of the hand-over and whether its settings call worked.
struct FakeHandOver final : host::TerminalHandOver {
  explicit FakeHandOver(int tty) : fd(tty) {}
  void ReleaseTerminal() override { released = Settings(); }
  void TakeTerminalBack() override { taken = Settings(); }
  int Settings() const {
    struct termios t;
    if (tcgetattr(fd, &t) != 0) return -errno;
    return tcsetattr(fd, TCSADRAIN, &t) == 0 ? 1 : -errno;
  }
  int fd;
  int released = 0, taken = 0;
};

// In a session of its own on a new pty, with another group in the
// foreground (the session's group is then orphaned: a background settings
// call fails with EIO unless SIGTTOU is held off, and a stop for the terminal
// does not happen).
int InTheBackground() {
  if (setsid() < 0) _exit(90);
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(91);
  if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(92);
  const pid_t other = fork();
  if (other == 0) {
    setpgid(0, 0);
    pause();
    _exit(0);
  }
  setpgid(other, other);
  if (tcsetpgrp(slave, other) != 0) _exit(93);
  return slave;
}

TEST(JobControlDeath, InTheBackgroundTheHandOverChangesSettingsWithoutSigttou) {
  EXPECT_EXIT(
      {
        const int tty = InTheBackground();
        FakeHandOver terminal(tty);
        if (host::InForeground(tty)) _exit(10);
        if (terminal.Settings() != -EIO) _exit(11);  // without the job control's care
        host::JobControl job(terminal, tty);
        job.Release();
        if (terminal.released != 1) _exit(12);
        job.TakeBack();
        if (terminal.taken != 1) _exit(13);
        kill(tcgetpgrp(tty), SIGKILL);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(JobControl, ATerminalThatIsNotOursCountsAsForeground) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(host::InForeground(slave));
  close(master);
  close(slave);
}

}  // namespace
