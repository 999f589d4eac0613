// The indexed page scaled to the picture's pixels keeping its ink.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/graphics_fit.h"

namespace host {

// Scales a page of palette indices to a picture of palette indices, cell by
// cell, keeping ink: within each cell the colour covering most of it is the
// paper, and an output pixel shows the strongest other colour (ink) it
// covers when that covers at least a twentieth of it, else the paper. So a
// one-pixel line or glyph stroke keeps its colour at every size, and no
// pixel is a mixture. The weight tables are kept between calls of the same
// sizes.
class PageScaler {
 public:
  // indices: height rows of width pixels, stride_px apart; same: as from
  // SameColours. out is resized to out_width_px x out_height_px and only
  // the cells of `cells` are written (all cells when it is empty).
  void ScaleKeepingInk(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
                       const std::array<std::uint8_t, 16>& same, int out_width_px, int out_height_px, int cell_width_px,
                       int cell_height_px, std::vector<std::uint8_t>& out, CellRect cells = {});

 private:
  static bool SizesFit(int width_px, int height_px, int out_width_px, int out_height_px);
  // Each output pixel's run of source pixels and their integer weights; the
  // weights of a run add up to the source size.
  struct Axis {
    int from = -1, to = -1;   // source and output sizes the table is for
    std::vector<int> first;   // first source pixel of each output pixel
    std::vector<int> count;   // number of source pixels
    std::vector<int> offset;  // start of its weights in weight
    std::vector<int> weight;
  };
  static void Prepare(Axis& axis, int from, int to);
  Axis x_, y_;
};

}  // namespace host
