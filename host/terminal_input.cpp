/*
 * Terminal bytes pass through three stages: Wait appends them to pending_, Decode turns them into
 * queued keys or stored answers, and Deliver moves keys on while the machine has room. WaitUntil
 * repeats the first two, and Query uses it to wait for one answer.
 */
#include "host/terminal_input.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace host {

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TerminalInput::TerminalInput(int input_fd, std::function<void(std::string_view)> write, DecodeOptions options)
    : fd_(input_fd), write_(std::move(write)), options_(options) {
  // -1 means never asked; the zero the array starts with would count as a question already sent.
  asked_ms_.fill(-1);
}

void TerminalInput::SetWake(int fd, std::function<void()> drain) {
  wake_fd_ = fd;
  drain_ = std::move(drain);
}

void TerminalInput::Wait(int timeout_ms) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const int ready = poll(fds, wake_fd_ >= 0 ? 2 : 1, timeout_ms);
  if (ready <= 0) return;  // timed out, or a signal: the caller looks at the flags
  if (wake_fd_ >= 0 && (fds[1].revents & POLLIN) && drain_) drain_();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      pending_.append(buf, static_cast<std::size_t>(n));
      last_input_ms_ = NowMs();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      lost_ = true;
    }
  }
}

void TerminalInput::Decode() {
  if (pending_.empty()) return;
  const bool timed_out = NowMs() - last_input_ms_ >= kEscapeWaitMs;
  for (InputEvent& e : DecodeInput(pending_, timed_out, options_)) {
    if (e.reply) {
      // The listener goes first because the next line moves the reply out.
      if (listener_) listener_(*e.reply);
      if (e.reply->kind != Kind::Other) answers_[Index(e.reply->kind)] = std::move(*e.reply);
      continue;
    }
    // Filtering comes before the bound, so a key the filter consumes still acts when the queue is
    // full and is not counted as dropped.
    if (!e.word || (filter_ && !filter_(*e.word))) continue;
    if (queue_.size() >= kMaxQueuedKeys) {
      ++dropped_;
      continue;
    }
    queue_.push_back(*e.word);
  }
}

void TerminalInput::WaitUntil(long long deadline_ms, const std::function<bool()>& done) {
  Decode();
  for (bool last = false; !last && !done();) {
    // What has arrived is read even when the time is up.
    const long long left = deadline_ms < 0 ? -1 : deadline_ms - NowMs();
    last = deadline_ms >= 0 && left <= 0;
    // An endless wait keeps its -1; a long one is capped to fit an int, and the loop waits again.
    int timeout = last ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
    if (Unfinished()) {
      const int escape = static_cast<int>(std::max<long long>(0, UnfinishedDeadlineMs() - NowMs()));
      timeout = timeout < 0 ? escape : std::min(timeout, escape);
    }
    Wait(timeout);
    Decode();
    // A closed terminal keeps poll ready, so a wait without a deadline would spin.
    if (lost_) return;
  }
}

void TerminalInput::Deliver(pc::Machine& machine) {
  while (!queue_.empty() && machine.KeysBuffered() < pc::Machine::kKeyBufferWords) {
    machine.PushKey(queue_.front());
    queue_.pop_front();
  }
}

void TerminalInput::Ask(Kind kind, std::string_view request) {
  write_(request);
  asked_ms_[Index(kind)] = NowMs();
}

std::optional<TerminalReply> TerminalInput::Query(Kind kind, std::string_view request, int wait_ms) {
  const std::size_t k = Index(kind);
  if (asked_ms_[k] < 0) Ask(kind, request);
  // Time runs from the question, not this call: asked at 1000 with wait_ms 200, a call at 1150
  // waits at most 50 ms.
  WaitUntil(asked_ms_[k] + std::max(wait_ms, 0), [&] { return answers_[k].has_value(); });
  return answers_[k];
}

// Answers and asking times stay, so Query does not send a question again.
void TerminalInput::Forget() {
  pending_.clear();
  queue_.clear();
}

std::size_t TerminalInput::TakeDropped() { return std::exchange(dropped_, 0); }

}  // namespace host
