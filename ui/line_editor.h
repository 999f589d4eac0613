// The one-line field editor used for the text fields of the programs, and the
// key help box that callers show beside the field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "ui/fixed_string.h"

namespace ui {

// The longest field the editor takes.
inline constexpr int MaxLineLength = 78;

// Edits text in place on one row of the current window, from (column, row),
// window-relative, with at most maxLength characters (at most 78). The
// caller has written the current text there already. Enter or Home keeps
// the edited text, Ctrl-X leaves text unchanged; either way the field is
// redrawn with the resulting text. Overwrite mode at the start.
void EditLine(std::string& text, int maxLength, int row, int column);

template <std::size_t N>
void EditLine(ui::FixedString<N>& text, int maxLength, int row, int column) {
  std::string working(text.view());
  EditLine(working, std::min<int>(maxLength, static_cast<int>(N)), row, column);
  text = working;
}

// Draws the 41 x 10 box of the editor's keys with its top-left corner at
// the absolute (left, top); window and colours are unchanged afterwards.
void ShowLineEditKeys(int left, int top);

}  // namespace ui
