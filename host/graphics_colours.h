// The colours a graphics page is shown in: the 16 palette registers' EGA
// colours, and on terminals of few colours the terminal colour each shows.
// Every colour that reaches the terminal is one of the 16 the registers
// select: nothing is averaged or blended.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/terminal_colour.h"
#include "pc/machine.h"

namespace host {

// The colours the 16 palette registers select (their 6-bit EGA values).
std::array<pc::Rgb, 16> PaletteColours(const std::array<std::uint8_t, 16>& registers);
// For each register, the first register that shows the same colour: two
// registers of one colour are one colour on the screen.
std::array<std::uint8_t, 16> SameColours(const std::array<pc::Rgb, 16>& colours);

// How often palette registers meet on a page of 640 x 350 indices: for
// each pair the neighbouring pixels (across and down) of the one and the
// other, and each register's pixels.
struct Meetings {
  std::array<std::uint32_t, 256> pairs{};  // [a * 16 + b], a < b
  std::array<std::uint32_t, 16> pixels{};
  std::uint32_t Between(int a, int b) const {
    return a < b ? pairs[static_cast<std::size_t>(a * 16 + b)] : pairs[static_cast<std::size_t>(b * 16 + a)];
  }
};
Meetings CountMeetings(const std::vector<std::uint8_t>& page);

// The ANSI colour (0..7 or 0..15) each register shows on a terminal of 8
// or 16 colours (which never changes its palette). Where the page is known,
// the choice keeps every ink visible against what it meets: registers of
// different colours that meet get terminal colours clearly apart in the
// terminal's default palette (so where white lines lie on light grey, or
// light cyan on cyan, one of the two takes another hue), as many meetings
// as can be; among the choices that show as much, the nearest colours in
// looks. Registers of one colour get one terminal colour. Without a page,
// or where nothing meets, each register is its nearest colour. `previous`
// is kept when it shows as much as the new choice would (the page does not
// change its colours at every step). Other depths: all zero.
std::array<std::uint8_t, 16> TerminalColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth,
                                                const Meetings* meetings = nullptr,
                                                const std::array<std::uint8_t, 16>* previous = nullptr);
// Symbol cells on a terminal of 16 or 8 colours show each register as
// the terminal colour chosen for it, foreground and background alike.
// ShownColoursFor gives what the terminal shows; CellColoursFor the colour
// to hand the screen library, which it sends as exactly that ANSI colour.
// True-colour and 256-colour terminals get the registers' own colours.
std::array<pc::Rgb, 16> ShownColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth,
                                        const std::array<std::uint8_t, 16>& chosen);
std::array<pc::Rgb, 16> CellColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth,
                                       const std::array<std::uint8_t, 16>& chosen);
// The same with each register its nearest colour.
std::array<pc::Rgb, 16> ShownColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth);
std::array<pc::Rgb, 16> CellColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth);

}  // namespace host
