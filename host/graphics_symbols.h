// Block and line symbols standing for 8 x 8 samples of the picture.
#pragma once

#include <cstdint>

namespace host {

// A symbol cell: a character with palette indices as its colours.
struct SymbolCell {
  char32_t symbol = U' ';
  std::uint8_t fg = 0, bg = 0;
  bool operator==(const SymbolCell&) const = default;
};
// The block or line symbol whose shape fits 8 x 8 samples best (rows
// stride apart), in the two colours that cover most of them; where fine
// ink is followed clearly better by braille dots (2 x 4 a cell, in the
// fonts terminals use), the braille pattern. One colour gives a blank.
SymbolCell ChooseSymbol(const std::uint8_t* samples, int stride);
// Fine line work as braille dots: on the paper (of the ground colours,
// those of `ground`, the one most of the cell has), a dot wherever its
// 4 x 2 samples hold a colour that is not ground, in the most common of
// them. A cell of ground alone is a blank.
SymbolCell ChooseDots(const std::uint8_t* samples, int stride, std::uint16_t ground);
// The ground colours of a rectangle of pixels (inclusive): as a bit mask,
// those that cover a tenth of it or more, a map's sea and night side say.
std::uint16_t GroundColours(const std::uint8_t* pixels, int stride, int x1, int y1, int x2, int y2);

}  // namespace host
