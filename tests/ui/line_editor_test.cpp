/*
 * Drives the line editor with scripted keys and checks the text it hands back, the bells, the
 * cursor shape and the cells on the screen. Key behaviour sits mainly in one table run by a
 * parameterized test; the single tests cover what a row can't express, such as an edit that hasn't
 * ended, a window away from the screen's corner and the help box. Run reports true when the edit
 * returned and false when the keys ran out first.
 */
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/table.h"
#include "ui/boxes.h"

namespace {

using testing_support::BuilderProfileScreen;
struct LineEditorScreen : BuilderProfileScreen {};
namespace key = pc::key;

constexpr int kRow = 5, kColumn = 10;

struct EditCase {
  const char* what;
  std::string start;
  int maxLength;
  // The last key has to be Enter, Home or Ctrl-X; otherwise Run gives false and the test stops at
  // its ASSERT.
  std::vector<std::uint16_t> keys;  // ends the edit itself
  std::string result;
  int beeps;
  // Block means insert mode was on at the end, Underline overwrite; a second Ins goes back to
  // overwrite.
  pc::CursorLook look;  // cursor shape when the edit ends
};

// GoogleTest finds this through the argument's namespace when it prints a row; without it the row
// would appear as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << testing_support::CaseFields(c.what, c.start, c.maxLength, testing_support::KeyNames(c.keys));
}

std::vector<std::uint16_t> Typed(std::string_view text) { return key::TextWords(text); }

// Joins the parts in order. Inner braces make a vector holding that one key word, so
// Cat({Typed("xy"), {key::kEnter}}) gives three words.
std::vector<std::uint16_t> Cat(std::initializer_list<std::vector<std::uint16_t>> parts) {
  std::vector<std::uint16_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const auto kBlock = pc::CursorLook::Block;
const auto kLine = pc::CursorLook::Underline;

// Overwriting stops at the last cell: with width 6, F lands on position 6, G replaces it and H
// replaces G, giving ABCDEH. A full field has no position 7, so Shift-Right stops on the last
// character and Right is silent there, while after a shorter text, AB, the cursor stands on the
// free position 3 and Right beeps. Insert mode refuses a character once the field is full, so the
// seventh of 1234567 beeps and 123456 stays.
const EditCase kCases[] = {
    {"overwrite appends up to the width, then replaces the last character", "", 6,
     Cat({Typed("ABCDEFGH"), {key::kEnter}}), "ABCDEH", 0, kLine},
    {"overwrite on a full field replaces under the cursor", "ABCDEF", 6, Cat({Typed("xy"), {key::kEnter}}), "xyCDEF", 0,
     kLine},
    {"insert on a full field beeps and changes nothing",
     "ABCDEF",
     6,
     {key::kIns, key::CharWord('x'), key::kEnter},
     "ABCDEF",
     1,
     kBlock},
    {"insert on an empty field: the seventh character beeps", "", 6,
     Cat({{key::kIns}, Typed("1234567"), {key::kEnter}}), "123456", 1, kBlock},
    {"insert in the middle", "ABC", 6, {key::kRight, key::kIns, key::CharWord('x'), key::kEnter}, "AxBC", 0, kBlock},
    {"Ins twice is overwrite again",
     "ABC",
     6,
     {key::kIns, key::kIns, key::CharWord('x'), key::kEnter},
     "xBC",
     0,
     kLine},
    {"Right at the end of the text beeps",
     "AB",
     6,
     {key::kShiftRight, key::kRight, key::CharWord('C'), key::kEnter},
     "ABC",
     1,
     kLine},
    {"Right at the field's last position does nothing",
     "ABCDEF",
     6,
     {key::kShiftRight, key::kRight, key::CharWord('Z'), key::kEnter},
     "ABCDEZ",
     0,
     kLine},
    {"Right moves over the text",
     "ABC",
     6,
     {key::kRight, key::kRight, key::CharWord('z'), key::kEnter},
     "ABz",
     0,
     kLine},
    {"Left at position 1 beeps", "AB", 6, {key::kLeft, key::CharWord('x'), key::kEnter}, "xB", 1, kLine},
    {"Left moves back", "ABC", 6, {key::kShiftRight, key::kLeft, key::CharWord('z'), key::kEnter}, "ABz", 0, kLine},
    {"Shift-Right on a full field stays on the last character",
     "ABCDEF",
     6,
     {key::kShiftRight, key::CharWord('Z'), key::kEnter},
     "ABCDEZ",
     0,
     kLine},
    {"Shift-Left goes to the front",
     "ABC",
     6,
     {key::kShiftRight, key::kShiftLeft, key::CharWord('z'), key::kEnter},
     "zBC",
     0,
     kLine},
    {"BackSpace at position 1 beeps", "AB", 6, {key::kBackSpace, key::kEnter}, "AB", 1, kLine},
    {"BackSpace deletes to the left",
     "ABC",
     6,
     {key::kRight, key::kRight, key::kBackSpace, key::kEnter},
     "AC",
     0,
     kLine},
    {"Del deletes under the cursor", "ABC", 6, {key::kDel, key::kEnter}, "BC", 0, kLine},
    {"Del after the end does nothing", "ABC", 6, {key::kShiftRight, key::kDel, key::kEnter}, "ABC", 0, kLine},
    {"grey minus at position 3 of ABCDEF leaves AB",
     "ABCDEF",
     6,
     {key::kRight, key::kRight, key::kGreyMinus, key::kEnter},
     "AB",
     0,
     kLine},
    {"Ctrl-X drops every change", "ABC", 6, Cat({Typed("xyz"), {key::kDel, key::kCtrlX}}), "ABC", 0, kLine},
    {"Home ends like Enter", "ABC", 6, {key::CharWord('x'), key::kHome}, "xBC", 0, kLine},
    {"Up, Down, Esc, Tab and F1 are ignored",
     "ABC",
     6,
     {key::kUp, key::kDown, key::kEsc, key::kTab, key::kF1, key::CharWord('z'), key::kEnter},
     "zBC",
     0,
     kLine},
    {"a width of 1 keeps one character", "", 1, Cat({Typed("abc"), {key::kEnter}}), "c", 0, kLine},
    {"the main keyboard's + and - are text", "", 12, Cat({Typed("Runge-Kutta+"), {key::kEnter}}), "Runge-Kutta+", 0,
     kLine},
    {"the characters of Alt chords are not text (Latin-1 and code page 437 forms)",
     "AB",
     6,
     {0x00AB, 0x00AE, 0x00BD, 0x00AD, key::kEnter},
     "AB",
     0,
     kLine},
};

struct LineEditor : BuilderProfileScreen, ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditor, KeysGiveText) {
  const EditCase& c = GetParam();
  std::string text = c.start;
  // MoveCursor takes the column first, EditLine the row first.
  ui::MoveCursor(kColumn, kRow);
  ui::Write(text);
  host.Keys(c.keys);
  ASSERT_TRUE(Run([&] { ui::EditLine(text, c.maxLength, kRow, kColumn); })) << c.what;
  EXPECT_EQ(text, c.result) << c.what;
  EXPECT_EQ(host.bells(), c.beeps) << c.what;
  EXPECT_EQ(machine.CursorAppearance(), c.look) << c.what;
  // The field shows the result, blanked to its width; the cell after it is
  // untouched.
  const std::string shown = c.result + std::string(static_cast<std::size_t>(c.maxLength) - c.result.size(), ' ');
  EXPECT_EQ(Row(kRow, kColumn, kColumn + c.maxLength - 1), shown) << c.what;
  EXPECT_EQ(Char(kColumn + c.maxLength, kRow), ' ') << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, LineEditor, ::testing::ValuesIn(kCases));

TEST_F(LineEditorScreen, LineEditorBlanksRemovedCharactersWhileEditing) {
  std::string text = "ABCDEF";
  ui::MoveCursor(kColumn, kRow);
  ui::Write(text);
  Keys({key::kRight, key::kRight, key::kGreyMinus});
  // None of the three keys ends the edit, so Run gives false and the screen is seen in the middle
  // of it.
  EXPECT_FALSE(Run([&] { ui::EditLine(text, 6, kRow, kColumn); }));
  EXPECT_EQ(Row(kRow, kColumn, kColumn + 5), "AB    ");
  EXPECT_EQ(text, "ABCDEF");  // nothing taken before the edit ends
  // The cursor waits at position 3 of the field.
  EXPECT_EQ(AbsCursor(), std::make_pair(kColumn + 2, kRow));
}

TEST_F(LineEditorScreen, LineEditorWorksInWindowCoordinates) {
  // The inside of this box starts at column 2, row 31, so the field at column 25, row 1 of the
  // window begins at screen column 26, row 31.
  ui::OpenBox(1, 30, 80, 35);
  ui::FixedString<78> name;
  Type("abc");
  Keys({key::kEnter});
  ASSERT_TRUE(Run([&] { ui::EditLine(name, 50, 1, 25); }));
  EXPECT_EQ(name.view(), "abc");
  EXPECT_EQ(Row(31, 26, 28), "abc");
}

TEST_F(LineEditorScreen, LineEditorCtrlXShowsTheOldTextAgain) {
  ui::FixedString<6> name = "OLD";
  ui::MoveCursor(2, 9);
  ui::Write(name);
  Keys({key::kGreyMinus});
  Type("NEWER");
  Keys({key::kCtrlX});
  ASSERT_TRUE(Run([&] { ui::EditLine(name, 6, 9, 2); }));
  EXPECT_EQ(name.view(), "OLD");
  // The old text is padded to the field's width; without the blanks the tail of NEWER would stay
  // and read OLDER.
  EXPECT_EQ(Row(9, 2, 7), "OLD   ");
}

TEST_F(LineEditorScreen, LineEditKeysBox) {
  ui::SetWindowInside(10, 10, 30, 20);
  const ui::Frame before = ui::GetWindowFrame();
  ui::ShowLineEditKeys(20, 8);
  const ui::Frame after = ui::GetWindowFrame();
  EXPECT_EQ(std::make_tuple(after.left, after.top, after.right, after.bottom),
            std::make_tuple(before.left, before.top, before.right, before.bottom));
  EXPECT_EQ(TextRow(8, 20, 60), "┌──────────── Edit Line Keys ───────────┐");
  EXPECT_EQ(TextRow(9, 20, 60), "│ Move Cursor 1 space  <Left>  <Right>  │");
  EXPECT_EQ(Row(14, 21, 59), " Delete to End of Line   <Grey \"-\">    ");
  EXPECT_EQ(Row(15, 21, 59), std::string(39, ' '));
  EXPECT_EQ(Row(16, 21, 59), "    When Done Hit <Return> or <Home>   ");
  EXPECT_EQ(TextRow(17, 20, 20), "└");
  EXPECT_EQ(TextRow(17, 60, 60), "┘");
  // Low digit foreground, high digit background: 0x71 is the reverse of the window's 0x1F. Column
  // 33 is the title's first cell, after the corner and twelve line characters.
  EXPECT_EQ(Attr(20, 8), 0x71);  // frame and title reversed
  EXPECT_EQ(Attr(33, 8), 0x71);
  EXPECT_EQ(Attr(21, 9), 0x1F);  // key lines in the normal colours
  EXPECT_EQ(ui::Window().attribute, 0x1F);
}

}  // namespace
