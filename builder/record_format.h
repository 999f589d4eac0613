// The disk form of a module record (5436 bytes, little-endian 16-bit
// integers, length-prefixed strings) and the loading of a structure file's
// records into the module table. No file access here: the callers bring the
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "builder/model.h"

namespace builder {

inline constexpr std::size_t RecordSize = 5436;
inline constexpr std::size_t VariableEntrySize = 66;

// Offsets within a record and within a variable entry.
namespace record_offset {
inline constexpr std::size_t Name = 0, ModuleType = 7, Title = 9, Overview = 58, Calls = 2106, Variables = 2136;
}
namespace variable_offset {
inline constexpr std::size_t Name = 0, VarType = 21, Usage = 23, Description = 25;
}

using RecordBytes = std::span<std::uint8_t, RecordSize>;
using ConstRecordBytes = std::span<const std::uint8_t, RecordSize>;

void EncodeModuleRecord(const ModuleRecord& record, RecordBytes out);
// Reads a record as safely as a damaged file demands: a length byte beyond
// its field's capacity counts as the capacity, a moduleType outside 1..10
// reads as 2, a varType outside 1..8 as 1, a usage outside 1..3 as 3, and a
// non-zero call flag as 1.
void DecodeModuleRecord(ConstRecordBytes in, ModuleRecord& record);

// The records of positions 1..count, one after another.
std::vector<std::uint8_t> EncodeStructure(const ModuleTable& table, int count);

// What a source of records yields on each request.
enum class RecordRead { Full, End, Failed };
struct LoadResult {
  int loaded = 0;       // records loaded into positions 1..loaded
  bool failed = false;  // a read failed or the last record was cut short
};
// Empties the table (ClearAllModules) and fills it from the source, at most
// capacity records; each entry takes its record's name and kind.
LoadResult LoadStructure(ModuleTable& table, const std::function<RecordRead(RecordBytes)>& next);
// The same over a structure file's bytes held in memory.
LoadResult LoadStructure(ModuleTable& table, std::span<const std::uint8_t> bytes);

}  // namespace builder
