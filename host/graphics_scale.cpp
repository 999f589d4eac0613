#include "host/graphics_scale.h"

#include <algorithm>
#include <cstddef>

namespace host {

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

}  // namespace host
