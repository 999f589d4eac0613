// The terminal modes the program changes, and the terminal as the user had
// it: at start the host asks the terminal for its cursor shape (DECRQSS
// " q") and for each private mode it changes (DECRQM), before changing
// them; at every exit it puts back what the terminal answered. Pure: the
// answers go in, the bytes to send come out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/keydecode.h"

namespace host {

class TerminalModes {
 public:
  // can_shape: the terminal type can set the cursor's shape (terminfo Ss);
  // shape_reset: its own reset of the shape (terminfo Se), for terminals
  // that cannot.
  TerminalModes(bool can_shape, std::string shape_reset);

  // The questions, to be sent before On (the answers describe the terminal
  // before the program changed it); none for the Linux console, which
  // would print the bytes after a string start or an intermediate byte.
  static std::string Questions(std::string_view terminal_type);
  // The modes the program wants in xterm: NumLock does not override the
  // application keypad (1035 off), Alt sends Esc (1036 on).
  static std::string On();

  // Takes an answer to one of the questions; false for any other answer.
  bool Note(const TerminalReply& reply);

  // What puts the private modes back as they were: the state the terminal
  // reported, nothing for a mode it did not know or cannot change, and
  // where it did not answer, xterm's default for 1035 (NumLock overrides
  // the keypad) and nothing for 1036 (Alt stays as the terminal had it).
  std::string Restore() const;
  // What gives the cursor its shape back: the shape the terminal reported,
  // else the terminal's own shape (DECSCUSR 0), else Se.
  std::string CursorRestore() const;

 private:
  bool can_shape_;
  std::string shape_reset_;
  std::optional<int> num_lock_;  // DECRPM values of 1035 and 1036
  std::optional<int> meta_escape_;
  std::optional<std::string> shape_;  // the DECSCUSR setting, "2 q"
};

}  // namespace host
