#include "builder/page_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/table.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

using Keys = std::vector<std::uint16_t>;
using Text = std::vector<std::string>;
namespace key = pc::key;

// Takes the left side by value and appends to that copy, so sequences can be chained in the order
// in which they are typed.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Keys T(std::string_view text) { return key::TextWords(text); }
// Parentheses are needed here: braces would be taken as a list of two key words instead of a
// length and a value.
Keys Repeat(std::uint16_t word, int n) { return Keys(static_cast<std::size_t>(n), word); }

// Numbered(3) gives L1, L2 and L3, so what a window row shows tells which line of the text it is.
Text Numbered(int n) {
  Text text;
  for (int i = 1; i <= n; ++i) text.push_back("L" + std::to_string(i));
  return text;
}

// The overview frame of the module detail screen: a window of 59 x 11.
constexpr int kLeft = 19, kTop = 13, kRight = 79, kBottom = 25;

// Owns the lines and the count that the editor changes in place. Both can be read after an
// interrupted run too, since typed text is already in them.
struct PageEditor : testing_support::ScreenFixture {
  builder::PageLines lines{};
  std::int16_t count = 0;

  void SetUp() override {
    Bind();
    ui::InitScreen(ui::Profile::Builder);
    ui::SelectDenseRows();
    // Foreground 15 on background 1 makes the attribute 1 * 16 + 15 = 0x1F, the normal colour the
    // key box test looks for.
    ui::SetColors(15, 1);
    ui::SetFullWindow();
    ui::ClearWindow();
  }
  void Load(const Text& text) {
    // Clears every line first, so nothing from an earlier case lies beyond the new count. The text
    // may have at most as many lines as PageLines holds.
    lines = {};
    for (std::size_t i = 0; i < text.size(); ++i) lines[i] = text[i];
    count = static_cast<std::int16_t>(text.size());
    // The caller shows the first lines before the edit.
    ui::SetFullWindow();
    ui::ClearWindow();
    // The window has 11 text rows, from kTop + 1 to kBottom - 1, so longer texts show just their
    // beginning.
    for (int r = 1; r <= 11 && r <= count; ++r) {
      ui::MoveCursor(kLeft + 1, kTop + r);
      // Cuts the line to the 59 columns between the frame sides, as a stored line may be longer
      // than the window is wide.
      ui::Write(lines[static_cast<std::size_t>(r - 1)].view().substr(0, 59));
    }
  }
  // Runs the editor on the keys; true when it ended (with Home) by itself.
  bool Edit(const Keys& keys) {
    host.Keys(keys);
    try {
      builder::EditPage(lines, count, kLeft, kTop, kRight, kBottom);
    } catch (const host::Interrupted&) {
      // The exception comes when the editor asks for a key and none is left. The screen then stays
      // as the last key made it.
      return false;
    }
    return true;
  }
  // Stops at count, so lines the editor passed over without making them part of the text do not
  // appear.
  Text Result() const {
    Text text;
    for (int i = 0; i < count; ++i) text.push_back(lines[static_cast<std::size_t>(i)].str());
    return text;
  }
  // Window row r of the editing area, trailing blanks dropped.
  std::string Shown(int r) const {
    std::string s = Row(kTop + r, kLeft + 1, kRight - 1);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // an empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

struct EditCase {
  const char* name;
  Text before;
  Keys keys;  // Home is added at the end
  Text after;
  std::string Input() const { return testing_support::CaseFields(name, before, testing_support::KeyNames(keys)); }
};

// The cursor's place after a key is shown by typing "#" there.
TEST_F(PageEditor, EditingKeys) {
  // With a blank and "abcd" this makes a line of 53 + 1 + 4 = 58 characters, the longest that does
  // not wrap. Typing "e" makes 59, so "abcde" moves down and the blank before it is dropped.
  const std::string xs53(53, 'x');
  // Shift-Right goes to the end of a line here, and typing inserts until Ins switches to
  // overwriting. In overwrite mode Enter only moves down, and the lines it passes join the text
  // once something is typed below them: "A", Enter, Enter, "x" gives three lines, but without the
  // "x" there is still one.
  const EditCase cases[] = {
      {"new text starts as one empty line", {}, T("A#"), {"A#"}},
      {"the main keyboard's - and + are text", {}, T("Runge-Kutta+#"), {"Runge-Kutta+#"}},
      {"the characters of Alt chords are not text", {"AB"}, Keys{0x00AB, 0x00AE, 0x00BD, 0x00AD} + T("#"), {"#AB"}},
      {"enter splits at the cursor", {"ABCDEF"}, Repeat(key::kRight, 3) + Keys{key::kEnter} + T("#"), {"ABC", "#DEF"}},
      {"enter at the end opens an empty line",
       {"AB", "CD"},
       Keys{key::kShiftRight, key::kEnter} + T("#"),
       {"AB", "#", "CD"}},
      {"backspace at column 1 joins to the line above",
       {"ABC", "DEF", "G"},
       Keys{key::kDown, key::kBackSpace} + T("#"),
       {"ABC#DEF", "G"}},
      {"backspace deletes to the left", {"ABC"}, Keys{key::kShiftRight, key::kBackSpace} + T("#"), {"AB#"}},
      {"backspace on line 1 column 1 does nothing", {"ABC"}, Keys{key::kBackSpace} + T("#"), {"#ABC"}},
      {"grey minus at column 1 of a middle line removes it",
       {"A", "B", "C"},
       Keys{key::kDown, key::kGreyMinus} + T("#"),
       {"A", "#C"}},
      {"grey minus at column 3 cuts the rest",
       {"ABCDEF"},
       Keys{key::kRight, key::kRight, key::kGreyMinus} + T("#"),
       {"AB#"}},
      {"grey minus on the last line goes to the end of the one above",
       {"AB", "CD"},
       Keys{key::kDown, key::kGreyMinus} + T("#"),
       {"AB#"}},
      {"grey minus on a one-line text at column 1 does nothing", {"AB"}, Keys{key::kGreyMinus} + T("#"), {"#AB"}},
      {"del deletes under the cursor and never joins",
       {"AB", "CD"},
       Keys{key::kDel, key::kShiftRight, key::kDel} + T("#"),
       {"B#", "CD"}},
      {"up keeps the column and typing pads",
       {"AB", "ABCDEF"},
       Keys{key::kDown, key::kShiftRight, key::kUp} + T("#"),
       {"AB    #", "ABCDEF"}},
      {"overwrite on a one-character line inserts", {"A"}, Keys{key::kIns} + T("B"), {"BA"}},
      {"overwrite on a longer line replaces", {"AB"}, Keys{key::kIns} + T("B"), {"BB"}},
      {"right at the end of the last line goes to column 1",
       {"AB"},
       Keys{key::kShiftRight, key::kRight} + T("#"),
       {"#AB"}},
      {"right at the end of a line goes to the next",
       {"AB", "CD"},
       Keys{key::kShiftRight, key::kRight} + T("#"),
       {"AB", "#CD"}},
      {"left at column 1 goes to the end of the line above",
       {"AB", "CD"},
       Keys{key::kDown, key::kLeft} + T("#"),
       {"AB#", "CD"}},
      {"the 59th character moves the last word down, the cursor follows",
       {xs53 + " abcd"},
       Keys{key::kShiftRight} + T("e#"),
       {xs53, "abcde#"}},
      {"a character typed inside the last word keeps its place",
       {xs53 + " abcd"},
       Repeat(key::kRight, 56) + T("Z#"),
       {xs53, "abZ#cd"}},
      {"a character typed before the wrapped word stays on its line",
       {xs53 + " abcd"},
       Repeat(key::kRight, 10) + T("Z#"),
       {"xxxxxxxxxxZ#" + std::string(43, 'x'), "abcd"}},
      {"a line without a blank wraps at the window and keeps everything",
       {std::string(58, 'x')},
       Keys{key::kShiftRight} + T("y#"),
       {std::string(58, 'x'), "y#"}},
      {"enter in overwrite mode goes past the text; typing there joins it",
       {"A"},
       Keys{key::kIns, key::kEnter, key::kEnter} + T("x"),
       {"A", "", "x"}},
      {"lines passed by enter in overwrite mode stay outside the text",
       {"A"},
       Keys{key::kIns, key::kEnter, key::kEnter},
       {"A"}},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    Load(c.before);
    // Home is added here so that each case ends by itself. A failed ASSERT_TRUE leaves just this
    // lambda, which skips the comparison for the case.
    ASSERT_TRUE(Edit(c.keys + Keys{key::kHome}));
    EXPECT_EQ(Result(), c.after);
  });
}

TEST_F(PageEditor, PagingMovesByOneWindowLessOneLine) {
  // A page is 11 - 1 = 10 lines, so the top goes from 1 to 11. The next step would reach 21 but
  // stops at 30 - 11 + 1 = 20, where the last line is on the last row. Going back gives 10 and
  // then 1, as 0 would be above the text.
  struct {
    Keys keys;
    int top;  // line at the top of the window, where the cursor is
    std::string Input() const { return testing_support::CaseFields(testing_support::KeyNames(keys)); }
  } const cases[] = {
      {{key::kPgDn}, 11},
      {{key::kPgDn, key::kPgDn}, 20},
      {{key::kPgDn, key::kPgDn, key::kPgUp}, 10},
      {{key::kPgDn, key::kPgDn, key::kPgUp, key::kPgUp}, 1},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    Load(Numbered(30));
    EXPECT_FALSE(Edit(c.keys + T("#")));  // stops with the page still shown
    const std::string marked = "#L" + std::to_string(c.top);
    EXPECT_EQ(Shown(1), marked);
    EXPECT_EQ(Shown(11), "L" + std::to_string(c.top + 10));
    Text expected = Numbered(30);
    expected[static_cast<std::size_t>(c.top - 1)] = marked;
    EXPECT_EQ(Result(), expected);
  });
  Load({"A", "B"});
  ASSERT_TRUE(Edit(Keys{key::kPgDn} + T("#") + Keys{key::kHome}));
  EXPECT_EQ(Result(), (Text{"#A", "B"}));
}

TEST_F(PageEditor, ScrollsAtTheWindowEdgesAndEndsShowingLineOne) {
  Load(Numbered(15));
  EXPECT_FALSE(Edit(Repeat(key::kDown, 12)));
  EXPECT_EQ(Shown(1), "L3");
  EXPECT_EQ(Shown(11), "L13");
  // Back up past the top of the window: the view follows line by line.
  Load(Numbered(15));
  EXPECT_FALSE(Edit(Repeat(key::kDown, 12) + Repeat(key::kUp, 11)));
  EXPECT_EQ(Shown(1), "L2");
  EXPECT_EQ(Shown(11), "L12");
  // Enter on the last window row splits and scrolls; Home shows line 1 again.
  Load(Numbered(11));
  EXPECT_FALSE(Edit(Repeat(key::kDown, 10) + Keys{key::kShiftRight, key::kEnter} + T("new")));
  EXPECT_EQ(Shown(10), "L11");
  EXPECT_EQ(Shown(11), "new");
  EXPECT_EQ(Shown(1), "L2");
  Load(Numbered(11));
  ASSERT_TRUE(Edit(Repeat(key::kDown, 10) + Keys{key::kShiftRight, key::kEnter} + T("new") + Keys{key::kHome}));
  EXPECT_EQ(Shown(1), "L1");
  EXPECT_EQ(Shown(11), "L11");
  EXPECT_EQ(count, 12);
  // The frame lies one cell outside the usable area, so left 0 and bottom 44 stand for a window
  // that starts in column 1 and ends on row 43.
  EXPECT_EQ(ui::GetWindowFrame().left, 0);  // the caller's full-screen window is back
  EXPECT_EQ(ui::GetWindowFrame().bottom, 44);
}

TEST_F(PageEditor, JoiningAtTheTopRowScrollsTheViewDown) {
  Load(Numbered(15));
  // Scroll so that L2 is on the top row, then join it to L1.
  EXPECT_FALSE(Edit(Repeat(key::kDown, 11) + Repeat(key::kUp, 10) + Keys{key::kBackSpace}));
  EXPECT_EQ(Shown(1), "L1L2");
  EXPECT_EQ(Shown(2), "L3");
  EXPECT_EQ(count, 14);
}

TEST_F(PageEditor, TheHundredthLineIsTheLast) {
  Load(Numbered(100));
  // Later checks count from this value, so just the bells of the refused keys matter.
  const int bells = host.bells();
  ASSERT_TRUE(Edit(Keys{key::kShiftRight, key::kEnter, key::kHome}));
  EXPECT_EQ(count, 100);
  EXPECT_EQ(Result(), Numbered(100));
  EXPECT_EQ(host.bells(), bells + 1);

  // A wrap that would need line 101 leaves the line as it was.
  Text full = Numbered(100);
  // 30 + 1 + 27 = 58 characters, so the "c" typed at the end would be the 59th and force a wrap.
  // As there is no room for another line, the "c" is dropped and the bell sounds.
  full[0] = std::string(30, 'a') + " " + std::string(27, 'b');
  Load(full);
  ASSERT_TRUE(Edit(Keys{key::kShiftRight} + T("c") + Keys{key::kHome}));
  EXPECT_EQ(Result(), full);
  EXPECT_EQ(host.bells(), bells + 2);

  // Overwrite mode on line 100 cannot go further down either.
  Load(Numbered(100));
  ASSERT_TRUE(Edit(Keys{key::kIns} + Repeat(key::kPgDn, 10) + Repeat(key::kDown, 10) + Keys{key::kEnter, key::kEnter} +
                   T("#") + Keys{key::kHome}));
  Text marked = Numbered(100);
  marked[99] = "#100";
  EXPECT_EQ(Result(), marked);
}

TEST_F(PageEditor, LinesLongerThanTheWindowShowWhatFits) {
  Load({std::string(59, 'a') + "XYZ", "next"});
  EXPECT_FALSE(Edit({key::kPgDn}));  // shows the page again
  // Reads one column more than the text area. The blank at the end shows that the 60th character
  // was not written over the right side of the frame.
  EXPECT_EQ(Row(kTop + 1, kLeft + 1, kRight), std::string(59, 'a') + " ");
  EXPECT_EQ(Shown(2), "next");
  // Grey minus at the end of such a line deletes nothing and clears nothing.
  Load({std::string(59, 'a') + "XYZ", "next"});
  EXPECT_FALSE(Edit({key::kShiftRight, key::kGreyMinus}));
  EXPECT_EQ(Row(kTop + 1, kLeft + 1, kRight - 1), std::string(59, 'a'));
  EXPECT_EQ(lines[0].str(), std::string(59, 'a') + "XYZ");
}

TEST_F(PageEditor, KeyBox) {
  // The arguments are the left column and the top row. The box then takes columns 30..71 and rows
  // 27..36.
  builder::ShowPageEditKeys(30, 27);
  EXPECT_EQ(TextRow(27, 30, 71), "┌──────────── Edit Page Keys ────────────┐");
  EXPECT_EQ(TextRow(28, 30, 71), "│ CURSOR:  <Left> <Right> <Up> <Down>    │");
  EXPECT_EQ(Row(33, 31, 70), "       Delete to End of Line <Grey \"-\"> ");
  EXPECT_EQ(Row(35, 31, 70), "           When Done Hit <Home>         ");
  EXPECT_EQ(TextRow(36, 30, 71), "└────────────────────────────────────────┘");
  EXPECT_EQ(Attr(30, 27), 0x71);  // frame and title reversed
  EXPECT_EQ(Attr(45, 27), 0x71);
  EXPECT_EQ(Attr(32, 28), 0x1F);  // key lines in the normal colours
  EXPECT_EQ(Char(72, 28), ' ');
}

}  // namespace
