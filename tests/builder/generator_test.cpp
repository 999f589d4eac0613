/*
 * Checks the FORTRAN source generated from the builder's module table, from the small text helpers
 * up to whole programs. A test fills a BuilderState with PutModule, marks calls with Call, and
 * generates one record's text through ModuleText or the whole table's with GenerateProgramSource.
 * Expected comment lines are built by laying text over kBlankBox, and HasLine and Between then
 * compare whole lines, trailing blanks included. Two layouts are compared byte for byte with
 * golden files. The last group hands the text to gfortran and is skipped where that isn't
 * installed.
 */
#include "builder/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/builder/builder_support.h"

using namespace builder;
using testing_support::Call;
using testing_support::Golden;
using testing_support::Lines;
using testing_support::PutModule;
using testing_support::Var;

namespace {

// A comment line of 72 characters, with stars in columns 1 and 72. The generator's box lines are
// this line with text laid over it.
const std::string kBlankBox = "*" + std::string(70, ' ') + "*";

// Every line ends with CR LF and has at most 72 characters.
void ExpectWellFormed(const std::string& text) {
  // An empty table gives an empty text, which counts as well formed; without this return the
  // length check below would fail it.
  if (text.empty()) return;
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (const auto& line : Lines(text)) {
    EXPECT_LE(line.size(), 72u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

// Writes the actual text beside the build for a person to compare.
void CompareWithGolden(const std::string& actual, const std::string& name) {
  const std::string expected = Golden(name);
  // A missing file shows as empty text. ASSERT leaves just this function, so the calling test goes
  // on to its next check.
  ASSERT_FALSE(expected.empty()) << "golden file missing: " << name;
  if (actual != expected) {
    // Binary mode keeps the CR LF line ends as generated, so that the file can be compared byte
    // for byte.
    std::ofstream(std::string(OT_BINARY_DIR) + "/" + name + "-ACTUAL", std::ios::binary) << actual;
  }
  EXPECT_EQ(actual, expected);
}

// One record by itself, without the ordering of the whole table. The state is still needed: the
// author, the date and the names and types of called modules come from it.
std::string ModuleText(const ModuleRecord& record, const BuilderState& state) {
  std::string out;
  GenerateModuleSource(record, state, out);
  return out;
}

bool HasLine(const std::string& text, const std::string& line) {
  // The whole line has to match, so "EXTERNAL B" and "EXTERNAL B     " are different lines here.
  // Tests use this to tell padded names from plain ones.
  const auto lines = Lines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines between the two statements (exclusive).
std::vector<std::string> Between(const std::string& text, const std::string& from, const std::string& to) {
  const auto lines = Lines(text);
  auto a = std::find(lines.begin(), lines.end(), from);
  // The search starts at the first statement, so the end found belongs to the same stretch of text
  // even if that line also occurs earlier.
  auto b = std::find(a, lines.end(), to);
  // The marker makes the caller's comparison fail with a readable reason, where an empty list
  // could be taken for "no lines between".
  if (a == lines.end() || b == lines.end()) return {"<not found>"};
  return std::vector<std::string>(a + 1, b);
}

// Positions count from 1, and the result keeps the length of the base text. From position 3 of
// six, "abcdef" has room for "abcd"; position 9 is beyond the end and changes nothing.
TEST(GeneratorHelpers, OverlayText) {
  EXPECT_EQ(OverlayText("*....*", "ab", 2), "*ab..*");
  EXPECT_EQ(OverlayText("*....*", "abcdef", 3), "*.abcd");  // beyond the end is dropped
  EXPECT_EQ(OverlayText("*....*", "xy", 6), "*....x");
  EXPECT_EQ(OverlayText("*....*", "xy", 9), "*....*");
  EXPECT_EQ(OverlayText("", "xy", 1), "");
}

// The number says how many leading characters are searched, and it may be more than the text has.
// With 3, " A " loses both blanks and the remaining "B C" is kept as it is, which gives "AB C".
TEST(GeneratorHelpers, RemoveBlanks) {
  EXPECT_EQ(RemoveBlanks("MY VAR", 20), "MYVAR");
  EXPECT_EQ(RemoveBlanks("      ", 6), "");
  EXPECT_EQ(RemoveBlanks(" A B C", 3), "AB C");  // only the first n positions
}

// The first pair of parentheses goes, with what is in it, and a later pair stays: "A(2)B(3)"
// becomes "AB(3)". Without a closing one, everything from the parenthesis on is dropped. A length
// such as "*14" isn't a dimension and stays.
TEST(GeneratorHelpers, StripDimensions) {
  const std::pair<const char*, const char*> cases[] = {
      {"RMat(8,10)", "RMat"},   {"A(2)B(3)", "AB(3)"}, {"X(3", "X"}, {"NAME", "NAME"},
      {"FNAME*14", "FNAME*14"}, {"M(10)", "M"},        {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripDimensions(in), out) << in;
}

// The result holds the positions of the input names, counted from 0, in sorted order. For "B",
// "B", "A" the first "B" changes places with "A" and so ends up behind the second one: 2, 1, 0.
TEST(GeneratorHelpers, SortByNameUsesCharacterCodesAndTheExchangeRule) {
  EXPECT_EQ(SortByName({"b", "B", "a", "A"}), (std::vector<int>{3, 1, 2, 0}));  // upper case first
  EXPECT_EQ(SortByName({"AB", "A", "ABC"}), (std::vector<int>{1, 0, 2}));       // prefix first
  // Equal names: the exchange sort is not stable, and its order is the rule.
  EXPECT_EQ(SortByName({"B", "B", "A"}), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(SortByName({"\x82", "z"}), (std::vector<int>{1, 0}));  // codes above 127 sort last
  EXPECT_TRUE(SortByName({}).empty());
}

TEST(Generator, WorkedExampleByteForByte) {
  BuilderState state;
  testing_support::LayOutDemo(state);
  const std::string text = GenerateProgramSource(state);
  CompareWithGolden(text, "demo_addv.for");
  ExpectWellFormed(text);
}

// A REAL*8 function whose arguments need continuation lines; the slots are
// out of name order.
void LayOutSub1(BuilderState& state) {
  ResetBuilderState(state);
  state.userName = "A. PROGRAMMER";
  state.officeSymbol = "XYZ";
  state.dateText = "3/15/1991";
  std::vector<VariableEntry> vars;
  vars.push_back(Var("M(10)", fortran_type::Real4, usage::Output, "output vector"));
  // Counts down, so the order of the slots is the reverse of the order by name.
  for (int i = 12; i >= 10; --i) {
    vars.push_back(
        Var("ARGUMENT" + std::to_string(i), fortran_type::Real4, usage::Output, "output " + std::to_string(i)));
  }
  vars.push_back(Var("FNAME*14", fortran_type::Character, usage::Input, "file name"));
  for (int i = 9; i >= 1; --i) {
    // The added 0 gives these names the same length as ARGUMENT10 to ARGUMENT12, so that sorting
    // by characters also puts the numbers in order.
    vars.push_back(
        Var("ARGUMENT0" + std::to_string(i), fortran_type::Real4, usage::Input, "input " + std::to_string(i)));
  }
  PutModule(state, 1, "SUB1", 4, "Sums many arguments", {"Adds up its many inputs.", "Second line."}, vars);
}

TEST(Generator, ArgumentOverflowByteForByte) {
  BuilderState state;
  LayOutSub1(state);
  const std::string text = GenerateProgramSource(state);
  CompareWithGolden(text, "sub1.for");
  ExpectWellFormed(text);
}

// The order is the main module, the modules it calls, the modules called by the others, and at the
// end those that nobody calls. In the second case main is 2 and calls 4; then comes 3, which 1
// calls, and 1 itself is left for last. Without a main the last module's calls lead, but that
// module isn't put first itself.
TEST(Generator, EmissionOrder) {
  BuilderState state;
  ResetBuilderState(state);
  struct Case {
    const char* what;
    std::vector<int> types;                  // moduleType per position
    std::vector<std::pair<int, int>> calls;  // caller, callee
    std::vector<int> order;
  };
  const std::vector<Case> cases = {
      {"main first, then its calls, then others' calls", {1, 2, 2, 2}, {{1, 2}, {3, 4}}, {1, 2, 4, 3}},
      {"main in the middle", {2, 1, 2, 2}, {{2, 4}, {1, 3}}, {2, 4, 3, 1}},
      {"no main: the last module's calls first", {2, 2, 2}, {{3, 2}, {1, 3}}, {2, 3, 1}},
      {"a module called twice is written once", {1, 2, 2}, {{1, 3}, {2, 3}, {3, 2}}, {1, 3, 2}},
      {"a single module", {2}, {}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one state, so the modules and call flags of the case before have to go
    // first.
    ClearAllModules(state.modules);
    for (std::size_t i = 0; i < c.types.size(); ++i) {
      const int p = static_cast<int>(i + 1);
      PutModule(state, p, "M" + std::to_string(p), static_cast<std::int16_t>(c.types[i]));
    }
    for (auto [from, to] : c.calls) Call(state.modules.Record(from), to);
    EXPECT_EQ(EmissionOrder(state.modules, static_cast<int>(c.types.size())), c.order);
  }
  // The table still holds the last case's module: the count that is passed decides, not what the
  // table contains.
  EXPECT_TRUE(EmissionOrder(state.modules, 0).empty());
}

TEST(Generator, EmptyTableGivesAnEmptyText) {
  BuilderState state;
  ResetBuilderState(state);
  ClearAllModules(state.modules);
  EXPECT_EQ(GenerateProgramSource(state), "");
}

// A module's own name and its variables lose their blanks, while the name of a called module is
// written as stored. The program still fits together, because fixed-form FORTRAN ignores blanks
// inside a name: OT HER and OTHER are the same.
TEST(Generator, EmbeddedBlanksAreRemovedExceptInCalledTableNames) {
  BuilderState state;
  ResetBuilderState(state);
  // The reference is used again after another PutModule, so this test relies on records staying in
  // place while the table is filled.
  ModuleRecord& r =
      PutModule(state, 1, "MY SUB", 2, "t", {}, {Var("MY VAR", fortran_type::Real4, usage::Input, "spaced")});
  PutModule(state, 2, "OT HER", 2);
  Call(r, 2);
  const std::string text = ModuleText(r, state);
  EXPECT_EQ(Lines(text)[0], "      SUBROUTINE MYSUB(MYVAR)");
  // In the variable table the name starts in column 3, and the type with its description in column
  // 24.
  EXPECT_TRUE(HasLine(text, OverlayText(OverlayText(kBlankBox, "MYVAR", 3), "Real*4 spaced", 24)));
  EXPECT_TRUE(HasLine(text, "      REAL*4 MYVAR"));
  EXPECT_TRUE(HasLine(text, OverlayText(kBlankBox, " Support Modules: OT HER", 2)));
  EXPECT_TRUE(HasLine(text, "      EXTERNAL OT HER"));
}

// A FORTRAN main program has no arguments. Variables marked as input or output are therefore
// listed and declared as locals, and the PROGRAM line has no parentheses.
TEST(Generator, MainModuleArgumentsBecomeLocals) {
  BuilderState state;
  ResetBuilderState(state);
  ModuleRecord& r = PutModule(state, 1, "PROG", 1, "t", {},
                              {Var("IN", fortran_type::Integer4, usage::Input, "was input"),
                               Var("OUT", fortran_type::Integer4, usage::Output, "was output")});
  const std::string text = ModuleText(r, state);
  EXPECT_EQ(Lines(text)[0], "      PROGRAM PROG");
  EXPECT_EQ(text.find("Argument Input"), std::string::npos);
  EXPECT_EQ(text.find("Argument  Output"), std::string::npos);
  EXPECT_NE(text.find("Local Variables"), std::string::npos);
  EXPECT_TRUE(HasLine(text, "      INTEGER*4 IN, OUT"));
  EXPECT_TRUE(HasLine(text, "      STOP  'Have a Nice Day !!!'"));
}

// Without arguments a subroutine's header has no parentheses, and without variables the whole
// variable table is left out, heading included.
TEST(Generator, ModuleWithoutVariables) {
  BuilderState state;
  ResetBuilderState(state);
  const ModuleRecord& r = PutModule(state, 1, "EMPTY", 2, "nothing", {});
  const std::string text = ModuleText(r, state);
  EXPECT_EQ(Lines(text)[0], "      SUBROUTINE EMPTY");
  EXPECT_EQ(text.find("Variable_Name"), std::string::npos);
  EXPECT_EQ(text.find(" ---"), std::string::npos);
  // An empty overview gives the label line alone.
  EXPECT_EQ(
      Between(text, OverlayText(kBlankBox, "    Date: ", 3), OverlayText(kBlankBox, " Support Modules:  NONE", 2)),
      (std::vector<std::string>{kBlankBox, OverlayText(kBlankBox, " Overview: ", 2), kBlankBox}));
  // With no calls and no declarations, just the three blank lines are left between IMPLICIT and
  // RETURN.
  EXPECT_EQ(Between(text, "      IMPLICIT LOGICAL (A-Z)", "      RETURN"), (std::vector<std::string>{"", "", ""}));
}

// A function keeps its parentheses even when they are empty, unlike a subroutine. Module types 3
// to 10 select the result type written before FUNCTION.
TEST(Generator, FunctionResultTypesAndEmptyArgumentLists) {
  BuilderState state;
  ResetBuilderState(state);
  const std::pair<std::int16_t, const char*> cases[] = {
      {3, "      REAL*4 FUNCTION F()"},    {4, "      REAL*8 FUNCTION F()"},     {5, "      INTEGER*4 FUNCTION F()"},
      {6, "      INTEGER*2 FUNCTION F()"}, {7, "      LOGICAL FUNCTION F()"},    {8, "      CHARACTER FUNCTION F()"},
      {9, "      COMPLEX FUNCTION F()"},   {10, "      COMPLEX*8 FUNCTION F()"},
  };
  for (const auto& [type, header] : cases) {
    // Each round puts its module at position 1 again, over the one before.
    const ModuleRecord& r = PutModule(state, 1, "F", type);
    EXPECT_EQ(Lines(ModuleText(r, state))[0], header);
  }
  const ModuleRecord& withArgument = PutModule(state, 1, "G", 5, "", {}, {Var("X", 1, usage::Input, "")});
  EXPECT_EQ(Lines(ModuleText(withArgument, state))[0], "      INTEGER*4 FUNCTION G(X)");
}

// A flag at an empty position counts as no call at all: with nothing else called the text says
// NONE. Once a real call is added, that one alone is named.
TEST(Generator, CallFlagAtAnEmptyPositionNamesNothing) {
  BuilderState state;
  ResetBuilderState(state);
  ModuleRecord& r = PutModule(state, 1, "A", 2);
  PutModule(state, 2, "B", 2);
  Call(r, 5);  // position 5 is empty, as a structure file can have it
  std::string text = ModuleText(r, state);
  EXPECT_TRUE(HasLine(text, OverlayText(kBlankBox, " Support Modules:  NONE", 2)));
  EXPECT_EQ(text.find("EXTERNAL"), std::string::npos);
  Call(r, 2);
  text = ModuleText(r, state);
  EXPECT_TRUE(HasLine(text, OverlayText(kBlankBox, " Support Modules: B", 2)));
  EXPECT_TRUE(HasLine(text, "      EXTERNAL B"));
  EXPECT_EQ(text.find("NONE"), std::string::npos);
  // An EXTERNAL statement without a name wouldn't be valid FORTRAN.
  EXPECT_FALSE(HasLine(text, "      EXTERNAL "));
}

TEST(Generator, SeveralCallsGetOneLineEach) {
  BuilderState state;
  ResetBuilderState(state);
  ModuleRecord& r = PutModule(state, 1, "A", 1);
  PutModule(state, 2, "B", 2);
  PutModule(state, 3, "C", 2);
  // Marked in the order 3, 2, but the text lists called modules by position, B before C.
  Call(r, 3);
  Call(r, 2);
  // From here on the names are padded to six characters, which is why "B     " is expected. Tests
  // that generate a record without compacting the table expect the plain name.
  CompactModuleTable(state.modules);
  const std::string text = ModuleText(r, state);
  const auto lines = Lines(text);
  const auto at = std::find(lines.begin(), lines.end(), OverlayText(kBlankBox, " Support Modules: B     ", 2));
  ASSERT_NE(at, lines.end());
  // Further names stand under the first: " Support Modules: " has 18 characters and starts in
  // column 2, so names begin in column 20.
  EXPECT_EQ(*(at + 1), OverlayText(kBlankBox, "C     ", 20));
  EXPECT_EQ(Between(text, "      IMPLICIT LOGICAL (A-Z)", "      STOP  'Have a Nice Day !!!'"),
            (std::vector<std::string>{"", "      EXTERNAL B     ", "      EXTERNAL C     ", "", ""}));
}

TEST(Generator, LongAuthorAndOverviewLinesEndAtColumn72) {
  BuilderState state;
  ResetBuilderState(state);
  state.userName = std::string(50, 'N');
  state.officeSymbol = std::string(8, 'O');  // 50 + 2 + 8 = 60 characters
  const ModuleRecord& r =
      PutModule(state, 1, "A", 2, "", {std::string(59, 'a'), std::string(60, 'b'), std::string(70, 'c')});
  std::string text = ModuleText(r, state);
  // The label takes 12 columns, so 60 characters of text end exactly in column 72 and overwrite
  // the closing star.
  EXPECT_TRUE(HasLine(text, "*   Author: " + std::string(50, 'N') + ", " + std::string(8, 'O')));
  // With 59 characters the text ends in column 71 and the star survives. The next line, with 60,
  // covers it, and the one with 70 loses its last ten characters.
  EXPECT_TRUE(HasLine(text, "* Overview: " + std::string(59, 'a') + "*"));
  EXPECT_TRUE(HasLine(text, "*" + std::string(11, ' ') + std::string(60, 'b')));
  EXPECT_TRUE(HasLine(text, "*" + std::string(11, ' ') + std::string(60, 'c')));
  state.officeSymbol = std::string(20, 'O');  // cut after column 72
  text = ModuleText(r, state);
  EXPECT_TRUE(HasLine(text, "*   Author: " + std::string(50, 'N') + ", " + std::string(8, 'O')));
  ExpectWellFormed(text);
}

TEST(Generator, OverviewEndsAtTheFirstZeroByteOrAfter2048Bytes) {
  BuilderState state;
  ResetBuilderState(state);
  ModuleRecord& r = PutModule(state, 1, "S", 2, "", {"SHOWN"});
  const std::string after = "HIDDEN\r";
  // "SHOWN" is bytes 0 to 4 and its line end is byte 5. The copy starts behind the zero, which
  // must stay to hide it.
  std::copy(after.begin(), after.end(), r.overview.begin() + 7);  // behind the zero at byte 6
  std::string text = ModuleText(r, state);
  EXPECT_NE(text.find("SHOWN"), std::string::npos);
  EXPECT_EQ(text.find("HIDDEN"), std::string::npos);
  // No line end and no zero at all: the bytes end the text, cut at column 72.
  r.overview.fill('x');
  text = ModuleText(r, state);
  // Twelve columns of label leave room for 60 of the x's.
  EXPECT_TRUE(HasLine(text, "* Overview: " + std::string(60, 'x')));
  EXPECT_TRUE(HasLine(text, OverlayText(kBlankBox, " Support Modules:  NONE", 2)));
}

TEST(Generator, DeclarationsStopAtTheFirstEmptySlot) {
  BuilderState state;
  ResetBuilderState(state);
  ModuleRecord& r = PutModule(state, 1, "S", 2, "", {}, {Var("A", 1, usage::Local, "first")});
  // Slot 1 stays empty between the two variables. The comment table goes through the slots past
  // it, whereas the declarations end there.
  r.variables[2] = Var("B", 1, usage::Local, "after a gap");
  const std::string text = ModuleText(r, state);
  EXPECT_NE(text.find("after a gap"), std::string::npos);  // the table lists it
  EXPECT_TRUE(HasLine(text, "      REAL*4 A"));            // the declarations do not
}

// Equal names aren't merged: each slot gets its place in the argument list, its own table line and
// its entry in the declaration.
TEST(Generator, EqualNamesBothAppear) {
  BuilderState state;
  ResetBuilderState(state);
  const ModuleRecord& r =
      PutModule(state, 1, "S", 2, "", {}, {Var("X", 1, usage::Input, "one"), Var("X", 1, usage::Input, "two")});
  const std::string text = ModuleText(r, state);
  EXPECT_EQ(Lines(text)[0], "      SUBROUTINE S(X, X)");
  EXPECT_NE(text.find("Real*4 one"), std::string::npos);
  EXPECT_NE(text.find("Real*4 two"), std::string::npos);
  EXPECT_TRUE(HasLine(text, "      REAL*4 X, X"));
}

TEST(Generator, LongDeclarationListsStartNewStatements) {
  BuilderState state;
  ResetBuilderState(state);
  std::vector<VariableEntry> vars;
  // Numbers from 10 to 21 make every name 13 characters long and keep slot order and name order
  // the same. The counter then goes 15 + 13 = 28, and with a separator of two and the next name 43
  // and 58.
  for (int i = 0; i < 12; ++i) vars.push_back(Var("LOGICALNAME" + std::to_string(10 + i), 5, usage::Local, ""));
  const ModuleRecord& r = PutModule(state, 1, "S", 2, "", {}, vars);
  const std::string text = ModuleText(r, state);
  // The counter starts at 7 + 8 = 15 and is 58 after three names: a fourth
  // of 13 characters would reach 71, so it opens the next statement.
  EXPECT_EQ(Between(text, "      IMPLICIT LOGICAL (A-Z)", "      RETURN"),
            (std::vector<std::string>{"", "", "      LOGICAL LOGICALNAME10, LOGICALNAME11, LOGICALNAME12",
                                      "      LOGICAL LOGICALNAME13, LOGICALNAME14, LOGICALNAME15",
                                      "      LOGICAL LOGICALNAME16, LOGICALNAME17, LOGICALNAME18",
                                      "      LOGICAL LOGICALNAME19, LOGICALNAME20, LOGICALNAME21", "", ""}));
  ExpectWellFormed(text);
}

// Each control or non-ASCII byte turns into one blank in the text. In module and variable names
// that blank is then removed like any other, so "MA", a zero byte and "N" become MAN, while the
// title keeps it.
TEST(Generator, BytesOutsidePrintableAsciiBecomeBlanks) {
  BuilderState state;
  ResetBuilderState(state);
  state.userName = std::string("ME\x1b[2J");
  state.officeSymbol = "OF\x7f";
  state.dateText = "1/2/\x85";
  // The title is written as two literals because a hex escape takes in every hex digit that
  // follows: "\x07" directly before "end" would swallow the 'e'.
  ModuleRecord& r =
      PutModule(state, 1, std::string("MA\x00N", 4), module_type::Main,
                "Title\x1b]0;x\x07"
                "end",
                {"line\none", "\x1b[31mred\xb3"},
                {Var(std::string("X\0\0", 3), 1, usage::Local, "tab\there"), Var("Y\r\n", 2, usage::Local, "crlf")});
  PutModule(state, 2, "B\x08", module_type::Subroutine);
  Call(r, 2);
  // Kept for comparison: a call to a module whose name has nothing printable in it must leave this
  // text unchanged.
  const std::string only = ModuleText(r, state);
  state.modules.Entry(3).name = "\x01\x02";  // a name of nothing printable names nothing
  Call(r, 3);
  EXPECT_EQ(ModuleText(r, state), only);
  const std::string text = GenerateProgramSource(state);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A CR counts as a line end just when an LF follows it, and an LF just when a CR stands before
    // it. A lone one, such as the line feed inside "line\none", would fail the check.
    const bool lineEnd =
        (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') || (c == '\n' && i > 0 && text[i - 1] == '\r');
    ASSERT_TRUE((c >= 32 && c <= 126) || lineEnd) << "byte " << static_cast<int>(c) << " at " << i;
  }
  ExpectWellFormed(text);
  EXPECT_EQ(Lines(text)[0], "      PROGRAM MAN");
  EXPECT_TRUE(HasLine(text, OverlayText(kBlankBox, "    Title: Title ]0;x end", 2)));
  EXPECT_TRUE(HasLine(text, OverlayText(kBlankBox, "   Author: ME [2J, OF ", 2)));
  EXPECT_TRUE(HasLine(text, OverlayText(kBlankBox, "     Date: 1/2/ ", 2)));
  EXPECT_TRUE(HasLine(text, OverlayText(kBlankBox, " Overview: line one", 2)));
  // The second overview line starts in column 13, below the text of the first. Both of its
  // unprintable bytes are blanks now.
  EXPECT_TRUE(HasLine(text, OverlayText(kBlankBox, " [31mred ", 13)));
  EXPECT_TRUE(HasLine(text, OverlayText(kBlankBox, " Support Modules: B     ", 2)));
  EXPECT_TRUE(HasLine(text, "      EXTERNAL B     "));
  EXPECT_TRUE(HasLine(text, OverlayText(OverlayText(kBlankBox, "X", 3), "Real*4 tab here", 24)));
  EXPECT_TRUE(HasLine(text, "      REAL*4 X"));  // no padding in the declared name
  EXPECT_TRUE(HasLine(text, "      REAL*8 Y"));
  // The model keeps its bytes.
  EXPECT_EQ(state.modules.Record(1).title.str(),
            "Title\x1b]0;x\x07"
            "end");
}

// Every called module gets an EXTERNAL line, but a type line follows for functions alone. Without
// one, IMPLICIT LOGICAL (A-Z) would make a REAL*8 function LOGICAL in its caller.
TEST(Generator, CalledFunctionsAreTypedAfterTheExternalLines) {
  BuilderState state;
  ResetBuilderState(state);
  ModuleRecord& r = PutModule(state, 1, "MAIN", module_type::Main);
  PutModule(state, 2, "SUB", module_type::Subroutine);
  PutModule(state, 3, "KEPLER", 4);  // REAL*8
  PutModule(state, 4, "IC", 6);      // INTEGER*2
  PutModule(state, 5, "OTHER", module_type::Main);
  for (int j = 2; j <= 5; ++j) Call(r, j);
  CompactModuleTable(state.modules);
  EXPECT_EQ(Between(ModuleText(r, state), "      IMPLICIT LOGICAL (A-Z)", "      STOP  'Have a Nice Day !!!'"),
            (std::vector<std::string>{"", "      EXTERNAL SUB   ", "      EXTERNAL KEPLER", "      EXTERNAL IC    ",
                                      "      EXTERNAL OTHER ", "      REAL*8 KEPLER", "      INTEGER*2 IC", "", ""}));
}

// The type line in the caller has to agree with the function's own header. For "F N" the EXTERNAL
// line keeps the blank, and the type line writes FN.
TEST(Generator, EveryFunctionTypeIsDeclaredAsItsHeaderWritesIt) {
  BuilderState state;
  ResetBuilderState(state);
  const std::pair<std::int16_t, const char*> cases[] = {
      {3, "REAL*4"},  {4, "REAL*8"},    {5, "INTEGER*4"}, {6, "INTEGER*2"},
      {7, "LOGICAL"}, {8, "CHARACTER"}, {9, "COMPLEX"},   {10, "COMPLEX*8"},
  };
  for (const auto& [type, keyword] : cases) {
    ClearAllModules(state.modules);
    ModuleRecord& r = PutModule(state, 1, "S", module_type::Subroutine);
    const ModuleRecord& f = PutModule(state, 2, "F N", type);
    Call(r, 2);
    EXPECT_EQ(Lines(ModuleText(f, state))[0], std::string("      ") + keyword + " FUNCTION FN()");
    EXPECT_EQ(Between(ModuleText(r, state), "      IMPLICIT LOGICAL (A-Z)", "      RETURN"),
              (std::vector<std::string>{"", "      EXTERNAL F N", std::string("      ") + keyword + " FN", "", ""}))
        << keyword;
  }
}

// A second type declaration of the same name is an error in FORTRAN. A function is therefore
// skipped if a variable already declares it, whatever the letter case or blanks, and two modules
// named F share one INTEGER*4 line though each has its EXTERNAL line.
TEST(Generator, AFunctionDeclaredByAVariableOrNamedTwiceGetsNoSecondLine) {
  BuilderState state;
  ResetBuilderState(state);
  // Older layouts declare the function as a variable, in any letter case.
  ModuleRecord& r = PutModule(state, 1, "S", module_type::Subroutine, "", {},
                              {Var("kep ler", fortran_type::Real8, usage::Local, "the workaround")});
  PutModule(state, 2, "KEPLER", 4);
  PutModule(state, 3, "F", 5);
  PutModule(state, 4, "F", 5);
  PutModule(state, 5, "G", 6);
  for (int j = 2; j <= 5; ++j) Call(r, j);
  EXPECT_EQ(
      Between(ModuleText(r, state), "      IMPLICIT LOGICAL (A-Z)", "      RETURN"),
      (std::vector<std::string>{"", "      EXTERNAL KEPLER", "      EXTERNAL F", "      EXTERNAL F", "      EXTERNAL G",
                                "      INTEGER*4 F", "      INTEGER*2 G", "", "      REAL*8 kepler", "", ""}));
  // A declared variable of the name with dimensions is the same name.
  r.variables[0] = Var("G(3)", fortran_type::Integer2, usage::Local, "array");
  // With its variable gone KEPLER needs the type line again. G(3) without its dimensions is G, so
  // the line for G disappears.
  const std::string text = ModuleText(r, state);
  EXPECT_TRUE(HasLine(text, "      REAL*8 KEPLER"));
  EXPECT_FALSE(HasLine(text, "      INTEGER*2 G"));
}

// --- gfortran -------------------------------------------------------------

struct Compiles : ::testing::Test {
  testing_support::ScratchDir dir;
  void SetUp() override {
    // A skip in SetUp also skips the test body, so the tests themselves needn't look for the
    // compiler.
    if (!testing_support::HaveGfortran()) GTEST_SKIP() << "gfortran is not installed";
  }
  void ExpectCompiles(const std::string& text, const char* stem) {
    const auto result = testing_support::CompileFortran(text, dir, stem);
    EXPECT_TRUE(result.ok) << result.messages;
  }
};

TEST_F(Compiles, WorkedExamples) {
  BuilderState state;
  testing_support::LayOutDemo(state);
  ExpectCompiles(GenerateProgramSource(state), "demo");
  // Starts with a reset of the state, so nothing of the demo gets into the second program.
  LayOutSub1(state);
  ExpectCompiles(GenerateProgramSource(state), "sub1");
}

TEST_F(Compiles, EveryKindTypeAndCallShape) {
  BuilderState state;
  ResetBuilderState(state);
  state.userName = "Name";
  state.officeSymbol = "Office";
  state.dateText = "1/2/2003";
  std::vector<VariableEntry> all;
  const char* names[] = {"R4", "R8(3)", "I4", "I2(2,2)", "L", "STR*20", "Z", "ZZ(4)"};
  // Covers the eight variable types as scalars, arrays and a CHARACTER with a length, while 1 + t
  // % 3 goes round the three usages: 2, 3, 1, 2 and so on.
  for (int t = 1; t <= 8; ++t) {
    all.push_back(Var(names[t - 1], static_cast<std::int16_t>(t), static_cast<std::int16_t>(1 + t % 3), "v"));
  }
  ModuleRecord& main = PutModule(state, 1, "DRIVER", 1, "Main", {"Calls everything."}, all);
  PutModule(state, 2, "SUB A", 2, "Subroutine with a blank in its name", {}, all);
  // The position equals the type here, so FN3 to FN10 stand at positions 3 to 10.
  for (int t = 3; t <= 10; ++t) {
    PutModule(state, t, "FN" + std::to_string(t), static_cast<std::int16_t>(t), "Function without arguments");
  }
  PutModule(state, 11, "FARG", 7, "Function with arguments", {}, all);
  for (int j = 2; j <= 11; ++j) Call(main, j);
  Call(main, 20);  // an empty position
  // Position 11 is FARG: a call from a function, beside those from the main module.
  Call(state.modules.Record(11), 2);
  ExpectCompiles(GenerateProgramSource(state), "kinds");
}

// The text with the lines put in before the first line equal to before
// that follows the line from.
std::string InsertBefore(const std::string& text, const std::string& from, const std::string& before,
                         const std::vector<std::string>& lines) {
  const auto start = text.find(from + "\r\n");
  // A text that comes back unchanged tells the caller that a line wasn't found, here or in the
  // next search.
  if (start == std::string::npos) return text;
  // Searching from the module's own header is what picks the right module, since a line such as
  // RETURN occurs in several.
  const auto at = text.find(before + "\r\n", start);
  if (at == std::string::npos) return text;
  std::string inserted;
  for (const auto& line : lines) inserted += line + "\r\n";
  return text.substr(0, at) + inserted + text.substr(at);
}

// A caller completed as its programmer would: a variable and an assignment
// for each function it calls. The functions' result types must be known in
// the caller for this to compile.
TEST_F(Compiles, ACallerAssignsTheResultOfEveryFunctionItCalls) {
  BuilderState state;
  ResetBuilderState(state);
  ModuleRecord& main = PutModule(state, 1, "DRIVER", module_type::Main, "Calls every function");
  const char* names[] = {"FR4", "FR8", "FI4", "FI2", "FL", "FCH", "FCX", "FCX8"};
  const char* types[] = {"REAL*4", "REAL*8", "INTEGER*4", "INTEGER*2", "LOGICAL", "CHARACTER", "COMPLEX", "COMPLEX*8"};
  // Type t goes to position t - 1 with name t - 3: FR4, type 3, is at position 2 and FCX8, type
  // 10, at position 9.
  for (int t = 3; t <= 10; ++t) PutModule(state, t - 1, names[t - 3], static_cast<std::int16_t>(t), "Function");
  PutModule(state, 10, "FARG", 5, "With arguments", {},
            {Var("A", fortran_type::Real4, usage::Input, "a"), Var("N", fortran_type::Integer2, usage::Input, "n")});
  // A subroutine that declares a function as a variable, as older layouts do.
  ModuleRecord& older = PutModule(state, 11, "OLDER", module_type::Subroutine, "The workaround", {},
                                  {Var("FR8", fortran_type::Real8, usage::Local, "declared by hand")});
  for (int j = 2; j <= 11; ++j) Call(main, j);
  // Position 3 is FR8, the function that OLDER also declares as a variable.
  Call(older, 3);
  std::string text = GenerateProgramSource(state);

  std::vector<std::string> declarations, statements;
  for (int i = 0; i < 8; ++i) {
    // Each variable is the function's name with a V in front and has the same type. It needs a
    // declaration, as IMPLICIT LOGICAL would make it LOGICAL.
    const std::string v = std::string("V") + names[i];
    declarations.push_back(std::string("      ") + types[i] + " " + v);
    statements.push_back("      " + v + " = " + names[i] + "()");
  }
  declarations.push_back("      INTEGER*4 VFARG");
  declarations.push_back("      REAL*4 ARG1");
  declarations.push_back("      INTEGER*2 ARG2");
  statements.push_back("      ARG1 = 1.0");
  statements.push_back("      ARG2 = 2");
  // The arguments agree in order and type with FARG's own, A as REAL*4 and N as INTEGER*2.
  statements.push_back("      VFARG = FARG(ARG1, ARG2)");
  // FORTRAN wants declarations before executable statements, so the statements are added behind
  // the last declaration and all go in together before STOP.
  declarations.insert(declarations.end(), statements.begin(), statements.end());
  const std::string completed =
      InsertBefore(text, "      PROGRAM DRIVER", "      STOP  'Have a Nice Day !!!'", declarations);
  // If the insertion found no place, the program would still compile but would prove nothing about
  // the result types. The same goes for the second insertion.
  ASSERT_NE(completed, text);
  text = InsertBefore(completed, "      SUBROUTINE OLDER", "      RETURN", {"      REAL*8 W", "      W = FR8()"});
  ASSERT_NE(completed, text);
  ExpectCompiles(text, "assigns");
}

TEST_F(Compiles, CallFlagAtAnEmptyPosition) {
  // Without the compaction that drops such flags, as a record read from a
  // file can hold one.
  BuilderState state;
  ResetBuilderState(state);
  // Position 2 stays empty although A is flagged as calling it; C, at position 3, is the call that
  // must appear.
  ModuleRecord& r = PutModule(state, 1, "A", 2);
  PutModule(state, 3, "C", 2);
  Call(r, 2);
  Call(r, 3);
  std::string text;
  GenerateModuleSource(r, state, text);
  GenerateModuleSource(state.modules.Record(3), state, text);
  ExpectCompiles(text, "emptycall");
}

TEST_F(Compiles, ThirtyModulesOfFiftyVariables) {
  BuilderState state;
  ResetBuilderState(state);
  for (int m = 1; m <= 30; ++m) {
    std::vector<VariableEntry> vars;
    for (int v = 1; v <= 50; ++v) {
      // Every seventh variable is an array, and the remainders go through all eight types and all
      // three usages.
      vars.push_back(Var("V" + std::to_string(m) + "X" + std::to_string(v) + (v % 7 == 0 ? "(10,20)" : ""),
                         static_cast<std::int16_t>(1 + v % 8), static_cast<std::int16_t>(1 + v % 3),
                         "variable " + std::to_string(v)));
    }
    // Thirty lines of 60 characters with one line end each are 1830 bytes, which fits in the 2048
    // of the overview.
    std::vector<std::string> overview(30, std::string(60, 'o'));
    // Module 1 is the main program. For the others 2 + m % 9 runs from 2 to 10, the subroutine and
    // every function type: module 2 gets 4 and module 9 gets 2.
    PutModule(state, m, "MOD" + std::to_string(m), static_cast<std::int16_t>(m == 1 ? 1 : 2 + m % 9),
              "Module " + std::to_string(m), overview, vars);
    // Module m is called by module m / 2, so each one but the first has exactly one caller: 7 is
    // called by 3, and 3 by 1.
    if (m > 1) Call(state.modules.Record(m / 2), m);
  }
  const std::string text = GenerateProgramSource(state);
  ExpectWellFormed(text);
  ExpectCompiles(text, "thirty");
}

}  // namespace
