// The program structure that stubsmith edits: module records with their
// variables, the module table, the builder's state, and the codes and short
// texts of module kinds, FORTRAN types and variable usages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "ui/fixed_string.h"

namespace builder {

inline constexpr int MaxModules = 30;
inline constexpr int MaxVariables = 50;
inline constexpr std::size_t OverviewSize = 2048;
// Free memory that must remain before one more module record is allocated.
inline constexpr std::size_t MemoryReserve = 25000;

// ModuleType codes: 1 main, 2 subroutine, 3..10 function whose result has
// FortranType code moduleType - 2.
namespace module_type {
inline constexpr std::int16_t Main = 1, Subroutine = 2, FirstFunction = 3, LastFunction = 10;
}
// FortranType codes.
namespace fortran_type {
inline constexpr std::int16_t Real4 = 1, Real8 = 2, Integer4 = 3, Integer2 = 4, Logical = 5, Character = 6, Complex = 7,
                              Complex8 = 8;
}
// VariableUsage codes; any other value counts as local.
namespace usage {
inline constexpr std::int16_t Input = 1, Output = 2, Local = 3;
}

// Text tables, indexed by code from 1 (entry 0 is unused).
inline constexpr std::array<std::string_view, 9> TypeKeywords = {
    "", " REAL*4  ", " REAL*8  ", "INTEGER*4", "INTEGER*2", " LOGICAL ", "CHARACTER", " COMPLEX ", "COMPLEX*8"};
inline constexpr std::array<std::string_view, 9> TypeAbbreviations = {"",       "Real*4", "Real*8", "Intr*4", "Intr*2",
                                                                      "Logicl", "Char  ", "Complx", "Cmpx*8"};
inline constexpr std::array<std::string_view, 11> ModuleTypeTags = {"",     "MAIN", "SUBR", "FUNC", "FUNC", "FUNC",
                                                                    "FUNC", "FUNC", "FUNC", "FUNC", "FUNC"};
inline constexpr std::array<std::string_view, 4> ModuleKindNames = {"", "Main Module", "Subroutine", "Function"};
inline constexpr std::array<std::string_view, 4> UsageNames = {"", "Input ", "Output", "Local "};
inline constexpr std::array<std::string_view, 4> HeaderKeywords = {"", "PROGRAM", "SUBROUTINE", "FUNCTION"};

// The letter menus: R D I S L C Z X (either case) select a FortranType code;
// 0 for any other key.
std::int16_t FortranTypeForLetter(char letter);
// The function result menu: the same letters give moduleType 3..10.
std::int16_t FunctionTypeForLetter(char letter);
// I, O, L (either case) select a VariableUsage code; 0 for any other key.
std::int16_t UsageForLetter(char letter);

// Index into ModuleKindNames for a moduleType: 1 main, 2 subroutine, 3 function.
int KindIndex(std::int16_t moduleType);

struct VariableEntry {
  ui::FixedString<20> name = "      ";
  std::int16_t varType = fortran_type::Real4;
  std::int16_t usage = usage::Local;
  ui::FixedString<40> description = " ";
};

struct ModuleRecord {
  ui::FixedString<6> name;
  std::int16_t moduleType = module_type::Subroutine;
  ui::FixedString<48> title;
  std::array<std::uint8_t, OverviewSize> overview{};
  // calls[j - 1] is 1 when this module calls the module at table position j.
  std::array<std::uint8_t, MaxModules> calls{};
  std::array<VariableEntry, MaxVariables> variables{};
};

struct ModuleTableEntry {
  ui::FixedString<6> name = "      ";
  std::int16_t moduleType = module_type::Subroutine;
};

struct ModuleTable {
  std::array<ModuleTableEntry, MaxModules> entries{};
  std::array<std::unique_ptr<ModuleRecord>, MaxModules> records{};
  std::int16_t capacity = 0;

  // Table positions are numbered from 1.
  ModuleTableEntry& Entry(int position) { return entries[static_cast<std::size_t>(position - 1)]; }
  const ModuleTableEntry& Entry(int position) const { return entries[static_cast<std::size_t>(position - 1)]; }
  ModuleRecord& Record(int position) { return *records[static_cast<std::size_t>(position - 1)]; }
  const ModuleRecord& Record(int position) const { return *records[static_cast<std::size_t>(position - 1)]; }
};

struct BuilderState {
  ui::FixedString<78> userName;
  ui::FixedString<78> officeSymbol;
  ui::FixedString<78> dateText;
  ui::FixedString<64> programFileName = "NEW.FOR";
  ui::FixedString<64> structureFileName = "NEW.STR";
  ui::FixedString<64> currentDirectory;
  ModuleTable modules;
};

// The one state of a run.
BuilderState& State();

// True when the text is empty or all blanks.
bool IsBlank(std::string_view text);
// True when a call flag byte marks a call.
inline bool IsCalled(std::uint8_t flag) { return flag != 0; }

// The model operations work on the state or table they are given; the run's
// one state is the default.
// Start-up values of the state, with the module store allocated.
void ResetBuilderState(BuilderState& state = State());
// Allocates records capacity+1.. while free memory exceeds MemoryReserve.
void AllocateModuleRecords(ModuleTable& table = State().modules);
void ClearModuleRecord(ModuleRecord& record);
void ClearAllModules(ModuleTable& table = State().modules);
// Pads the names, closes the gaps and returns the number of defined modules.
// Every call flag follows the module it names; flags that name an empty
// position (a deleted module) are dropped.
std::int16_t CompactModuleTable(ModuleTable& table = State().modules);

// The memory the module store may take. The machine has plenty, so the
// budget is unlimited unless a test makes it small to reach the short-memory
// paths. Free memory is the budget less the records the table holds.
void SetMemoryBudget(std::size_t bytes);
std::size_t MemoryBudget();
std::size_t FreeMemory(const ModuleTable& table);
// What one record costs against the budget.
inline constexpr std::size_t RecordMemory = sizeof(ModuleRecord);

}  // namespace builder
