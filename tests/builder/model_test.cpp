/*
 * Checks the builder's module table: its start-up contents, how many records a memory budget
 * allows, clearing, compaction, and the mapping of menu letters to codes. Table positions count
 * from 1 but the arrays behind them from 0, so calls[1] is the flag for module 2.
 * ResetBuilderState settles the capacity from the current budget, so a test sets the budget before
 * it resets. The budget lies outside the BuilderState each test owns, which is why the fixture
 * restores it afterwards.
 */
#include "builder/model.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/builder/builder_support.h"
#include "tests/support/table.h"

using namespace builder;
using testing_support::Call;
using testing_support::PutModule;
using testing_support::Var;

namespace {

struct Model : ::testing::Test {
  BuilderState state;
  void TearDown() override { SetMemoryBudget(static_cast<std::size_t>(-1)); }
};

TEST_F(Model, ResetGivesTheStartUpTable) {
  // A different name goes in first, so the check below passes only if the reset really overwrites
  // it.
  state.programFileName = "OLD.FOR";
  ResetBuilderState(state);
  const auto& table = state.modules;
  EXPECT_EQ(table.capacity, 30);
  EXPECT_EQ(state.programFileName.str(), "NEW.FOR");
  EXPECT_EQ(state.structureFileName.str(), "NEW.STR");
  EXPECT_EQ(table.Entry(1).name.str(), "NIAM  ");
  EXPECT_EQ(table.Entry(1).moduleType, module_type::Main);
  EXPECT_EQ(table.Record(1).name.str(), "NIAM  ");
  EXPECT_EQ(table.Record(1).moduleType, module_type::Main);
  EXPECT_TRUE(table.Record(1).title.empty());
  for (int i = 2; i <= MaxModules; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table.Entry(i).name.str(), "      ");
    EXPECT_EQ(table.Entry(i).moduleType, module_type::Subroutine);
    EXPECT_EQ(table.Record(i).moduleType, module_type::Subroutine);
  }
  // A cleared slot: six blanks, one-blank description, and it counts as empty.
  const VariableEntry& slot = table.Record(1).variables[49];
  EXPECT_EQ(slot.name.str(), "      ");
  EXPECT_EQ(slot.description.str(), " ");
  EXPECT_EQ(slot.varType, fortran_type::Real4);
  EXPECT_EQ(slot.usage, usage::Local);
  EXPECT_TRUE(IsBlank(slot.name));
}

// A record is taken as long as the free memory is still more than the reserve, so the capacity is
// (budget - reserve) / record size, rounded up and held between 0 and 30. With the reserve + r +
// 1, the first record leaves the reserve + 1, which is still more than the reserve, so a second is
// taken; that goes below it and ends the loop at 2.
TEST_F(Model, CapacityFollowsTheMemoryReserve) {
  const std::size_t r = RecordMemory;
  struct Case {
    std::size_t budget;
    int capacity;
    std::string Input() const { return testing_support::CaseFields(budget); }
  } cases[] = {
      {0, 0},
      {MemoryReserve, 0},      // not more than the reserve: nothing fits
      {MemoryReserve + 1, 1},  // the last record may take free memory below it
      {MemoryReserve + r, 1},  // exactly the reserve left: stop
      {MemoryReserve + r + 1, 2},
      {MemoryReserve + 9 * r + 1, 10},
      {MemoryReserve + 100 * r, 30},  // never more than 30
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    SetMemoryBudget(c.budget);
    ResetBuilderState(state);
    EXPECT_EQ(state.modules.capacity, c.capacity);
    // Positions above the capacity have a null record, though their entries exist. Code that goes
    // through all positions must check the capacity before it uses Record(i).
    for (int i = 1; i <= MaxModules; ++i)
      EXPECT_EQ(state.modules.records[static_cast<std::size_t>(i - 1)] != nullptr, i <= c.capacity);
  });
  // No record at all: entry 1 is still the start-up main module.
  SetMemoryBudget(0);
  ResetBuilderState(state);
  EXPECT_EQ(state.modules.Entry(1).name.str(), "NIAM  ");
}

TEST_F(Model, ClearModuleRecordEmptiesEveryField) {
  ResetBuilderState(state);
  // Every field gets a value other than its cleared one first, so a field that the clearing skips
  // would show.
  ModuleRecord& r =
      PutModule(state, 2, "ABC", 5, "Title", {"line"}, {Var("X(3)", fortran_type::Character, usage::Input, "desc")});
  Call(r, 1);
  ClearModuleRecord(r);
  EXPECT_TRUE(r.name.empty());
  EXPECT_EQ(r.moduleType, module_type::Subroutine);
  EXPECT_TRUE(r.title.empty());
  // ASSERT ends the test at the first wrong element; EXPECT would report every wrong byte of a
  // long field.
  for (auto b : r.overview) ASSERT_EQ(b, 0);
  for (auto c : r.calls) ASSERT_EQ(c, 0);
  for (const auto& v : r.variables) {
    ASSERT_EQ(v.name.str(), "      ");
    ASSERT_EQ(v.varType, 1);
    ASSERT_EQ(v.usage, 3);
    ASSERT_EQ(v.description.str(), " ");
  }
}

TEST_F(Model, ClearAllModulesLeavesEntriesAboveCapacity) {
  // Two records leave the reserve + 1 free, which still admits a third.
  SetMemoryBudget(MemoryReserve + 2 * RecordMemory + 1);  // capacity 3
  ResetBuilderState(state);
  ASSERT_EQ(state.modules.capacity, 3);
  PutModule(state, 2, "TWO", 2, "kept?");
  // Position 4 has an entry but no record here. Clearing stops at the capacity, so this name has
  // to survive.
  state.modules.Entry(4).name = "FOUR  ";
  ClearAllModules(state.modules);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(state.modules.Entry(i).name.str(), "      ");
    EXPECT_EQ(state.modules.Entry(i).moduleType, 2);
  }
  EXPECT_TRUE(state.modules.Record(2).title.empty());
  EXPECT_EQ(state.modules.Entry(4).name.str(), "FOUR  ");
}

// The modules stand at 1, 2, 4 and 6. With B deleted, the survivors move 1 to 1, 4 to 2 and 6 to
// 3, and each call flag has to move to the new position of the module it names. A's flags for 4
// and 6 thus become flags for 2 and 3, and its flag for B disappears.
TEST_F(Model, CompactClosesGapsAndCallFlagsFollowTheirModules) {
  ResetBuilderState(state);
  ModuleRecord& a = PutModule(state, 1, "A", 1, "module A");
  PutModule(state, 2, "B", 2, "module B");
  ModuleRecord& c = PutModule(state, 4, "C", 2, "module C");
  ModuleRecord& d = PutModule(state, 6, "DD", 3, "module D");
  Call(a, 2);  // B, which is deleted below
  Call(a, 4);  // C
  Call(a, 6);  // D
  Call(c, 6);
  Call(d, 1);
  Call(d, 9);  // an empty position: names no module
  // Delete B the way the module list editor does.
  state.modules.Entry(2).name = "      ";
  // The name and type are held in both the entry and the record, so a deletion has to reset both.
  state.modules.Entry(2).moduleType = 2;
  ClearModuleRecord(state.modules.Record(2));

  EXPECT_EQ(CompactModuleTable(state.modules), 3);
  const auto& t = state.modules;
  EXPECT_EQ(t.Entry(1).name.str(), "A     ");
  EXPECT_EQ(t.Entry(2).name.str(), "C     ");
  EXPECT_EQ(t.Entry(3).name.str(), "DD    ");
  EXPECT_EQ(t.Entry(3).moduleType, 3);
  EXPECT_EQ(t.Record(2).title.str(), "module C");
  EXPECT_EQ(t.Record(3).title.str(), "module D");
  EXPECT_EQ(t.Record(3).name.str(), "DD");  // records keep their names unpadded
  // C and DD used to stand at 4 and 6. Their old places must be emptied after the move, or the
  // modules would appear twice.
  for (int i = 4; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.Entry(i).name.str(), "      ");
    EXPECT_EQ(t.Entry(i).moduleType, 2);
    EXPECT_TRUE(t.Record(i).title.empty());
  }
  // Writes the first eight call flags as digits, module 1 leftmost, so "01100000" means calls to
  // modules 2 and 3.
  auto flags = [&](int position) {
    std::string s;
    for (int j = 1; j <= 8; ++j) s += t.Record(position).calls[static_cast<std::size_t>(j - 1)] ? '1' : '0';
    return s;
  };
  EXPECT_EQ(flags(1), "01100000");  // C and D, not the deleted B
  EXPECT_EQ(flags(2), "00100000");  // D
  EXPECT_EQ(flags(3), "10000000");  // A; the flag for the empty position is gone
}

TEST_F(Model, CompactOnAGapFreeTableOnlyPadsNames) {
  ResetBuilderState(state);
  ModuleRecord& a = PutModule(state, 1, "MAIN", 1);
  PutModule(state, 2, "SUB", 2);
  Call(a, 2);
  EXPECT_EQ(CompactModuleTable(state.modules), 2);
  EXPECT_EQ(state.modules.Entry(1).name.str(), "MAIN  ");
  EXPECT_EQ(state.modules.Entry(2).name.str(), "SUB   ");
  // Without gaps each position maps to itself, so the flag stays where it was.
  EXPECT_EQ(state.modules.Record(1).calls[1], 1);
  // An empty table.
  ClearAllModules(state.modules);
  EXPECT_EQ(CompactModuleTable(state.modules), 0);
}

TEST_F(Model, CompactEmptiesBlankPositionsLeftWithContents) {
  // A record read from a file may have a blank name but a type and a title.
  ResetBuilderState(state);
  PutModule(state, 1, "A", 2, "module A");
  // A name of six blanks makes the position empty whatever else it holds, so it is not counted and
  // its type and title are reset.
  PutModule(state, 2, "      ", module_type::Main, "LEFTOVER");
  EXPECT_EQ(CompactModuleTable(state.modules), 1);
  const auto& t = state.modules;
  EXPECT_EQ(t.Entry(2).moduleType, module_type::Subroutine);
  EXPECT_TRUE(t.Record(2).title.empty());
  EXPECT_EQ(t.Record(2).moduleType, module_type::Subroutine);
  EXPECT_EQ(t.Record(1).title.str(), "module A");
}

// B moves from position 3 to 2. A flag for itself, carried along, would arrive at calls[1], so
// that must be 0, while the call to A stays at calls[0].
TEST_F(Model, CompactDropsAFlagForTheModulesOwnPosition) {
  ResetBuilderState(state);
  PutModule(state, 1, "A", 2);
  ModuleRecord& b = PutModule(state, 3, "B", 2);
  Call(b, 3);  // itself, as only a damaged file can say
  Call(b, 1);
  EXPECT_EQ(CompactModuleTable(state.modules), 2);
  EXPECT_EQ(state.modules.Record(2).calls[1], 0);
  EXPECT_EQ(state.modules.Record(2).calls[0], 1);
}

TEST(ModelCodes, MenuLettersSelectTheirCodes) {
  // The order of the letters is the order of the codes. Data types count from 1, while function
  // types start at 3, because 1 and 2 are the main module and the subroutine. 'I' at index 2 is
  // therefore data type 3 and function type 5. Adding 32 gives the lower-case ASCII letter.
  const std::string letters = "RDISLCZX";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    SCOPED_TRACE(letters[i]);
    EXPECT_EQ(FortranTypeForLetter(letters[i]), static_cast<int>(i + 1));
    EXPECT_EQ(FortranTypeForLetter(static_cast<char>(letters[i] + 32)), static_cast<int>(i + 1));
    EXPECT_EQ(FunctionTypeForLetter(letters[i]), static_cast<int>(i + 3));
  }
  // 0 is the answer for a letter that selects nothing; no real code has that value.
  EXPECT_EQ(FortranTypeForLetter('Q'), 0);
  EXPECT_EQ(FunctionTypeForLetter('M'), 0);
  EXPECT_EQ(UsageForLetter('i'), usage::Input);
  EXPECT_EQ(UsageForLetter('O'), usage::Output);
  EXPECT_EQ(UsageForLetter('l'), usage::Local);
  EXPECT_EQ(UsageForLetter('x'), 0);
  EXPECT_EQ(ModuleKindNames[static_cast<std::size_t>(KindIndex(1))], "Main Module");
  EXPECT_EQ(ModuleKindNames[static_cast<std::size_t>(KindIndex(2))], "Subroutine");
  EXPECT_EQ(ModuleKindNames[static_cast<std::size_t>(KindIndex(10))], "Function");
  EXPECT_EQ(ModuleTypeTags[8], "FUNC");
}

}  // namespace
