// The batch mode of orbit.exe: conversions and propagation for scripts,
// with no terminal. One "name = value" line per figure, numbers with
// %.15g, angles in degrees; a table of states with --step.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace sim {

inline constexpr int kBatchOk = 0;
inline constexpr int kBatchComputeFailure = 1;
inline constexpr int kBatchUsageError = 2;

// Where batch output goes; called with pieces of text.
using BatchSink = std::function<void(std::string_view)>;

// Runs the command line after the program's name (args is not empty).
// Writes results to out and one line (with its line end) to err on
// failure. Returns 0, 1 (a failure while computing) or 2 (bad arguments,
// nothing written to out).
int RunBatch(std::span<const std::string_view> args, const BatchSink& out, const BatchSink& err);

// The texts of --help and --version.
std::string BatchHelpText();
std::string BatchVersionText();

}  // namespace sim
