// Random keys, weighted towards the editors' keys, into the whole program:
// every key must be taken, nothing may crash, and the model must come out
// whole, save and load unchanged and give a source that compiles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "builder/generator.h"
#include "builder/main_menu.h"
#include "builder/model.h"
#include "builder/record_format.h"
#include "builder/structure_file.h"
#include "tests/builder/builder_support.h"
#include "tests/support/fixture.h"
#include "ui/exit.h"

namespace {

using namespace builder;
namespace key = pc::key;

constexpr int kStormKeys = 10000;

// A key word and its share of the draw. Weights count only relative to their sum, so adding a key
// makes the others slightly rarer.
struct Weighted {
  std::uint16_t word;
  int weight;
};

// No Y, so that the quit question is never confirmed, and no '.', '/' or
// ':', so that the directory commands stay inside the scratch directory.
std::vector<Weighted> KeyWeights() {
  std::vector<Weighted> keys = {
      {key::kUp, 14},        {key::kDown, 14},     {key::kLeft, 5},      {key::kRight, 5}, {key::kEnter, 14},
      {key::kHome, 9},       {key::kGreyPlus, 10}, {key::kGreyMinus, 6}, {key::kIns, 3},   {key::kDel, 3},
      {key::kBackSpace, 4},  {key::kCtrlX, 2},     {key::kPgUp, 2},      {key::kPgDn, 2},  {key::kShiftLeft, 1},
      {key::kShiftRight, 1}, {key::kEsc, 1},       {key::kTab, 1},       {key::F(1), 1},   {key::CharWord(' '), 3},
  };
  for (char c = 'a'; c <= 'z'; ++c) {
    // Skips the capital too, since both cases are added further down.
    if (c == 'y') continue;
    const bool command = std::string_view("ntsdhqovimfrwgcplxzeu").find(c) != std::string_view::npos;
    // Letters in the list above weigh 4, the other four (a, b, j, k) weigh 2, and each capital
    // weighs 1. With the special keys and digits the sum is 228, so kUp at 14 comes up about 614
    // times in 10000.
    keys.push_back({key::CharWord(static_cast<unsigned char>(c)), command ? 4 : 2});
    keys.push_back({key::CharWord(static_cast<unsigned char>(std::toupper(c))), 1});
  }
  for (char c = '0'; c <= '9'; ++c) keys.push_back({key::CharWord(static_cast<unsigned char>(c)), 1});
  return keys;
}

// Draws positions in the weight table, so w must keep the order of weights. The seed fixes the
// sequence for a given standard library; another library may draw different keys from the same
// seed, because the standard leaves the algorithm of discrete_distribution open.
std::vector<std::uint16_t> StormKeys(unsigned seed) {
  const auto weights = KeyWeights();
  std::vector<int> w;
  for (const auto& k : weights) w.push_back(k.weight);
  std::mt19937 random(seed);
  std::discrete_distribution<int> pick(w.begin(), w.end());
  std::vector<std::uint16_t> keys;
  for (int i = 0; i < kStormKeys; ++i) keys.push_back(weights[static_cast<std::size_t>(pick(random))].word);
  return keys;
}

// Removes trailing blanks only: "AB  " gives "AB", and a name of nothing but blanks gives an empty
// string.
std::string Trimmed(std::string_view s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

// Checks the whole capacity, unused positions included. Name and type are held twice, in the table
// entry and in the record, and the two must agree at every position.
void ExpectInvariants(const BuilderState& state) {
  const ModuleTable& table = state.modules;
  int mains = 0;
  for (int i = 1; i <= table.capacity; ++i) {
    SCOPED_TRACE("position " + std::to_string(i));
    const ModuleTableEntry& entry = table.Entry(i);
    const ModuleRecord& record = table.Record(i);
    EXPECT_EQ(Trimmed(entry.name.view()), Trimmed(record.name.view()));
    EXPECT_EQ(entry.moduleType, record.moduleType);
    if (entry.moduleType == module_type::Main) {
      ++mains;
      // Covers the empty slots as well, so a main module may not keep another usage in a slot
      // without a name.
      for (const auto& v : record.variables) EXPECT_EQ(v.usage, usage::Local);
    }
    // Positions count from 1 and calls from 0: the module at position 3 must have calls[2] equal
    // to 0.
    EXPECT_EQ(record.calls[static_cast<std::size_t>(i - 1)], 0) << "calls itself";
    bool gap = false;
    for (const auto& v : record.variables) {
      // Named variables must fill the slots from the front. With A, blank, B the blank sets gap
      // and B then fails.
      if (IsBlank(v.name)) {
        gap = true;
      } else {
        EXPECT_FALSE(gap) << "a variable behind an empty slot";
      }
    }
  }
  // A table without a main module is valid too.
  EXPECT_LE(mains, 1);
}

// Compares the first count positions only, so the table must be compacted beforehand. Entry names
// are compared without trailing blanks, but the record's fields exactly, padding included, and in
// every slot, whether named or not.
void ExpectSameRecords(const ModuleTable& a, const ModuleTable& b, int count) {
  for (int i = 1; i <= count; ++i) {
    SCOPED_TRACE("position " + std::to_string(i));
    EXPECT_EQ(Trimmed(a.Entry(i).name.view()), Trimmed(b.Entry(i).name.view()));
    EXPECT_EQ(a.Entry(i).moduleType, b.Entry(i).moduleType);
    const ModuleRecord& x = a.Record(i);
    const ModuleRecord& y = b.Record(i);
    EXPECT_EQ(x.name.view(), y.name.view());
    EXPECT_EQ(x.moduleType, y.moduleType);
    EXPECT_EQ(x.title.view(), y.title.view());
    EXPECT_EQ(x.overview, y.overview);
    EXPECT_EQ(x.calls, y.calls);
    for (std::size_t s = 0; s < x.variables.size(); ++s) {
      EXPECT_EQ(x.variables[s].name.view(), y.variables[s].name.view()) << "slot " << s + 1;
      EXPECT_EQ(x.variables[s].varType, y.variables[s].varType) << "slot " << s + 1;
      EXPECT_EQ(x.variables[s].usage, y.variables[s].usage) << "slot " << s + 1;
      EXPECT_EQ(x.variables[s].description.view(), y.variables[s].description.view()) << "slot " << s + 1;
    }
  }
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The casts to unsigned char matter: isalpha and isalnum are undefined for negative char values.
// Length is not tested here.
bool IsFortranName(const std::string& name) {
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// A copy of the first count modules in which names that FORTRAN would not
// take (not a name, the same name twice, a variable named like a module) are
// replaced, and a function without arguments gets one: such a header is
// written without parentheses, which a compiler reads as a declaration.
void CopyForCompiling(const BuilderState& from, BuilderState& to, int count) {
  ResetBuilderState(to);
  to.userName = from.userName;
  to.officeSymbol = from.officeSymbol;
  to.dateText = from.dateText;
  ClearAllModules(to.modules);
  std::set<std::string> modules;
  for (int i = 1; i <= count; ++i) {
    // Entry and record are copied together, and a replaced name is written to both, so that they
    // still agree.
    to.modules.Entry(i) = from.modules.Entry(i);
    to.modules.Record(i) = from.modules.Record(i);
    std::string name = Upper(RemoveBlanks(from.modules.Record(i).name, 6));
    if (!IsFortranName(name) || modules.count(name) != 0) {
      // The position makes the name unique, as in M_3, and the storm has no underscore among its
      // keys that could type the same name.
      name = "M_" + std::to_string(i);
      to.modules.Entry(i).name = name;
      to.modules.Record(i).name = name;
    }
    modules.insert(name);
  }
  // Needs a second pass: a variable in the first module may clash with the name of the last, so
  // all module names must be final before any variable is checked.
  for (int i = 1; i <= count; ++i) {
    ModuleRecord& record = to.modules.Record(i);
    // Starts empty for each module, because two modules may use the same variable name.
    std::set<std::string> names;
    bool hasArgument = false;
    for (std::size_t s = 0; s < record.variables.size(); ++s) {
      VariableEntry& v = record.variables[s];
      if (IsBlank(v.name)) continue;
      std::string name = Upper(RemoveBlanks(v.name, 20));
      if (!IsFortranName(name) || names.count(name) != 0 || modules.count(name) != 0) {
        name = "V_" + std::to_string(s + 1);
        v.name = name;
      }
      names.insert(name);
      hasArgument = hasArgument || v.usage == usage::Input || v.usage == usage::Output;
    }
    // Relies on the function types being numbered from FirstFunction upwards. The argument goes
    // into the first blank slot, which keeps the named variables together at the front.
    if (record.moduleType >= module_type::FirstFunction && !hasArgument) {
      for (auto& v : record.variables) {
        if (!IsBlank(v.name)) continue;
        v.name = "ARG_";
        v.usage = usage::Input;
        break;
      }
    }
  }
}

// The test parameter is the seed of the storm.
class KeyStorm : public testing_support::ScreenFixture, public ::testing::WithParamInterface<unsigned> {
 protected:
  testing_support::InScratchDir dir;

  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the storm never starts in a
    // directory other than the scratch one.
    ASSERT_TRUE(dir.Entered());
    Bind();
  }
};

TEST_P(KeyStorm, EveryKeyIsTakenAndTheModelStaysWhole) {
  // Through the start-up dialogue and into the Create menu; then the storm.
  host.Keys({key::kEnter});
  host.Type("STORM");
  host.Keys({key::kEnter, key::CharWord('y')});
  host.Type("XYZ");
  host.Keys({key::kEnter, key::CharWord('y'), key::kEnter, key::CharWord('c')});
  // The whole storm is queued before the program starts, behind the keys that lead to the Create
  // menu.
  host.Keys(StormKeys(GetParam()));
  bool ended = false;
  try {
    // Interrupted is the expected way out and must come with the queue used up, which KeysLeft
    // checks below. ProgramExit means that some key sequence got through to the end of the
    // program.
    RunBuilder();
  } catch (const host::Interrupted&) {
  } catch (const ui::ProgramExit&) {
    ended = true;
  }
  ASSERT_FALSE(ended) << "the program ended before the storm was over";
  EXPECT_EQ(host.KeysLeft(), 0u);
  ASSERT_TRUE(dir.Enter());  // the storm may have changed directory

  BuilderState& state = State();
  ExpectInvariants(state);

  // Save, load into a fresh table, compare.
  ui::SelectTextPage(0);
  // The storm can stop inside any editor or window, so the screen is put into a known state before
  // the save.
  ui::SetFullWindow();
  ui::SetColors(15, 1);
  state.structureFileName = dir.File("storm.str");
  try {
    // No keys are left at this point, so a prompt cannot be answered and ends in Interrupted.
    WriteStructureFile();
  } catch (const host::Interrupted&) {
    FAIL() << "writing the structure file asked a question or showed a message";
  }
  // Closes up the table and gives the number of modules. The encoding and both comparisons below
  // work on positions 1 to count, so this has to come before them.
  const int count = CompactModuleTable();
  const std::string file = testing_support::ReadFile(dir.File("storm.str"));
  const auto expected = EncodeStructure(state.modules, count);
  // Fatal, because loading a file that already differs would only bury the cause under further
  // failures.
  ASSERT_EQ(file, std::string(expected.begin(), expected.end()));
  BuilderState loaded;
  ResetBuilderState(loaded);
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  const LoadResult result = LoadStructure(loaded.modules, bytes);
  EXPECT_FALSE(result.failed);
  ASSERT_EQ(result.loaded, count);
  ExpectSameRecords(state.modules, loaded.modules, count);

  const std::string source = GenerateProgramSource(state);
  // Fixed-form FORTRAN ignores what stands beyond column 72, so a longer line could lose part of a
  // statement without an error.
  for (const auto& line : testing_support::Lines(source)) EXPECT_LE(line.size(), 72u) << line;
  if (count > 0) {
    // Checked only when there are modules: on an empty source size() - 2 would wrap around and
    // substr would throw.
    EXPECT_EQ(source.substr(source.size() - 2), "\r\n");
  }

  // Comes after the checks that need no compiler, so those still count on a machine without
  // gfortran.
  if (!testing_support::HaveGfortran()) GTEST_SKIP() << "gfortran is not installed: the source was not compiled";
  BuilderState compilable;
  // Only the copy is renamed; the line lengths above were measured with the names the storm really
  // typed.
  CopyForCompiling(state, compilable, count);
  const auto compiled = testing_support::CompileFortran(GenerateProgramSource(compilable), dir, "storm");
  EXPECT_TRUE(compiled.ok) << compiled.messages;
}

// Each seed runs as a test of its own with a full storm, so a failure names the seed to repeat.
INSTANTIATE_TEST_SUITE_P(Seeds, KeyStorm, ::testing::Values(1u, 17u, 2024u, 90125u));

}  // namespace
