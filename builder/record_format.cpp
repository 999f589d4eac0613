/*
 * Converts module records between memory and a fixed byte layout, field by field at named offsets,
 * so the disk form does not depend on how the compiler lays out the structs. Encoding writes the
 * fields as held, while decoding brings lengths, types, usages and call flags into range.
 * EncodeStructure places records back to back, and LoadStructure pulls them one at a time from a
 * callback, which the in-memory overload supplies itself.
 */
#include "builder/record_format.h"

#include <algorithm>
#include <cstring>

namespace builder {

namespace {

// Writes the low byte first whatever the machine's own order: 300 is stored as 44, 1. Going
// through the unsigned type keeps the bits of a negative value.
void PutInt16(std::uint8_t* at, std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  at[0] = static_cast<std::uint8_t>(v & 0xFF);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

std::int16_t GetInt16(const std::uint8_t* at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

// Length byte, then all N character bytes as held (the bytes past the length
// are not meaningful and are written as they are).
template <std::size_t N>
void PutString(std::uint8_t* at, const ui::FixedString<N>& s) {
  at[0] = static_cast<std::uint8_t>(s.size());
  std::memcpy(at + 1, s.data(), N);
}

// Copies the whole field, as PutString wrote it, and limits the length byte to N so that the
// string cannot claim more characters than it holds.
template <std::size_t N>
void GetString(const std::uint8_t* at, ui::FixedString<N>& s) {
  std::memcpy(s.data(), at + 1, N);
  s.set_length(std::min<std::size_t>(at[0], N));
}

std::int16_t InRange(std::int16_t value, std::int16_t low, std::int16_t high, std::int16_t otherwise) {
  return (value >= low && value <= high) ? value : otherwise;
}

}  // namespace

void EncodeModuleRecord(const ModuleRecord& record, RecordBytes out) {
  std::uint8_t* r = out.data();
  PutString(r + record_offset::Name, record.name);
  PutInt16(r + record_offset::ModuleType, record.moduleType);
  PutString(r + record_offset::Title, record.title);
  std::memcpy(r + record_offset::Overview, record.overview.data(), OverviewSize);
  std::memcpy(r + record_offset::Calls, record.calls.data(), MaxModules);
  for (std::size_t k = 0; k < MaxVariables; ++k) {
    // Entries have a fixed stride: entry 0 starts at 2136 and entry 1 at 2202.
    std::uint8_t* v = r + record_offset::Variables + VariableEntrySize * k;
    const VariableEntry& entry = record.variables[k];
    PutString(v + variable_offset::Name, entry.name);
    PutInt16(v + variable_offset::VarType, entry.varType);
    PutInt16(v + variable_offset::Usage, entry.usage);
    PutString(v + variable_offset::Description, entry.description);
  }
}

void DecodeModuleRecord(ConstRecordBytes in, ModuleRecord& record) {
  const std::uint8_t* r = in.data();
  GetString(r + record_offset::Name, record.name);
  record.moduleType = InRange(GetInt16(r + record_offset::ModuleType), module_type::Main, module_type::LastFunction,
                              module_type::Subroutine);
  GetString(r + record_offset::Title, record.title);
  std::memcpy(record.overview.data(), r + record_offset::Overview, OverviewSize);
  for (std::size_t j = 0; j < MaxModules; ++j) record.calls[j] = r[record_offset::Calls + j] != 0 ? 1 : 0;
  for (std::size_t k = 0; k < MaxVariables; ++k) {
    const std::uint8_t* v = r + record_offset::Variables + VariableEntrySize * k;
    VariableEntry& entry = record.variables[k];
    GetString(v + variable_offset::Name, entry.name);
    entry.varType = InRange(GetInt16(v + variable_offset::VarType), fortran_type::Real4, fortran_type::Complex8,
                            fortran_type::Real4);
    entry.usage = InRange(GetInt16(v + variable_offset::Usage), usage::Input, usage::Local, usage::Local);
    GetString(v + variable_offset::Description, entry.description);
  }
}

std::vector<std::uint8_t> EncodeStructure(const ModuleTable& table, int count) {
  // A negative count gives an empty result, and one above the capacity is cut to it.
  count = std::clamp<int>(count, 0, table.capacity);
  std::vector<std::uint8_t> bytes(RecordSize * static_cast<std::size_t>(count));
  for (int k = 1; k <= count; ++k) {
    EncodeModuleRecord(table.Record(k),
                       RecordBytes(bytes.data() + RecordSize * static_cast<std::size_t>(k - 1), RecordSize));
  }
  return bytes;
}

LoadResult LoadStructure(ModuleTable& table, const std::function<RecordRead(RecordBytes)>& next) {
  ClearAllModules(table);
  LoadResult result;
  std::array<std::uint8_t, RecordSize> buffer{};
  // A full table ends the loop without another request, so surplus records are not reported as a
  // failure.
  while (result.loaded < table.capacity) {
    const RecordRead read = next(RecordBytes(buffer));
    // The buffer is decoded just for a full read. After a failure the records loaded earlier stay
    // in the table and are counted in loaded.
    if (read == RecordRead::End) break;
    if (read == RecordRead::Failed) {
      result.failed = true;
      break;
    }
    const int k = ++result.loaded;
    ModuleRecord& record = table.Record(k);
    DecodeModuleRecord(ConstRecordBytes(buffer), record);
    // The entry holds its own copy of name and type, taken after decoding so that it matches the
    // corrected record.
    table.Entry(k).name = record.name;
    table.Entry(k).moduleType = record.moduleType;
  }
  return result;
}

LoadResult LoadStructure(ModuleTable& table, std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  return LoadStructure(table, [&](RecordBytes out) {
    if (at >= bytes.size()) return RecordRead::End;
    // A short tail is reported as a failure, not as the end: 6000 bytes give one record, and the
    // 564 left over set failed. Moving at to the end makes a further request return End.
    if (bytes.size() - at < RecordSize) {
      at = bytes.size();
      return RecordRead::Failed;
    }
    std::memcpy(out.data(), bytes.data() + at, RecordSize);
    at += RecordSize;
    return RecordRead::Full;
  });
}

}  // namespace builder
