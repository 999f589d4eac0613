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

}  // namespace host
