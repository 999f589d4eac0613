// The Run screen: the orbit animated on the graphics pages, drawn on the
// hidden page and flipped, paced by the timed key wait; Home goes back to
// the Define screen.
#pragma once

#include <string_view>

#include "sim/definition.h"

namespace sim {

// The real seconds a frame stands for.
inline constexpr int kFrameMs = 50;
// The time warps offered: 1, 2, 5, 10, ... 100,000.
double NextWarp(double warp, bool faster);
// A warp that shows a revolution in about forty seconds.
double DefaultWarp(const State& s);

// Runs the orbit from the definition's state at its epoch until Home.
// Returns at once (after a message) when graphics cannot be opened.
void RunOrbit(const OrbitDefinition& def);

}  // namespace sim
