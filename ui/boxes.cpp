/*
 * Draws framed boxes and centred text, and runs the horizontal command bars that the menus are
 * made of. A bar is built once, drawn, and then run repeatedly: RunCommandBar shows the
 * highlighted entry's summary, reads a key and lets ApplyCommandBarKey turn it into a new
 * selection or an Enter that ends the loop. Everything shares the current text window, and cursor
 * positions are relative to it, so the box routines switch to the full window before using screen
 * coordinates.
 */
#include "ui/boxes.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "ui/screen.h"

namespace ui {

namespace {
// A count of zero or less writes nothing, so a box whose sides are adjacent gets only its corners.
void Repeat(char ch, int times) {
  for (int i = 0; i < times; ++i) WriteChar(static_cast<std::uint8_t>(ch));
}
}  // namespace

// The four values are the frame's own screen coordinates, so 1 to 80 gives two corners with 78
// characters between them. The interior is left as it was, and the caller's window is put back at
// the end.
void DrawBox(int left, int top, int right, int bottom) {
  const Frame kept = GetWindowFrame();
  SetFullWindow();
  MoveCursor(left, top);
  WriteChar(static_cast<std::uint8_t>(kBoxTopLeft));
  Repeat(kBoxHorizontal, right - left - 1);
  WriteChar(static_cast<std::uint8_t>(kBoxTopRight));
  for (int r = top + 1; r <= bottom - 1; ++r) {
    MoveCursor(left, r);
    WriteChar(static_cast<std::uint8_t>(kBoxVertical));
    MoveCursor(right, r);
    WriteChar(static_cast<std::uint8_t>(kBoxVertical));
  }
  MoveCursor(left, bottom);
  WriteChar(static_cast<std::uint8_t>(kBoxBottomLeft));
  Repeat(kBoxHorizontal, right - left - 1);
  WriteChar(static_cast<std::uint8_t>(kBoxBottomRight));
  SetWindowInside(kept);
}

// Unlike DrawBox, this leaves the window set to the inside of the frame, so that the clearing
// spares the border. Callers return to the full window themselves.
void OpenBox(int left, int top, int right, int bottom) {
  DrawBox(left, top, right, bottom);
  SetWindowInside(static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(right),
                  static_cast<std::uint8_t>(bottom));
  ClearWindow();
}

// Takes top before left, the reverse of DrawBox, and sizes the inside instead of the frame.
void OpenTitledBox(int top, int left, std::uint8_t frameForeground, std::uint8_t frameBackground,
                   std::string_view title, int innerHeight, int innerWidth, std::uint8_t textForeground,
                   std::uint8_t textBackground) {
  title = title.substr(0, std::min<std::size_t>(title.size(), 78));
  SetFullWindow();
  SetColors(frameForeground, frameBackground);
  DrawBox(left, top, left + innerWidth + 1, top + innerHeight + 1);
  // The title overwrites part of the top edge, so it comes after the frame and before the window
  // shrinks. With left 10, inner width 40 and an 11-character title it starts at 10 + 30 / 2 = 25.
  MoveCursor(left + (innerWidth + 1 - static_cast<int>(title.size())) / 2, top);
  Write(title);
  TextWindow& w = Window();
  w.top = static_cast<std::uint8_t>(top + 1);
  w.bottom = static_cast<std::uint8_t>(std::min(top + innerHeight, static_cast<int>(w.rows)));
  w.left = static_cast<std::uint8_t>(left + 1);
  w.right = static_cast<std::uint8_t>(std::min(left + innerWidth, 80));
  // The text colours are set before clearing so that the inside is filled with their background.
  SetColors(textForeground, textBackground);
  ClearWindow();
}

// The row counts from the window's top, while ClearArea takes screen coordinates, hence top + row
// - 1. The window's first and last columns are not cleared, and text is cut to 78 characters; in a
// full 80-column window this keeps a frame in columns 1 and 80 intact.
void WriteCentred(int row, std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 78));
  const TextWindow& w = Window();
  const int left = w.left;
  const int right = w.right;
  const int top = w.top;
  const int length = static_cast<int>(text.size());
  if (CurrentProfile() == Profile::Tutorial) {
    const int width = right - left + 1;
    const int d = width - length;
    int x = 1;
    if (d > 0) {
      // In an 80-column window a 20-character text leaves d = 60 and starts at column 31.
      x = d / 2 + 1;
    } else {
      text = text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
    }
    ClearArea(left + 1, top + row - 1, right - 1, top + row - 1);
    MoveCursor(x, row);
    Write(text);
    return;
  }
  // Here the width leaves out both edge columns: the same 20 characters in 80 columns give (78 -
  // 20) / 2 + 1 = 30.
  const int width = right - left - 1;
  const int x = (width - length) / 2 + 1;
  ClearArea(left + 1, top + row - 1, right - 1, top + row - 1);
  if (x > 1) {
    MoveCursor(x, row);
  } else {
    // Reached when fewer than two columns are spare: at width 78, a 77-character text is cut to 76
    // and starts in column 2.
    text = text.substr(0, static_cast<std::size_t>(std::clamp(width - 2, 0, length)));
    MoveCursor(2, row);
  }
  Write(text);
}

// Entries past the twelfth are dropped. Each label starts two columns after the end of the one
// before: in the main bar "<L>earn" at column 2 is 7 long, so the next begins at 11.
void BuildCommandBar(CommandBar& bar, int row, int firstColumn, std::initializer_list<std::string_view> labels,
                     std::initializer_list<std::string_view> summaries) {
  bar = CommandBar{};
  bar.row = static_cast<std::int16_t>(row);
  bar.count = static_cast<std::int16_t>(std::min<std::size_t>(labels.size(), 12));
  std::size_t i = 0;
  for (auto label : labels) {
    if (i >= 12) break;
    bar.labels[i++] = label;
  }
  i = 0;
  for (auto summary : summaries) {
    if (i >= 12) break;
    bar.summaries[i++] = summary;
  }
  for (int k = 0; k < bar.count; ++k) {
    const auto idx = static_cast<std::size_t>(k);
    bar.columns[idx] = static_cast<std::int16_t>(
        k == 0 ? firstColumn : bar.columns[idx - 1] + static_cast<int>(bar.labels[idx - 1].size()) + 2);
    // The hotkey is the character before the first '>', in upper case; a label without one gets
    // '\0'.
    const std::string_view text = bar.labels[idx];
    const auto gt = text.find('>');
    bar.hotkeys[idx] = (gt != std::string_view::npos && gt > 0)
                           ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[gt - 1])))
                           : '\0';
  }
}

void DrawCommandBar(const CommandBar& bar) {
  for (int i = 0; i < bar.count; ++i) {
    const auto idx = static_cast<std::size_t>(i);
    MoveCursor(bar.columns[idx], bar.row);
    Write(bar.labels[idx]);
  }
}

// Arrows move the selection and wrap at both ends. A matching hotkey selects its entry and is
// reported as Enter, so one keystroke both highlights and activates; other keys come back
// unchanged with the selection untouched.
KeyCode ApplyCommandBarKey(const CommandBar& bar, KeyCode key, std::int16_t& selection) {
  if (key == kc::kLeft) {
    selection = selection == 1 ? bar.count : static_cast<std::int16_t>(selection - 1);
  } else if (key == kc::kRight) {
    selection = selection == bar.count ? static_cast<std::int16_t>(1) : static_cast<std::int16_t>(selection + 1);
  } else {
    const KeyCode upper = FoldCase(key);
    for (int i = 0; i < bar.count; ++i) {
      if (upper == CharKey(bar.hotkeys[static_cast<std::size_t>(i)])) {
        selection = static_cast<std::int16_t>(i + 1);
        return kc::kEnter;
      }
    }
  }
  return key;
}

void RunCommandBar(const CommandBar& bar, int summaryRow, std::int16_t& selection) {
  if (bar.count <= 0) return;
  // Menus may step past the last entry; the highlight then starts again at the first.
  if (selection < 1 || selection > bar.count) selection = 1;
  HideCursor();
  KeyCode key{};
  do {
    const auto idx = static_cast<std::size_t>(selection - 1);
    WriteCentred(summaryRow, bar.summaries[idx]);
    const int c = bar.columns[idx];
    MoveCursor(c, bar.row);
    ReverseVideo();
    Write(bar.labels[idx]);
    NormalVideo();
    // Back to the label's start, so that the write after the key replaces the highlighted copy in
    // normal video.
    MoveCursor(c, bar.row);
    key = ReadKey();
    // Home becomes Q before the hotkey search, so it activates whichever entry has that letter and
    // does nothing on a bar without one.
    if (key == kc::kHome) key = CharKey('Q');
    Write(bar.labels[idx]);
    key = ApplyCommandBarKey(bar, key, selection);
  } while (key != kc::kEnter);
}

void DrawExplanationBox() {
  DrawBox(1, 1, 80, 3);
  MoveCursor(30, 1);
  ReverseVideo();
  Write(" COMMAND EXPLANATION ");
  NormalVideo();
}

void ShowCommandSelectionHelp() {
  OpenBox(5, 6, 75, 17);
  WriteCentred(1, "COMMAND SELECTION HELP");
  WriteCentred(3, "Move Highlight using \"<--\" or \"-->\" Keys");
  WriteCentred(4, "Activate a Highlighted Command using <RETURN> or ");
  WriteCentred(5, "Activate any Command by Hitting Letter in <>");
  WriteCentred(7, "A Command Summary of the Current Highlighted Command");
  WriteCentred(8, "is Provided in the Box at the Top of the Screen");
  WriteCentred(10, "The <Q>uit Option can also be Activated by the <HOME> Key");
  // The bar that runs next uses screen coordinates; the help box itself stays visible.
  SetFullWindow();
}

}  // namespace ui
