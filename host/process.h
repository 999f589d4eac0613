// Starting another program: the terminal is handed over to it, it runs with
// the default signal handling, the caller waits for it and takes the terminal
// back. Failures come back as DOS error codes, which is what the programs
// were written to examine.
#pragma once

#include <string>

#include "host/host.h"
#include "pc/machine.h"

namespace host {

// DOS error codes of a failed launch.
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosNotEnoughMemory = 8;
inline constexpr int kDosInvalidFormat = 11;
inline constexpr int kDosGeneralFailure = 31;

// The DOS error code for the errno of a failed launch:
//   ENOENT 2; ENOTDIR, ELOOP, ENAMETOOLONG 3; EMFILE, ENFILE 4;
//   EACCES, EPERM, ETXTBSY 5; ENOMEM, E2BIG, EAGAIN 8;
//   ENOEXEC, ELIBBAD, EINVAL 11; anything else 31 (general failure).
// ENOEXEC is what a file with no binary format and no "#!" line gives: such a
// file is not a program and is not handed to a shell, so it counts as a file
// of invalid format.
int DosErrorFromErrno(int err);

// Stops this process with sig (a stop signal) at its default action, as the
// stop key stops a job; returns once it is continued. In an orphaned process
// group, where nothing would continue it, the stop does not happen.
void StopThisProcess(int sig);

// Starts programs for the programs of this system; the seam that tests fake.
class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Runs the program and waits until it ends. 0 when it started (its own
  // exit status is not looked at), else a DOS error code.
  virtual int Run(const std::string& path) = 0;
};

// Runs a program as a child process. path is used as it is, relative to the
// current directory, and never looked up along PATH; the argument list holds
// only path itself and the environment is the caller's. The child starts with
// every signal at its default action and none blocked. Around the run the
// terminal is handed over (SuspendForChild) and taken back
// (ResumeAfterChild). While the child runs, the caller ignores the keyboard's
// interrupt and quit signals, so they end the child only. The child owns the
// terminal: a stop is passed on to it and the caller stops once the child
// has stopped, so the shell's job control takes both; a continue sent to the
// caller alone is passed on to a stopped child. SIGTERM and SIGHUP are
// passed on to the child, and raised again in the caller once the child has
// ended.
class ChildProcessLauncher final : public ProgramLauncher {
 public:
  ChildProcessLauncher(Host& host, pc::Machine& machine) : host_(host), machine_(machine) {}
  int Run(const std::string& path) override;

 private:
  Host& host_;
  pc::Machine& machine_;
};

}  // namespace host
