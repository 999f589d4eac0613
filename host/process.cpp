#include "host/process.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <vector>

extern char** environ;

namespace host {

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return kDosAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return kDosNotEnoughMemory;
    case ENOEXEC:
    case ELIBBAD:
    case EINVAL:
      return kDosInvalidFormat;
    default:
      return kDosGeneralFailure;
  }
}

namespace {

// The caller's signal handling while a child runs, as a shell has it while
// it waits for a command: the keyboard's interrupt and quit signals are
// ignored (the child gets them), and the stop key stops the caller together
// with the child instead of being caught, so the shell's job control takes
// both. The caller's handling comes back afterwards.
class SignalsWhileChildRuns {
 public:
  SignalsWhileChildRuns() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_int_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &saved_tstp_);
  }
  ~SignalsWhileChildRuns() {
    sigaction(SIGINT, &saved_int_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
    sigaction(SIGTSTP, &saved_tstp_, nullptr);
  }
  SignalsWhileChildRuns(const SignalsWhileChildRuns&) = delete;
  SignalsWhileChildRuns& operator=(const SignalsWhileChildRuns&) = delete;

 private:
  struct sigaction saved_int_ {};
  struct sigaction saved_quit_ {};
  struct sigaction saved_tstp_ {};
};

// Spawns path and waits for it; returns the errno of a failed start, else 0.
int SpawnAndWait(const std::string& path) {
  posix_spawnattr_t attr;
  if (int err = posix_spawnattr_init(&attr); err != 0) return err;
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  char* argv[] = {name.data(), nullptr};
  pid_t child = 0;
  // posix_spawn, not posix_spawnp: the path is never searched for.
  const int err = posix_spawn(&child, name.data(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return err;

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) break;  // no child to wait for: it has gone already
  }
  return 0;
}

}  // namespace

int ChildProcessLauncher::Run(const std::string& path) {
  host_.SuspendForChild();
  int err = 0;
  {
    SignalsWhileChildRuns signals;
    err = SpawnAndWait(path);
  }
  host_.ResumeAfterChild(machine_);
  return DosErrorFromErrno(err);
}

}  // namespace host
