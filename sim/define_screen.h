// The Define screen: the tutorial's text screen with its command
// explanation box and command bar, the orbit's elements and state vectors
// side by side with the figures derived from them, presets, and the
// editor for each number.
#pragma once

#include <functional>

#include "sim/definition.h"

namespace sim {

// The present time, from which a chosen element set flies; tests give a
// fixed one. An empty function: the system's clock.
using PresentClock = std::function<UtcTime()>;
void SetPresentClock(PresentClock clock);

// Builds the screen and runs its bar until Quit (or Home).
void RunDefineScreen(OrbitDefinition& def);

// The program: the shared text interface in the tutorial's profile, the
// Define screen with the space station at the current time, and the end
// through the exit handler.
void RunSimulation();

}  // namespace sim
