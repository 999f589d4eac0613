#include "host/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>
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

// What the handlers of SignalsWhileChildRuns saw, for the wait to act on.
volatile sig_atomic_t g_pass_stop = 0;      // a stop sent to the caller alone
volatile sig_atomic_t g_pass_continue = 0;  // SIGCONT
volatile sig_atomic_t g_pass_end = 0;       // SIGTERM or SIGHUP
int g_child_wake[2] = {-1, -1};

void OnSignalWhileChildRuns(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  if (sig == SIGTSTP) {
    // The stop key's signal reaches the whole foreground group, the child
    // with it; one sent with kill(2) to the caller alone is passed on.
    if (info == nullptr || info->si_code != SI_KERNEL) g_pass_stop = 1;
  } else if (sig == SIGCONT) {
    g_pass_continue = 1;
  } else if (sig == SIGTERM || sig == SIGHUP) {
    g_pass_end = sig;
  }
  if (g_child_wake[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(g_child_wake[1], &c, 1);
  }
  errno = saved;
}

// The caller's signal handling while a child runs, as a shell has it while
// it waits for a command: the keyboard's interrupt and quit signals are
// ignored (the child gets them). The child owns the terminal: a stop is
// passed on to it, and the caller stops only once the child has stopped
// (having given the terminal up), so the shell's job control takes both; a
// continue is passed on too. SIGTERM and SIGHUP are passed on, and the caller
// ends after the child: they are raised again once the caller's handling has
// come back. A signal the caller ignored stays ignored.
class SignalsWhileChildRuns {
 public:
  SignalsWhileChildRuns() {
    g_pass_stop = 0;
    g_pass_continue = 0;
    g_pass_end = 0;
    if (pipe2(g_child_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_child_wake[0] = g_child_wake[1] = -1;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_int_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
    struct sigaction watch {};
    watch.sa_sigaction = OnSignalWhileChildRuns;
    watch.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&watch.sa_mask);
    for (std::size_t i = 0; i < std::size(kWatched); ++i) {
      const int sig = kWatched[i];
      sigaction(sig, nullptr, &saved_[i]);
      const bool ignored = !(saved_[i].sa_flags & SA_SIGINFO) && saved_[i].sa_handler == SIG_IGN;
      // SIGCHLD must be caught, ignored or not, for the child's stops to be
      // seen; SIGTSTP is caught as the terminal host catches it anyway.
      if (!ignored || sig == SIGCHLD || sig == SIGTSTP) sigaction(sig, &watch, nullptr);
    }
  }
  ~SignalsWhileChildRuns() {
    sigaction(SIGINT, &saved_int_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
    for (std::size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &saved_[i], nullptr);
    for (int& fd : g_child_wake) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
    // The caller's own handling learns of the end it was asked for.
    if (g_pass_end != 0) raise(g_pass_end);
  }
  SignalsWhileChildRuns(const SignalsWhileChildRuns&) = delete;
  SignalsWhileChildRuns& operator=(const SignalsWhileChildRuns&) = delete;

  // Sleeps until one of the watched signals has come (at once if one came
  // since the last wait).
  static void Wait() {
    if (g_child_wake[0] < 0) {
      pause();  // cannot happen in practice; a signal still ends the wait
      return;
    }
    pollfd p{g_child_wake[0], POLLIN, 0};
    if (poll(&p, 1, -1) > 0) {
      char drain[64];
      while (read(g_child_wake[0], drain, sizeof drain) > 0) {
      }
    }
  }

 private:
  static constexpr int kWatched[] = {SIGCHLD, SIGTSTP, SIGCONT, SIGTERM, SIGHUP};
  struct sigaction saved_int_ {};
  struct sigaction saved_quit_ {};
  struct sigaction saved_[std::size(kWatched)]{};
};

// Waits for the child to end, passing on what the caller is sent.
void WaitForChild(pid_t child) {
  bool stopped = false;
  int passed_end = 0;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(child, &status, WNOHANG | WUNTRACED | WCONTINUED);
    if (r == child && WIFSTOPPED(status)) {
      // The child has given the terminal up and stopped: the caller's job
      // stops with it. When it goes on, the child goes on too: the group's
      // continue (fg, bg) has reached it already, one sent to the caller
      // alone is passed on below.
      stopped = true;
      g_pass_stop = 0;
      StopThisProcess(SIGTSTP);
      g_pass_continue = 1;
      continue;
    }
    if (r == child && WIFCONTINUED(status)) {
      stopped = false;
      continue;
    }
    if (r == child) return;               // ended
    if (r < 0 && errno != EINTR) return;  // no child to wait for: it has gone already
    if (g_pass_stop) {
      g_pass_stop = 0;
      kill(child, SIGTSTP);
    }
    if (g_pass_continue) {
      g_pass_continue = 0;
      if (stopped) kill(child, SIGCONT);
      stopped = false;
    }
    if (const int sig = g_pass_end; sig != passed_end) {
      passed_end = sig;
      kill(child, sig);
      if (stopped) kill(child, SIGCONT);  // a stopped child could not act on it
    }
    if (r == 0) SignalsWhileChildRuns::Wait();
  }
}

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
  WaitForChild(child);
  return 0;
}

}  // namespace

void StopThisProcess(int sig) {
  struct sigaction dfl {
  }, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &mine);
  sigset_t unblock, saved;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  pthread_sigmask(SIG_UNBLOCK, &unblock, &saved);
  raise(sig);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  sigaction(sig, &mine, nullptr);
}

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
