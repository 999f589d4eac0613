// The Run screen: the orbit animated on the graphics pages, drawn on the
// hidden page and flipped, paced by the clock; Home goes back to the
// Define screen.
#pragma once

#include <functional>
#include <string_view>

#include "sim/definition.h"

namespace sim {

// The real seconds a frame stands for, at most: the wait between frames.
inline constexpr int kFrameMs = 50;
// The time warps offered: 1, 2, 5, 10, ... 100,000.
double NextWarp(double warp, bool faster);
// A warp that shows a revolution in about forty seconds.
double DefaultWarp(const State& s);

// The clock that paces the run, in seconds from any origin; tests give a
// fake one. An empty function: the system's steady clock.
using RunClock = std::function<double()>;
void SetRunClock(RunClock clock);

// Simulated time as warp x the real time between calls of Take; a frame
// that took longer than kMaxFrameSeconds (the terminal stopped, say) counts
// as that long.
class Pacer {
 public:
  static constexpr double kMaxFrameSeconds = 0.25;
  explicit Pacer(double now) : last_(now) {}
  double Take(double now, double warp);
  // Lets the time since the last call pass unsimulated (after a pause).
  void Restart(double now) { last_ = now; }

 private:
  double last_;
};

// Runs the orbit from the definition's state at its epoch until Home; the
// J2 switch of the run is kept in the definition. Returns at once (after a
// message) when graphics cannot be opened.
void RunOrbit(OrbitDefinition& def);

}  // namespace sim
