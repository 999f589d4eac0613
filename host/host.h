// Where the machine model meets the world: the presenter that shows the
// model's screen and delivers its keys. The terminal host does this on a real
// terminal; the headless host does it for tests from a key script.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "pc/machine.h"

namespace host {

// Thrown by a host when the program must stop waiting for keys: the headless
// host's script has run out, or the terminal host received SIGTERM, SIGHUP or
// SIGINT or lost its terminal. The programs' main functions catch it.
struct Interrupted : std::runtime_error {
  explicit Interrupted(const char* why, int signal_number = 0) : std::runtime_error(why), signal(signal_number) {}
  int signal;
};

class Host {
 public:
  virtual ~Host() = default;

  // The screen size the program needs in cells; a smaller terminal gets a
  // plain message until it is enlarged.
  virtual void SetRequiredSize(int columns, int rows) = 0;

  // Shows the model's current screen (text page or graphics page).
  virtual void Present(const pc::Machine& machine) = 0;

  // Moves keys that have already arrived into the machine's keyboard buffer,
  // without waiting.
  virtual void PumpKeys(pc::Machine& machine) = 0;

  // Presents the screen, then sleeps until at least one key word is in the
  // machine's keyboard buffer. Throws Interrupted when it cannot go on.
  virtual void WaitForKey(pc::Machine& machine) = 0;

  // As WaitForKey, but gives up after timeout_ms: true when a key word is in
  // the machine's keyboard buffer, false when the time ran out first. Sleeps
  // while it waits (for animations that go on until a key is pressed).
  virtual bool WaitForKeyFor(pc::Machine& machine, int timeout_ms) = 0;

  // Rings the bell for a beep of the speaker.
  virtual void Bell() = 0;

  // Gives the terminal to a child program (normal mode) and takes it back.
  virtual void SuspendForChild() = 0;
  virtual void ResumeAfterChild(const pc::Machine& machine) = 0;

  // Gives the terminal back to the shell for good; idempotent.
  virtual void Shutdown() = 0;
};

}  // namespace host
