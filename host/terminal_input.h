// The terminal host's input: waits for the terminal's bytes (poll(2), no
// busy waiting), decodes them with the pure key decoder, keeps the typed-
// ahead keys until the machine's buffer has room, and keeps the terminal's
// answers apart from the keys. Questions to the terminal go through Ask and
// Query, which hand back the decoded answer: the decoder is the one place
// that parses what a terminal answers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/keydecode.h"
#include "pc/machine.h"

namespace host {

// Keys typed ahead beyond the machine's own buffer that are kept; a paste
// longer than this loses the rest (with a beep), not the program's memory.
inline constexpr std::size_t kMaxQueuedKeys = 4096;

class TerminalInput {
 public:
  using Kind = TerminalReply::Kind;
  // write: sends a question to the terminal.
  TerminalInput(int input_fd, std::function<void(std::string_view)> write, DecodeOptions options = {});

  // How keys are read (the terminal type is known only later).
  void SetDecodeOptions(const DecodeOptions& options) { options_ = options; }
  // The descriptor whose readability ends a wait early (a signal's wake
  // pipe), and what to do then; -1: none.
  void SetWake(int fd, std::function<void()> drain);
  // Called for every key before it is queued; false drops it (keys typed
  // while the terminal is too small, interrupt keys raised as signals).
  void SetKeyFilter(std::function<bool(std::uint16_t)> filter) { filter_ = std::move(filter); }
  // Called for every answer as it is decoded (a late one included).
  void SetReplyListener(std::function<void(const TerminalReply&)> listener) { listener_ = std::move(listener); }

  // Waits up to timeout_ms (-1: for ever) for input or a wake, then reads
  // what the terminal has. Returns at once after a signal.
  void Wait(int timeout_ms);
  // Decodes what has arrived: keys into the queue, answers to the listener;
  // the last answer of each kind but Other is kept (Answer).
  void Decode();
  // Wait and Decode until deadline_ms (steady clock, NowMs) or until done()
  // holds; -1: no deadline.
  void WaitUntil(long long deadline_ms, const std::function<bool()>& done);
  // Keys into the machine's buffer as far as it has room.
  void Deliver(pc::Machine& machine);

  // Sends a question whose answer is of kind `kind`, noting when it went out;
  // the answer is kept (Answer) when it comes.
  void Ask(Kind kind, std::string_view request);
  // The answer of kind `kind` that came last; nothing when none came.
  const std::optional<TerminalReply>& Answer(Kind kind) const { return answers_[Index(kind)]; }
  // The answer to a question asked with Ask (asking it now if it was not),
  // waiting for it no longer than wait_ms after the question went out.
  std::optional<TerminalReply> Query(Kind kind, std::string_view request, int wait_ms);
  // Whether the terminal was asked for `kind` and the answer is still out.
  bool Awaiting(Kind kind) const { return asked_ms_[Index(kind)] >= 0 && !answers_[Index(kind)]; }

  // Forgets keys and unfinished bytes (the terminal was given away).
  void Forget();
  // Whether bytes of an unfinished sequence wait, and when they count as
  // final (a lone Esc is then the Esc key).
  bool Unfinished() const { return !pending_.empty(); }
  long long UnfinishedDeadlineMs() const { return last_input_ms_ + kEscapeWaitMs; }
  // Whether the terminal went away (end of file or a read error).
  bool Lost() const { return lost_; }
  // Keys dropped because the queue was full, since the last call.
  std::size_t TakeDropped();
  std::size_t Queued() const { return queue_.size(); }

 private:
  static constexpr std::size_t kKinds = static_cast<std::size_t>(Kind::Other) + 1;
  static std::size_t Index(Kind kind) { return static_cast<std::size_t>(kind); }

  int fd_;
  std::function<void(std::string_view)> write_;
  DecodeOptions options_;
  int wake_fd_ = -1;
  std::function<void()> drain_;
  std::function<bool(std::uint16_t)> filter_;
  std::function<void(const TerminalReply&)> listener_;

  std::string pending_;
  long long last_input_ms_ = 0;
  std::deque<std::uint16_t> queue_;
  std::size_t dropped_ = 0;
  std::array<std::optional<TerminalReply>, kKinds> answers_{};
  std::array<long long, kKinds> asked_ms_{};
  bool lost_ = false;
};

// Milliseconds on the steady clock.
long long NowMs();

}  // namespace host
