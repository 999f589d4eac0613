/*
 * A modal editing loop on a working copy: each pass redraws the whole field, places the cursor,
 * then waits for one key. The caller's string is assigned only when the edit is kept.
 */
#include "sim/line_field.h"

#include <algorithm>

#include "ui/screen.h"

namespace sim {
namespace {

void DrawField(const std::string& text, int maxLength, int row, int column) {
  ui::MoveCursor(column, row);
  std::string shown = text.substr(0, static_cast<std::size_t>(maxLength));
  // Blanks up to the full width wipe what a longer text left behind.
  shown.resize(static_cast<std::size_t>(maxLength), ' ');
  ui::Write(shown);
}

}  // namespace

void EditLine(std::string& text, int maxLength, int row, int column) {
  // Text beyond maxLength is cut here, so Enter keeps the cut text while Esc leaves the caller's
  // whole.
  std::string working = text.substr(0, static_cast<std::size_t>(maxLength));
  std::size_t cursor = working.size();
  ui::InsertCursor();
  while (true) {
    DrawField(working, maxLength, row, column);
    // In a full field the cursor index is one past the last cell; it is shown on that cell
    // instead.
    ui::MoveCursor(column + static_cast<int>(std::min<std::size_t>(cursor, static_cast<std::size_t>(maxLength - 1))),
                   row);
    const ui::KeyCode key = ui::ReadKey();
    if (key == ui::kc::kEnter || key == ui::kc::kHome) {
      text = working;
      break;
    }
    if (key == ui::kc::kCtrlX || key == ui::kc::kEsc) break;
    if (key == ui::kc::kLeft) {
      if (cursor > 0) --cursor;
    } else if (key == ui::kc::kRight) {
      if (cursor < working.size()) ++cursor;
    } else if (key == ui::kc::kEnd) {
      cursor = working.size();
    } else if (key == ui::kc::kBackSpace) {
      if (cursor > 0) working.erase(--cursor, 1);
    } else if (key == ui::kc::kDel) {
      if (cursor < working.size()) working.erase(cursor, 1);
    } else if (working.size() < static_cast<std::size_t>(maxLength) &&
               ((key >= 32 && key < 127) || key == ui::kc::kShiftLeft || key == ui::kc::kShiftRight)) {
      // Keypad 4 and 6 arrive as Shift-Left and Shift-Right when they give
      // their digits.
      const char c = key == ui::kc::kShiftLeft ? '4' : key == ui::kc::kShiftRight ? '6' : static_cast<char>(key);
      // A full field ignores further characters.
      working.insert(cursor++, 1, c);
    }
  }
  ui::HideCursor();
  // Drawn from text, not working, so an abandoned edit disappears from the screen.
  DrawField(text, maxLength, row, column);
}

}  // namespace sim
