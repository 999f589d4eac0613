// The builder's red two-line pop-up for disk messages.
#pragma once

#include <string_view>

#include "ui/screen.h"

namespace builder {

// Shows the two lines in a red box over columns 20..60, rows 20..27, waits
// for a key, puts back what was beneath and returns the key.
ui::KeyCode DiskMessageBox(std::string_view first, std::string_view second);

}  // namespace builder
