// A one-line field editor for the Define screen's numbers and epoch.
#pragma once

#include <string>

namespace sim {

// Edits text in place on one row of the current window, from (column, row),
// window-relative, in a field of maxLength cells. Printable keys insert at
// the cursor, BackSpace and Del delete, Left and Right move; Enter or Home
// keeps the edited text, Ctrl-X or Esc leaves text unchanged. The field is
// redrawn with the resulting text.
void EditLine(std::string& text, int maxLength, int row, int column);

}  // namespace sim
