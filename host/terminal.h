// The host for a real terminal: presents the machine's visible page with
// ncursesw and turns the terminal's key sequences into BIOS key words.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "host/graphics_presenter.h"
#include "host/host.h"

namespace host {

class TerminalHost : public Host {
 public:
  // Takes over the graphics pages; until one is set, a graphics mode shows a
  // one-line note.
  virtual void SetGraphicsPresenter(std::unique_ptr<GraphicsPresenter> presenter) = 0;
  // The same with presenters that make_presenter makes: one now, and a fresh
  // one (drawn at once) when the terminal's answer to the device attributes
  // request comes after a presenter had to decide without it.
  virtual void SetGraphicsPresenterFactory(std::function<std::unique_ptr<GraphicsPresenter>()> make_presenter) = 0;
};

inline constexpr int kAnswerWaitMs = 10;

struct TerminalOptions {
  TerminalOptions() = default;
  TerminalOptions(std::string name) : program_name(std::move(name)) {}  // NOLINT: {"name"} reads well

  // Named in the message about a too small terminal; empty: the program's
  // own name.
  std::string program_name;
  // The terminal's descriptors (standard input and output by default) and
  // its terminfo name (empty: $TERM).
  int input_fd = 0;
  int output_fd = 1;
  std::string terminal_type;
};

// Takes the terminal (standard input and output) for the program: alternate
// screen, keys without echo, keypad in application mode (and kitty's
// keyboard protocol where the terminal has it), the signal handling of
// signals.h, and restoring of the terminal at exit, on any signal that ends
// the program and in std::terminate. Taking the terminal back (after a
// child, after a stop) first undoes what the other program may have left
// on; giving it away pops the keyboard protocol, clears the program's frame
// and gives the cursor its own shape back. Only one may exist at a time.
// Throws std::runtime_error with a message for the user (to be put after
// the program's name) when standard input or output is no terminal, the
// terminal type is unknown or it cannot place the cursor.
//
// At start it asks the terminal for the keyboard protocol, its cursor shape,
// the private modes it changes and its device attributes without waiting
// for the answers; a graphics presenter's question for the device
// attributes (Query) waits at most kAnswerWaitMs after that request, so
// that a terminal that never answers does not hold the first screen back.
// Every way out gives back the cursor shape and the modes the terminal
// reported (a program that ends at once waits a moment for the answers).
//
// The Interrupted exception of WaitForKey and PumpKeys carries the signal:
// SIGTERM, SIGHUP, SIGINT, or SIGHUP when the terminal went away.
std::unique_ptr<TerminalHost> MakeTerminalHost(const TerminalOptions& options = {});

}  // namespace host
