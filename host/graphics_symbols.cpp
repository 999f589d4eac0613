#include "host/graphics_symbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace host {

namespace {

// The bit of each braille dot, by its row (of 4) and column (of 2).
constexpr int kDotBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};

// 8 x 8 shapes as 64-bit masks: bit row * 8 + column, row 0 at the top.
constexpr std::uint64_t Rows(int from, int to) {
  std::uint64_t m = 0;
  for (int r = from; r <= to; ++r) m |= 0xFFull << (8 * r);
  return m;
}
constexpr std::uint64_t Columns(int from, int to) {
  std::uint64_t m = 0;
  for (int r = 0; r < 8; ++r)
    for (int c = from; c <= to; ++c) m |= 1ull << (8 * r + c);
  return m;
}
constexpr std::uint64_t Box(int row0, int row1, int col0, int col1) { return Rows(row0, row1) & Columns(col0, col1); }
constexpr std::uint64_t Diagonal(bool rising) {
  std::uint64_t m = 0;
  for (int r = 0; r < 8; ++r) m |= 1ull << (8 * r + (rising ? 7 - r : r));
  return m;
}
constexpr std::uint64_t kUL = Box(0, 3, 0, 3), kUR = Box(0, 3, 4, 7), kLL = Box(4, 7, 0, 3), kLR = Box(4, 7, 4, 7);
constexpr std::uint64_t kHLine = Rows(3, 4), kVLine = Columns(3, 4);
constexpr std::uint64_t kLeftHalf = Columns(0, 4), kRightHalf = Columns(3, 7);
constexpr std::uint64_t kTopHalf = Rows(0, 4), kBottomHalf = Rows(3, 7);

struct Shape {
  char32_t symbol;
  std::uint64_t mask;
};
// Block elements and light box-drawing lines: one cell wide in the fonts
// terminals use. Thin shapes first: they win ties, so that a thin line
// stays thin.
constexpr Shape kShapes[] = {
    {U' ', 0},
    {U'\u2500', kHLine},
    {U'\u2502', kVLine},
    {U'\u2594', Rows(0, 0)},
    {U'\u2581', Rows(7, 7)},
    {U'\u258F', Columns(0, 0)},
    {U'\u2595', Columns(7, 7)},
    {U'\u2571', Diagonal(true)},
    {U'\u2572', Diagonal(false)},
    {U'\u2573', Diagonal(true) | Diagonal(false)},
    {U'\u253C', kHLine | kVLine},
    {U'\u250C', (kHLine & kRightHalf) | (kVLine & kBottomHalf)},
    {U'\u2510', (kHLine & kLeftHalf) | (kVLine & kBottomHalf)},
    {U'\u2514', (kHLine & kRightHalf) | (kVLine & kTopHalf)},
    {U'\u2518', (kHLine & kLeftHalf) | (kVLine & kTopHalf)},
    {U'\u251C', kVLine | (kHLine & kRightHalf)},
    {U'\u2524', kVLine | (kHLine & kLeftHalf)},
    {U'\u252C', kHLine | (kVLine & kBottomHalf)},
    {U'\u2534', kHLine | (kVLine & kTopHalf)},
    {U'\u2598', kUL},
    {U'\u259D', kUR},
    {U'\u2596', kLL},
    {U'\u2597', kLR},
    {U'\u2580', Rows(0, 3)},
    {U'\u2584', Rows(4, 7)},
    {U'\u258C', Columns(0, 3)},
    {U'\u2590', Columns(4, 7)},
    {U'\u259A', kUL | kLR},
    {U'\u259E', kUR | kLL},
    {U'\u2599', kUL | kLL | kLR},
    {U'\u259B', kUL | kUR | kLL},
    {U'\u259C', kUL | kUR | kLR},
    {U'\u259F', kUR | kLL | kLR},
    {U'\u2582', Rows(6, 7)},
    {U'\u2583', Rows(5, 7)},
    {U'\u2585', Rows(3, 7)},
    {U'\u2586', Rows(2, 7)},
    {U'\u2587', Rows(1, 7)},
    {U'\u258E', Columns(0, 1)},
    {U'\u258D', Columns(0, 2)},
    {U'\u258B', Columns(0, 4)},
    {U'\u258A', Columns(0, 5)},
    {U'\u2589', Columns(0, 6)},
};

// How many samples of a mask lie in each row and each column.
struct Spread {
  std::array<int, 8> rows{}, columns{};
  int total = 0;
};
Spread SpreadOf(std::uint64_t mask) {
  Spread s;
  for (int r = 0; r < 8; ++r) {
    const auto row = static_cast<unsigned>((mask >> (8 * r)) & 0xFF);
    s.rows[static_cast<std::size_t>(r)] = std::popcount(row);
    for (int c = 0; c < 8; ++c) s.columns[static_cast<std::size_t>(c)] += (row >> c) & 1;
  }
  s.total = std::popcount(mask);
  return s;
}
// The distance, in samples moved by one row or column, between two spreads
// of ink taken as shares of ink_total: the sum of the differences of their
// running shares.
int Distance(const std::array<int, 8>& a, const std::array<int, 8>& b, int a_total, int b_total) {
  if (a_total == 0 || b_total == 0) return 0;
  long sum = 0, run_a = 0, run_b = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    run_a += a[i];
    run_b += b[i];
    sum += std::labs(run_a * b_total - run_b * a_total);
  }
  return static_cast<int>(sum / b_total);
}

}  // namespace

SymbolCell ChooseSymbol(const std::uint8_t* samples, int stride) {
  std::array<int, 16> count{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) ++count[samples[r * stride + c] & 15];
  std::size_t paper = 0;
  for (std::size_t i = 1; i < 16; ++i)
    if (count[i] > count[paper]) paper = i;
  std::size_t ink = paper;
  for (std::size_t i = 0; i < 16; ++i)
    if (i != paper && count[i] > 0 && (ink == paper || count[i] > count[ink])) ink = i;
  SymbolCell out{U' ', static_cast<std::uint8_t>(paper), static_cast<std::uint8_t>(paper)};
  if (ink == paper) return out;
  std::uint64_t ink_bits = 0, paper_bits = 0;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const std::size_t v = samples[r * stride + c] & 15;
      if (v == ink) ink_bits |= 1ull << (8 * r + c);
      if (v == paper) paper_bits |= 1ull << (8 * r + c);
    }
  }
  // The cost of showing the ink as a shape: the samples it gets wrong, how
  // much more or less ink it has, and how far its ink lies from the cell's,
  // row by row and column by column (the distance between the two spreads
  // of ink), so that a thin line is shown by the nearest thin line rather
  // than by a block or a shape across it. A cell with ink is never a blank.
  const Spread cell_ink = SpreadOf(ink_bits);
  int best = -1;
  auto cost = [&](std::uint64_t shape_ink) {
    const int total = std::popcount(shape_ink);
    const int wrong = std::popcount(shape_ink ^ ink_bits) - std::popcount(shape_ink & ~(ink_bits | paper_bits));
    const int near = wrong + std::abs(total - cell_ink.total);
    if (best >= 0 && near >= best) return near;  // the distances only add
    const Spread shape = SpreadOf(shape_ink);
    return near + Distance(cell_ink.rows, shape.rows, cell_ink.total, shape.total) +
           Distance(cell_ink.columns, shape.columns, cell_ink.total, shape.total);
  };
  for (const Shape& shape : kShapes) {
    if (shape.mask == 0) continue;
    // The shape in ink on paper, or in paper on ink.
    const int as_ink = cost(shape.mask);
    if (best < 0 || as_ink < best) {
      best = as_ink;
      out = {shape.symbol, static_cast<std::uint8_t>(ink), static_cast<std::uint8_t>(paper)};
    }
    const int as_paper = cost(~shape.mask);
    if (as_paper < best) {
      best = as_paper;
      out = {shape.symbol, static_cast<std::uint8_t>(paper), static_cast<std::uint8_t>(ink)};
    }
  }
  // Fine ink that no block or line follows well (a coastline's wiggles):
  // braille's 2 x 4 dots, ink on paper, where the best line or block misses
  // the ink by much and the dots show it clearly better. A dot stands for
  // 4 x 2 samples and is set where two of them are ink.
  auto extent = [](const std::array<int, 8>& spread) {
    int first = 8, last = -1;
    for (int i = 0; i < 8; ++i)
      if (spread[static_cast<std::size_t>(i)] > 0) {
        first = std::min(first, i);
        last = i;
      }
    return last - first + 1;
  };
  // Straight lines, their corners and crossings keep their line symbols:
  // only ink spread over three rows and columns with no long straight run.
  const int longest = std::max(*std::max_element(cell_ink.rows.begin(), cell_ink.rows.end()),
                               *std::max_element(cell_ink.columns.begin(), cell_ink.columns.end()));
  const bool curved = extent(cell_ink.rows) >= 3 && extent(cell_ink.columns) >= 3 && longest <= 4;
  if (curved && cell_ink.total <= 24 && best > 0) {
    unsigned dots = 0;
    std::uint64_t mask = 0;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 2; ++c) {
        const std::uint64_t region = Box(2 * r, 2 * r + 1, 4 * c, 4 * c + 3);
        if (std::popcount(ink_bits & region) >= 2) {
          dots |= 1u << kDotBit[r][c];
          mask |= ink_bits & region;  // a dot is small: it stands for the ink it covers
        }
      }
    if (dots != 0 && dots != 0xFF) {
      // Only where the best line or block misses the ink by much.
      const int line_cost = best;
      const int braille = cost(mask);
      if (line_cost >= 12 && 2 * braille < line_cost)
        out = {static_cast<char32_t>(0x2800 + dots), static_cast<std::uint8_t>(ink), static_cast<std::uint8_t>(paper)};
    }
  }
  return out;
}

SymbolCell ChooseDots(const std::uint8_t* samples, int stride, std::uint16_t ground) {
  std::array<int, 16> count{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) ++count[samples[r * stride + c] & 15];
  const auto is_ground = [&](std::size_t i) { return ((ground >> i) & 1u) != 0; };
  // The paper: the ground colour most of the cell has (any colour where
  // it has none).
  std::size_t paper = 16;
  for (std::size_t i = 0; i < 16; ++i)
    if (count[i] > 0 && is_ground(i) && (paper == 16 || count[i] > count[paper])) paper = i;
  if (paper == 16) paper = static_cast<std::size_t>(std::max_element(count.begin(), count.end()) - count.begin());
  const auto line = [&](std::size_t i) { return i != paper && !is_ground(i); };
  std::size_t ink = paper;
  for (std::size_t i = 0; i < 16; ++i)
    if (count[i] > 0 && line(i) && (ink == paper || count[i] > count[ink])) ink = i;
  SymbolCell out{U' ', static_cast<std::uint8_t>(paper), static_cast<std::uint8_t>(paper)};
  if (ink == paper) return out;
  unsigned dots = 0;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (line(samples[r * stride + c] & 15)) dots |= 1u << kDotBit[r / 2][c / 4];
  out.symbol = static_cast<char32_t>(0x2800 + dots);
  out.fg = static_cast<std::uint8_t>(ink);
  return out;
}

std::uint16_t GroundColours(const std::uint8_t* pixels, int stride, int x1, int y1, int x2, int y2) {
  std::array<long, 16> count{};
  long total = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) ++count[pixels[static_cast<long>(y) * stride + x] & 15];
  total = static_cast<long>(x2 - x1 + 1) * (y2 - y1 + 1);
  std::uint16_t mask = 0;
  for (std::size_t i = 0; i < 16; ++i)
    if (total > 0 && count[i] * 10 >= total) mask = static_cast<std::uint16_t>(mask | (1u << i));
  return mask;
}

}  // namespace host
