// The command bar on the tutorial's 640 x 350 graphics screen: the same
// selection rules as the text bar, drawn with graphics text. Text row r and
// column c are the pixel point (c x 8, r x 14).
#pragma once

#include <cstdint>

#include "ui/boxes.h"

namespace ui {

// Both need graphics open on the bound machine's adapter.

// Every label in colour 7, left/bottom justified, in the caller's font.
void DrawGraphicsCommandBar(const CommandBar& bar);
// Highlights the selected label in colour 15 with its summary centred on
// x 320 at summaryRow x 14, until Enter or a hot letter (Home for "Q")
// chooses a command; the chosen index is left in selection.
void RunGraphicsCommandBar(const CommandBar& bar, int summaryRow, std::int16_t& selection);

}  // namespace ui
