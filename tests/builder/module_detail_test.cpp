/*
 * Drives the module detail editor, with its title, overview and call-list editing, by scripted
 * keys and checks both the stored record and the screen. Prepare builds a known table and draws
 * the module list, Open runs the editor on one record, and Snapshot captures a page so that two
 * runs can be compared. Where a test needs an untouched screen and table again, it repeats
 * Prepare, since a run that ends for lack of keys stops in the middle of the editor. The detail
 * screen is on page 0 and the call list on page 2.
 */
#include "builder/module_detail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/module_list.h"
#include "tests/builder/builder_support.h"
#include "tests/builder/menu_fixture.h"
#include "tests/support/table.h"

namespace {

using namespace builder;
using testing_support::PutModule;
using testing_support::Var;
namespace key = pc::key;

// Copies the whole fixed-size field, so a comparison also covers the zero bytes after the text.
std::vector<std::uint8_t> Bytes(const ModuleRecord& record) {
  return std::vector<std::uint8_t>(record.overview.begin(), record.overview.end());
}

struct ModuleDetail : testing_support::BuilderScreen {
  // DEMO (main), ADDV, AB, XY (an INTEGER*2 function), on a fresh page 0 with
  // the module list box drawn, as the Create menu leaves it.
  void Prepare(int modules = 4) {
    // An earlier run in the same test may have stopped on page 2 or inside a pop-up. Page, window
    // and colours are therefore set back before the list is drawn.
    Fresh();
    ResetBuilderState();
    BuilderState& state = State();
    const std::vector<std::string> overview = {"First line", "Second line"};
    PutModule(state, 1, "DEMO", module_type::Main, "Driver", overview,
              {Var("A", fortran_type::Real4, usage::Input, "a"), Var("B", fortran_type::Real4, usage::Output, "b")});
    if (modules >= 2) PutModule(state, 2, "ADDV", module_type::Subroutine, "Adds");
    if (modules >= 3) PutModule(state, 3, "AB", module_type::Subroutine, "Short name");
    if (modules >= 4) PutModule(state, 4, "XY", 6, "Title of XY");
    for (int i = 5; i <= modules; ++i) PutModule(state, i, "M" + std::to_string(i), module_type::Subroutine);
    ShowModuleList();
  }
  ModuleRecord& Record(int position) { return State().modules.Record(position); }
  // Adds the keys behind those already queued, so a test may queue or type some beforehand. The
  // result is true if the editor returned by itself and false if it was still waiting when the
  // keys ran out.
  bool Open(int position, std::initializer_list<std::uint16_t> keys) {
    host.Keys(keys);
    return Run([&] { EditModuleDetail(Record(position)); });
  }
  // A page as text and attributes, rows first..last.
  std::string Snapshot(int page, int first = 1, int last = 43) const {
    // Attributes are included, so a highlight or colour left behind counts as a difference even
    // where the text is equal.
    std::string s;
    for (int r = first; r <= last; ++r) {
      s += host::RowText(machine, page, r) + "|" + host::RowAttrs(machine, page, r) + "\n";
    }
    return s;
  }
};

TEST_F(ModuleDetail, ScreenShowsNameKindTitleAndFirstElevenOverviewLines) {
  Prepare();
  // Twelve lines are one more than the box can show: rows 14 to 24 hold eleven, and row 25 is the
  // lower border.
  std::vector<std::string> overview;
  for (int i = 1; i <= 12; ++i) overview.push_back("Overview line " + std::to_string(i));
  testing_support::SetOverview(Record(4), overview);
  // With no keys the editor draws its screen and is interrupted at its first wait for input, which
  // leaves the opening view to examine.
  EXPECT_FALSE(Open(4, {}));
  EXPECT_EQ(Row(8, 18, 78), "<T>itle  <O>verview  <V>ariables  <I>nterface  <H>elp  <Q>uit");
  EXPECT_EQ(Row(10, 19, 34), "    Name : XY   ");
  EXPECT_EQ(Row(11, 19, 48), "    Type : INTEGER*2 Function ");
  EXPECT_EQ(Row(12, 19, 41), "   Title : Title of XY ");
  EXPECT_EQ(Row(13, 26, 69), "----------------- Overview -----------------");
  EXPECT_EQ(Row(14, 20, 35), "Overview line 1 ");
  EXPECT_EQ(Row(24, 20, 36), "Overview line 11 ");
  EXPECT_EQ(TextRow(25, 18, 19), "└─");  // the box ends before line 12
  EXPECT_EQ(TextRow(9, 18, 18), "┌");
  EXPECT_EQ(TextRow(9, 80, 80), "┐");
  EXPECT_EQ(TextRow(9, 1, 15), "│DEMO   MAIN  │");  // the module list stays
}

// Codes from 3 up stand for functions and include the result type in the text. Code 0 falls back
// to "Subroutine" instead of indexing outside a table.
TEST_F(ModuleDetail, KindTexts) {
  EXPECT_EQ(ModuleKindText(1), "Main Module");
  EXPECT_EQ(ModuleKindText(2), "Subroutine");
  EXPECT_EQ(ModuleKindText(3), "REAL*4 Function");
  EXPECT_EQ(ModuleKindText(6), "INTEGER*2 Function");
  EXPECT_EQ(ModuleKindText(10), "COMPLEX*8 Function");
  EXPECT_EQ(ModuleKindText(0), "Subroutine");  // a code no editor gives
}

TEST_F(ModuleDetail, OpeningTheMainModuleMakesEveryVariableLocal) {
  Prepare();
  Record(2).variables[0] = Var("X", fortran_type::Real4, usage::Input, "x");
  // Slot 49 has no name. Changing its usage shows that opening the main module goes through all
  // the slots, not only the named variables.
  Record(1).variables[49].usage = usage::Output;
  EXPECT_FALSE(Open(1, {}));
  for (const auto& v : Record(1).variables) EXPECT_EQ(v.usage, usage::Local);
  EXPECT_FALSE(Open(2, {}));
  EXPECT_EQ(Record(2).variables[0].usage, usage::Input);  // a subroutine keeps its usages
}

// In the record each line is followed by a byte 13, and zeros fill the rest. "A", "BC" and an
// empty line become 65 13, 66 67 13 and 13. The end byte after every line is what tells one empty
// line from no lines at all.
TEST_F(ModuleDetail, OverviewBytesAndLines) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::uint8_t> start;  // the first bytes; the rest are zero
    std::string Input() const { return testing_support::CaseFields(name, lines); }
  };
  const Case cases[] = {
      {"A, BC and an empty line", {"A", "BC", ""}, {65, 13, 66, 67, 13, 13}},
      {"no lines", {}, {}},
      {"one empty line", {""}, {13}},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    ModuleRecord record;
    auto buffer = std::make_unique<PageLines>();
    for (std::size_t i = 0; i < c.lines.size(); ++i) (*buffer)[i] = c.lines[i];
    // LinesToOverview takes the buffer over and leaves the caller's pointer null, so the lines
    // must not be used after this call.
    LinesToOverview(record, buffer, static_cast<std::int16_t>(c.lines.size()));
    EXPECT_EQ(buffer, nullptr);  // given back
    std::vector<std::uint8_t> expected(OverviewSize, 0);
    std::copy(c.start.begin(), c.start.end(), expected.begin());
    EXPECT_EQ(Bytes(record), expected);
    std::unique_ptr<PageLines> back;
    // The pointer goes in null, so OverviewToLines has to supply the buffer itself; its result is
    // the number of lines filled.
    ASSERT_EQ(OverviewToLines(record, back), static_cast<std::int16_t>(c.lines.size()));
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ((*back)[i].str(), c.lines[i]);
  });
}

// Twenty lines of 150 letters and an end byte need 3020 bytes, more than the 2048 of the field.
// Thirteen lines take 1963, so the cut falls after 85 letters of the fourteenth, which is stored
// without an end byte.
TEST_F(ModuleDetail, OverviewIsCutAtTheEndOfTheField) {
  ModuleRecord record;
  auto buffer = std::make_unique<PageLines>();
  std::string all;
  for (int i = 0; i < 20; ++i) {
    const std::string line(150, static_cast<char>('a' + i));
    (*buffer)[static_cast<std::size_t>(i)] = line;
    all += line + "\r";
  }
  LinesToOverview(record, buffer, 20);
  EXPECT_EQ(std::string(record.overview.begin(), record.overview.end()), all.substr(0, OverviewSize));
}

TEST_F(ModuleDetail, TextBeyondTheLineBufferIsCut) {
  ModuleRecord record;
  testing_support::SetOverview(record, {std::string(200, 'x'), "second"});
  std::unique_ptr<PageLines> lines;
  ASSERT_EQ(OverviewToLines(record, lines), 2);
  EXPECT_EQ((*lines)[0].str(), std::string(160, 'x'));
  EXPECT_EQ((*lines)[1].str(), "second");

  record.overview.fill(13);  // 2048 empty lines
  EXPECT_EQ(OverviewToLines(record, lines), 100);
  record.overview.fill('a');  // one line without an end
  // The field is full, with neither an end byte nor a zero in it. The reader has to stop at the
  // end of the field and still count the text as a line.
  ASSERT_EQ(OverviewToLines(record, lines), 1);
  EXPECT_EQ((*lines)[0].str(), std::string(160, 'a'));
}

TEST_F(ModuleDetail, OverviewEditorWritesBackWhatItShows) {
  Prepare();
  const std::string before = Snapshot(0, 26, 43);
  // Home leaves the overview editor and stores the text. Only the line in use is written, as "Hi"
  // and its end byte, not the empty lines of the buffer.
  EXPECT_FALSE(Open(2, {key::CharWord('o'), key::CharWord('H'), key::CharWord('i'), key::kHome}));
  std::vector<std::uint8_t> expected(OverviewSize, 0);
  expected[0] = 'H';
  expected[1] = 'i';
  expected[2] = 13;
  EXPECT_EQ(Bytes(Record(2)), expected);
  EXPECT_EQ(Row(14, 20, 22), "Hi ");
  EXPECT_EQ(Snapshot(0, 26, 43), before);  // the key box is gone

  // A line too long for the buffer is kept as the editor showed it.
  Prepare();
  // Of the 170 letters 160 fit the buffer. Saving without any edit thus stores 160 and an end
  // byte, and the last ten are lost. The detail box shows only the first 59, in columns 20 to 78.
  testing_support::SetOverview(Record(2), {std::string(170, 'y')});
  EXPECT_FALSE(Open(2, {key::CharWord('o'), key::kHome}));
  expected.assign(OverviewSize, 0);
  std::fill_n(expected.begin(), 160, 'y');
  expected[160] = 13;
  EXPECT_EQ(Bytes(Record(2)), expected);
  EXPECT_EQ(Row(14, 20, 79), std::string(59, 'y') + " ");
}

TEST_F(ModuleDetail, TitleIsEditedInPlace) {
  Prepare();
  // Queued before Open adds Enter, so the editor reads the menu letter, the grey minus, the text
  // and Enter in that order.
  host.Keys({key::CharWord('t'), key::kGreyMinus});
  host.Type("New title");
  EXPECT_FALSE(Open(2, {key::kEnter}));
  EXPECT_EQ(Record(2).title.str(), "New title");
  EXPECT_EQ(Row(12, 30, 39), "New title ");
}

// Three runs from the same start: the untouched screen, the help text open, and the help closed
// again by a key. The last has to equal the first in text and colours.
TEST_F(ModuleDetail, HelpLeavesTheScreenAsItWas) {
  Prepare();
  EXPECT_FALSE(Open(2, {}));
  const std::string before = Snapshot(0, 9, 43);
  Prepare();
  EXPECT_FALSE(Open(2, {key::CharWord('h')}));
  EXPECT_NE(Row(10).find("At This Point, You Have Selected a Specific Module For Further Definition"),
            std::string::npos);
  EXPECT_NE(Row(34).find("To Perform #4 - Select <I> for INTERFACE and Follow the Given Insructions."),
            std::string::npos);
  EXPECT_EQ(Attr(40, 20), 0x3F);
  Prepare();
  EXPECT_FALSE(Open(2, {key::CharWord('h'), key::CharWord('x')}));
  EXPECT_EQ(Snapshot(0, 9, 43), before);
}

TEST_F(ModuleDetail, QuitClearsTheDetailArea) {
  Prepare();
  EXPECT_TRUE(Open(2, {key::CharWord('q')}));
  // Columns 18 to 80 are 63 cells. The module list to their left must survive, as the next check
  // shows.
  for (int r = 8; r <= 43; ++r) EXPECT_EQ(Row(r, 18, 80), std::string(63, ' ')) << r;
  EXPECT_EQ(TextRow(9, 1, 15), "│DEMO   MAIN  │");
}

TEST_F(ModuleDetail, InterfaceShowsACopyOfTheModuleListOnPageTwo) {
  Prepare();
  EXPECT_FALSE(Open(2, {}));
  const std::string page0 = Snapshot(0, 9, 43);
  Prepare();
  EXPECT_FALSE(Open(2, {key::CharWord('i')}));
  EXPECT_EQ(machine.ActivePage(), 2);
  // The list box is nine rows high for four modules, five more than the modules. It is copied from
  // row 6, column 1 of page 0 to row 16, column 28 of page 2.
  for (int r = 0; r <= 8; ++r) {
    EXPECT_EQ(host::RowText(machine, 2, 16 + r, 28, 42), host::RowText(machine, 0, 6 + r, 1, 15)) << r;
  }
  // The first module stands three rows below the top of the box, so on page 2 it is on row 19.
  EXPECT_EQ(host::RowAttrs(machine, 2, 19, 29, 34), "71 71 71 71 71 71");  // module 1 highlighted
  EXPECT_EQ(host::RowText(machine, 2, 15, 29, 51),
            " Select From "
            "   "
            " Calls ");
  EXPECT_EQ(host::RowAttrs(machine, 2, 15, 29, 29), "71");
  EXPECT_EQ(host::RowText(machine, 2, 2, 14, 66).find("Select Support Modules") != std::string::npos, true);
  EXPECT_EQ(testing_support::Utf8Row(machine, 2, 16, 44, 52), "┌───────┐");
  EXPECT_EQ(testing_support::Utf8Row(machine, 2, 24, 44, 52), "└───────┘");
  // Home goes back to page 0, which is just as it was.
  Prepare();
  EXPECT_FALSE(Open(2, {key::CharWord('i'), key::kHome}));
  EXPECT_EQ(machine.ActivePage(), 0);
  EXPECT_EQ(Snapshot(0, 9, 43), page0);
}

TEST_F(ModuleDetail, CallsAreAddedRemovedAndListedInTableOrder) {
  Prepare();
  // Three times down leads from DEMO to XY, and two up to ADDV. XY is added first but listed
  // second, because the list is drawn from the flags in table order. The second plus on ADDV only
  // sets a flag that is already set.
  EXPECT_FALSE(Open(3, {key::CharWord('i'), key::kDown, key::kDown, key::kDown, key::kGreyPlus, key::kUp, key::kUp,
                        key::kGreyPlus, key::kGreyPlus}));
  EXPECT_EQ(Record(3).calls[1], 1);
  EXPECT_EQ(Record(3).calls[3], 1);
  EXPECT_EQ(host::RowText(machine, 2, 17, 45, 51), "ADDV   ");  // table order, each once
  EXPECT_EQ(host::RowText(machine, 2, 18, 45, 51), "XY     ");
  EXPECT_EQ(host::RowText(machine, 2, 19, 45, 51), "       ");
  Prepare();
  Record(3).calls[1] = 1;
  // The first minus falls on XY, which is not being called, and must change nothing; the second
  // removes ADDV.
  EXPECT_FALSE(Open(3, {key::CharWord('i'), key::kDown, key::kDown, key::kDown, key::kGreyMinus, key::kUp, key::kUp,
                        key::kGreyMinus}));
  EXPECT_EQ(Record(3).calls[1], 0);
  EXPECT_EQ(host::RowText(machine, 2, 17, 45, 51), "       ");
  EXPECT_TRUE(std::all_of(Record(3).calls.begin(), Record(3).calls.end(), [](auto f) { return f == 0; }));
}

// The plain keys have key words of their own, apart from the grey ones, so both pairs need to be
// handled.
TEST_F(ModuleDetail, PlainPlusAndMinusAddAndRemoveCalls) {
  Prepare();
  EXPECT_FALSE(Open(3, {key::CharWord('i'), key::kDown, key::kDown, key::kDown, key::CharWord('+')}));
  EXPECT_EQ(Record(3).calls[3], 1);
  EXPECT_EQ(host::RowText(machine, 2, 17, 45, 51), "XY     ");
  Prepare();
  Record(3).calls[3] = 1;
  EXPECT_FALSE(Open(3, {key::CharWord('i'), key::kDown, key::kDown, key::kDown, key::CharWord('-')}));
  EXPECT_EQ(Record(3).calls[3], 0);
  EXPECT_EQ(host::RowText(machine, 2, 17, 45, 51), "       ");
}

// Module 3, AB, is being edited. Two down reach AB itself; one down and one up return to DEMO, the
// main module. The record's name may be unpadded while the entry's is filled to six characters, so
// the two must be recognised as equal in spite of the blanks.
TEST_F(ModuleDetail, SelfAndMainCallsAreRefusedAndTheScreenComesBack) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> toEntry;
    const char* message;
    std::string Input() const { return testing_support::CaseFields(name, testing_support::KeyNames(toEntry)); }
  };
  const Case cases[] = {
      {"own name, shorter than six letters",
       {key::kDown, key::kDown},
       "A Module Can't Call Itself ... Hit Any Key to Continue"},
      {"the main module", {key::kDown, key::kUp}, "Can NOT Call a MAIN Module... Hit Any Key to Continue"},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    std::vector<std::uint16_t> keys = {key::CharWord('i')};
    keys.insert(keys.end(), c.toEntry.begin(), c.toEntry.end());
    // Each case runs three times: without the plus for the expected screen, with it to see the
    // message, and with one more key to dismiss it. A run uses up its keys, so they are queued
    // anew each time.
    Prepare();
    host.Keys(keys);
    EXPECT_FALSE(Open(3, {}));
    const std::string before = Snapshot(2);
    Prepare();
    host.Keys(keys);
    // The host keeps counting bells across runs, so only the difference is checked.
    const int bells = host.bells();
    EXPECT_FALSE(Open(3, {key::kGreyPlus}));
    EXPECT_EQ(host.bells(), bells + 1);
    EXPECT_NE(host::RowText(machine, 2, 17).find(c.message), std::string::npos);
    EXPECT_EQ(host::RowAttrs(machine, 2, 17, 7, 7), "4F");
    Prepare();
    host.Keys(keys);
    EXPECT_FALSE(Open(3, {key::kGreyPlus, key::CharWord('x')}));
    EXPECT_EQ(Snapshot(2), before);
    EXPECT_TRUE(std::all_of(Record(3).calls.begin(), Record(3).calls.end(), [](auto f) { return f == 0; }));
  });
}

TEST_F(ModuleDetail, AFlagStaysWhenItsTargetBecomesMain) {
  Prepare();
  Record(2).calls[2] = 1;  // ADDV calls AB
  // DEMO and AB exchange roles, so the table still has exactly one main module. The type is set in
  // both entry and record to keep the two in step.
  for (int p : {1, 3}) {
    const std::int16_t type = p == 1 ? module_type::Subroutine : module_type::Main;
    State().modules.Entry(p).moduleType = type;
    Record(p).moduleType = type;
  }
  ShowModuleList();
  EXPECT_TRUE(Open(2, {key::CharWord('i'), key::kHome, key::CharWord('q')}));
  // Calling a main module is refused only when a call is added; opening and leaving the call list
  // does not drop a flag that is already there.
  EXPECT_EQ(Record(2).calls[2], 1);
  // Page 2 keeps its contents after the return to page 0, so the list last drawn can still be
  // read.
  EXPECT_EQ(host::RowText(machine, 2, 17, 45, 51), "AB     ");
}

// The boxes are as high as the number of modules plus 5 and may not pass row 43, so the top is at
// most 39 minus the count. For 24 modules that is 15, with the titles on row 14, just below the
// instructions. For 25 the titles would land on row 13, the lower border of the instructions, so
// the lists go to the left edge and the instructions start at column 27.
TEST_F(ModuleDetail, ALongListIsMovedToFitTheScreenBesideTheInstructions) {
  const struct {
    int count;
    int listLeft, callsLeft, top;  // where the two boxes stand
    int instructionsLeft, instructionsRight;
  } cases[] = {
      {23, 28, 44, 16, 13, 67},  // as designed: ends on the last row
      {24, 28, 44, 15, 13, 67},  // moved up, its titles just below the instructions
      {25, 1, 17, 14, 27, 80},   // moved to the left edge, the instructions beside it
      {30, 1, 17, 9, 27, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Prepare(c.count);
    host.Keys({key::CharWord('i')});
    // The highlight starts on module 1, so one key fewer than the count reaches the last module.
    // That one is always on row 41, two above the lower border.
    for (int i = 1; i < c.count; ++i) host.Keys({key::kDown});
    EXPECT_FALSE(Open(5, {}));
    const int bottom = c.top + c.count + 4;
    EXPECT_EQ(bottom, 43);
    EXPECT_EQ(testing_support::Utf8Row(machine, 2, c.top, c.listLeft, c.listLeft), "┌");
    EXPECT_EQ(testing_support::Utf8Row(machine, 2, 43, c.listLeft, c.listLeft), "└");
    EXPECT_EQ(testing_support::Utf8Row(machine, 2, c.top, c.callsLeft, c.callsLeft + 8), "┌───────┐");
    EXPECT_EQ(testing_support::Utf8Row(machine, 2, 43, c.callsLeft, c.callsLeft + 8), "└───────┘");
    EXPECT_EQ(host::RowText(machine, 2, c.top - 1, c.listLeft + 1, c.listLeft + 13), " Select From ");
    EXPECT_EQ(host::RowText(machine, 2, c.top - 1, c.callsLeft + 1, c.callsLeft + 7), " Calls ");
    // The last module, highlighted, where the copied list shows it.
    EXPECT_EQ(host::RowText(machine, 2, 41, c.listLeft + 1, c.listLeft + 6), "M" + std::to_string(c.count) + "   ");
    EXPECT_EQ(host::RowAttrs(machine, 2, 41, c.listLeft + 1, c.listLeft + 1), "71");
    for (int r = 0; r < c.count + 5; ++r) {
      EXPECT_EQ(host::RowText(machine, 2, c.top + r, c.listLeft, c.listLeft + 14),
                host::RowText(machine, 0, 6 + r, 1, 15))
          << r;
    }
    // The instruction box is whole: nothing of the lists is drawn over it.
    const int left = c.instructionsLeft, right = c.instructionsRight;
    EXPECT_EQ(testing_support::Utf8Row(machine, 2, 13, left, left), "└");
    EXPECT_EQ(testing_support::Utf8Row(machine, 2, 13, right, right), "┘");
    // Only the part between the instruction box's own borders is read, since the lists may stand
    // beside it on the same row.
    const std::string deleteRow = host::RowText(machine, 2, 8, left + 1, right - 1);
    EXPECT_EQ(deleteRow.find("To DELETE a Module from Call List (On Right):") != std::string::npos, true) << deleteRow;
    const std::string homeRow = host::RowText(machine, 2, 12, left + 1, right - 1);
    EXPECT_EQ(homeRow.find("Hit <HOME> to Return to Menu") != std::string::npos, true) << homeRow;
  }
}

TEST_F(ModuleDetail, AnEmptyTableOffersOnlyHome) {
  Prepare(1);
  // The list is drawn after the clearing, so the copy on page 2 has no modules either. Record(1)
  // still exists, because clearing empties the records without removing them.
  ClearAllModules();
  ShowModuleList();
  ASSERT_EQ(CurrentModuleCount(), 0);
  host.Keys({key::kGreyPlus, key::kDown, key::kUp, key::kGreyMinus, key::kHome});
  // Calls the call-list editor directly, without the detail menu. Plus, minus and the arrows have
  // no module to act on and must neither set a flag nor end the editor; only Home does.
  EXPECT_TRUE(Run([&] { EditModuleCalls(Record(1)); }));
  EXPECT_TRUE(std::all_of(Record(1).calls.begin(), Record(1).calls.end(), [](auto f) { return f == 0; }));
  EXPECT_EQ(machine.ActivePage(), 0);
  // With no modules the box is five rows high, from 16 to 20.
  EXPECT_EQ(testing_support::Utf8Row(machine, 2, 20, 44, 52), "└───────┘");
  // An empty queue proves that the editor read all the keys up to Home and did not return early.
  EXPECT_EQ(host.KeysLeft(), 0u);
}

}  // namespace
