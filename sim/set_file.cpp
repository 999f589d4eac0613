/*
 * Reads a file of element sets and flies the one that a saved orbit names. ReadSetFile turns each
 * refusal, from a missing path to a malformed set, into a SetFileFault; FlyReferencedSet turns
 * such a fault into a message, or picks a set and hands it to FlySet.
 */
#include "sim/set_file.h"

#include "host/files.h"

namespace sim {

std::variant<std::vector<ElementSet>, SetFileFault> ReadSetFile(const std::string& path) {
  const host::FileKind kind = host::Files().KindOf(path);
  if (kind == host::FileKind::Missing) return SetFileFault{"There Is No File " + path};
  if (kind != host::FileKind::Regular) return SetFileFault{path + " Is Not a Regular File"};
  const auto bytes = host::Files().ReadWhole(path);
  if (!bytes) return SetFileFault{"Can Not Read " + path};
  if (bytes->size() > kMaxSetFileSize) return SetFileFault{path + " Is Too Large for Element Sets"};
  try {
    std::vector<ElementSet> sets =
        ReadElementSets(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (sets.empty()) return SetFileFault{"The File Holds No Element Set"};
    return sets;
  } catch (const TleFormatError& e) {
    return SetFileFault{e.what(), e.line(), e.column()};
  }
}

std::optional<std::string> FlyReferencedSet(OrbitDefinition& def) {
  auto read = ReadSetFile(def.setFile);
  if (const auto* fault = std::get_if<SetFileFault>(&read)) {
    return fault->line == 0 ? fault->what : def.setFile + ": " + fault->what;
  }
  const ElementSet* chosen = nullptr;
  // Among sets of the same number the latest epoch wins; equal epochs keep the one that comes
  // first in the file.
  for (const ElementSet& s : std::get<std::vector<ElementSet>>(read))
    if (s.catalogNumber == def.setNumber && (!chosen || s.EpochDays1950() > chosen->EpochDays1950())) chosen = &s;
  if (!chosen) return "No Set Numbered " + std::to_string(def.setNumber) + " in " + def.setFile;
  // A copy, so that the name given to FlySet does not alias def, which it receives as well.
  const std::string file = def.setFile;
  return FlySet(def, *chosen, file, def.epoch);
}

}  // namespace sim
