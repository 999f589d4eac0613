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
class PageScaler {
 public:
  // The ways a row is scaled across, all giving the same picture: Best is
  // the quickest the processor has; Gather chooses for sixteen output
  // pixels at once from the source pixels each reaches (SSSE3, or
  // thirty-two with AVX2); Edges chooses pixel by pixel where the source
  // row has an edge. Gather32 also chooses between two rows down
  // thirty-two pixels at a time.
  enum class Path { Best, Gather32, Gather16, Edges };
  // Scales by `path` from now on; false (nothing changed) where the
  // processor lacks it.
  bool UsePath(Path path);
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
  // Per group of sixteen output pixels across (pixels 16 g to 16 g + 15):
  // the first and last source pixel its choices read (source to last),
  // and how many other pixels of its run an output pixel may choose
  // instead of the heaviest (kFallback where a window of 32 source pixels
  // from `source` does not hold them all, or there are more than
  // kCandidates).
  static constexpr std::uint8_t kFallback = 0xFF;
  static constexpr int kCandidates = 2;
  // Shuffle masks that gather from the window: the pick (the heaviest),
  // the pixels just before and after the run, and the candidates, each as
  // two rows (from the window's first and second sixteen pixels); then the
  // candidates' strength (0xFF where the candidate counts). The groups go
  // in pairs: each row holds the sixteen bytes of the even group, then
  // those of the odd one.
  static constexpr int kMaskRows = 2 * (3 + kCandidates) + kCandidates;
  struct Groups {
    int from = -1, to = -1;
    std::vector<int> source, last;
    std::vector<std::uint8_t> candidates;
    std::vector<std::uint8_t> masks;  // kMaskRows * 32 bytes a pair, aligned
    std::size_t offset = 0;           // of the first pair in `masks`
    const std::uint8_t* Pair(std::size_t g) const { return masks.data() + offset + g / 2 * kMaskRows * 32; }
  };
  void PrepareGroups();
  // Checks the sizes and prepares the maps; false (out cleared) where they
  // do not fit.
  bool Begin(int width_px, int height_px, int stride_px, int out_width_px, int out_height_px, int cell_width_px,
             int cell_height_px, std::vector<std::uint8_t>& out);
  // Source pixels in the colours they show.
  class Shown;
  // Output columns [ox0, ox1) of a row scaled across: the source columns
  // they reach (xs0 to xs1), with one beyond each end (xm0 to xm1), and the
  // runs of consecutive picks cut to them; row0 to row1 are the source
  // columns put in the colours they show (for the groups, their windows).
  struct Columns {
    int ox0 = 0, ox1 = -1, xs0 = 0, xs1 = 0, xm0 = 0, xm1 = 0, row0 = 0, row1 = 0;
    std::vector<Segment> segments;
  };
  void PlanColumns(int ox0, int ox1, Columns& plan);
  // Source row src (src[x]: pixel x) scaled across into dst[ox] for the
  // plan's columns, by the edges.
  void AcrossRow(const std::uint8_t* src, const Shown& shown, const Columns& plan, std::uint8_t* dst);
  // By the groups, `rows` source rows from src, stride apart, into dst,
  // dst_stride apart, and up to 32 bytes either side of the plan's columns.
  void GatherRows(const std::uint8_t* src, std::ptrdiff_t stride, int rows, const Shown& shown, const Columns& plan,
                  std::uint8_t* dst, std::ptrdiff_t dst_stride);
  // Output pixels [o0, o1) across one by one, from the row in the colours
  // it shows (row[x]: pixel x).
  void PickEach(const std::uint8_t* row, int o0, int o1, std::uint8_t* dst) const;
  // Output rows [oy0, oy1), w pixels from out + oy * out_stride, from the
  // rows scaled across: source row sy from rows + (sy - row0) * row_stride.
  void Down(const std::uint8_t* rows, std::size_t row_stride, int row0, int oy0, int oy1, int w, std::uint8_t* out,
            std::size_t out_stride) const;
  Axis x_, y_;
  Groups groups_;
  Path path_ = Path::Best;
  std::vector<std::uint8_t> rows_;       // source rows scaled across
  Columns plan_;                         // the columns being scaled
  std::vector<std::uint8_t> shown_row_;  // a source row in the colours it shows
  std::vector<std::uint8_t> tails_;      // the ends of the source rows, 64 bytes each, for the windows past them
};

}  // namespace host
