// Text-screen rows as UTF-8: the code page 437 glyphs a screen shows, so that
// a box row in a failure reads "┌── Title ──┐" rather than "\xDA\xC4...".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/graphics_text.h"
#include "host/headless.h"
#include "host/terminal_cp437.h"
#include "pc/machine.h"

namespace testing_support {

// The code page 437 bytes as the UTF-8 text of their glyphs.
inline std::string Utf8(std::string_view cp437) {
  std::string out;
  for (char byte : cp437) host::AppendUtf8(out, host::Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  return out;
}

// Columns left..right of a row (1-based) of a page, as UTF-8.
inline std::string Utf8Row(const pc::Machine& m, int page, int row, int left = 1, int right = 80) {
  return Utf8(host::RowText(m, page, row, left, right));
}

}  // namespace testing_support
