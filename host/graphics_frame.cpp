#include "host/graphics_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/png.h"
#include "host/terminal_cp437.h"
#include "pc/graphics.h"

namespace host {

const char* GraphicsOutputName(GraphicsOutput output) {
  switch (output) {
    case GraphicsOutput::Symbols:
      return "symbols";
    case GraphicsOutput::Sixel:
      return "sixel";
    case GraphicsOutput::Kitty:
      return "kitty";
    case GraphicsOutput::Iterm2:
      return "iterm2";
  }
  return "?";
}

bool WorthAskingForSixel(const GraphicsCapabilities& caps) { return !caps.kitty && !caps.iterm2 && !caps.sixel; }

GraphicsOutput ChooseGraphicsOutput(const GraphicsCapabilities& caps) {
  if (caps.kitty) return GraphicsOutput::Kitty;
  if (caps.iterm2) return GraphicsOutput::Iterm2;
  if (caps.sixel) return GraphicsOutput::Sixel;
  return GraphicsOutput::Symbols;
}

PictureLayout FitPicture(GraphicsOutput output, int area_columns, int area_rows, CellSizePx cell) {
  PictureLayout layout;
  if (area_columns <= 0 || area_rows <= 0) return layout;
  const long cw = cell.width_px > 0 ? cell.width_px : 8;
  const long ch = cell.height_px > 0 ? cell.height_px : 16;
  const bool symbols = output == GraphicsOutput::Symbols;
  // An image stays off the last row (see the header).
  const int usable_rows = !symbols && area_rows > 1 ? area_rows - 1 : area_rows;
  const long area_w = area_columns * cw, area_h = usable_rows * ch;
  int columns = area_columns, rows = usable_rows;
  if (area_w * 3 >= area_h * 4) {
    // Wider than 4:3: the full height, the width rounded to whole cells.
    columns = static_cast<int>(std::clamp((area_h * 8 + 3 * cw) / (6 * cw), 1L, static_cast<long>(area_columns)));
  } else {
    rows = static_cast<int>(std::clamp((area_w * 6 + 4 * ch) / (8 * ch), 1L, static_cast<long>(usable_rows)));
  }
  if (symbols) columns = std::max(columns, std::min(kSymbolMinColumns, area_columns));
  layout.columns = columns;
  layout.rows = rows;
  layout.column = (area_columns - columns) / 2;
  layout.row = (usable_rows - rows) / 2;
  if (symbols) {
    layout.cell_width_px = layout.cell_height_px = kSymbolSamples;
  } else {
    layout.cell_width_px = static_cast<int>(cw);
    layout.cell_height_px = static_cast<int>(ch);
  }
  layout.width_px = columns * layout.cell_width_px;
  layout.height_px = rows * layout.cell_height_px;
  return layout;
}

std::array<pc::Rgb, 16> PaletteColours(const std::array<std::uint8_t, 16>& registers) {
  std::array<pc::Rgb, 16> colours{};
  for (std::size_t i = 0; i < 16; ++i) colours[i] = pc::EgaColour(registers[i] & 63);
  return colours;
}

void PageScaler::Prepare(Axis& axis, int from, int to) {
  if (axis.from == from && axis.to == to) return;
  axis.from = from;
  axis.to = to;
  axis.first.assign(static_cast<std::size_t>(to), 0);
  axis.count.assign(static_cast<std::size_t>(to), 0);
  axis.offset.assign(static_cast<std::size_t>(to), 0);
  axis.weight.clear();
  // Output pixel o covers [o * from, (o + 1) * from) and source pixel i
  // covers [i * to, (i + 1) * to), both in units of 1 / (from * to) of the
  // picture: the overlap is source pixel i's weight in output pixel o.
  for (int o = 0; o < to; ++o) {
    const long begin = static_cast<long>(o) * from, end = begin + from;
    const int first = static_cast<int>(begin / to);
    const int last = static_cast<int>((end - 1) / to);
    axis.first[static_cast<std::size_t>(o)] = first;
    axis.count[static_cast<std::size_t>(o)] = last - first + 1;
    axis.offset[static_cast<std::size_t>(o)] = static_cast<int>(axis.weight.size());
    for (int i = first; i <= last; ++i) {
      const long lo = std::max(begin, static_cast<long>(i) * to);
      const long hi = std::min(end, static_cast<long>(i + 1) * to);
      axis.weight.push_back(static_cast<int>(hi - lo));
    }
  }
}

bool PageScaler::SizesFit(int width_px, int height_px, int out_width_px, int out_height_px) {
  // The sums below fit their words for pictures up to 8224 rows and 16
  // million pixels; the page has 350 rows and 224000 pixels.
  return width_px > 0 && height_px > 0 && out_width_px > 0 && out_height_px > 0 && height_px <= 8224 &&
         static_cast<long long>(width_px) * height_px <= 16'000'000;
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

void PageScaler::ScaleKeepingInk(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
                                 const std::array<std::uint8_t, 16>& same, int out_width_px, int out_height_px,
                                 int cell_width_px, int cell_height_px, std::vector<std::uint8_t>& out,
                                 CellRect cells) {
  if (!SizesFit(width_px, height_px, out_width_px, out_height_px) || cell_width_px <= 0 || cell_height_px <= 0) {
    out.clear();
    return;
  }
  Prepare(x_, width_px, out_width_px);
  Prepare(y_, height_px, out_height_px);
  out.resize(static_cast<std::size_t>(out_width_px) * static_cast<std::size_t>(out_height_px));
  const int cell_columns = (out_width_px + cell_width_px - 1) / cell_width_px;
  const int cell_rows = (out_height_px + cell_height_px - 1) / cell_height_px;
  if (cells.Empty()) cells = {0, cell_rows, 0, cell_columns};
  cells.row0 = std::max(cells.row0, 0);
  cells.column0 = std::max(cells.column0, 0);
  cells.row1 = std::min(cells.row1, cell_rows);
  cells.column1 = std::min(cells.column1, cell_columns);
  // An output pixel's weights add up to width * height; ink needs 1/20.
  const std::uint32_t pixel_weight = static_cast<std::uint32_t>(width_px) * static_cast<std::uint32_t>(height_px);
  const std::uint32_t ink_needs = pixel_weight / 20;
  // The colours one output pixel covers, with their weights (at most one
  // per source pixel it touches).
  struct Covered {
    int count = 0;
    std::array<std::uint8_t, 16> colour{};
    std::array<std::uint32_t, 16> weight{};
  };
  std::vector<Covered> cell(static_cast<std::size_t>(cell_width_px * cell_height_px));
  for (int cr = cells.row0; cr < cells.row1; ++cr) {
    const int cell_y = cr * cell_height_px;
    for (int cc = cells.column0; cc < cells.column1; ++cc) {
      const int cell_x = cc * cell_width_px;
      const int rows = std::min(cell_height_px, out_height_px - cell_y);
      const int columns = std::min(cell_width_px, out_width_px - cell_x);
      std::array<std::uint64_t, 16> area{};
      for (int dy = 0; dy < rows; ++dy) {
        const auto oy = static_cast<std::size_t>(cell_y + dy);
        const int* wy = &y_.weight[static_cast<std::size_t>(y_.offset[oy])];
        for (int dx = 0; dx < columns; ++dx) {
          const auto ox = static_cast<std::size_t>(cell_x + dx);
          const int* wx = &x_.weight[static_cast<std::size_t>(x_.offset[ox])];
          Covered& c = cell[static_cast<std::size_t>(dy * cell_width_px + dx)];
          c.count = 0;
          // Most pixels lie inside one colour: no weights needed.
          const std::uint8_t* first = indices + static_cast<std::ptrdiff_t>(y_.first[oy]) * stride_px + x_.first[ox];
          const std::uint8_t only = same[first[0] & 15];
          bool uniform = true;
          for (int ty = 0; ty < y_.count[oy] && uniform; ++ty) {
            const std::uint8_t* src = first + static_cast<std::ptrdiff_t>(ty) * stride_px;
            for (int tx = 0; tx < x_.count[ox]; ++tx) {
              if (same[src[tx] & 15] != only) {
                uniform = false;
                break;
              }
            }
          }
          if (uniform) {
            c.count = 1;
            c.colour[0] = only;
            c.weight[0] = pixel_weight;
            area[only] += pixel_weight;
            continue;
          }
          for (int ty = 0; ty < y_.count[oy]; ++ty) {
            const std::uint8_t* src = first + static_cast<std::ptrdiff_t>(ty) * stride_px;
            for (int tx = 0; tx < x_.count[ox]; ++tx) {
              const std::uint8_t colour = same[src[tx] & 15];
              const auto w = static_cast<std::uint32_t>(wy[ty] * wx[tx]);
              area[colour] += w;
              int k = 0;
              while (k < c.count && c.colour[static_cast<std::size_t>(k)] != colour) ++k;
              if (k == c.count) {
                c.colour[static_cast<std::size_t>(k)] = colour;
                c.weight[static_cast<std::size_t>(k)] = 0;
                ++c.count;
              }
              c.weight[static_cast<std::size_t>(k)] += w;
            }
          }
        }
      }
      std::size_t paper = 0;
      for (std::size_t i = 1; i < 16; ++i) {
        if (area[i] > area[paper]) paper = i;
      }
      for (int dy = 0; dy < rows; ++dy) {
        std::uint8_t* row_out = &out[static_cast<std::size_t>(cell_y + dy) * static_cast<std::size_t>(out_width_px) +
                                     static_cast<std::size_t>(cell_x)];
        for (int dx = 0; dx < columns; ++dx) {
          const Covered& c = cell[static_cast<std::size_t>(dy * cell_width_px + dx)];
          std::size_t shown = paper;
          std::uint32_t strongest = 0;
          for (int k = 0; k < c.count; ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (c.colour[i] != paper && c.weight[i] >= ink_needs && c.weight[i] > strongest) {
              strongest = c.weight[i];
              shown = c.colour[i];
            }
          }
          row_out[dx] = static_cast<std::uint8_t>(shown);
        }
      }
    }
  }
}

namespace {

// --- Symbols -----------------------------------------------------------------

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
  return out;
}

// --- Text --------------------------------------------------------------------

char32_t RunCharacter(const pc::TextRunChar& c) { return c.unicode != 0 ? c.unicode : kCp437[c.code]; }

namespace {

bool BlankGlyph(const pc::Glyph8x8& g) {
  return std::all_of(g.begin(), g.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

TextPlacement PlaceTextRuns(const std::vector<pc::TextRun>& runs, int columns, int rows) {
  TextPlacement out;
  if (columns <= 0 || rows <= 0) return out;
  const auto cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  out.symbol.assign(cells, 0);
  out.colour.assign(cells, 0);
  // Cells holding a blank of a run: a character of a later run may go there.
  std::vector<bool> blank(cells, false);
  std::vector<int> weight(static_cast<std::size_t>(rows));
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const pc::TextRun& run = runs[k];
    const int n = run.scale;
    // The cell row with most of the glyph pixels.
    std::fill(weight.begin(), weight.end(), 0);
    for (const pc::TextRunChar& c : run.chars) {
      for (int row = 0; row < 8; ++row) {
        const int bits = std::popcount(static_cast<unsigned>(c.glyph[static_cast<std::size_t>(row)]));
        for (int a = 0; a < n; ++a) {
          const int y = run.top + row * n + a;
          const int r = std::clamp(y * rows / kPageHeightPx, 0, rows - 1);
          weight[static_cast<std::size_t>(r)] += bits * n;
        }
      }
    }
    const auto most = std::max_element(weight.begin(), weight.end());
    if (*most == 0) continue;  // only blanks: nothing to show
    const int row = static_cast<int>(most - weight.begin());
    // The cell whose left edge is nearest the run's.
    const int first = (2 * run.x * columns + kPageWidthPx) / (2 * kPageWidthPx);
    const int count = static_cast<int>(run.chars.size());
    if (first < 0 || first + count > columns) continue;
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
    bool fits = true;
    for (int i = 0; i < count && fits; ++i) {
      const std::size_t at = base + static_cast<std::size_t>(first + i);
      if (!BlankGlyph(run.chars[static_cast<std::size_t>(i)].glyph) && out.symbol[at] != 0 && !blank[at]) fits = false;
    }
    if (!fits) continue;
    for (int i = 0; i < count; ++i) {
      const std::size_t at = base + static_cast<std::size_t>(first + i);
      const pc::TextRunChar& c = run.chars[static_cast<std::size_t>(i)];
      if (BlankGlyph(c.glyph)) {
        if (out.symbol[at] == 0) {
          out.symbol[at] = U' ';
          out.colour[at] = run.colour;
          blank[at] = true;
        }
        continue;
      }
      out.symbol[at] = RunCharacter(c);
      out.colour[at] = run.colour;
      blank[at] = false;
    }
    out.shown.push_back(k);
  }
  return out;
}

void EraseGlyphs(std::vector<std::uint8_t>& page, const std::vector<pc::TextRun>& runs,
                 const std::vector<std::size_t>& which) {
  if (page.size() < static_cast<std::size_t>(kPageWidthPx * kPageHeightPx)) return;
  for (const std::size_t k : which) {
    if (k >= runs.size()) continue;
    const pc::TextRun& run = runs[k];
    const int n = run.scale;
    for (std::size_t i = 0; i < run.chars.size(); ++i) {
      const pc::Glyph8x8& g = run.chars[i].glyph;
      const int gx = run.x + static_cast<int>(i) * 8 * n;
      if (gx < 0 || run.top < 0 || gx + 8 * n > kPageWidthPx || run.top + 8 * n > kPageHeightPx) continue;
      auto at = [&](int row, int col) -> std::uint8_t& {
        return page[static_cast<std::size_t>((run.top + row) * kPageWidthPx + gx + col)];
      };
      auto set = [&](int row, int col) { return (g[static_cast<std::size_t>(row / n)] & (0x80 >> (col / n))) != 0; };
      std::array<int, 16> count{};
      for (int row = 0; row < 8 * n; ++row)
        for (int col = 0; col < 8 * n; ++col)
          if (!set(row, col)) ++count[at(row, col) & 15];
      const auto fill = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
      for (int row = 0; row < 8 * n; ++row)
        for (int col = 0; col < 8 * n; ++col)
          if (set(row, col)) at(row, col) = fill;
    }
  }
}

bool AnswerHasSixel(const std::vector<int>& parameters) {
  // The first number is the terminal's class; the features follow it.
  return parameters.size() > 1 && std::find(parameters.begin() + 1, parameters.end(), 4) != parameters.end();
}

// --- The presenter -------------------------------------------------------------

namespace {

constexpr pc::Rgb kBlack{0, 0, 0};

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A kitty image placed at the cursor over `columns` x 1 cells, replacing
// the image of the same id (which is deleted first); the cursor stays.
std::string KittyImage(int id, const std::string& png, int columns) {
  const std::string data = Base64(png);
  std::string out = "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
  constexpr std::size_t kChunk = 4096;
  for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= data.size();
    out += "\x1b_G";
    if (at == 0) out += "a=T,f=100,q=2,C=1,i=" + std::to_string(id) + ",c=" + std::to_string(columns) + ",r=1,";
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
    if (data.empty()) break;
  }
  return out;
}

// An iTerm2 inline image over columns x rows cells.
std::string Iterm2Image(const std::string& png, int columns, int rows) {
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(columns) +
         ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:" + Base64(png) + "\a";
}

}  // namespace

PagePresenter::PagePresenter(GraphicsCapabilities environment, bool ask_terminal)
    : caps_(environment), ask_terminal_(ask_terminal) {}

void PagePresenter::Invalidate() { invalid_ = true; }

void PagePresenter::DecideOutput(GraphicsSurface& surface) {
  decided_ = true;
  if (ask_terminal_ && WorthAskingForSixel(caps_)) {
    const auto answer = surface.Query(kDeviceAttributesRequest, TerminalReply::Kind::DeviceAttributes);
    if (answer && AnswerHasSixel(answer->parameters)) caps_.sixel = true;
  }
  output_ = ChooseGraphicsOutput(caps_);
}

void PagePresenter::PrepareCellMaps() {
  // A page pixel reaches the cells its extent overlaps.
  auto map = [](int page_px, int cells, std::vector<int>& lo, std::vector<int>& hi) {
    lo.resize(static_cast<std::size_t>(page_px));
    hi.resize(static_cast<std::size_t>(page_px));
    for (int p = 0; p < page_px; ++p) {
      lo[static_cast<std::size_t>(p)] = p * cells / page_px;
      hi[static_cast<std::size_t>(p)] = std::min(cells - 1, ((p + 1) * cells + page_px - 1) / page_px - 1);
    }
  };
  map(kPageWidthPx, layout_.columns, column_lo_, column_hi_);
  map(kPageHeightPx, layout_.rows, row_lo_, row_hi_);
}

void PagePresenter::MarkChangedCells(const std::vector<std::uint8_t>& page, const std::vector<std::uint8_t>& before) {
  const auto columns = static_cast<std::size_t>(layout_.columns);
  for (int y = 0; y < kPageHeightPx; ++y) {
    const std::uint8_t* now = &page[static_cast<std::size_t>(y * kPageWidthPx)];
    const std::uint8_t* was = &before[static_cast<std::size_t>(y * kPageWidthPx)];
    if (std::memcmp(now, was, kPageWidthPx) == 0) continue;
    const int r0 = row_lo_[static_cast<std::size_t>(y)], r1 = row_hi_[static_cast<std::size_t>(y)];
    for (int x = 0; x < kPageWidthPx; ++x) {
      if (now[x] == was[x]) continue;
      const int c0 = column_lo_[static_cast<std::size_t>(x)], c1 = column_hi_[static_cast<std::size_t>(x)];
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
          changed_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)] = 1;
    }
  }
}

void PagePresenter::BlankArea(GraphicsSurface& surface, int area_columns, int area_rows) {
  const bool symbols = output_ == GraphicsOutput::Symbols;
  for (int r = 0; r < area_rows; ++r)
    for (int c = 0; c < area_columns; ++c)
      if (!symbols || !layout_.Contains(r, c)) surface.PutCell(r, c, U' ', kBlack, kBlack);
}

void PagePresenter::Present(const pc::Machine& machine, GraphicsSurface& surface) {
  const pc::GraphicsAdapter* graphics = machine.Graphics();
  if (graphics == nullptr) return;
  if (!decided_) DecideOutput(surface);

  const int area_columns = surface.ColumnsCells(), area_rows = surface.RowsCells();
  const CellSizePx cell{surface.CellWidthPx(), surface.CellHeightPx()};
  const PictureLayout layout = FitPicture(output_, area_columns, area_rows, cell);
  if (layout.Empty()) return;
  std::array<std::uint8_t, 16> palette{};
  for (int r = 0; r < 16; ++r) palette[static_cast<std::size_t>(r)] = machine.PaletteRegister(r);
  const int visual = graphics->VisualPage();
  const std::uint64_t generation = graphics->PageGeneration(visual);

  const ColourDepth depth = surface.Depth();
  const bool full = invalid_ || !sent_valid_ || !(layout == sent_layout_) || palette != sent_palette_ ||
                    area_columns != sent_columns_ || area_rows != sent_rows_ || depth != sent_depth_;
  if (!full && generation == sent_generation_ && visual == sent_visual_) {
    last_encoded_ = 0;
    return;  // the page the terminal shows
  }
  layout_ = layout;
  if (full) {
    colours_ = PaletteColours(palette);
    if (output_ == GraphicsOutput::Symbols) {
      // Cells in the terminal's colours: registers it shows alike are one.
      cell_colours_ = CellColoursFor(colours_, depth);
      same_ = SameColours(ShownColoursFor(colours_, depth));
    } else {
      cell_colours_ = colours_;
      same_ = SameColours(colours_);
    }
    PrepareCellMaps();
    BlankArea(surface, area_columns, area_rows);
  }
  const auto cells = static_cast<std::size_t>(layout_.columns) * static_cast<std::size_t>(layout_.rows);
  changed_.assign(cells, full ? 1 : 0);
  const auto pixels = graphics->PagePixels(visual);
  page_.assign(pixels.begin(), pixels.end());

  if (output_ == GraphicsOutput::Symbols) {
    PresentSymbols(*graphics, surface, full);
  } else {
    if (!full) MarkChangedCells(page_, sent_);
    PresentImage(surface, full);
  }
  if (last_encoded_ > 0) ++encodings_;
  sent_.swap(page_);
  sent_valid_ = true;
  sent_palette_ = palette;
  sent_layout_ = layout_;
  sent_columns_ = area_columns;
  sent_rows_ = area_rows;
  sent_depth_ = depth;
  sent_generation_ = generation;
  sent_visual_ = visual;
  invalid_ = false;
}

void PagePresenter::PresentSymbols(const pc::GraphicsAdapter& graphics, GraphicsSurface& surface, bool full) {
  const auto& runs = graphics.TextRuns(graphics.VisualPage());
  TextPlacement text = PlaceTextRuns(runs, layout_.columns, layout_.rows);
  EraseGlyphs(page_, runs, text.shown);
  const auto columns = static_cast<std::size_t>(layout_.columns);
  const std::size_t cells = changed_.size();
  if (full) {
    shown_.assign(cells, ShownCell{});
  } else {
    MarkChangedCells(page_, sent_);
    for (std::size_t i = 0; i < cells; ++i)
      if (text.symbol[i] != sent_text_.symbol[i] || text.colour[i] != sent_text_.colour[i]) changed_[i] = 1;
  }
  last_encoded_ = 0;
  const auto width = static_cast<std::size_t>(layout_.width_px);
  for (int r = 0; r < layout_.rows; ++r) {
    int c = 0;
    while (c < layout_.columns) {
      if (!changed_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)]) {
        ++c;
        continue;
      }
      // A run of changed cells is scaled at once.
      const int start = c;
      while (c < layout_.columns && changed_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)]) ++c;
      scaler_.ScaleKeepingInk(page_.data(), kPageWidthPx, kPageHeightPx, kPageWidthPx, same_, layout_.width_px,
                              layout_.height_px, kSymbolSamples, kSymbolSamples, picture_,
                              CellRect{r, r + 1, start, c});
      for (int k = start; k < c; ++k) {
        const std::size_t i = static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(k);
        const std::uint8_t* samples = &picture_[static_cast<std::size_t>(r * kSymbolSamples) * width +
                                                static_cast<std::size_t>(k * kSymbolSamples)];
        SymbolCell cell = ChooseSymbol(samples, layout_.width_px);
        if (text.symbol[i] != 0) {
          // The character on the cell's paper; the line pixels around it
          // give way.
          cell = {text.symbol[i], same_[text.colour[i] & 15], cell.bg};
          std::array<int, 16> count{};
          for (int y = 0; y < kSymbolSamples; ++y)
            for (int x = 0; x < kSymbolSamples; ++x)
              ++count[samples[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] & 15];
          cell.bg = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
        }
        ++last_encoded_;
        const ShownCell look{cell.symbol, cell_colours_[cell.fg], cell_colours_[cell.bg]};
        if (shown_[i] == look) continue;
        surface.PutCell(layout_.row + r, layout_.column + k, look.symbol, look.fg, look.bg);
        shown_[i] = look;
      }
    }
  }
  sent_text_ = std::move(text);
}

void PagePresenter::PresentImage(GraphicsSurface& surface, bool full) {
  const auto columns = static_cast<std::size_t>(layout_.columns);
  const int width = layout_.width_px;
  const int cell_h = layout_.cell_height_px, cell_w = layout_.cell_width_px;
  auto row_changed = [&](int r, int& c0, int& c1) {
    c0 = layout_.columns;
    c1 = 0;
    for (int c = 0; c < layout_.columns; ++c) {
      if (changed_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)]) {
        c0 = std::min(c0, c);
        c1 = c + 1;
      }
    }
    return c0 < c1;
  };
  last_encoded_ = 0;
  std::string kitty_prefix = full && output_ == GraphicsOutput::Kitty ? "\x1b_Ga=d,d=A,q=2\x1b\\" : "";
  int r = 0;
  while (r < layout_.rows) {
    int c0 = 0, c1 = 0;
    if (!row_changed(r, c0, c1)) {
      ++r;
      continue;
    }
    // A band of consecutive changed rows, with the columns any of them
    // changed in (sixel) or whole rows (kitty, iTerm2).
    const int r0 = r;
    int band_c0 = c0, band_c1 = c1;
    while (r < layout_.rows && row_changed(r, c0, c1)) {
      band_c0 = std::min(band_c0, c0);
      band_c1 = std::max(band_c1, c1);
      ++r;
    }
    if (output_ != GraphicsOutput::Sixel) {
      band_c0 = 0;
      band_c1 = layout_.columns;
    }
    const CellRect band{r0, r, band_c0, band_c1};
    scaler_.ScaleKeepingInk(page_.data(), kPageWidthPx, kPageHeightPx, kPageWidthPx, same_, layout_.width_px,
                            layout_.height_px, cell_w, cell_h, picture_, band);
    last_encoded_ += static_cast<std::size_t>(r - r0);
    const std::uint8_t* origin = &picture_[static_cast<std::size_t>(r0 * cell_h) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(band_c0 * cell_w)];
    const int band_w = (band_c1 - band_c0) * cell_w, band_h = (r - r0) * cell_h;
    switch (output_) {
      case GraphicsOutput::Sixel: {
        // In tiles of whole cells no larger than a terminal takes.
        const int tile_columns = std::max(1, kSixelMaxSidePx / cell_w);
        const int tile_rows = std::max(1, kSixelMaxSidePx / cell_h);
        for (int tr = r0; tr < r; tr += tile_rows) {
          for (int tc = band_c0; tc < band_c1; tc += tile_columns) {
            const int tile_h = std::min(tile_rows, r - tr), tile_w = std::min(tile_columns, band_c1 - tc);
            const std::uint8_t* tile =
                &picture_[static_cast<std::size_t>(tr * cell_h) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(tc * cell_w)];
            surface.SendAfterUpdate(layout_.row + tr, layout_.column + tc,
                                    sixel_.Encode(tile, tile_w * cell_w, tile_h * cell_h, width, colours_));
          }
        }
        break;
      }
      case GraphicsOutput::Kitty:
        // One image per cell row, so that a changed row replaces its own.
        for (int k = r0; k < r; ++k) {
          const std::uint8_t* row_origin =
              &picture_[static_cast<std::size_t>(k * cell_h) * static_cast<std::size_t>(width)];
          surface.SendAfterUpdate(
              layout_.row + k, layout_.column,
              kitty_prefix + KittyImage(kKittyFirstImageId + k,
                                        IndexedPngBytes(width, cell_h, row_origin, width, colours_), layout_.columns));
          kitty_prefix.clear();
        }
        break;
      case GraphicsOutput::Iterm2:
        surface.SendAfterUpdate(
            layout_.row + r0, layout_.column,
            Iterm2Image(IndexedPngBytes(band_w, band_h, origin, width, colours_), layout_.columns, r - r0));
        break;
      case GraphicsOutput::Symbols:
        break;
    }
  }
}

}  // namespace host
