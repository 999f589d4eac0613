#include "host/job_control.h"

#include <signal.h>
#include <unistd.h>

#include "host/process.h"
#include "host/signals.h"

namespace host {

namespace {

// SIGTTOU held off while it lives: the terminal's settings (and output, under
// `stty tostop`) may then be changed from the background.
class TtouHeld {
 public:
  TtouHeld() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &saved_);
  }
  ~TtouHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  TtouHeld(const TtouHeld&) = delete;
  TtouHeld& operator=(const TtouHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

bool InForeground(int tty_fd) {
  const pid_t foreground = tcgetpgrp(tty_fd);
  return foreground < 0 || foreground == getpgrp();
}

void JobControl::Release() {
  TtouHeld held;
  terminal_.ReleaseTerminal();
}

void JobControl::TakeBack() {
  // Continued in the background (bg, or a continue meant for another
  // process): the job waits for fg as one that needs the terminal does,
  // instead of taking it from the shell. A stop that did not happen (no
  // continue came: an orphaned group, which no shell continues) ends the
  // wait.
  while (!InForeground(tty_fd_)) {
    signals::TakeContinue();
    StopThisProcess(SIGTTOU);
    if (!signals::TakeContinue()) break;
  }
  TtouHeld held;
  terminal_.TakeTerminalBack();
}

void JobControl::StopForShell() {
  Release();
  // A second stop key while the terminal was given up asked for this stop.
  signals::TakeStop();
  StopThisProcess(SIGTSTP);
  TakeBack();
  signals::TakeContinue();  // the SIGCONT that woke us is answered
}

void JobControl::Retake() {
  Release();
  TakeBack();
}

void JobControl::SuspendForChild() {
  if (suspended_) return;
  Release();
  suspended_ = true;
}

bool JobControl::ResumeAfterChild() {
  if (!suspended_) return false;
  // Interrupt and stop keys typed for the child were meant for it, and a
  // continue after a stop with the child is answered here.
  signals::ForgetKeyboardSignals();
  signals::TakeContinue();
  if (signals::StopSignalPending()) return false;
  suspended_ = false;
  TakeBack();
  signals::TakeContinue();
  return true;
}

bool JobControl::HandleStopAndContinue() {
  bool shown_again = false;
  if (signals::TakeStop()) {
    StopForShell();
    shown_again = true;
  }
  const bool continued = signals::TakeContinue();
  if (signals::TakeRetake() || continued) {
    Retake();
    shown_again = true;
  }
  return shown_again;
}

}  // namespace host
