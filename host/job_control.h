// Job control for the terminal host: the terminal handed to the shell when
// the stop key stops the program and taken back when it goes on, and handed
// to a child program while it runs.
//
// The terminal's settings are changed only with SIGTTOU held off, so a
// program that gives the terminal up while in the background (its job
// stopped, or a child whose parent the shell already took the terminal from)
// is not stopped inside that call. It takes the terminal back only in the
// foreground: continued in the background (bg) it stops again, as a job that
// needs the terminal does, until fg.
#pragma once

namespace host {

// The two halves of a hand-over, as the terminal host does them: the
// terminal given back as the shell had it, and taken again with everything
// to be drawn anew.
class TerminalHandOver {
 public:
  virtual void ReleaseTerminal() = 0;
  virtual void TakeTerminalBack() = 0;

 protected:
  ~TerminalHandOver() = default;
};

// Whether this process's group is the terminal's foreground group (true
// where that cannot be known).
bool InForeground(int tty_fd);

class JobControl {
 public:
  JobControl(TerminalHandOver& terminal, int tty_fd) : terminal_(terminal), tty_fd_(tty_fd) {}

  // The terminal is given away (a child runs).
  bool Suspended() const { return suspended_; }

  void Release();
  void TakeBack();

  // Stops the process for the shell's job control (Ctrl-Z) and takes the
  // terminal back when it goes on in the foreground.
  void StopForShell();
  // Continued after a stop that was not ours (SIGSTOP), or after an earlier
  // handler took a fatal signal and let the program live: the shell may have
  // set the terminal back to its own modes, so all is set up again.
  void Retake();

  void SuspendForChild();
  // False when the terminal stays given away: a signal asked the program to
  // end while the child ran, and the program now ends without showing its
  // screen again.
  bool ResumeAfterChild();

  // The stop, continue and retake flags of the signal handlers acted on;
  // true when the screen must be presented again.
  bool HandleStopAndContinue();

 private:
  TerminalHandOver& terminal_;
  int tty_fd_;
  bool suspended_ = false;
};

}  // namespace host
