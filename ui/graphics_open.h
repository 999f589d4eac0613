// Opening graphics, the same for every program: the machine's graphics
// adapter with the built-in EGA/VGA driver in EGA high resolution.
#pragma once

#include "pc/graphics.h"

namespace ui {

// The machine's graphics adapter; one is attached on first use when the
// machine has none.
pc::GraphicsAdapter& Graphics();

// Registers the built-in driver and enters EGA high resolution. A refused
// registration ends the program with exit code 1. When the mode cannot be
// set, shows "Graphics error: ..." in the message box (it waits for a key)
// and returns false: the caller goes back to its menu without the graphics.
bool OpenGraphics();

}  // namespace ui
