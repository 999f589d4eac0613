#include "host/graphics_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/graphics.h"
#include "tests/support/text_run.h"

namespace {

using host::CellSizePx;
using host::GraphicsOutput;
using host::PictureLayout;

std::string Describe(const PictureLayout& l) {
  return "cells " + std::to_string(l.columns) + "x" + std::to_string(l.rows) + " at " + std::to_string(l.column) + "," +
         std::to_string(l.row) + ", " + std::to_string(l.width_px) + "x" + std::to_string(l.height_px) + " px";
}

TEST(FitPicture, FillsTheLargestFourToThreeAreaCentredInTheTerminal) {
  struct Case {
    GraphicsOutput output;
    int columns, rows;
    CellSizePx cell;
    PictureLayout want;
  };
  const Case cases[] = {
      // Images: the cells' own pixels, the last row left free. 80 x 24
      // cells of 9 x 18 px are 720 x 432 px, wider than 4:3: 64 columns.
      {GraphicsOutput::Sixel, 80, 25, {9, 18}, {8, 0, 64, 24, 576, 432, 9, 18}},
      {GraphicsOutput::Sixel, 80, 24, {6, 13}, {7, 0, 66, 23, 396, 299, 6, 13}},
      // Larger terminals give larger pictures, also for unknown cells (8 x 16).
      {GraphicsOutput::Sixel, 120, 40, {}, {8, 0, 104, 39, 832, 624, 8, 16}},
      {GraphicsOutput::Kitty, 200, 60, {10, 20}, {21, 0, 157, 59, 1570, 1180, 10, 20}},
      // A tall area: full width, rows centred.
      {GraphicsOutput::Kitty, 80, 43, {8, 16}, {0, 6, 80, 30, 640, 480, 8, 16}},
      {GraphicsOutput::Iterm2, 40, 60, {}, {0, 22, 40, 15, 320, 240, 8, 16}},
      // Symbols: 8 x 8 samples per cell, the whole height; at least 80
      // columns where the terminal has them (a strict 4:3 page is 67).
      {GraphicsOutput::Symbols, 80, 25, {}, {0, 0, 80, 25, 640, 200, 8, 8}},
      {GraphicsOutput::Symbols, 80, 25, {10, 12}, {0, 0, 80, 25, 640, 200, 8, 8}},
      {GraphicsOutput::Symbols, 160, 50, {}, {13, 0, 133, 50, 1064, 400, 8, 8}},
      // Narrower than 4:3: full width, rows centred.
      {GraphicsOutput::Symbols, 60, 25, {}, {0, 1, 60, 23, 480, 184, 8, 8}},
      // Nothing fits in nothing; a single cell still shows something.
      {GraphicsOutput::Symbols, 0, 25, {}, {}},
      {GraphicsOutput::Sixel, 80, -1, {8, 16}, {}},
      {GraphicsOutput::Symbols, 1, 1, {}, {0, 0, 1, 1, 8, 8, 8, 8}},
  };
  for (const Case& c : cases) {
    const PictureLayout got = host::FitPicture(c.output, c.columns, c.rows, c.cell);
    EXPECT_EQ(got, c.want) << host::GraphicsOutputName(c.output) << " in " << c.columns << "x" << c.rows << " cells of "
                           << c.cell.width_px << "x" << c.cell.height_px << ": got " << Describe(got) << ", want "
                           << Describe(c.want);
  }
}

// A page of palette indices filled with one index, with helpers to draw.
struct Page {
  int width, height;
  std::vector<std::uint8_t> px;
  Page(int w, int h, std::uint8_t fill = 0) : width(w), height(h), px(static_cast<std::size_t>(w * h), fill) {}
  std::uint8_t& at(int x, int y) { return px[static_cast<std::size_t>(y * width + x)]; }
};

struct Picture {
  int width, height;
  std::vector<std::uint8_t> px;
  int at(int x, int y) const { return px[static_cast<std::size_t>(y * width + x)]; }
};

Picture ScaleKeepingInk(const Page& page, const std::array<std::uint8_t, 16>& registers, int w, int h, int cell_w,
                        int cell_h) {
  host::PageScaler scaler;
  Picture pic{w, h, {}};
  scaler.ScaleKeepingInk(page.px.data(), page.width, page.height, page.width,
                         host::SameColours(host::PaletteColours(registers)), w, h, cell_w, cell_h, pic.px);
  return pic;
}

// The pictures of an 80 x 25 terminal: symbols (8 x 8 samples a cell) and
// sixel at two cell sizes.
struct Target {
  const char* name;
  int width, height, cell_w, cell_h;
};
constexpr Target kTargets[] = {
    {"symbols 80x25", 640, 200, 8, 8},
    {"symbols 133x50", 1064, 400, 8, 8},
    {"sixel 9x18 cells", 576, 432, 9, 18},
    {"sixel 6x13 cells", 396, 299, 6, 13},
};

TEST(PageScaler, OnePixelStrokesKeepTheirExactColourAtEverySize) {
  struct Case {
    const char* name;
    std::uint8_t paper, ink;
    bool vertical;  // a vertical line, else a horizontal one
    int at;         // its page column or row
  };
  const Case cases[] = {
      {"light magenta glyph stroke on light grey", 7, 13, true, 101},
      {"light magenta glyph stroke on light grey", 7, 13, false, 57},
      {"light red line on blue", 1, 12, true, 333},
      {"light red line on blue", 1, 12, false, 251},
      {"white line on blue", 1, 15, true, 5},
      {"white line on blue", 1, 15, false, 349},
  };
  for (const Target& t : kTargets) {
    for (const Case& c : cases) {
      Page page(host::kPageWidthPx, host::kPageHeightPx, c.paper);
      if (c.vertical) {
        for (int y = 0; y < host::kPageHeightPx; ++y) page.at(c.at, y) = c.ink;
      } else {
        for (int x = 0; x < host::kPageWidthPx; ++x) page.at(x, c.at) = c.ink;
      }
      const Picture pic = ScaleKeepingInk(page, pc::kDefaultPalette, t.width, t.height, t.cell_w, t.cell_h);
      ASSERT_EQ(pic.px.size(), static_cast<std::size_t>(t.width * t.height));
      // Every pixel is the paper or the ink, and the line shows along its
      // whole length, one to three pixels wide (a page pixel covers up to
      // 1.7 picture pixels).
      int other = 0;
      for (const std::uint8_t v : pic.px) other += v != c.paper && v != c.ink;
      EXPECT_EQ(other, 0) << t.name << ", " << c.name;
      const int length = c.vertical ? t.height : t.width;
      for (int i = 0; i < length; ++i) {
        int lit = 0;
        const int across = c.vertical ? t.width : t.height;
        for (int j = 0; j < across; ++j) lit += (c.vertical ? pic.at(j, i) : pic.at(i, j)) == c.ink;
        ASSERT_GE(lit, 1) << t.name << ", " << c.name << (c.vertical ? " at x " : " at y ") << c.at << ": gone at "
                          << i;
        ASSERT_LE(lit, 3) << t.name << ", " << c.name << ": " << lit << " wide at " << i;
      }
    }
  }
}

TEST(PageScaler, RegistersOfOneColourAreOneColourAndOnlyTheGivenCellsAreWritten) {
  // The figure viewport is pixel value 0 shown grey (register 0 set to the
  // grey of register 7) inside the panel of value 7: one paper.
  auto registers = pc::kDefaultPalette;
  registers[0] = registers[7];
  Page page(host::kPageWidthPx, host::kPageHeightPx, 7);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) page.at(x, y) = 0;
  const Picture pic = ScaleKeepingInk(page, registers, 640, 200, 8, 8);
  for (const std::uint8_t v : pic.px) ASSERT_EQ(v, 0) << "the first register of the colour";

  host::PageScaler scaler;
  std::vector<std::uint8_t> out(640 * 200, 99);
  page.at(100, 100) = 15;
  scaler.ScaleKeepingInk(page.px.data(), 640, 350, 640, host::SameColours(host::PaletteColours(pc::kDefaultPalette)),
                         640, 200, 8, 8, out, host::CellRect{7, 8, 12, 13});
  int written = 0, white = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t v = out[static_cast<std::size_t>(y * 640 + x)];
      if (v == 99) continue;
      ++written;
      white += v == 15;
      EXPECT_TRUE(x >= 96 && x < 104 && y >= 56 && y < 64) << "written outside the cell at " << x << "," << y;
    }
  EXPECT_EQ(written, 64);
  EXPECT_GE(white, 1);
}

TEST(PageScaler, ScalesAPageAsItsColoursShowWhateverRegistersShareAColour) {
  // Scaling through `same` equals scaling the page first mapped through it
  // (one, several, and many registers that show another's colour; page
  // values above 15 count by their low four bits).
  Page page(host::kPageWidthPx, host::kPageHeightPx);
  std::uint32_t seed = 12345;
  for (std::uint8_t& v : page.px) {
    seed = seed * 1103515245u + 12345u;
    v = static_cast<std::uint8_t>((seed >> 16) % 3 == 0 ? (seed >> 20) & 31 : (seed >> 24) & 1);
  }
  std::array<std::uint8_t, 16> identity{};
  for (std::size_t i = 0; i < 16; ++i) identity[i] = static_cast<std::uint8_t>(i);
  for (const int moved : {1, 3, 6, 7, 12}) {
    std::array<std::uint8_t, 16> same = identity;
    for (int k = 0; k < moved; ++k) same[static_cast<std::size_t>(15 - k)] = static_cast<std::uint8_t>(k % 3);
    Page mapped = page;
    for (std::uint8_t& v : mapped.px) v = same[v & 15];
    for (const Target& t : {kTargets[0], kTargets[3]}) {
      host::PageScaler scaler, reference;
      std::vector<std::uint8_t> got, want;
      scaler.ScaleKeepingInk(page.px.data(), 640, 350, 640, same, t.width, t.height, t.cell_w, t.cell_h, got);
      reference.ScaleKeepingInk(mapped.px.data(), 640, 350, 640, identity, t.width, t.height, t.cell_w, t.cell_h, want);
      EXPECT_EQ(got, want) << moved << " registers moved, " << t.name;
    }
  }
}

// The rule of the scaler pixel by pixel, for one axis: the colour output
// pixel o of `to` shows of `from` values, value(i) the source's i-th (the
// edges repeat outward).
template <typename Value>
std::uint8_t ChooseOf(int o, int from, int to, Value value) {
  const long begin = static_cast<long>(o) * from, end = begin + from;
  const int first = static_cast<int>(begin / to);
  const int last = std::min(static_cast<int>((end - 1) / to), first + 31);
  const auto overlap = [&](int i) {
    return std::min(end, static_cast<long>(i + 1) * to) - std::max(begin, static_cast<long>(i) * to);
  };
  int heaviest = first;
  for (int i = first; i <= last; ++i)
    if (overlap(i) > overlap(heaviest)) heaviest = i;
  const std::uint8_t before = value(std::max(0, first - 1)), after = value(std::min(from - 1, last + 1));
  // A colour its neighbours outside the run lack, of a pixel covering a
  // quarter of the output pixel, the heaviest first; else the heaviest.
  int chosen = -1;
  for (int i = first; i <= last; ++i) {
    const std::uint8_t v = value(i);
    const bool counts = i == heaviest || 4 * overlap(i) >= from;
    if (counts && v != before && v != after && (chosen < 0 || i == heaviest)) chosen = i;
  }
  return value(chosen < 0 ? heaviest : chosen);
}

TEST(PageScaler, EveryPixelIsTheChoiceOfItsRunsAcrossThenDown) {
  // Pages of lines, dots and glyph-like strokes, scaled whole and cell by
  // cell at sizes that take one, two and three source pixels an output
  // pixel, against the rule worked out pixel by pixel.
  constexpr int kW = 640, kH = 350;
  Page page(kW, kH, 1);
  std::uint32_t seed = 777;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int k = 0; k < 120; ++k) {
    const int x = static_cast<int>(next() % kW), y = static_cast<int>(next() % kH);
    const auto ink = static_cast<std::uint8_t>(next() % 16);
    const int length = static_cast<int>(next() % 40);
    const bool across = next() % 2 == 0;
    for (int i = 0; i < length; ++i) {
      const int px = across ? std::min(kW - 1, x + i) : x, py = across ? y : std::min(kH - 1, y + i);
      page.at(px, py) = ink;
    }
  }
  for (int k = 0; k < 3000; ++k) page.at(static_cast<int>(next() % kW), static_cast<int>(next() % kH)) = 15;
  // And a band of noise at the foot, where runs choose among many colours.
  for (int y = kH - 40; y < kH; ++y)
    for (int x = 0; x < kW; ++x) page.at(x, y) = static_cast<std::uint8_t>(next() >> 12 & 15);
  auto registers = pc::kDefaultPalette;
  registers[0] = registers[7];  // two registers of one colour
  const auto same = host::SameColours(host::PaletteColours(registers));
  const Target targets[] = {kTargets[2],
                            kTargets[3],
                            {"sixel 10x20 cells", 720, 540, 10, 20},
                            {"sixel 8x16 cells at 80x25", 512, 384, 8, 16},
                            {"symbols 80x25", 640, 200, 8, 8},
                            {"quarter", 160, 88, 8, 8},
                            {"upscaled 160x50", 1440, 900, 9, 18},
                            // Runs of two and three pixels (a few choosing
                            // among three), some too wide to gather at once.
                            {"two to one", 340, 250, 5, 10},
                            {"over two to one", 300, 160, 6, 10},
                            // Cells a few pixels wide.
                            {"tiny cells", 400, 450, 3, 2}};
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    std::vector<std::uint8_t> across(static_cast<std::size_t>(t.width) * kH);
    for (int y = 0; y < kH; ++y)
      for (int o = 0; o < t.width; ++o)
        across[static_cast<std::size_t>(y * t.width + o)] =
            ChooseOf(o, kW, t.width, [&](int i) { return same[page.at(i, y) & 15]; });
    std::vector<std::uint8_t> want(static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height));
    for (int x = 0; x < t.width; ++x)
      for (int o = 0; o < t.height; ++o)
        want[static_cast<std::size_t>(o * t.width + x)] =
            ChooseOf(o, kH, t.height, [&](int i) { return across[static_cast<std::size_t>(i * t.width + x)]; });
    // By every path the processor has.
    using Path = host::PageScaler::Path;
    for (const auto& [path, path_name] : {std::pair{Path::Best, "best"}, std::pair{Path::Gather32, "gather 32"},
                                          std::pair{Path::Gather16, "gather 16"}, std::pair{Path::Edges, "edges"}}) {
      host::PageScaler scaler;
      if (!scaler.UsePath(path)) continue;
      std::vector<std::uint8_t> whole, by_cells;
      scaler.ScaleKeepingInk(page.px.data(), kW, kH, kW, same, t.width, t.height, t.cell_w, t.cell_h, whole);
      EXPECT_EQ(whole, want) << path_name;
      // Cell by cell in rectangles of a few cells, as the presenter asks.
      const int columns = (t.width + t.cell_w - 1) / t.cell_w, rows = (t.height + t.cell_h - 1) / t.cell_h;
      for (int r = 0; r < rows; r += 2)
        for (int c = 0; c < columns; c += 3)
          scaler.ScaleKeepingInk(page.px.data(), kW, kH, kW, same, t.width, t.height, t.cell_w, t.cell_h, by_cells,
                                 host::CellRect{r, std::min(rows, r + 2), c, std::min(columns, c + 3)});
      EXPECT_EQ(by_cells, want) << path_name << " cell by cell";
      // A column of cells down the whole picture a call (the rightmost
      // reading past the row's end on every row), then a row of cells
      // across it.
      std::vector<std::uint8_t> by_strips;
      for (int c = 0; c < columns; ++c)
        scaler.ScaleKeepingInk(page.px.data(), kW, kH, kW, same, t.width, t.height, t.cell_w, t.cell_h, by_strips,
                               host::CellRect{0, rows, c, c + 1});
      EXPECT_EQ(by_strips, want) << path_name << " by columns";
      for (int r = 0; r < rows; ++r)
        scaler.ScaleKeepingInk(page.px.data(), kW, kH, kW, same, t.width, t.height, t.cell_w, t.cell_h, by_strips,
                               host::CellRect{r, r + 1, 0, columns});
      EXPECT_EQ(by_strips, want) << path_name << " by rows";
    }
  }
}

// 8 x 8 samples from a picture of '.', '#' and other digits: '.' is 7, '#'
// is 15, a hex digit its colour.
std::vector<std::uint8_t> Samples(const char* rows) {
  std::vector<std::uint8_t> s;
  for (const char* p = rows; *p != 0; ++p) {
    if (*p == '\n' || *p == ' ') continue;
    s.push_back(*p == '.' ? 7 : *p == '#' ? 15 : static_cast<std::uint8_t>(std::stoi(std::string(1, *p), nullptr, 16)));
  }
  return s;
}

TEST(ChooseSymbol, PicksTheShapeAndTwoPaletteColoursThatFitBest) {
  struct Case {
    const char* name;
    const char* samples;
    char32_t symbol;
    std::uint8_t fg, bg;
  };
  const Case cases[] = {
      {"one colour", "........ ........ ........ ........ ........ ........ ........ ........", U' ', 7, 7},
      {"upper half", "######## ######## ######## ######## ........ ........ ........ ........", U'\u2580', 15, 7},
      {"five eighths", "........ ........ ........ ######## ######## ######## ######## ########", U'\u2585', 15, 7},
      {"a thin horizontal line", "........ ........ ........ ######## ........ ........ ........ ........", U'\u2500',
       15, 7},
      {"a thin vertical line", "...c.... ...c.... ...c.... ...c.... ...c.... ...c.... ...c.... ...c....", U'\u2502', 12,
       7},
      {"a rising diagonal", ".......# ......#. .....#.. ....#... ...#.... ..#..... .#...... #.......", U'\u2571', 15,
       7},
      {"a quadrant", "1111.... 1111.... 1111.... 1111.... ........ ........ ........ ........", U'\u2598', 1, 7},
      {"a third colour counts as paper", "######## ######## ######## ######## ....4... ........ ........ ........",
       U'\u2580', 15, 7},
  };
  for (const Case& c : cases) {
    const auto s = Samples(c.samples);
    ASSERT_EQ(s.size(), 64u) << c.name;
    const host::SymbolCell got = host::ChooseSymbol(s.data(), 8);
    EXPECT_EQ(got, (host::SymbolCell{c.symbol, c.fg, c.bg}))
        << c.name << ": got U+" << std::hex << static_cast<unsigned>(got.symbol) << std::dec << " " << int{got.fg}
        << " on " << int{got.bg};
  }
}

TEST(ChooseSymbol, FineWigglesTakeBrailleDotsAndStraightLinesTheirLines) {
  // A coastline's wiggle through the cell: no block or line follows it; the
  // dots set are those of the 4 x 2 regions holding two ink samples.
  const auto wiggle = Samples("........ ..#..... .#.#.... #...#..# .....##. ........ ........ ........");
  const host::SymbolCell got = host::ChooseSymbol(wiggle.data(), 8);
  EXPECT_EQ(got, (host::SymbolCell{U'\u2832', 15, 7})) << "got U+" << std::hex << static_cast<unsigned>(got.symbol);
  // A straight line stays a line, however thin.
  const auto line = Samples("........ ........ ######## ........ ........ ........ ........ ........");
  EXPECT_LT(host::ChooseSymbol(line.data(), 8).symbol, U'\u2800');
}

TEST(ChooseDots, LinesOfAMapAreDotsOnItsGround) {
  // Ground: blue (1) and black (0); coasts light green (a), a track yellow (e).
  constexpr std::uint16_t kGround = (1u << 0) | (1u << 1);
  struct Case {
    const char* name;
    const char* samples;
    host::SymbolCell want;
  };
  const Case cases[] = {
      {"a coast through the sea: a dot where its 4 x 2 samples hold any of it",
       "11111111 1aa11111 111a1111 1111a111 11111aa1 11111111 11111111 11111111",
       {U'\u2833', 10, 1}},
      {"coasts over half the cell stay dots on the sea",
       "aaaaaaaa 11111111 aaaaaaaa 11111111 aaaaaaaa 11111111 aaaaaaaa 11111111",
       {U'\u28FF', 10, 1}},
      {"night beside the sea is ground: a blank on the larger",
       "00000111 00000111 00000111 00000111 00000111 00000111 00000111 00000111",
       {U' ', 0, 0}},
      {"a track across the night and the sea, in its colour on the night",
       "e0000111 0e000111 00e00111 000e0111 0000e111 00000e11 000001e1 0000011e",
       {U'\u28A3', 14, 0}},
  };
  for (const Case& c : cases) {
    const auto s = Samples(c.samples);
    const host::SymbolCell got = host::ChooseDots(s.data(), 8, kGround);
    EXPECT_EQ(got, c.want) << c.name << ": got U+" << std::hex << static_cast<unsigned>(got.symbol) << std::dec << " "
                           << int{got.fg} << " on " << int{got.bg};
  }
  // The ground of a rectangle: the colours of a tenth of it or more.
  std::vector<std::uint8_t> map(10 * 10, 1);
  for (int i = 0; i < 12; ++i) map[static_cast<std::size_t>(i)] = 0;
  for (int i = 50; i < 53; ++i) map[static_cast<std::size_t>(i)] = 10;
  EXPECT_EQ(host::GroundColours(map.data(), 10, 0, 0, 9, 9), kGround);
  EXPECT_EQ(host::GroundColours(map.data(), 10, 0, 5, 9, 9), 1u << 1) << "its lower half";
}

TEST(ChooseGraphicsOutput, PrefersTrueColourImagesThenSixelThenSymbols) {
  struct Case {
    host::GraphicsCapabilities caps;
    GraphicsOutput want;
    bool ask;
  };
  const Case cases[] = {
      {{false, false, false}, GraphicsOutput::Symbols, true}, {{false, false, true}, GraphicsOutput::Sixel, false},
      {{false, true, true}, GraphicsOutput::Iterm2, false},   {{true, true, true}, GraphicsOutput::Kitty, false},
      {{true, false, false}, GraphicsOutput::Kitty, false},
  };
  for (const Case& c : cases) {
    const std::string caps =
        std::string(c.caps.kitty ? "kitty " : "") + (c.caps.iterm2 ? "iterm2 " : "") + (c.caps.sixel ? "sixel" : "");
    EXPECT_EQ(host::ChooseGraphicsOutput(c.caps), c.want) << caps;
    EXPECT_EQ(host::WorthAskingForSixel(c.caps), c.ask) << caps;
  }
}

// The decoder reads the answer (its table of recorded answers is in
// keydecode_test); the presenter looks for feature 4 after the class.
TEST(DeviceAttributes, FeatureFourAfterTheClassIsSixel) {
  struct Case {
    std::vector<int> params;
    bool sixel;
  };
  const Case cases[] = {
      {{63, 1, 2, 4, 6, 9, 15, 22}, true},
      {{64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28}, false},
      {{1, 2}, false},
      {{6}, false},
      // Class 4 (a VT132) is not the sixel feature.
      {{4, 6}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::AnswerHasSixel(c.params), c.sixel) << ::testing::PrintToString(c.params);
  }
}

// --- Text in symbols -----------------------------------------------------------

using testing_support::MakeRun;

// Row r of a placement as text, '.' for cells without a character.
std::string RowText(const host::TextPlacement& p, int columns, int r, int from, int count) {
  std::string out;
  for (int c = from; c < from + count; ++c) {
    const char32_t s = p.symbol[static_cast<std::size_t>(r * columns + c)];
    out += s == 0 ? '.' : s < 0x80 ? static_cast<char>(s) : '?';
  }
  return out;
}

TEST(PlaceTextRuns, ACharacterPerCellFromTheNearestCellInTheRowOfMostPixels) {
  // 80 x 25: cells of 8 x 14 page pixels. Text at y 100 covers page rows
  // 100..107, all in cell row 7 (98..111); x 104 is cell 13 exactly, x 109
  // is nearest to cell 14 (112).
  const std::vector<pc::TextRun> runs = {MakeRun(104, 100, 15, "e = 0.50"), MakeRun(109, 300, 12, "2a")};
  const host::TextPlacement p = host::PlaceTextRuns(runs, 80, 25);
  EXPECT_EQ(RowText(p, 80, 7, 12, 10), ".e = 0.50.") << "the run's blanks too, and nothing beside it";
  EXPECT_EQ(RowText(p, 80, 21, 13, 4), ".2a.");
  EXPECT_EQ(p.colour[7 * 80 + 13], 15);
  EXPECT_EQ(p.colour[21 * 80 + 14], 12);
  EXPECT_EQ(p.shown, (std::vector<std::size_t>{0, 1}));
}

TEST(PlaceTextRuns, ASubscriptStaysWithItsLetterAndALineWithoutRoomMovesToTheNearestFreeRow) {
  const std::vector<pc::TextRun> runs = {// "r" with a subscript "p" drawn 3 pixels lower in the blank after it.
                                         MakeRun(400, 100, 14, "r  = a*(1 - e)"), MakeRun(408, 103, 14, "p"),
                                         // A line 8 pixels below the first falls in its row too: it moves
                                         // to the nearest row with room, the one below.
                                         MakeRun(400, 106, 14, "second line"),
                                         // Past the right edge: moved inside.
                                         MakeRun(600, 200, 14, "ABCDEF"),
                                         // "v" with its subscript "p" drawn 4 pixels lower right after it,
                                         // where the cell rows part: the subscript follows its letter.
                                         MakeRun(100, 150, 15, "v"), MakeRun(108, 158, 15, "p")};
  const host::TextPlacement p = host::PlaceTextRuns(runs, 80, 25);
  EXPECT_EQ(RowText(p, 80, 7, 50, 14), "rp = a*(1 - e)");
  EXPECT_EQ(RowText(p, 80, 8, 50, 11), "second line");
  EXPECT_EQ(RowText(p, 80, 14, 74, 6), "ABCDEF");
  int v_row = -1;
  for (int r = 0; r < 25; ++r)
    if (p.symbol[static_cast<std::size_t>(r * 80 + 13)] == U'v') v_row = r;
  ASSERT_GE(v_row, 0);
  EXPECT_EQ(RowText(p, 80, v_row, 12, 3), ".vp");
  EXPECT_EQ(p.shown, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
}

TEST(PlaceTextRuns, EveryLineOfAParagraphHasARowOfItsOwnInOrderWithoutGaps) {
  std::vector<pc::TextRun> runs;
  for (int y = 208; y < 340; y += 10) runs.push_back(MakeRun(16, y, 11, "explanation line"));
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{133, 50}, std::pair{160, 60}}) {
    const host::TextPlacement p = host::PlaceTextRuns(runs, columns, rows);
    EXPECT_EQ(p.shown.size(), runs.size()) << rows << " rows";
    std::vector<int> used;
    for (int r = 0; r < rows; ++r)
      if (p.symbol[static_cast<std::size_t>(r * columns) + static_cast<std::size_t>(2 * columns / 80 + 1)] == U'x')
        used.push_back(r);
    ASSERT_EQ(used.size(), runs.size()) << rows << " rows";
    EXPECT_EQ(used.back() - used.front() + 1, static_cast<int>(runs.size())) << rows << " rows: no blank rows inside";
  }
}

TEST(PlaceTextRuns, OverANarrowPictureAParagraphAtTheFootMovesUpToKeepItsOrder) {
  // Fourteen lines 10 pixels apart at the foot of the page, each ending in
  // its own letter: they need more rows than lie below the first line's
  // own, and the paragraph moves up rather than its last lines above it.
  std::vector<pc::TextRun> runs;
  for (int y = 208, i = 0; y < 340; y += 10, ++i)
    runs.push_back(MakeRun(16, y, 11, std::string("explanation line ") + static_cast<char>('A' + i)));
  struct Grid {
    int columns, rows;
    host::PictureSpan picture;
  };
  for (const Grid& g : {Grid{80, 25, {4, 72}}, Grid{80, 24, {5, 69}}, Grid{80, 20, {8, 64}}}) {
    const host::TextPlacement p = host::PlaceTextRuns(runs, g.columns, g.rows, g.picture);
    EXPECT_EQ(p.shown.size(), runs.size()) << g.rows << " rows";
    std::vector<int> row_of(runs.size(), -1);
    for (int r = 0; r < g.rows; ++r)
      for (int c = 1; c < g.columns; ++c) {
        const char32_t s = p.symbol[static_cast<std::size_t>(r * g.columns + c)];
        if (s >= U'A' && s < U'A' + runs.size() && p.symbol[static_cast<std::size_t>(r * g.columns + c - 1)] == U' ')
          row_of[s - U'A'] = r;
      }
    for (std::size_t i = 1; i < runs.size(); ++i)
      EXPECT_EQ(row_of[i], row_of[i - 1] + 1) << g.rows << " rows: line " << i << " right after the one before";
  }
}

TEST(PlaceTextRuns, RunsOnTheSamePixelRowsShareACellRow) {
  // A label, its value and its unit drawn apart on the same pixel rows
  // 59..66, which two cell rows of 7 pixels share at 50 rows: "~" has its
  // pixels in the upper one, "_" and "." in the lower.
  const std::vector<pc::TextRun> runs = {MakeRun(456, 59, 11, "~"), MakeRun(480, 59, 15, "  ...._"),
                                         MakeRun(584, 59, 11, "__")};
  const host::TextPlacement p = host::PlaceTextRuns(runs, 133, 50);
  std::vector<int> rows_of(3, -1);
  for (int r = 0; r < 50; ++r)
    for (int c = 0; c < 133; ++c) {
      const char32_t s = p.symbol[static_cast<std::size_t>(r * 133 + c)];
      if (s == U'~') rows_of[0] = r;
      if (s == U'.') rows_of[1] = r;
      if (s == U'_' && c > 115) rows_of[2] = r;
    }
  EXPECT_NE(rows_of[0], -1);
  EXPECT_EQ(rows_of[1], rows_of[0]);
  EXPECT_EQ(rows_of[2], rows_of[0]);
}

TEST(PlaceTextRuns, OverANarrowPictureRunsStartAtTheirScaledPlaceAndMoveRightOnlyWhereTheyMeet) {
  // A graphics bar of five items two characters apart, the highlighted one
  // drawn last, over a picture 69 cells wide from column 5 of 80 (6-pixel
  // cells): a character is wider than the page's scaled glyph.
  const std::vector<pc::TextRun> runs = {MakeRun(16, 300, 7, "All_about <a>"), MakeRun(256, 300, 7, "All_about <p>"),
                                         MakeRun(376, 300, 7, "All_about <r>"), MakeRun(496, 300, 7, "<Q>uit"),
                                         MakeRun(136, 300, 15, "All_about <e>")};
  const host::TextPlacement p = host::PlaceTextRuns(runs, 80, 24, {5, 69});
  ASSERT_EQ(p.shown.size(), runs.size()) << "every item shows";
  const int row = 300 * 24 / 350;
  // The first item from its scaled place in the picture, not from the
  // terminal's edge; the others after it on the same row, in order, one
  // blank apart (the gaps are the runs' paper).
  EXPECT_EQ(RowText(p, 80, row, 0, 80),
            "......."
            "All_about <a> All_about <e> All_about <p> All_about <r> <Q>uit"
            "...........");
  EXPECT_EQ(p.colour[static_cast<std::size_t>(row * 80 + 7 + 14)], 15) << "the highlight keeps its colour";
  // A run alone keeps its scaled place: x 480 is cell 5 + 51.75.
  const host::TextPlacement alone = host::PlaceTextRuns({MakeRun(480, 120, 15, "rp")}, 80, 24, {5, 69});
  EXPECT_EQ(RowText(alone, 80, 120 * 24 / 350, 56, 4), ".rp.");
}

TEST(PlaceTextRuns, ALineCentredOnThePageStaysCentred) {
  // "Hit Any Key to Continue..." centred on x 320, 26 characters.
  const std::vector<pc::TextRun> runs = {MakeRun(320 - 13 * 8, 280, 11, "Hit Any Key to Continue...")};
  for (const int columns : {80, 133, 160}) {
    const host::TextPlacement p = host::PlaceTextRuns(runs, columns, 50);
    int first = -1, last = -1;
    for (int c = 0; c < columns; ++c) {
      if (p.symbol[static_cast<std::size_t>(40 * columns + c)] == 0) continue;
      if (first < 0) first = c;
      last = c;
    }
    EXPECT_LE(std::abs(first - (columns - 1 - last)), 1) << columns << " columns: " << first << ".." << last;
  }
}

TEST(PlaceTextRuns, GlyphsShowAsTheirCharacters) {
  pc::TextRun nu = MakeRun(200, 50, 11, " ");
  nu.chars[0] = {{0x18, 0x0C, 0xC6, 0x63, 0x33, 0x1B, 0x0E, 0x08}, 0, U'\u03BD'};
  const std::vector<pc::TextRun> runs = {nu, MakeRun(300, 50, 11, "\xEA")};
  const host::TextPlacement p = host::PlaceTextRuns(runs, 80, 25);
  EXPECT_EQ(p.symbol[3 * 80 + 25], U'\u03BD');
  EXPECT_EQ(p.symbol[3 * 80 + 38], U'\u03A9') << "code page 437's 234";
}

TEST(EraseGlyphs, PaintsTheGlyphsInTheColourAroundThem) {
  std::vector<std::uint8_t> page(640 * 350, 7);
  for (int x = 0; x < 640; ++x) page[static_cast<std::size_t>(103 * 640 + x)] = 1;  // a line through the text
  const std::vector<pc::TextRun> runs = {MakeRun(104, 100, 15, "AB"), MakeRun(200, 100, 15, "CD")};
  // Draw both runs' glyphs.
  for (const pc::TextRun& r : runs)
    for (std::size_t i = 0; i < r.chars.size(); ++i)
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          if (r.chars[i].glyph[static_cast<std::size_t>(y)] & (0x80 >> x))
            page[static_cast<std::size_t>((r.top + y) * 640 + r.x + static_cast<int>(i) * 8 + x)] = 15;
  host::EraseGlyphs(page, runs, {0});
  int white_first = 0, white_second = 0;
  for (int y = 100; y < 108; ++y)
    for (int x = 0; x < 16; ++x) {
      white_first += page[static_cast<std::size_t>(y * 640 + 104 + x)] == 15;
      white_second += page[static_cast<std::size_t>(y * 640 + 200 + x)] == 15;
    }
  EXPECT_EQ(white_first, 0);
  EXPECT_GT(white_second, 10) << "only the runs given";
  EXPECT_EQ(page[static_cast<std::size_t>(103 * 640 + 110)], 1) << "the line off the glyph stays";
}

}  // namespace

namespace {

TEST(TerminalColours, EightAndSixteenColourTerminalsShowEachRegisterAsOneFixedNearestColour) {
  const auto colours = host::PaletteColours(pc::kDefaultPalette);
  struct Case {
    host::ColourDepth depth;
    int reg;
    int ansi;  // the terminal colour it shows as
  };
  const Case cases[] = {
      // ANSI 3 is xterm's dark yellow (205, 205, 0): brown is nearer red.
      {host::ColourDepth::Sixteen, 6, 1},   {host::ColourDepth::Eight, 6, 1},   {host::ColourDepth::Sixteen, 14, 11},
      {host::ColourDepth::Eight, 14, 3},    {host::ColourDepth::Sixteen, 8, 8}, {host::ColourDepth::Eight, 8, 0},
      {host::ColourDepth::Sixteen, 13, 13}, {host::ColourDepth::Eight, 13, 5},  {host::ColourDepth::Sixteen, 15, 15},
      {host::ColourDepth::Eight, 15, 7},    {host::ColourDepth::Sixteen, 1, 4},
  };
  for (const Case& c : cases) {
    const auto shown = host::ShownColoursFor(colours, c.depth);
    const auto cell = host::CellColoursFor(colours, c.depth);
    const auto r = static_cast<std::size_t>(c.reg);
    EXPECT_EQ(shown[r], host::kTerminalAnsiColours[static_cast<std::size_t>(c.ansi)])
        << "register " << c.reg << " at depth " << static_cast<int>(c.depth);
    // Handed to the screen library as the colour it sends as that ANSI
    // number, as foreground and as background.
    EXPECT_EQ(host::ForegroundFor(cell[r], c.depth).number, c.ansi % (c.depth == host::ColourDepth::Eight ? 8 : 16));
    EXPECT_FALSE(host::ForegroundFor(cell[r], c.depth).bold);
    EXPECT_EQ(host::BackgroundFor(cell[r], c.depth).number, c.ansi);
  }
  // True colour and 256 colours: the registers' own colours.
  EXPECT_EQ(host::CellColoursFor(colours, host::ColourDepth::Direct), colours);
  EXPECT_EQ(host::ShownColoursFor(colours, host::ColourDepth::Palette256), colours);
}

// On 8 and 16 colours the terminal colours are chosen for the page: every
// pair of registers that meets is clearly apart in xterm's palette where
// any choice allows it, large areas keep their nearest colour, and pairs
// the nearest colours show apart are left alone.
TEST(TerminalColours, APageKeepsWhatMeetsApartOnFewColours) {
  const auto colours = host::PaletteColours(pc::kDefaultPalette);
  struct Part {
    int x0, y0, x1, y1;  // inclusive
    std::uint8_t colour;
  };
  struct Case {
    const char* name;
    std::vector<Part> parts;  // drawn in order over black
    int panel;                // the register of the largest area
  };
  const Case cases[] = {
      {"white lines on the light grey panel",
       {{0, 0, 639, 199, 7}, {10, 100, 600, 100, 15}, {300, 10, 300, 190, 15}},
       7},
      {"light cyan on cyan", {{0, 0, 639, 349, 3}, {20, 20, 300, 27, 11}}, 3},
      {"yellow and light cyan on blue, light red too",
       {{0, 0, 639, 349, 1}, {10, 10, 200, 17, 14}, {10, 30, 200, 37, 11}, {10, 50, 200, 57, 12}},
       1},
      {"the graphics bar: a light grey highlight with blue text beside white labels on blue",
       {{0, 0, 639, 349, 1},
        {0, 330, 639, 349, 1},
        {100, 332, 180, 346, 7},
        {110, 335, 170, 342, 1},
        {200, 335, 260, 342, 15},
        {300, 335, 360, 342, 15}},
       1},
  };
  for (const host::ColourDepth depth : {host::ColourDepth::Eight, host::ColourDepth::Sixteen}) {
    const int count = depth == host::ColourDepth::Eight ? 8 : 16;
    for (const Case& c : cases) {
      Page page(host::kPageWidthPx, host::kPageHeightPx, 0);
      for (const Part& p : c.parts)
        for (int y = p.y0; y <= p.y1; ++y)
          for (int x = p.x0; x <= p.x1; ++x) page.at(x, y) = p.colour;
      const host::Meetings m = host::CountMeetings(page.px);
      const auto chosen = host::TerminalColoursFor(colours, depth, &m);
      const auto nearest = host::TerminalColoursFor(colours, depth);
      for (int a = 0; a < 16; ++a) {
        EXPECT_LT(chosen[static_cast<std::size_t>(a)], count);
        for (int b = a + 1; b < 16; ++b) {
          if (m.Between(a, b) == 0) continue;
          EXPECT_TRUE(host::AnsiApart(chosen[static_cast<std::size_t>(a)], chosen[static_cast<std::size_t>(b)]))
              << c.name << " on " << count << " colours: registers " << a << " and " << b << " shown as "
              << int{chosen[static_cast<std::size_t>(a)]} << " and " << int{chosen[static_cast<std::size_t>(b)]};
        }
      }
      EXPECT_EQ(chosen[static_cast<std::size_t>(c.panel)], nearest[static_cast<std::size_t>(c.panel)])
          << c.name << " on " << count << " colours: the panel keeps its colour";
    }
  }
  // Where the nearest colours keep everything apart, they stay.
  Page page(host::kPageWidthPx, host::kPageHeightPx, 1);
  for (int x = 0; x < 640; ++x) page.at(x, 100) = 14;
  const host::Meetings m = host::CountMeetings(page.px);
  EXPECT_EQ(host::TerminalColoursFor(colours, host::ColourDepth::Eight, &m),
            host::TerminalColoursFor(colours, host::ColourDepth::Eight));
}

}  // namespace
