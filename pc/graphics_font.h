// The graphics adapter's two built-in fonts: the 8 x 8 bitmap font of code
// page 437 and the stroked Gothic font.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc {

// One 8 x 8 glyph, top row first; bit 7 of a row is its leftmost pixel.
using Glyph8x8 = std::array<std::uint8_t, 8>;

// All 256 characters of code page 437 (234 is a capital omega).
const std::array<Glyph8x8, 256>& BitmapFont8x8();

// A stroked font in font units (y grows downward). A glyph is a run of
// points joined by lines; a point whose x is kPenUp lifts the pen.
inline constexpr std::int8_t kPenUp = -128;
struct StrokePoint {
  std::int8_t x, y;
};
struct StrokeGlyph {
  std::int8_t left, right;     // the glyph's sides; its advance is right - left
  std::uint16_t first, count;  // its points in StrokeFont::points
};
struct StrokeFont {
  std::string_view name;
  int firstChar;  // character code of glyphs[0]
  int glyphCount;
  const StrokeGlyph* glyphs;
  const StrokePoint* points;
  int capTop;  // top of the capitals
  int baseline;
  int descent;  // bottom of the descenders

  // The glyph of a character, or nullptr when the font has none.
  const StrokeGlyph* Find(std::uint8_t ch) const {
    const int i = ch - firstChar;
    return i >= 0 && i < glyphCount ? &glyphs[i] : nullptr;
  }
};

// Gothic letters, converted from the Hershey fonts when the program is built.
const StrokeFont& GothicStrokeFont();

// The acknowledgement that the Hershey data's licence asks to be
// distributed with it.
inline constexpr std::string_view kHersheyCredits =
    "The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the "
    "U. S. National Bureau of Standards. The format of the Font data in this distribution "
    "was originally created by James Hurt, Cognition, Inc.";

}  // namespace pc
