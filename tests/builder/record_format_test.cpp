/*
 * Checks the byte layout of a module record, how damaged bytes are decoded, and how a whole
 * structure file is loaded and written. A record is filled in memory and encoded to RecordSize
 * bytes, which are then read at absolute offsets or decoded again. FileOf joins encoded records
 * end to end into the file images that LoadStructure is given. The fixture resets the builder
 * state before a test and lifts the memory budget after it, because one test lowers the budget to
 * get a small table.
 */
#include "builder/record_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/builder/builder_support.h"

using namespace builder;
using testing_support::Call;
using testing_support::PutModule;
using testing_support::Var;

namespace {

std::vector<std::uint8_t> Encode(const ModuleRecord& r) {
  std::vector<std::uint8_t> bytes(RecordSize);
  EncodeModuleRecord(r, RecordBytes(bytes.data(), RecordSize));
  return bytes;
}

std::string At(const std::vector<std::uint8_t>& b, std::size_t offset, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(b.data()) + offset, size);
}

// Joins the low byte at offset with the high byte after it. The cast to a signed 16-bit value
// makes the bytes FF FF read as -1 instead of 65535.
int Int16At(const std::vector<std::uint8_t>& b, std::size_t offset) {
  return static_cast<std::int16_t>(b[offset] | (b[offset + 1] << 8));
}

struct Records : ::testing::Test {
  BuilderState state;
  void SetUp() override { ResetBuilderState(state); }
  // The budget is not part of the state member, so a lowered value would carry over into the next
  // test. The largest size_t takes the limit away.
  void TearDown() override { SetMemoryBudget(static_cast<std::size_t>(-1)); }
};

TEST_F(Records, FieldsSitAtTheirOffsets) {
  ModuleRecord& r = PutModule(state, 1, "ADDV", 4, "Adds two values", {"Line one", "Two"},
                              {Var("Y", 1, 1, "second addend"), Var("RMat(8,10)", 6, 2, "matrix")});
  Call(r, 3);
  Call(r, 30);
  r.variables[49] = Var("LAST", 8, 3, "");
  r.variables[49].varType = 0x0201;  // shows the byte order
  const auto b = Encode(r);
  ASSERT_EQ(b.size(), 5436u);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(At(b, 1, 4), "ADDV");
  EXPECT_EQ(Int16At(b, 7), 4);
  EXPECT_EQ(b[9], 15);
  EXPECT_EQ(At(b, 10, 15), "Adds two values");
  // An overview line is stored with a carriage return after it: 8 + 1 + 3 + 1 = 13 bytes, and the
  // byte that follows is zero. The text starts at 58 because the title field takes 48 bytes from
  // offset 10.
  EXPECT_EQ(At(b, 58, 13), "Line one\rTwo\r");
  EXPECT_EQ(b[58 + 13], 0);
  // The call flags take one byte per module from 2106 on, so module 3 is at 2106 + 2 and module 30
  // at 2106 + 29. The variables begin right after them, at 2136.
  EXPECT_EQ(b[2106 + 2], 1);
  EXPECT_EQ(b[2106 + 29], 1);
  EXPECT_EQ(b[2106 + 0], 0);
  // Variable 1 at 2136, variable 2 at 2202.
  EXPECT_EQ(b[2136], 1);
  EXPECT_EQ(At(b, 2137, 1), "Y");
  // Inside a 66-byte variable slot the name length and 20 name bytes come first, then type at 21,
  // usage at 23, description length at 25 and 40 bytes of text at 26.
  EXPECT_EQ(Int16At(b, 2136 + 21), 1);
  EXPECT_EQ(Int16At(b, 2136 + 23), 1);
  EXPECT_EQ(b[2136 + 25], 13);
  EXPECT_EQ(At(b, 2136 + 26, 13), "second addend");
  EXPECT_EQ(b[2202], 10);
  EXPECT_EQ(At(b, 2203, 10), "RMat(8,10)");
  EXPECT_EQ(Int16At(b, 2202 + 21), 6);
  EXPECT_EQ(Int16At(b, 2202 + 23), 2);
  EXPECT_EQ(At(b, 2202 + 26, 6), "matrix");
  // An empty slot as held in memory: six blanks, type 1, usage 3, one blank.
  const std::size_t empty = 2136 + 66 * 2;
  EXPECT_EQ(b[empty], 6);
  EXPECT_EQ(At(b, empty + 1, 6), "      ");
  EXPECT_EQ(Int16At(b, empty + 21), 1);
  EXPECT_EQ(Int16At(b, empty + 23), 3);
  EXPECT_EQ(b[empty + 25], 1);
  EXPECT_EQ(b[empty + 26], ' ');
  // The last slot ends the record; integers are least significant byte first.
  const std::size_t last = 2136 + 66 * 49;
  EXPECT_EQ(At(b, last + 1, 4), "LAST");
  EXPECT_EQ(b[last + 21], 0x01);
  EXPECT_EQ(b[last + 22], 0x02);
  // The last slot starts at 2136 + 66 * 49 = 5370, and 66 more bytes give the 5436 of a whole
  // record.
  EXPECT_EQ(last + 66, RecordSize);
}

TEST_F(Records, ARecordSurvivesTheRoundTrip) {
  ModuleRecord& r = PutModule(state, 2, "FN", 9, "A complex function", {"first", "", "third line"},
                              {Var("X", 2, 1, "in"), Var("NAME*14", 6, 2, "out"), Var("K", 4, 3, "local")});
  Call(r, 1);
  Call(r, 5);
  const auto first = Encode(r);
  ModuleRecord back;
  DecodeModuleRecord(ConstRecordBytes(first.data(), RecordSize), back);
  // Encoding the decoded record again compares the stored fields in one step, the empty overview
  // line in the middle included. The checks below look at decoded values directly, since two
  // matching errors could cancel out here.
  EXPECT_EQ(Encode(back), first);
  EXPECT_EQ(back.name.str(), "FN");
  EXPECT_EQ(back.moduleType, 9);
  EXPECT_EQ(back.variables[1].name.str(), "NAME*14");
  EXPECT_EQ(back.variables[1].usage, 2);
  // Index 4 is module 5, as flags are indexed from 0 and modules are numbered from 1.
  EXPECT_EQ(back.calls[4], 1);
  EXPECT_EQ(back.overview, r.overview);
}

// Lengths beyond a field's capacity are cut to it, so 255 gives a six-character name. Numbers out
// of range become a default: module type 2, variable type 1, usage 3. The "stays" cases hold
// values that must pass unchanged. Module type 257 has a low byte of 1, which would be valid by
// itself, so it shows that both bytes are judged.
TEST_F(Records, DamagedFieldsReadAsSafeValues) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
    std::function<void(const ModuleRecord&)> check;
  };
  const std::size_t v1 = 2136;
  const std::vector<Case> cases = {
      {"name length 255", 0, {255}, [](const ModuleRecord& r) { EXPECT_EQ(r.name.size(), 6u); }},
      {"title length 49", 9, {49}, [](const ModuleRecord& r) { EXPECT_EQ(r.title.size(), 48u); }},
      {"variable name length 21", v1, {21}, [](const ModuleRecord& r) { EXPECT_EQ(r.variables[0].name.size(), 20u); }},
      {"description length 200",
       v1 + 25,
       {200},
       [](const ModuleRecord& r) { EXPECT_EQ(r.variables[0].description.size(), 40u); }},
      {"moduleType 0", 7, {0, 0}, [](const ModuleRecord& r) { EXPECT_EQ(r.moduleType, 2); }},
      {"moduleType 11", 7, {11, 0}, [](const ModuleRecord& r) { EXPECT_EQ(r.moduleType, 2); }},
      {"moduleType -1", 7, {0xFF, 0xFF}, [](const ModuleRecord& r) { EXPECT_EQ(r.moduleType, 2); }},
      {"moduleType 10 stays", 7, {10, 0}, [](const ModuleRecord& r) { EXPECT_EQ(r.moduleType, 10); }},
      {"moduleType 257", 7, {1, 1}, [](const ModuleRecord& r) { EXPECT_EQ(r.moduleType, 2); }},
      {"varType 9", v1 + 21, {9, 0}, [](const ModuleRecord& r) { EXPECT_EQ(r.variables[0].varType, 1); }},
      {"varType 0", v1 + 21, {0, 0}, [](const ModuleRecord& r) { EXPECT_EQ(r.variables[0].varType, 1); }},
      {"varType 8 stays", v1 + 21, {8, 0}, [](const ModuleRecord& r) { EXPECT_EQ(r.variables[0].varType, 8); }},
      {"usage 4", v1 + 23, {4, 0}, [](const ModuleRecord& r) { EXPECT_EQ(r.variables[0].usage, 3); }},
      {"usage 0", v1 + 23, {0, 0}, [](const ModuleRecord& r) { EXPECT_EQ(r.variables[0].usage, 3); }},
      {"usage 1 stays", v1 + 23, {1, 0}, [](const ModuleRecord& r) { EXPECT_EQ(r.variables[0].usage, 1); }},
      {"call flag 7", 2106 + 3, {7}, [](const ModuleRecord& r) { EXPECT_EQ(r.calls[3], 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = Encode(ModuleRecord{});
    // Overwrites just the bytes of the case, so the rest of the record is a well-formed default.
    std::memcpy(bytes.data() + c.offset, c.bytes.data(), c.bytes.size());
    ModuleRecord r;
    DecodeModuleRecord(ConstRecordBytes(bytes.data(), RecordSize), r);
    c.check(r);
  }
}

std::vector<std::uint8_t> FileOf(const std::vector<std::string>& names) {
  std::vector<std::uint8_t> bytes;
  for (const auto& n : names) {
    ModuleRecord r;
    r.name = n;
    r.moduleType = n == "MAIN" ? 1 : 2;
    const auto b = Encode(r);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  return bytes;
}

TEST_F(Records, LoadingTakesAtMostCapacityRecords) {
  SetMemoryBudget(MemoryReserve + 9 * RecordMemory + 1);
  // The reset has to come after the budget is set, because it is what sizes the table. One byte
  // beyond nine records' worth gives a capacity of ten.
  ResetBuilderState(state);
  ASSERT_EQ(state.modules.capacity, 10);
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) names.push_back("M" + std::to_string(i));
  const auto result = LoadStructure(state.modules, FileOf(names));
  EXPECT_EQ(result.loaded, 10);
  // The two records that do not fit are left out without counting as a failure.
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(state.modules.Entry(10).name.str(), "M10");  // as stored, no blanks added
}

TEST_F(Records, ACutLastRecordKeepsTheOnesBefore) {
  auto bytes = FileOf({"MAIN", "SUB"});
  // The 100 extra bytes are too few for a third record.
  bytes.resize(bytes.size() + 100, 0x41);
  // The module in slot 3 shows that loading also blanks slots the file does not fill.
  PutModule(state, 3, "OLD", 2, "was here");
  const auto result = LoadStructure(state.modules, bytes);
  EXPECT_EQ(result.loaded, 2);
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(state.modules.Entry(1).name.str(), "MAIN");
  EXPECT_EQ(state.modules.Entry(1).moduleType, 1);
  EXPECT_EQ(state.modules.Entry(2).name.str(), "SUB");
  EXPECT_TRUE(IsBlank(state.modules.Entry(3).name));
  EXPECT_TRUE(state.modules.Record(3).title.empty());
}

TEST_F(Records, AnEmptyFileLeavesNoModuleAtAll) {
  const auto result = LoadStructure(state.modules, std::vector<std::uint8_t>{});
  EXPECT_EQ(result.loaded, 0);
  EXPECT_FALSE(result.failed);
  for (int i = 1; i <= state.modules.capacity; ++i) {
    EXPECT_TRUE(IsBlank(state.modules.Entry(i).name));
    // The type is checked as well as the name, since a blank slot could still be marked as the
    // main module.
    EXPECT_NE(state.modules.Entry(i).moduleType, 1);
  }
}

TEST_F(Records, EncodeStructureWritesPositionsInOrder) {
  PutModule(state, 1, "ONE", 1);
  PutModule(state, 2, "TWO", 2);
  const auto bytes = EncodeStructure(state.modules, 2);
  ASSERT_EQ(bytes.size(), 2 * RecordSize);
  EXPECT_EQ(At(bytes, RecordSize + 1, 3), "TWO");
  EXPECT_TRUE(EncodeStructure(state.modules, 0).empty());
}

}  // namespace
