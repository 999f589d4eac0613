// Files of element sets as the screens and the batch mode read them: the
// whole file through the host's file services, every set checked, and a
// saved orbit's reference to a set (file and number) made good.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/definition.h"
#include "sim/tle.h"

namespace sim {

// A file of element sets is a few thousand sets at most; one far larger is
// not read whole.
inline constexpr std::size_t kMaxSetFileSize = 8 * 1024 * 1024;

// Why a file gave no sets: the text, and where the fault lies (line and
// column from 1, 0 when the file could not be read at all).
struct SetFileFault {
  std::string what;
  int line = 0, column = 0;
};

// Every set of the file at path, or the fault.
std::variant<std::vector<ElementSet>, SetFileFault> ReadSetFile(const std::string& path);

// Flies the set that def refers to (def.setFile, def.setNumber) from
// def.epoch. Nothing when it flies, or why not (def is then as before).
std::optional<std::string> FlyReferencedSet(OrbitDefinition& def);

}  // namespace sim
