// Colour arithmetic of the terminal presenter: a text cell's attribute goes
// through the 16 palette registers to an EGA colour, and that colour to the
// nearest one the terminal can show.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace host {

// What a terminal offers, from its terminfo entry.
enum class ColourDepth {
  Mono,        // no colours: reverse video only
  Eight,       // ANSI 0..7, bold for the bright foregrounds
  Sixteen,     // ANSI 0..15
  Palette256,  // the xterm 256-colour palette
  Direct,      // 24-bit colour numbers (xterm-direct, tmux-direct)
};

// The colours of one text cell: low nibble foreground, high nibble
// background through the palette registers. Bit 7 selects a bright
// background (no blinking).
struct CellColours {
  pc::Rgb fg, bg;
  bool operator==(const CellColours&) const = default;
};

inline CellColours ColoursOf(std::uint8_t attribute, const std::array<std::uint8_t, 16>& palette) {
  return {pc::EgaColour(palette[attribute & 15]), pc::EgaColour(palette[(attribute >> 4) & 15])};
}

constexpr int SquaredDistance(pc::Rgb a, pc::Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The ANSI colours 0..15 as terminals show them by default, for the nearest
// match: xterm's values (rxvt-unicode has the same; VTE, kitty and st differ
// by a few steps), with colour 3 a dark yellow (205, 205, 0), not the PC's
// brown. The greys are where the common terminals put them on average
// (xterm 229 and 127, VTE 211 and 85, kitty 221 and 118): the PC's light
// grey (170) is their colour 7, its dark grey (85) their colour 8.
inline constexpr std::array<pc::Rgb, 16> kAnsiColours = {{
    {0, 0, 0},
    {205, 0, 0},
    {0, 205, 0},
    {205, 205, 0},
    {0, 0, 238},
    {205, 0, 205},
    {0, 205, 205},
    {221, 221, 221},
    {96, 96, 96},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {92, 92, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Nearest of the ANSI colours first..last-1.
constexpr int NearestAnsi(pc::Rgb c, int first = 0, int last = 16) {
  int best = first;
  for (int i = first; i < last; ++i) {
    if (SquaredDistance(c, kAnsiColours[static_cast<std::size_t>(i)]) <
        SquaredDistance(c, kAnsiColours[static_cast<std::size_t>(best)])) {
      best = i;
    }
  }
  return best;
}

// Nearest colour of the xterm palette's fixed part: the 6 x 6 x 6 cube
// (16..231) and the grey ramp (232..255). Colours 0..15 are left out because
// users redefine them.
constexpr int Nearest256(pc::Rgb c) {
  constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  auto nearest_level = [&](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      const int d = v - levels[i], bd = v - levels[best];
      if (d * d < bd * bd) best = i;
    }
    return best;
  };
  const int ri = nearest_level(c.r), gi = nearest_level(c.g), bi = nearest_level(c.b);
  const pc::Rgb cube{static_cast<std::uint8_t>(levels[ri]), static_cast<std::uint8_t>(levels[gi]),
                     static_cast<std::uint8_t>(levels[bi])};
  const int cube_index = 16 + 36 * ri + 6 * gi + bi;
  const int average = (c.r + c.g + c.b) / 3;
  int grey = (average - 8 + 5) / 10;
  if (grey < 0) grey = 0;
  if (grey > 23) grey = 23;
  const auto level = static_cast<std::uint8_t>(8 + 10 * grey);
  const pc::Rgb grey_rgb{level, level, level};
  return SquaredDistance(c, grey_rgb) < SquaredDistance(c, cube) ? 232 + grey : cube_index;
}

// What a terminal colour number (0..255) shows: the ANSI colours as the
// table above has them, then the xterm palette's cube and grey ramp.
constexpr pc::Rgb TerminalColourRgb(int n) {
  if (n < 0) return {0, 0, 0};
  if (n < 16) return kAnsiColours[static_cast<std::size_t>(n)];
  if (n >= 232) {
    const auto level = static_cast<std::uint8_t>(8 + 10 * (std::min(n, 255) - 232));
    return {level, level, level};
  }
  constexpr std::uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
  const int i = n - 16;
  return {levels[i / 36], levels[(i / 6) % 6], levels[i % 6]};
}

// A 24-bit colour number for direct-colour terminals. Their setaf sends
// numbers below 8 as the ANSI colours, so black is sent as a nearly black
// colour number above them.
constexpr int DirectNumber(pc::Rgb c) {
  const int n = (c.r << 16) | (c.g << 8) | c.b;
  return n < 8 ? 0x010101 : n;
}

// The 16 ANSI colours as xterm shows them by default (its colour 3 is a
// dark yellow, not the PC's brown): what decides on 8- and 16-colour
// terminals whether two colours can be told apart.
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

// Whether ANSI colours a and b (0..15) are clearly apart in that palette:
// white (255) and light grey (229) are not, nor a bright colour and its
// normal twin (bright cyan and cyan).
constexpr bool AnsiApart(int a, int b) {
  return SquaredDistance(kTerminalAnsiColours[static_cast<std::size_t>(a & 15)],
                         kTerminalAnsiColours[static_cast<std::size_t>(b & 15)]) >= 100 * 100;
}

// A colour as the terminal's colour number; bright foregrounds on an
// eight-colour terminal use bold instead.
struct TermColour {
  int number = 0;
  bool bold = false;
  bool operator==(const TermColour&) const = default;
};

constexpr TermColour ForegroundFor(pc::Rgb c, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Direct:
      return {DirectNumber(c), false};
    case ColourDepth::Palette256:
      return {Nearest256(c), false};
    case ColourDepth::Sixteen:
      return {NearestAnsi(c), false};
    case ColourDepth::Eight: {
      const int n = NearestAnsi(c);
      return n >= 8 ? TermColour{n - 8, true} : TermColour{n, false};
    }
    case ColourDepth::Mono:
      break;
  }
  return {};
}

constexpr TermColour BackgroundFor(pc::Rgb c, ColourDepth depth) {
  if (depth == ColourDepth::Eight) return {NearestAnsi(c, 0, 8), false};
  const TermColour t = ForegroundFor(c, depth);
  return {t.number, false};
}

// The colours of a text cell on the terminal. On 8 and 16 colours a
// foreground whose terminal colour is not clearly apart from the
// background's (white on light grey, yellow on brown, light cyan on cyan)
// becomes the nearest colour that is: the text must stay readable, which
// comes before nearness.
struct TermCell {
  TermColour fg, bg;
  bool operator==(const TermCell&) const = default;
};
constexpr TermCell CellTermColours(pc::Rgb fg, pc::Rgb bg, ColourDepth depth) {
  TermCell cell{ForegroundFor(fg, depth), BackgroundFor(bg, depth)};
  if (depth != ColourDepth::Eight && depth != ColourDepth::Sixteen) return cell;
  const int f = cell.fg.number + (cell.fg.bold ? 8 : 0), b = cell.bg.number;
  if (f == b || AnsiApart(f, b)) return cell;  // one colour: nothing shows anyway
  int best = -1;
  for (int k = 0; k < 16; ++k) {
    if (!AnsiApart(k, b)) continue;
    if (best < 0 || SquaredDistance(fg, kTerminalAnsiColours[static_cast<std::size_t>(k)]) <
                        SquaredDistance(fg, kTerminalAnsiColours[static_cast<std::size_t>(best)]))
      best = k;
  }
  if (best < 0) return cell;
  if (depth == ColourDepth::Eight) {
    cell.fg = best >= 8 ? TermColour{best - 8, true} : TermColour{best, false};
  } else {
    cell.fg = {best, false};
  }
  return cell;
}

// Brightness for monochrome terminals, which show a cell in reverse video
// when its background is brighter than its foreground.
constexpr int Luma(pc::Rgb c) { return 3 * c.r + 6 * c.g + c.b; }

}  // namespace host
