// Waiting for a key with a time limit: the animation's clock. The Run loop
// draws a frame, then waits up to a frame's time for a key; paused, it
// waits for a key without limit and uses no CPU.
#pragma once

#include <functional>

#include "host/host.h"
#include "pc/machine.h"

namespace sim {

// Presents the screen and waits until a key is in the machine's keyboard
// buffer or timeout_ms have passed; true when a key is waiting.
using TimedKeyWait = std::function<bool(pc::Machine&, int timeout_ms)>;

// Installs the wait; without one, WaitForKeyFor waits for a key as
// ReadKey does (tests set their own).
void SetTimedKeyWait(TimedKeyWait wait);
bool WaitForKeyFor(int timeout_ms);

// The wait for a terminal host: it presents, then takes keys from the host
// until one arrives or the time is up.
void UseHostTimedWait(host::Host& host);

}  // namespace sim
