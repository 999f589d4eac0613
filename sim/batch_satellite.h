// The batch commands for real satellites: propagate with element sets
// (--tle) or with the ground track (--ground), and passes over a station.
// Called from the batch mode's dispatch (sim/batch.cpp).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/batch.h"
#include "sim/definition.h"
#include "sim/mechanics.h"

namespace sim {

// True when the command line is one of these: passes, or propagate with
// --tle, --ground or --epoch.
bool IsSatelliteCommand(std::span<const std::string_view> args);

// What the orbit options of the command line give (--r and --v, the
// elements, or --orbit FILE), which the batch mode's own parser reads; it
// throws that parser's errors, which the caller reports.
struct OrbitInput {
  State s;
  // The saved definition of --orbit FILE: it brings its epoch, its
  // station, its J2 switch and the element set it flies, if any.
  std::optional<OrbitDefinition> saved;
};
using OrbitOptionsReader = std::function<OrbitInput(std::span<const std::string_view> orbitOptions)>;

// Runs such a command line, as RunBatch does (status 0, 1 or 2, one line
// on err on failure). Exceptions of readOrbit pass through.
int RunSatelliteBatch(std::span<const std::string_view> args, const BatchSink& out, const BatchSink& err,
                      const OrbitOptionsReader& readOrbit);

// The lines of these commands for --help.
std::string SatelliteHelpText();

}  // namespace sim
