/*
 * Draws boxes, centred text and command bars on a simulated screen and compares the resulting
 * cells, attributes and window bounds with literal expectations. The drawing functions act on the
 * screen that a fixture's SetUp has bound and initialised, so that step comes before the drawing.
 * Key presses are queued on host before RunCommandBar is called, which reads them until a choice
 * is made or the queue runs dry. Positions are column then row, except that Row and TextRow take
 * the row first.
 */
#include "ui/boxes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fixture.h"
#include "tests/support/table.h"
#include "ui/screen.h"

using namespace ui;
using testing_support::ScreenFixture;

namespace {

// n horizontal lines of a box, as the screen shows them.
std::string Hs(int n) {
  std::string s;
  // The line character takes several bytes in UTF-8, so it is appended as a string; std::string(n,
  // c) repeats a single char only.
  for (int i = 0; i < n; ++i) s += "─";
  return s;
}

// A screen of 43 rows. Colours 15 on 1 give the attribute 1 * 16 + 15 = 0x1F that the tests expect
// on untouched labels and borders.
struct Builder : ScreenFixture {
  void SetUp() override {
    Bind();
    InitScreen(Profile::Builder);
    SelectDenseRows();
    SetColors(15, 1);
    ClearWindow();
  }
};

struct Tutorial : ScreenFixture {
  void SetUp() override {
    Bind();
    InitScreen(Profile::Tutorial);
    SetColors(15, 1);
    ClearWindow();
  }
};

TEST_F(Builder, ExplanationBoxBordersAndNoScroll) {
  MoveCursor(1, 4);
  Write("below");
  DrawExplanationBox();
  // The title fills 21 cells, and 28 + 21 + 29 = 78 is the width between the corners; the odd
  // spare cell goes to the right.
  EXPECT_EQ(TextRow(1), "┌" + Hs(28) + " COMMAND EXPLANATION " + Hs(29) + "┐");
  EXPECT_EQ(TextRow(2), "│" + std::string(78, ' ') + "│");
  EXPECT_EQ(TextRow(3), "└" + Hs(78) + "┘");
  EXPECT_EQ(Row(4, 1, 5), "below");
  EXPECT_EQ(Attr(30, 1), 0x71);
  EXPECT_EQ(Attr(29, 1), 0x1F);
}

TEST_F(Builder, BoxInTheBottomRightCellDoesNotScroll) {
  MoveCursor(1, 1);
  Write("top");
  // The last corner lands on column 80 of row 43, where an ordinary write would scroll the screen
  // and take "top" off row 1.
  DrawBox(70, 40, 80, 43);
  EXPECT_EQ(TextRow(43, 80, 80), "┘");
  EXPECT_EQ(Row(1, 1, 3), "top");
}

TEST_F(Builder, NarrowBoxes) {
  DrawBox(10, 10, 11, 13);  // corners and verticals only
  EXPECT_EQ(TextRow(10, 10, 11), "┌┐");
  EXPECT_EQ(TextRow(11, 10, 11), "││");
  EXPECT_EQ(TextRow(13, 10, 11), "└┘");
  DrawBox(20, 20, 25, 21);  // the two border rows only
  EXPECT_EQ(TextRow(20, 20, 25), "┌────┐");
  EXPECT_EQ(TextRow(21, 20, 25), "└────┘");
  EXPECT_EQ(Row(22, 20, 25), std::string(6, ' '));
}

TEST_F(Builder, OpenBoxMakesTheClearedInteriorTheWindow) {
  MoveCursor(1, 9);
  // Fills row 9 first so that the clearing has something to remove inside the box and something to
  // spare outside it.
  Write(std::string(80, 'x'));
  SetColors(0, 3);
  OpenBox(5, 6, 75, 13);
  const TextWindow& w = Window();
  EXPECT_EQ(w.left, 6);
  EXPECT_EQ(w.right, 74);
  EXPECT_EQ(w.top, 7);
  EXPECT_EQ(w.bottom, 12);
  EXPECT_EQ(AbsCursor(), std::make_pair(6, 7));
  EXPECT_EQ(Row(9, 6, 74), std::string(69, ' '));
  EXPECT_EQ(Attr(6, 9), 0x30);
  EXPECT_EQ(Row(9, 1, 4), "xxxx");
  const Frame f = GetWindowFrame();
  EXPECT_EQ(f.left, 5);
  EXPECT_EQ(f.bottom, 13);
}

TEST_F(Builder, WriteCentredBuilderRule) {
  SetFullWindow();
  WriteCentred(10, "0123456789");
  // The column is (80 - 10) / 2 = 35, one less than under the Tutorial profile.
  EXPECT_EQ(Row(10, 35, 44), "0123456789");
  EXPECT_EQ(Char(34, 10), ' ');
  // A text longer than the window: its first width - 4 characters from column 2.
  OpenBox(10, 20, 31, 22);  // window columns 11..30, width 20
  // Row 1 counts from the window's top, hence screen row 21. Of the 26 letters 20 - 4 = 16 are
  // kept, A to P, with one blank before and three after.
  WriteCentred(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(Row(21, 11, 30), " ABCDEFGHIJKLMNOP   ");
}

TEST_F(Tutorial, WriteCentredTutorialRuleKeepsFrameColumns) {
  SetFullWindow();
  WriteCentred(10, "0123456789");
  EXPECT_EQ(Row(10, 36, 45), "0123456789");
  OpenBox(10, 12, 31, 14);  // window columns 11..30, row 13
  WriteCentred(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // Here the text may fill the whole width, so 20 letters, A to T, are kept without a margin.
  EXPECT_EQ(Row(13, 11, 30), "ABCDEFGHIJKLMNOPQRST");
  // The clearing spares the window's first and last column.
  SetFullWindow();
  MoveCursor(1, 15);
  Write(std::string(80, '#'));
  WriteCentred(15, "hi");
  EXPECT_EQ(Char(1, 15), '#');
  EXPECT_EQ(Char(80, 15), '#');
  EXPECT_EQ(Char(2, 15), ' ');
}

TEST(CommandBarBuild, ColumnsAndHotLetters) {
  CommandBar bar;
  BuildCommandBar(bar, 4, 2, {"<C>reate", "<P>rogram", "<H>elp", "<Q>uit"}, {"a", "b", "c", "d"});
  EXPECT_EQ(bar.count, 4);
  // A label starts two cells after the end of the one before: 2 + 8 + 2 = 12, 12 + 9 + 2 = 23, 23
  // + 6 + 2 = 31.
  EXPECT_EQ(bar.columns[0], 2);
  EXPECT_EQ(bar.columns[1], 12);
  EXPECT_EQ(bar.columns[2], 23);
  EXPECT_EQ(bar.columns[3], 31);
  EXPECT_EQ(std::string(bar.hotkeys.data(), 4), "CPHQ");
  CommandBar named;
  BuildCommandBar(named, 5, 3, {" <N>ame ", "<x>tra"}, {"n", "x"});
  EXPECT_EQ(named.hotkeys[0], 'N');
  EXPECT_EQ(named.hotkeys[1], 'X');
}

struct BarCase {
  const char* what;
  std::vector<std::uint16_t> keys;
  int start;
  int chosen;
  std::string Input() const { return testing_support::CaseFields(what, testing_support::KeyNames(keys), start); }
};

TEST_F(Builder, RunCommandBarChoices) {
  namespace k = pc::key;
  CommandBar bar;
  // Q is fourth rather than last, so the Home case cannot pass by merely jumping to the end of the
  // bar. A is the hot letter of commands 1 and 3.
  BuildCommandBar(bar, 4, 2, {"<A>lpha", "<B>eta", "<A>gain", "<Q>uit", "<E>nd"},
                  {"first", "second", "third", "fourth", "fifth"});
  const BarCase cases[] = {
      {"Left on the first wraps to the last", {k::kLeft, k::kEnter}, 1, 5},
      {"Right on the last wraps to the first", {k::kRight, k::kEnter}, 5, 1},
      {"lower-case hot letter", {k::CharWord('q')}, 2, 4},
      {"upper-case hot letter", {k::CharWord('Q')}, 5, 4},
      {"Home chooses Q", {k::kHome}, 1, 4},
      {"duplicate hot letter takes the lower index", {k::CharWord('a')}, 5, 1},
      {"Enter returns the highlight", {k::kEnter}, 3, 3},
      {"other keys change nothing", {k::kUp, k::kDown, k::kF1, k::CharWord('z'), k::kEnter}, 2, 2},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    host.Keys(c.keys);
    std::int16_t sel = static_cast<std::int16_t>(c.start);
    RunCommandBar(bar, 2, sel);
    EXPECT_EQ(sel, c.chosen);
    // An empty queue shows that ignored keys are consumed too. Hot letters and Home end the run
    // without Enter.
    EXPECT_EQ(host.KeysLeft(), 0u);
  });
}

TEST_F(Builder, HomeWithoutQuitCommandDoesNothing) {
  CommandBar bar;
  BuildCommandBar(bar, 4, 2, {"<A>lpha", "<B>eta"}, {"a", "b"});
  // Were Home to end the run, sel would stay 1; instead Right moves it to 2 and Enter confirms.
  host.Keys({pc::key::kHome, pc::key::kRight, pc::key::kEnter});
  std::int16_t sel = 1;
  RunCommandBar(bar, 2, sel);
  EXPECT_EQ(sel, 2);
}

TEST_F(Builder, RunCommandBarHighlightsLabelAndShowsSummary) {
  CommandBar bar;
  BuildCommandBar(bar, 4, 2, {" <N>ame ", "<Q>uit"}, {"Name the thing", "Leave"});
  DrawExplanationBox();
  DrawCommandBar(bar);
  std::int16_t sel = 1;
  // The screen is looked at while the bar waits for its key.
  host.Keys({pc::key::kEnter});
  RunCommandBar(bar, 2, sel);
  // The 14 characters start at (80 - 14) / 2 = 33; the searched text begins at column 2, so the
  // offset is 31.
  EXPECT_EQ(Row(2, 2, 79).find("Name the thing"), 31u);  // column 33
  // After the choice the highlight is removed again.
  EXPECT_EQ(Attr(2, 4), 0x1F);
  EXPECT_EQ(machine.CursorAppearance(), pc::CursorLook::Hidden);
  // While waiting, the highlight covers the label with its blanks.
  host.Keys({pc::key::kRight});
  // Right moves the highlight to command 2, then the empty queue interrupts the wait. The
  // exception leaves the highlight on the screen and sel already updated.
  EXPECT_THROW(RunCommandBar(bar, 2, sel), host::Interrupted);
  EXPECT_EQ(sel, 2);
  EXPECT_EQ(Row(4, 12, 17), "<Q>uit");
  EXPECT_EQ(Attr(12, 4), 0x71);
  EXPECT_EQ(Attr(2, 4), 0x1F);
  EXPECT_NE(Row(2).find("Leave"), std::string::npos);
}

TEST_F(Builder, CommandSelectionHelpPanel) {
  ShowCommandSelectionHelp();
  EXPECT_NE(Row(7).find("COMMAND SELECTION HELP"), std::string::npos);
  EXPECT_NE(Row(9).find("Move Highlight using \"<--\" or \"-->\" Keys"), std::string::npos);
  EXPECT_NE(Row(16).find("The <Q>uit Option can also be Activated by the <HOME> Key"), std::string::npos);
  EXPECT_EQ(TextRow(6, 5, 5), "┌");
  EXPECT_EQ(TextRow(17, 75, 75), "┘");
  EXPECT_EQ(Window().bottom, 43);  // full window again
}

}  // namespace
