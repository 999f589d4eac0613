#include "host/graphics_text.h"

#include <algorithm>
#include <bit>

#include "host/graphics_fit.h"
#include "host/terminal_cp437.h"

namespace host {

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

}  // namespace host
