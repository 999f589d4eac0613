// A run of 8 x 8 text as the graphics adapter keeps it, for tests of text
// placement: the characters of `text` in the built-in font.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/graphics.h"

namespace testing_support {

inline pc::TextRun MakeRun(int x, int top, std::uint8_t colour, std::string_view text) {
  pc::TextRun run;
  run.x = x;
  run.top = top;
  run.colour = colour;
  for (const char c : text)
    run.chars.push_back({pc::BitmapFont8x8()[static_cast<std::uint8_t>(c)], static_cast<std::uint8_t>(c), 0});
  return run;
}

}  // namespace testing_support
