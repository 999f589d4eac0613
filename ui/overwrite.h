// The question the programs ask before a save replaces a file.
#pragma once

#include <string_view>

#include "ui/screen.h"

namespace ui {

// A program's pop-up for a two-line message: shows the lines, waits for a
// key, puts back what was beneath and returns the key.
using MessageAsker = KeyCode (*)(std::string_view first, std::string_view second);

// When the file exists, asks through ask whether to overwrite it; false
// when the answer is N (either case). True at once when the file does not
// exist.
bool ConfirmOverwrite(std::string_view fileName, MessageAsker ask);

}  // namespace ui
