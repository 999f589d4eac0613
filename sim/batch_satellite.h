// The batch commands for real satellites: propagate with element sets
// (--tle) or with the ground track (--ground), and passes over a station.
// Called from the batch mode's dispatch (sim/batch.cpp).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "sim/batch.h"
#include "sim/mechanics.h"

namespace sim {

// True when the command line is one of these: passes, or propagate with
// --tle, --ground or --epoch.
bool IsSatelliteCommand(std::span<const std::string_view> args);

// The state given by the orbit options of the command line (--r and --v,
// or the elements), which the batch mode's own parser reads; it throws
// that parser's errors, which the caller reports.
using OrbitOptionsReader = std::function<State(std::span<const std::string_view> orbitOptions)>;

// Runs such a command line, as RunBatch does (status 0, 1 or 2, one line
// on err on failure). Exceptions of readOrbit pass through.
int RunSatelliteBatch(std::span<const std::string_view> args, const BatchSink& out, const BatchSink& err,
                      const OrbitOptionsReader& readOrbit);

// The lines of these commands for --help.
std::string SatelliteHelpText();

}  // namespace sim
