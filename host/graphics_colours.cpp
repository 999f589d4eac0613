#include "host/graphics_colours.h"

namespace host {

std::array<pc::Rgb, 16> PaletteColours(const std::array<std::uint8_t, 16>& registers) {
  std::array<pc::Rgb, 16> colours{};
  for (std::size_t i = 0; i < 16; ++i) colours[i] = pc::EgaColour(registers[i] & 63);
  return colours;
}

namespace {

// The register's colour as the nearest of the terminal's first `count`
// ANSI colours, by what they look like.
std::size_t NearestTerminalColour(pc::Rgb c, std::size_t count) {
  std::size_t best = 0;
  for (std::size_t k = 1; k < count; ++k)
    if (SquaredDistance(c, kTerminalAnsiColours[k]) < SquaredDistance(c, kTerminalAnsiColours[best])) best = k;
  return best;
}

std::size_t AnsiCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Sixteen:
      return 16;
    case ColourDepth::Eight:
    case ColourDepth::Mono:
      return 8;
    case ColourDepth::Palette256:
    case ColourDepth::Direct:
      break;
  }
  return 0;
}

}  // namespace

std::array<pc::Rgb, 16> ShownColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth) {
  const std::size_t count = AnsiCount(depth);
  if (count == 0) return colours;
  std::array<pc::Rgb, 16> shown{};
  for (std::size_t i = 0; i < 16; ++i) shown[i] = kTerminalAnsiColours[NearestTerminalColour(colours[i], count)];
  return shown;
}

std::array<pc::Rgb, 16> CellColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth) {
  const std::size_t count = AnsiCount(depth);
  if (count == 0) return colours;
  std::array<pc::Rgb, 16> cell{};
  for (std::size_t i = 0; i < 16; ++i) cell[i] = kAnsiColours[NearestTerminalColour(colours[i], count)];
  return cell;
}

std::array<std::uint8_t, 16> SameColours(const std::array<pc::Rgb, 16>& colours) {
  std::array<std::uint8_t, 16> same{};
  for (std::size_t i = 0; i < 16; ++i) {
    std::size_t j = 0;
    while (!(colours[j] == colours[i])) ++j;
    same[i] = static_cast<std::uint8_t>(j);
  }
  return same;
}

}  // namespace host
