#include "builder/model.h"

#include <algorithm>
#include <limits>
#include <string>

namespace builder {

namespace {

std::size_t memoryBudget = std::numeric_limits<std::size_t>::max();

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::int16_t FortranTypeForLetter(char letter) {
  switch (Upper(letter)) {
    case 'R':
      return fortran_type::Real4;
    case 'D':
      return fortran_type::Real8;
    case 'I':
      return fortran_type::Integer4;
    case 'S':
      return fortran_type::Integer2;
    case 'L':
      return fortran_type::Logical;
    case 'C':
      return fortran_type::Character;
    case 'Z':
      return fortran_type::Complex;
    case 'X':
      return fortran_type::Complex8;
    default:
      return 0;
  }
}

std::int16_t FunctionTypeForLetter(char letter) {
  const std::int16_t t = FortranTypeForLetter(letter);
  return t == 0 ? std::int16_t{0} : static_cast<std::int16_t>(t + 2);
}

std::int16_t UsageForLetter(char letter) {
  switch (Upper(letter)) {
    case 'I':
      return usage::Input;
    case 'O':
      return usage::Output;
    case 'L':
      return usage::Local;
    default:
      return 0;
  }
}

int KindIndex(std::int16_t moduleType) {
  if (moduleType == module_type::Main) return 1;
  if (moduleType >= module_type::FirstFunction && moduleType <= module_type::LastFunction) return 3;
  return 2;
}

BuilderState& State() {
  static BuilderState state;
  return state;
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

void SetMemoryBudget(std::size_t bytes) { memoryBudget = bytes; }
std::size_t MemoryBudget() { return memoryBudget; }

std::size_t FreeMemory(const ModuleTable& table) {
  const std::size_t used = static_cast<std::size_t>(std::max<int>(table.capacity, 0)) * RecordMemory;
  return used >= memoryBudget ? 0 : memoryBudget - used;
}

void ResetBuilderState(BuilderState& state) {
  state.programFileName = "NEW.FOR";
  state.structureFileName = "NEW.STR";
  ModuleTable& table = state.modules;
  table.Entry(1) = ModuleTableEntry{"NIAM  ", module_type::Main};
  for (int i = 2; i <= MaxModules; ++i) table.Entry(i) = ModuleTableEntry{};
  // The store is sized once per run; a repeated reset (tests) starts over.
  for (auto& record : table.records) record.reset();
  table.capacity = 0;
  AllocateModuleRecords(table);
  if (table.capacity > 0) {
    table.Record(1).name = table.Entry(1).name;
    table.Record(1).moduleType = table.Entry(1).moduleType;
  }
}

void AllocateModuleRecords(ModuleTable& table) {
  while (FreeMemory(table) > MemoryReserve && table.capacity < MaxModules) {
    ++table.capacity;
    auto& slot = table.records[static_cast<std::size_t>(table.capacity - 1)];
    slot = std::make_unique<ModuleRecord>();
    ClearModuleRecord(*slot);
  }
}

void ClearModuleRecord(ModuleRecord& record) { record = ModuleRecord{}; }

void ClearAllModules(ModuleTable& table) {
  for (int i = 1; i <= table.capacity; ++i) {
    table.Entry(i) = ModuleTableEntry{};
    ClearModuleRecord(table.Record(i));
  }
}

std::int16_t CompactModuleTable(ModuleTable& table) {
  const int capacity = std::clamp<int>(table.capacity, 0, MaxModules);
  for (int i = 1; i <= capacity; ++i) {
    auto& name = table.Entry(i).name;
    name = std::string(name.view()) + "      ";
  }

  // Where each position's module ends up; 0 for an empty position.
  std::array<int, MaxModules + 1> target{};
  int count = 0;
  for (int i = 1; i <= MaxModules; ++i) {
    if (IsBlank(table.Entry(i).name)) continue;
    target[static_cast<std::size_t>(i)] = i <= capacity ? ++count : i;
  }

  for (int i = 1; i <= capacity; ++i) {
    const int to = target[static_cast<std::size_t>(i)];
    if (to == 0 || to == i) continue;
    // to < i, and position `to` is already free: modules keep their order.
    table.Entry(to) = table.Entry(i);
    table.Record(to) = table.Record(i);
    table.Entry(i) = ModuleTableEntry{};
    ClearModuleRecord(table.Record(i));
  }
  // A position with a blank name holds no module; what a file or an edit
  // left there (a type, a title) must not come back with the next new
  // module, nor make a second Main.
  for (int i = count + 1; i <= capacity; ++i) {
    if (!IsBlank(table.Entry(i).name)) continue;
    table.Entry(i) = ModuleTableEntry{};
    ClearModuleRecord(table.Record(i));
  }

  // Each flag follows the module it names; a flag for an empty position
  // names no module (a deleted one, or a gap in a file) and is dropped.
  for (int i = 1; i <= count; ++i) {
    auto& calls = table.Record(i).calls;
    std::array<std::uint8_t, MaxModules> moved{};
    for (int j = 1; j <= MaxModules; ++j) {
      const auto flag = calls[static_cast<std::size_t>(j - 1)];
      const int to = target[static_cast<std::size_t>(j)];
      // A module never calls its own position; only a damaged file can
      // hold such a flag.
      if (flag != 0 && to != 0 && to != i) moved[static_cast<std::size_t>(to - 1)] = flag;
    }
    calls = moved;
  }
  return static_cast<std::int16_t>(count);
}

}  // namespace builder
