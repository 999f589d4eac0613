#include "host/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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
constexpr int kFlagSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// Whether a signal, left at its default, ends the process: every signal but
// those that are ignored, stop or continue by default, and the two that
// cannot be caught.
bool DefaultEndsProcess(int sig) {
  switch (sig) {
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGSTOP:
    case SIGKILL:
      return false;
    default:
      return sig >= 1 && sig <= SIGRTMAX;
  }
}

bool IsOneOf(int sig, const int* first, const int* last) { return std::find(first, last, sig) != last; }

// Ended by the fatal-signal handler with the reset first: every signal whose
// default ends the process but those ended in order (kStopSignals) and the
// file-size signal, which is ignored.
bool EndsWithReset(int sig) {
  return DefaultEndsProcess(sig) && sig != SIGXFSZ && !IsOneOf(sig, std::begin(kStopSignals), std::end(kStopSignals));
}

// The watchdog of an ending: once a signal has asked the program to end, a
// timer looks every kWatchdogTickMs whether the terminal still reads. When it
// has read nothing for kGiveUpMs (the program's writes wait for it, a frozen
// session or a stopped terminal emulator), what it has not read is dropped,
// the reset is written and the program ends at once with 128 + the signal.
constexpr long kWatchdogTickMs = 250;
constexpr int kGiveUpTicks = 4;  // about one second
constexpr int kWatchdogSignal = SIGALRM;
timer_t g_watchdog;
bool g_have_watchdog = false;
pid_t g_watchdog_pid = 0;            // timers are not inherited by a forked child
volatile sig_atomic_t g_ending = 0;  // the signal that asked for the end
volatile sig_atomic_t g_output_progress = 0;
sig_atomic_t g_seen_progress = 0;
long long g_last_written = -1;
int g_quiet_ticks = 0;

void SetWatchdog(long interval_ms) {
  if (!g_have_watchdog) return;
  struct itimerspec when {};
  when.it_interval.tv_sec = interval_ms / 1000;
  when.it_interval.tv_nsec = (interval_ms % 1000) * 1000000L;
  when.it_value = when.it_interval;
  timer_settime(g_watchdog, 0, &when, nullptr);
}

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

long long BytesWritten();

void OnStopSignal(int sig) {
  g_stop_signal = sig;
  if (g_ending == 0) {
    g_ending = sig;
    g_seen_progress = g_output_progress;
    g_last_written = BytesWritten();
    g_quiet_ticks = 0;
    SetWatchdog(kWatchdogTickMs);
  }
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

bool IsIgnored(const struct sigaction& sa) { return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_IGN; }

long long MonotonicMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Writes without ever waiting long for the terminal: the descriptor is made
// non-blocking for the while; when the terminal has taken nothing for a
// second what it has not read is dropped, and after a second more the rest
// is given up. Safe in a signal handler.
void WriteBounded(int fd, const char* bytes, std::size_t size) {
  const int flags = fcntl(fd, F_GETFL);
  const bool blocking = flags >= 0 && !(flags & O_NONBLOCK);
  if (blocking) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  bool flushed = false;
  long long deadline = MonotonicMs() + 1000;
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;
    const long long left = deadline - MonotonicMs();
    struct pollfd p {
      fd, POLLOUT, 0
    };
    if (left > 0 && poll(&p, 1, static_cast<int>(left)) > 0) continue;
    if (flushed) break;
    tcflush(fd, TCOFLUSH);
    flushed = true;
    deadline = MonotonicMs() + 1000;
  }
  if (blocking) fcntl(fd, F_SETFL, flags);
}

// The terminal has read nothing for a while after a signal asked for the end.
[[noreturn]] void GiveUp() {
  tcflush(g_output_fd, TCOFLUSH);
  EmergencyReset();
  _exit(128 + g_ending);
}

// The bytes this process has written so far, by its own count in
// /proc/self/io; -1 where that cannot be read. Safe in a signal handler.
long long BytesWritten() {
  const int fd = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[512];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  text[n] = '\0';
  const char* p = std::strstr(text, "wchar:");
  if (p == nullptr) return -1;
  p += 6;
  while (*p == ' ') ++p;
  long long bytes = 0;
  for (; *p >= '0' && *p <= '9'; ++p) bytes = bytes * 10 + (*p - '0');
  return bytes;
}

// The terminal reads when bytes have gone out since the last tick. A write
// waiting for the terminal is interrupted by each tick (the watchdog's
// signal does not restart calls), so what it got out is counted then. Where
// the count cannot be read, room to write counts as reading.
void OnWatchdogTick() {
  if (g_ending == 0) return;
  bool read = g_output_progress != g_seen_progress;
  g_seen_progress = g_output_progress;
  const long long written = BytesWritten();
  if (written >= 0) {
    if (written != g_last_written) read = true;
    g_last_written = written;
  } else {
    struct pollfd p {
      g_output_fd, POLLOUT, 0
    };
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLOUT)) read = true;
  }
  g_quiet_ticks = read ? 0 : g_quiet_ticks + 1;
  if (g_quiet_ticks >= kGiveUpTicks) GiveUp();
}

void OnFatalSignal(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  if (sig == kWatchdogSignal && info != nullptr && info->si_code == SI_TIMER &&
      info->si_value.sival_ptr == &g_watchdog) {
    OnWatchdogTick();
    errno = saved_errno;
    return;
  }
  const struct sigaction& before = g_saved[sig];
  // The watchdog's signal has this handler even where it was ignored.
  if (g_saved_valid[sig] && IsIgnored(before)) return;
  EmergencyReset();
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
  if (IsIgnored(old) && sig != SIGWINCH && sig != SIGTSTP && sig != SIGCONT) {
    return;  // ignored by whoever started the program: stays so
  }
  sigaction(sig, &sa, nullptr);
}

void HandleFatal(int sig) {
  struct sigaction old {};
  // Numbers the C library keeps for itself cannot be changed.
  if (sigaction(sig, nullptr, &old) != 0) return;
  g_saved[sig] = old;
  g_saved_valid[sig] = true;
  if (IsIgnored(old) && sig != kWatchdogSignal) return;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_sigaction = OnFatalSignal;
  // The watchdog's ticks must interrupt a write that waits for the terminal.
  sa.sa_flags = sig == kWatchdogSignal ? SA_SIGINFO : SA_SIGINFO | SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

bool EndsWithEmergencyReset(int sig) { return EndsWithReset(sig); }

void Install(int input_fd, int output_fd) {
  g_input_fd = input_fd;
  g_output_fd = output_fd;
  if (g_wake_pipe[0] < 0 && pipe(g_wake_pipe) == 0) {
    for (int fd : g_wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  if (!g_have_watchdog || g_watchdog_pid != getpid()) {
    struct sigevent event {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = kWatchdogSignal;
    event.sigev_value.sival_ptr = &g_watchdog;
    g_have_watchdog = timer_create(CLOCK_MONOTONIC, &event, &g_watchdog) == 0;
    g_watchdog_pid = getpid();
  }
  if (g_installed) return;
  g_stop_signal = 0;
  g_resize = 0;
  g_tstp = 0;
  g_cont = 0;
  g_retake = 0;
  g_ending = 0;
  for (int sig : kStopSignals) Handle(sig, OnStopSignal, 0);
  for (int sig : kFlagSignals) Handle(sig, OnFlagSignal, SA_RESTART);
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (EndsWithReset(sig)) HandleFatal(sig);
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
  SetWatchdog(0);
  g_ending = 0;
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
  if (g_reset_length > 0) WriteBounded(g_output_fd, g_reset, static_cast<std::size_t>(g_reset_length));
  if (g_have_settings) tcsetattr(g_input_fd, TCSANOW, &g_settings);
}

int Ending() { return g_ending; }
void NoteOutputProgress() { g_output_progress = g_output_progress + 1; }
bool StopSignalPending() { return g_stop_signal != 0; }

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
  if (g_ending == SIGINT) {
    SetWatchdog(0);
    g_ending = 0;
  }
  g_tstp = 0;
}

}  // namespace host::signals
