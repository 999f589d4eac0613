// The indexed page scaled to the picture's pixels keeping its ink.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/graphics_fit.h"

namespace host {

// Scales a page of palette indices to a picture of palette indices keeping
// ink, one axis after the other: an output pixel covers a run of source
// pixels; where they differ it shows the one whose colour the run's
// neighbours outside it do not have (a thin line or glyph stroke), else the
// one covering most of it. Source pixels covering less than a quarter of an
// output pixel count only when nothing else does. So a one-pixel line keeps
// its colour at every size, and no pixel is a mixture. The map from output
// to source pixels is computed once per geometry and kept.
// Copies n palette indices keeping their low four bits (0..15).
void MaskCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);

class PageScaler {
 public:
  // indices: height rows of width pixels, stride_px apart; same: as from
  // SameColours. out is resized to out_width_px x out_height_px and only
  // the cells of `cells` (cell_width_px x cell_height_px pixels each) are
  // written (all cells when it is empty).
  void ScaleKeepingInk(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
                       const std::array<std::uint8_t, 16>& same, int out_width_px, int out_height_px, int cell_width_px,
                       int cell_height_px, std::vector<std::uint8_t>& out, CellRect cells = {});

 private:
  static bool SizesFit(int width_px, int height_px, int out_width_px, int out_height_px);
  // Per output pixel: its run of source pixels, and which of them cover at
  // least a quarter of it; `heaviest` is the one covering most.
  struct Segment {
    int out, source, length;
  };
  struct Axis {
    int from = -1, to = -1;              // source and output sizes the map is for
    std::vector<int> first;              // first source pixel of each output pixel
    std::vector<std::uint8_t> count;     // number of source pixels (1..)
    std::vector<std::uint8_t> heaviest;  // offset in the run
    std::vector<std::uint32_t> strong;   // bit k: pixel k of the run counts
    std::vector<int> pick;               // first + heaviest
    // Per source pixel b: the output pixels whose run holds b and b + 1
    // and whose choice they can change.
    std::vector<int> edge_lo, edge_hi;
    // The above per output pixel in one place, with the pixels just
    // outside its run (those at the edges repeat outward), for the choice
    // across; and edge_lo and edge_hi as pairs.
    struct Run {
      int first, before, after;
      std::uint32_t strong;
      std::uint8_t count, heaviest;
    };
    std::vector<Run> runs;
    std::vector<std::pair<int, int>> edges;
    // Per source pixel x, bit i: an edge between source pixels x + i and
    // x + i + 1 can change a choice (i from 0 to 15).
    std::vector<std::uint16_t> choice;
    // The picks as runs of consecutive source pixels, and each output
    // pixel's run.
    std::vector<Segment> segments;
    std::vector<std::size_t> segment_of;
  };
  static void Prepare(Axis& axis, int from, int to);
  // Checks the sizes and prepares the maps; false (out cleared) where they
  // do not fit.
  bool Begin(int width_px, int height_px, int stride_px, int out_width_px, int out_height_px, int cell_width_px,
             int cell_height_px, std::vector<std::uint8_t>& out);
  // Source pixels in the colours they show.
  class Shown;
  // Output columns [ox0, ox1) of a row scaled across: the source columns
  // they reach (xs0 to xs1), with one beyond each end (xm0 to xm1), and the
  // runs of consecutive picks cut to them.
  struct Columns {
    int ox0 = 0, ox1 = -1, xs0 = 0, xs1 = 0, xm0 = 0, xm1 = 0;
    std::vector<Segment> segments;
  };
  void PlanColumns(int ox0, int ox1, Columns& plan);
  // Source row src (src[x]: pixel x) scaled across into dst[ox] for the
  // plan's columns, and up to 16 bytes beyond them.
  void AcrossRow(const std::uint8_t* src, const Shown& shown, const Columns& plan, std::uint8_t* dst);
  // Output rows [oy0, oy1), w pixels from out + oy * out_stride, from the
  // rows scaled across: source row sy from rows + (sy - row0) * row_stride.
  void Down(const std::uint8_t* rows, std::size_t row_stride, int row0, int oy0, int oy1, int w, std::uint8_t* out,
            std::size_t out_stride) const;
  Axis x_, y_;
  std::vector<std::uint8_t> rows_;       // source rows scaled across
  Columns plan_;                         // the columns being scaled
  std::vector<std::uint8_t> shown_row_;  // a source row in the colours it shows
};

}  // namespace host
