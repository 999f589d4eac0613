#include "host/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

namespace host::signals {

namespace {

volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_resize = 0;
volatile sig_atomic_t g_tstp = 0;
volatile sig_atomic_t g_cont = 0;
volatile sig_atomic_t g_retake = 0;
int g_wake_pipe[2] = {-1, -1};
int g_input_fd = STDIN_FILENO;
int g_output_fd = STDOUT_FILENO;

char g_reset[1024];
volatile sig_atomic_t g_reset_length = 0;
struct termios g_settings;
volatile sig_atomic_t g_have_settings = 0;

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGABRT, SIGQUIT, SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGTRAP, SIGSYS};
constexpr int kFlagSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// The dispositions found at Install, by signal number.
struct sigaction g_saved[NSIG];
bool g_saved_valid[NSIG];
bool g_installed = false;

void Wake() {
  const int saved = errno;
  if (g_wake_pipe[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(g_wake_pipe[1], &c, 1);
  }
  errno = saved;
}

void OnStopSignal(int sig) {
  g_stop_signal = sig;
  Wake();
}

void OnFlagSignal(int sig) {
  if (sig == SIGWINCH) g_resize = 1;
  if (sig == SIGTSTP) g_tstp = 1;
  if (sig == SIGCONT) g_cont = 1;
  Wake();
}

bool IsHandler(const struct sigaction& sa) {
  if (sa.sa_flags & SA_SIGINFO) return sa.sa_sigaction != nullptr;
  return sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN;
}

void OnFatalSignal(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  EmergencyReset();
  const struct sigaction& before = g_saved[sig];
  if (g_saved_valid[sig] && IsHandler(before)) {
    // The program's earlier handler decides; if it returns, the signal did
    // not end the program and the host takes the terminal back.
    if (before.sa_flags & SA_SIGINFO) {
      before.sa_sigaction(sig, info, context);
    } else {
      before.sa_handler(sig);
    }
    g_retake = 1;
    Wake();
    errno = saved_errno;
    return;
  }
  // The default action, once this handler returns (the signal is blocked
  // until then); a fault repeats itself and meets the default action too.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  errno = saved_errno;
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0) return;
  g_saved[sig] = old;
  g_saved_valid[sig] = true;
  if (old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO) && sig != SIGWINCH && sig != SIGTSTP &&
      sig != SIGCONT) {
    return;  // ignored by whoever started the program: stays so
  }
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void Install(int input_fd, int output_fd) {
  g_input_fd = input_fd;
  g_output_fd = output_fd;
  if (g_wake_pipe[0] < 0 && pipe(g_wake_pipe) == 0) {
    for (int fd : g_wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  if (g_installed) return;
  g_stop_signal = 0;
  g_resize = 0;
  g_tstp = 0;
  g_cont = 0;
  g_retake = 0;
  for (int sig : kStopSignals) Handle(sig, OnStopSignal, 0);
  for (int sig : kFlagSignals) Handle(sig, OnFlagSignal, SA_RESTART);
  for (int sig : kFatalSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) continue;
    g_saved[sig] = old;
    g_saved_valid[sig] = true;
    if (old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO)) continue;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(sig, &sa, nullptr);
  }
  // A write beyond the file-size limit then fails with EFBIG instead of
  // killing the program; a handler already there keeps doing its work.
  {
    struct sigaction old {};
    if (sigaction(SIGXFSZ, nullptr, &old) == 0) {
      g_saved[SIGXFSZ] = old;
      g_saved_valid[SIGXFSZ] = true;
      if (!IsHandler(old)) {
        struct sigaction ignore {};
        sigemptyset(&ignore.sa_mask);
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, nullptr);
      }
    }
  }
  g_installed = true;
}

void Remove() {
  if (!g_installed) return;
  g_installed = false;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!g_saved_valid[sig]) continue;
    sigaction(sig, &g_saved[sig], nullptr);
    g_saved_valid[sig] = false;
  }
}

void SetEmergencyReset(std::string_view bytes) {
  g_reset_length = 0;
  if (bytes.size() >= sizeof g_reset) return;
  std::memcpy(g_reset, bytes.data(), bytes.size());
  g_reset_length = static_cast<sig_atomic_t>(bytes.size());
}

void SetOriginalSettings(const struct termios& settings) {
  g_settings = settings;
  g_have_settings = 1;
}

void ClearEmergencyReset() {
  g_reset_length = 0;
  g_have_settings = 0;
}

void EmergencyReset() {
  if (g_reset_length > 0) {
    [[maybe_unused]] const ssize_t n = write(g_output_fd, g_reset, static_cast<std::size_t>(g_reset_length));
  }
  if (g_have_settings) tcsetattr(g_input_fd, TCSANOW, &g_settings);
}

int WakeFd() { return g_wake_pipe[0]; }

void DrainWake() {
  if (g_wake_pipe[0] < 0) return;
  char drain[64];
  while (read(g_wake_pipe[0], drain, sizeof drain) > 0) {
  }
}

int TakeStopSignal() {
  const int sig = g_stop_signal;
  g_stop_signal = 0;
  return sig;
}

namespace {
bool Take(volatile sig_atomic_t& flag) {
  const bool set = flag != 0;
  flag = 0;
  return set;
}
}  // namespace

bool TakeResize() { return Take(g_resize); }
bool TakeStop() { return Take(g_tstp); }
bool TakeContinue() { return Take(g_cont); }
bool TakeRetake() { return Take(g_retake); }
void NoteResize() { g_resize = 1; }

void ForgetKeyboardSignals() {
  if (g_stop_signal == SIGINT) g_stop_signal = 0;
  g_tstp = 0;
}

}  // namespace host::signals
