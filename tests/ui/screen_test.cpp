/*
 * Tests the text-screen layer on an emulated machine: cursor limits, scrolling, clearing, colours,
 * row counts, cursor shapes, key codes and formatted output. The tests bind a machine, set up a
 * profile, call the layer and then read cells, cursor and registers back. MoveCursor and GetCursor
 * count from 1 inside the current window, while AbsCursor, Row, Char and Attr use screen
 * positions, so expected values often are a window position plus an offset.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fixture.h"
#include "tests/support/table.h"
#include "ui/boxes.h"

using namespace ui;
using testing_support::ScreenFixture;

namespace {

struct TutorialScreen : ScreenFixture {
  void SetUp() override {
    Bind();
    InitScreen(Profile::Tutorial);
  }
};

struct BuilderScreen : ScreenFixture {
  void SetUp() override {
    Bind();
    InitScreen(Profile::Builder);
    SelectDenseRows();
  }
};

TEST_F(TutorialScreen, CursorIsLimitedToTheWindow) {
  SetWindowInside(9, 4, 31, 12);  // columns 10..30, rows 5..11
  MoveCursor(0, 0);
  EXPECT_EQ(AbsCursor(), std::make_pair(10, 5));
  // Column 200 is limited to 30, and row 3 of a window that starts at row 5 is screen row 7;
  // relative to the window the column is 30 - 9 = 21.
  MoveCursor(200, 3);
  EXPECT_EQ(AbsCursor(), std::make_pair(30, 7));
  EXPECT_EQ(GetCursor(), std::make_pair(21, 3));
  // A BIOS cursor outside the window reads back limited to it.
  machine.SetCursorPos(0, 0, 0);
  EXPECT_EQ(GetCursor(), std::make_pair(1, 1));
}

TEST_F(TutorialScreen, TextNeverWrapsAtTheRightEdge) {
  SetFullWindow();
  MoveCursor(1, 5);
  std::string text;
  for (int i = 0; i < 85; ++i) text.push_back(static_cast<char>('A' + i % 26));
  Write(text);
  // The cursor stops at column 80, so characters 80 to 85 land on the same cell and the last,
  // text[84], remains.
  EXPECT_EQ(Row(5, 1, 79), text.substr(0, 79));
  EXPECT_EQ(Char(80, 5), text[84]);
  EXPECT_EQ(AbsCursor(), std::make_pair(80, 5));
  EXPECT_EQ(Row(6), std::string(80, ' '));
}

TEST_F(TutorialScreen, LineFeedOnLastRowScrollsOnlyTheWindow) {
  SetFullWindow();
  for (int r = 1; r <= 25; ++r) {
    MoveCursor(1, r);
    Write(std::string(80, static_cast<char>('a' + r % 26)));
  }
  SetWindowInside(10, 9, 40, 14);  // rows 10..13, columns 11..39
  // Column 5 and row 4 of the window are screen column 15 and row 13, its last row; the line feed
  // keeps the column and scrolls.
  MoveCursor(5, 4);
  WriteChar(10);
  EXPECT_EQ(AbsCursor(), std::make_pair(15, 13));
  EXPECT_EQ(Row(10, 11, 39), std::string(29, 'l'));  // row 11's text moved up
  EXPECT_EQ(Row(13, 11, 39), std::string(29, ' '));
  EXPECT_EQ(Row(13, 1, 10), std::string(10, 'n'));  // outside the window untouched
  EXPECT_EQ(Row(14, 11, 39), std::string(29, 'o'));
}

TEST_F(TutorialScreen, BackSpaceInColumnOneBlanksIt) {
  SetFullWindow();
  MoveCursor(1, 3);
  Write("XY");
  MoveCursor(1, 3);
  WriteChar(8);
  EXPECT_EQ(Row(3, 1, 2), " Y");
  EXPECT_EQ(AbsCursor(), std::make_pair(1, 3));
  MoveCursor(3, 3);
  WriteChar(8);
  EXPECT_EQ(Row(3, 1, 2), "  ");
  EXPECT_EQ(AbsCursor(), std::make_pair(2, 3));
}

TEST_F(TutorialScreen, ColourAttributes) {
  SetColors(15, 1);
  EXPECT_EQ(Window().attribute, 0x1F);
  ReverseVideo();
  // Reversing swaps the colours, but the background keeps just three bits of the old foreground:
  // 15 becomes 7, giving 0x71.
  EXPECT_EQ(Window().attribute, 0x71);
  NormalVideo();
  EXPECT_EQ(Window().attribute, 0x1F);
  SetColors(14, 4);
  ReverseVideo();
  EXPECT_EQ(Window().attribute, 0x64);  // foreground's bright bit dropped
}

TEST_F(TutorialScreen, ClearAreaLeavesCursorOnItsTopLeft) {
  SetFullWindow();
  MoveCursor(1, 7);
  Write(std::string(80, '#'));
  SetColors(15, 1);
  ClearArea(19, 7, 79, 7);
  EXPECT_EQ(Row(7), std::string(18, '#') + std::string(61, ' ') + "#");
  EXPECT_EQ(Attr(19, 7), 0x1F);
  EXPECT_EQ(Attr(18, 7), 0x07);
  EXPECT_EQ(AbsCursor(), std::make_pair(19, 7));
}

TEST_F(TutorialScreen, ClearToWindowEndOnLastRowClearsOnlyThatRow) {
  SetFullWindow();
  for (int r = 20; r <= 25; ++r) {
    MoveCursor(1, r);
    Write(std::string(80, 'z'));
  }
  SetWindowInside(0, 19, 81, 24);  // rows 20..23
  MoveCursor(40, 4);
  // The cursor is on the window's last row, so there are no rows below it to clear; clearing one
  // anyway would hit row 24, outside the window.
  ClearToWindowEnd();
  EXPECT_EQ(Row(23), std::string(39, 'z') + std::string(41, ' '));
  EXPECT_EQ(Row(22), std::string(80, 'z'));
  EXPECT_EQ(Row(24), std::string(80, 'z'));
  MoveCursor(10, 2);
  ClearToWindowEnd();
  EXPECT_EQ(Row(21), std::string(9, 'z') + std::string(71, ' '));
  EXPECT_EQ(Row(22), std::string(80, ' '));
  EXPECT_EQ(Row(24), std::string(80, 'z'));
}

TEST_F(ScreenFixture, DenseRowsDoNothingWithoutEgaOrVga) {
  pc::Machine cga(pc::Adapter::Cga);
  ui::Bind(cga, host);
  InitScreen(Profile::Tutorial);
  SetFullWindow();
  MoveCursor(1, 1);
  Write("keep");
  // Taken after the writing, so an equal count later means SelectDenseRows did not touch the
  // adapter.
  const auto before = cga.Generation();
  const TextWindow w = Window();
  SelectDenseRows();
  EXPECT_EQ(cga.Generation(), before);
  EXPECT_EQ(Window().rows, w.rows);
  EXPECT_EQ(Window().bottom, w.bottom);
  EXPECT_EQ(host::RowText(cga, 0, 1, 1, 4), "keep");
}

TEST_F(TutorialScreen, DenseRowsOnEga) {
  SelectDenseRows();
  EXPECT_EQ(Window().rows, 43);
  // The EGA's 350 lines hold 43 rows of 8-line characters or 25 rows of 14; register 0x14 follows
  // with the last line of a character, 7 or 13.
  EXPECT_EQ(machine.Rows(), 43);
  EXPECT_EQ(machine.EgaInfo() & 1, 1);
  EXPECT_EQ(machine.Crtc(0x14), 0x07);
  SelectRows25();
  EXPECT_EQ(Window().rows, 25);
  EXPECT_EQ(machine.EgaInfo() & 1, 0);
  EXPECT_EQ(machine.Crtc(0x14), 0x0D);
}

struct CursorCase {
  Profile profile;
  bool dense;
  bool insert;
  int start, end;
  pc::CursorLook look;
  std::string Input() const {
    return testing_support::CaseFields(profile == Profile::Tutorial ? "tutorial" : "builder",
                                       dense ? "dense" : "25 rows", insert ? "insert" : "normal");
  }
};

TEST_F(ScreenFixture, CursorShapesByProfileAndRows) {
  const CursorCase cases[] = {
      {Profile::Tutorial, false, false, 11, 13, pc::CursorLook::Underline},
      {Profile::Tutorial, false, true, 0, 13, pc::CursorLook::Block},
      {Profile::Tutorial, true, false, 6, 7, pc::CursorLook::Underline},
      {Profile::Tutorial, true, true, 0, 7, pc::CursorLook::Block},
      {Profile::Builder, true, false, 7, 7, pc::CursorLook::Underline},
      {Profile::Builder, true, true, 0, 7, pc::CursorLook::Block},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    // A new machine for each case, so rows and cursor shape do not carry over.
    pc::Machine m(pc::Adapter::Ega);
    ui::Bind(m, host);
    InitScreen(c.profile);
    if (c.dense) SelectDenseRows();
    // Read after SelectDenseRows, which itself changes this byte; from here on the cursor calls
    // have to leave it as it was.
    const std::uint8_t info = m.EgaInfo();
    if (c.insert) {
      InsertCursor();
    } else {
      NormalCursor();
    }
    EXPECT_EQ(m.CursorStart(), c.start);
    EXPECT_EQ(m.CursorEnd(), c.end);
    EXPECT_EQ(m.EgaInfo(), info);  // the emulation bit is given back
    EXPECT_EQ(m.CursorAppearance(), c.look);
    EXPECT_EQ(Window().insertCursor, c.insert);
    HideCursor();
    EXPECT_EQ(m.CursorAppearance(), pc::CursorLook::Hidden);
    // Hiding keeps the mode flag, and RestoreCursor then brings back the shape that was there
    // before.
    EXPECT_EQ(Window().insertCursor, c.insert);
    RestoreCursor();
    EXPECT_EQ(m.CursorStart(), c.start);
  });
}

struct KeyCase {
  // Scan code in the high byte, character in the low byte, as the BIOS delivers it.
  std::uint16_t word;
  int code;  // the KeyCode
  const char* what;
  std::string Input() const { return testing_support::CaseFields(what, testing_support::KeyNames({word})); }
};

// Character keys keep their character code, the others give 128 plus the scan code: F1 is 59 + 128
// = 187. The keypad's 8 with NumLock, 0x4838, counts as Up, 72 + 128 = 200, although its low byte
// is a digit. The keypad digits 4 and 6 get codes of their own, 32 above Left and Right: 203 + 32
// = 235 and 205 + 32 = 237.
TEST_F(TutorialScreen, PollKeyMapsBiosWords) {
  namespace k = pc::key;
  const KeyCase cases[] = {
      {k::kEnter, 13, "Enter"},
      {k::kEsc, 27, "Esc"},
      {k::kBackSpace, 8, "BackSpace"},
      {k::kTab, 9, "Tab"},
      {k::kCtrlX, 24, "Ctrl-X"},
      {k::CharWord('a'), 'a', "a"},
      {k::CharWord('+'), '+', "main +"},
      {k::CharWord('-'), '-', "main -"},
      {k::kF1, 187, "F1"},
      {k::F(10), 196, "F10"},
      {k::kHome, 199, "Home"},
      {k::kUp, 200, "Up"},
      {0x4838, 200, "keypad 8 NumLock"},
      {k::kPgUp, 201, "PgUp"},
      {k::kGreyMinus, 202, "grey -"},
      {k::kLeft, 203, "Left"},
      {k::kRight, 205, "Right"},
      {k::kGreyPlus, 206, "grey +"},
      {k::kEnd, 207, "End"},
      {k::kDown, 208, "Down"},
      {k::kPgDn, 209, "PgDn"},
      {k::kIns, 210, "Ins"},
      {k::kDel, 211, "Del"},
      {k::kShiftLeft, 235, "keypad 4 digit"},
      {k::kShiftRight, 237, "keypad 6 digit"},
  };
  EXPECT_EQ(PollKey(), 0);
  testing_support::ForEachCase(cases, [&](const auto& c) {
    machine.PushKey(c.word);
    EXPECT_EQ(PollKey(), c.code);
  });
  machine.PushKey(k::AltWord('a'));
  EXPECT_EQ(PollKey(), 0) << "Alt+A";
  // PollKey gives 0 for an empty queue too, so this check is what shows that the word was taken.
  EXPECT_FALSE(machine.KeyWaiting()) << "Alt+A is consumed";
}

TEST_F(TutorialScreen, ReadKeySkipsConsumedAltKeys) {
  host.Keys({pc::key::AltWord('x'), pc::key::kEnter});
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_THROW(ReadKey(), host::Interrupted);
}

struct AwaitCase {
  const char* what;
  std::vector<KeyCode> set;
  std::vector<std::uint16_t> keys;
  int result;  // the KeyCode, or -1 when the keys run out first
  std::string Input() const { return testing_support::CaseFields(what, testing_support::KeyNames(keys)); }
};

TEST_F(TutorialScreen, AwaitKeyWaitsForOneOfItsSet) {
  namespace k = pc::key;
  const KeyCode plus = kc::kGreyPlus, minus = kc::kGreyMinus;
  // A typed + or - counts as its grey key when the set holds that grey key and no text key. With S
  // in the set, + stays a character and is skipped, so the script runs out and the result is -1.
  // Letters match in either case, and the set's own form comes back: s gives S.
  const AwaitCase cases[] = {
      {"other keys are skipped", {kc::kEnter}, {k::kUp, k::CharWord('x'), k::kEnter}, kc::kEnter},
      {"letters in either case", {CharKey('S')}, {k::CharWord('s')}, 'S'},
      {"grey plus", {kc::kUp, plus}, {k::kGreyPlus}, plus},
      {"a plain + stands for grey plus in a set without text", {kc::kUp, plus}, {k::CharWord('+')}, plus},
      {"a plain - stands for grey minus", {plus, minus, kc::kHome}, {k::CharWord('-')}, minus},
      {"a plain - is not grey plus", {plus}, {k::CharWord('-')}, -1},
      {"a plain + is not grey minus", {minus}, {k::CharWord('+')}, -1},
      {"a set with text keys keeps + apart", {plus, CharKey('S')}, {k::CharWord('+')}, -1},
      {"a set without the grey keys skips +", {kc::kEnter}, {k::CharWord('+')}, -1},
      {"the 8-bit forms of the Alt chords' characters are nothing",
       {plus, minus},
       {0x00AB, 0x00AE, 0x00BD, 0x00AD},
       -1},
  };
  testing_support::ForEachCase(cases, [&](const AwaitCase& c) {
    host.Keys(c.keys);
    int got = -1;
    try {
      got = AwaitKey(std::span<const KeyCode>(c.set));
    } catch (const host::Interrupted&) {
    }
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(host.KeysLeft(), 0u);
  });
}

TEST_F(BuilderScreen, BuilderControlCharactersGoToTeletype) {
  SetColors(15, 1);
  ClearWindow();
  MoveCursor(5, 10);
  WriteChar(1);  // the glyph is shown and the cursor advances
  EXPECT_EQ(Char(5, 10), '\x01');
  EXPECT_EQ(AbsCursor(), std::make_pair(6, 10));
  WriteChar(7);
  EXPECT_EQ(host.bells(), 1);
  WriteChar(13);
  EXPECT_EQ(AbsCursor(), std::make_pair(1, 10));
}

TEST_F(TutorialScreen, ConsoleOutputFormatsNumbersRightJustified) {
  SetFullWindow();
  MoveCursor(1, 2);
  // Width 5 puts three blanks before 42; the calls chain because Write returns something to write
  // on, and WriteLn ends on column 1 of the next row.
  ConsoleOutput.Write(42L, 5).Write("|").WriteLn("x");
  EXPECT_EQ(Row(2, 1, 7), "   42|x");
  EXPECT_EQ(AbsCursor(), std::make_pair(1, 3));
}

}  // namespace
