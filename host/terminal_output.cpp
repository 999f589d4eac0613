#include "host/terminal_output.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "host/signals.h"

namespace host {

namespace {

int g_fd = STDOUT_FILENO;
bool g_given_up = false;

// How long an ending waits for a terminal that takes nothing, and how often
// the wait looks whether an ending has been asked for.
constexpr long long kGiveUpMs = 750;
constexpr int kPollMs = 100;

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The descriptor non-blocking while it lives. The flag belongs to the open
// file, which the shell shares: it is put back at once.
class NonBlocking {
 public:
  explicit NonBlocking(int fd) : fd_(fd), flags_(fcntl(fd, F_GETFL)) {
    if (flags_ >= 0 && !(flags_ & O_NONBLOCK)) fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  }
  ~NonBlocking() {
    if (flags_ >= 0 && !(flags_ & O_NONBLOCK)) fcntl(fd_, F_SETFL, flags_);
  }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int fd_;
  int flags_;
};

}  // namespace

void SetTerminalOutput(int fd) {
  g_fd = fd;
  g_given_up = false;
}

void WriteAll(std::string_view bytes) {
  if (bytes.empty() || g_given_up) return;
  NonBlocking non_blocking(g_fd);
  long long last_taken_ms = NowMs();
  while (!bytes.empty()) {
    const ssize_t n = write(g_fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      signals::NoteOutputProgress();
      last_taken_ms = NowMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return;  // the terminal is gone; nothing more to say to it
    if (signals::Ending() != 0 && NowMs() - last_taken_ms >= kGiveUpMs) {
      g_given_up = true;
      return;
    }
    pollfd p{g_fd, POLLOUT, 0};
    poll(&p, 1, kPollMs);
  }
}

}  // namespace host
