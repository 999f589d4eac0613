// The page editor: edits a text of up to 100 lines of up to 160 characters
// inside a framed window, with scrolling, line splitting and joining and
// word wrap. Home ends the edit; there is no cancel.
#pragma once

#include <array>
#include <cstdint>

#include "ui/fixed_string.h"

namespace builder {

inline constexpr int PageMaxLines = 100;
inline constexpr int PageLineLength = 160;

using PageLine = ui::FixedString<PageLineLength>;
// Line i of the text is element i - 1.
using PageLines = std::array<PageLine, PageMaxLines>;

// Edits lines[0 .. lineCount-1] in the interior of the frame (left, top,
// right, bottom), absolute corners that the caller has drawn and whose first
// lines it has already shown. On return the window shows the text from line
// 1, the caller's window is back and lineCount is at least 1.
//
// Where the text would need a 101st line (Enter, or a wrap), the key does
// nothing and beeps. Lines reached with Enter in overwrite mode beyond the
// text join it as soon as something is typed on them. A line without a blank
// wraps at the window width and keeps every character.
void EditPage(PageLines& lines, std::int16_t& lineCount, int left, int top, int right, int bottom);

// The key help box, 42 columns by 10 rows, top-left corner at (left, top);
// called with the full-screen window.
void ShowPageEditKeys(int left, int top);

}  // namespace builder
