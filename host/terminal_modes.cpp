#include "host/terminal_modes.h"

#include <utility>

namespace host {

namespace {

constexpr int kNumLockMode = 1035;     // NumLock overrides the application keypad
constexpr int kMetaEscapeMode = 1036;  // Alt (Meta) sends Esc
// The terminal's own cursor shape (DECSCUSR 0).
constexpr const char* kCursorShapeDefault = "\x1b[0 q";

// A DECSCUSR setting as a setting report gives it: digits, a space, q.
bool IsShapeSetting(const std::string& text) {
  if (text.size() < 2 || text.size() > 4 || text.substr(text.size() - 2) != " q") return false;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// The bytes that put a mode back to a reported state; none where the
// terminal does not know the mode or cannot change it.
std::string Put(int mode, int reported) {
  const auto state = static_cast<ModeState>(reported);
  if (state != ModeState::Set && state != ModeState::Reset) return {};
  return "\x1b[?" + std::to_string(mode) + (state == ModeState::Set ? "h" : "l");
}

}  // namespace

TerminalModes::TerminalModes(bool can_shape, std::string shape_reset)
    : can_shape_(can_shape), shape_reset_(std::move(shape_reset)) {}

std::string TerminalModes::Questions(std::string_view terminal_type) {
  if (terminal_type.substr(0, terminal_type.find('-')) == "linux") return {};
  return "\x1bP$q q\x1b\\"
         "\x1b[?1035$p\x1b[?1036$p";
}

std::string TerminalModes::On() { return "\x1b[?1035l\x1b[?1036h"; }

bool TerminalModes::Note(const TerminalReply& reply) {
  if (reply.kind == TerminalReply::Kind::ModeReport) {
    const int mode = reply.parameters[0], value = reply.parameters[1];
    if (mode == kNumLockMode && !num_lock_) num_lock_ = value;
    if (mode == kMetaEscapeMode && !meta_escape_) meta_escape_ = value;
    return mode == kNumLockMode || mode == kMetaEscapeMode;
  }
  if (reply.kind == TerminalReply::Kind::SettingReport) {
    // Only the first: later reports answer questions of others.
    if (!shape_ && reply.parameters == std::vector<int>{1} && IsShapeSetting(reply.text)) shape_ = reply.text;
    return true;
  }
  return false;
}

std::string TerminalModes::Restore() const {
  return (num_lock_ ? Put(kNumLockMode, *num_lock_) : "\x1b[?1035h") +
         (meta_escape_ ? Put(kMetaEscapeMode, *meta_escape_) : "");
}

std::string TerminalModes::CursorRestore() const {
  if (shape_) return "\x1b[" + *shape_;
  return can_shape_ ? kCursorShapeDefault : shape_reset_;
}

}  // namespace host
