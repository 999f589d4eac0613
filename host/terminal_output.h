// The terminal host's own bytes (modes, queries, images), written beside
// ncurses' output to the same terminal.
//
// The writer never sits in write(2) for ever: the descriptor is non-blocking
// while it writes and the terminal is waited for in poll. Once a signal has
// asked the program to end, a terminal that takes nothing for three quarters
// of a second is given up (before the signal watchdog would give up on it),
// and what the writer is given after that is dropped, so the ending goes on
// in order without a terminal that no longer reads.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Bytes to send once the screen is updated, at a cell of it (an image).
struct RawOutput {
  int row, column;
  std::string bytes;
};

// The terminal's output descriptor, for WriteAll.
void SetTerminalOutput(int fd);
// Writes bytes whole, unless the terminal is gone or given up.
void WriteAll(std::string_view bytes);

}  // namespace host
