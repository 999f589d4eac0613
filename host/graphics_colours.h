// The colours a graphics page is shown in: the 16 palette registers' EGA
// colours, and on terminals of few colours the terminal colour each shows.
// Every colour that reaches the terminal is one of the 16 the registers
// select: nothing is averaged or blended.
#pragma once

#include <array>
#include <cstdint>

#include "host/terminal_colour.h"
#include "pc/machine.h"

namespace host {

// The colours the 16 palette registers select (their 6-bit EGA values).
std::array<pc::Rgb, 16> PaletteColours(const std::array<std::uint8_t, 16>& registers);
// For each register, the first register that shows the same colour: two
// registers of one colour are one colour on the screen.
std::array<std::uint8_t, 16> SameColours(const std::array<pc::Rgb, 16>& colours);

// The 16 ANSI colours as terminals show them by default (xterm's: colour 3
// is a dark yellow, not the PC's brown).
inline constexpr std::array<pc::Rgb, 16> kTerminalAnsiColours = {{
    {0x00, 0x00, 0x00},
    {0xCD, 0x00, 0x00},
    {0x00, 0xCD, 0x00},
    {0xCD, 0xCD, 0x00},
    {0x00, 0x00, 0xEE},
    {0xCD, 0x00, 0xCD},
    {0x00, 0xCD, 0xCD},
    {0xE5, 0xE5, 0xE5},
    {0x7F, 0x7F, 0x7F},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x5C, 0x5C, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};
// Symbol cells on a terminal of 16 or 8 colours (which never changes its
// palette) show each register as one fixed terminal colour, the nearest in
// looks of its first 16 or 8 ANSI colours, foreground and background alike.
// ShownColoursFor gives what the terminal shows; CellColoursFor the colour
// to hand the screen library, which it sends as exactly that ANSI colour.
// True-colour and 256-colour terminals get the registers' own colours.
std::array<pc::Rgb, 16> ShownColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth);
std::array<pc::Rgb, 16> CellColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth);

}  // namespace host
