// The graphics presenter: shows the machine's graphics page over the host's
// drawing surface, as symbols or as sixel, kitty or iTerm2 images, sending
// only what changed. No terminal library is used here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/graphics_colours.h"
#include "host/graphics_fit.h"
#include "host/graphics_kitty.h"
#include "host/graphics_presenter.h"
#include "host/graphics_scale.h"
#include "host/graphics_sixel.h"
#include "host/graphics_symbols.h"
#include "host/graphics_text.h"
#include "host/terminal_colour.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace host {

// The primary device attributes request; the decoder reads the answer.
inline constexpr std::string_view kDeviceAttributesRequest = "\x1b[c";
// Parameter 4 after the terminal's class announces sixel graphics.
bool AnswerHasSixel(const std::vector<int>& parameters);

// Shows the machine's visual graphics page on a GraphicsSurface: decides the
// output once (the environment's capabilities, then the terminal's device
// attributes), fits the picture into the surface's area, and sends only what
// differs from the last frame it sent: symbol cells one by one, sixel
// images of the changed cells row by row (rows changed alike as one image,
// in tiles of at most kSixelMaxSidePx), kitty images of each changed row,
// iTerm2 images of each band of changed rows. After Invalidate everything
// is sent again. Cells of the area outside the picture, and under an image,
// are black blanks.
class PagePresenter final : public GraphicsPresenter {
 public:
  // ask_terminal: whether to ask the terminal for sixel when the environment
  // names no image protocol.
  explicit PagePresenter(GraphicsCapabilities environment, bool ask_terminal = true);
  void Present(const pc::Machine& machine, GraphicsSurface& surface) override;
  void Invalidate() override;

  // Symbols: a cell as the surface holds it.
  struct ShownCell {
    char32_t symbol = 0;
    pc::Rgb fg, bg;
    bool operator==(const ShownCell&) const = default;
  };

  // Known after the first Present.
  GraphicsOutput output() const { return output_; }
  // Frames in which something was sent.
  std::uint64_t encodings() const { return encodings_; }
  // Cells (symbols) or cell rows (images) encoded by the last frame.
  std::size_t last_encoded() const { return last_encoded_; }
  // Images: the picture as scaled, its layout, and the rectangles of cells
  // the last frame encoded from it (for measuring the encoders alone).
  const std::vector<std::uint8_t>& picture() const { return picture_; }
  const PictureLayout& layout() const { return layout_; }
  const std::vector<CellRect>& last_rects() const { return last_rects_; }

 private:
  void DecideOutput(GraphicsSurface& surface);
  void PresentSymbols(const pc::GraphicsAdapter& graphics, GraphicsSurface& surface, bool full);
  // Encodes the rectangles of last_rects_.
  void PresentImage(GraphicsSurface& surface, bool full, int area_columns, int area_rows);
  // Of the runs shown as text, those whose glyphs lie in or beside a cell
  // to encode (all on a full frame), into near.
  void RunsNearChangedCells(const std::vector<pc::TextRun>& runs, const std::vector<std::size_t>& shown, bool full,
                            std::vector<std::size_t>& near);
  // Keeps the runs shown as text now; with mark, marks the cells of the
  // glyphs of those that started or stopped showing since the last frame.
  void NoteShownRuns(const std::vector<pc::TextRun>& runs, const std::vector<std::uint64_t>& ids,
                     const std::vector<std::size_t>& shown, bool mark);
  // The page's text as characters over an image (rows of area_columns).
  void SendText(GraphicsSurface& surface, const TextPlacement& text, bool full, int area_columns);
  // The colour most of a cell of the scaled picture has (row and column of
  // the picture's cells).
  int Paper(int r, int c) const;
  // The changed cells as rectangles to encode, row by row, into rects;
  // rows_whole: each changed row whole.
  void ChangedRects(bool rows_whole, std::vector<CellRect>& rects);
  void BlankArea(GraphicsSurface& surface, int area_columns, int area_rows);
  // Cells whose source pixels differ between page and before; drawn: the
  // adapter's DrawnGenerations where before is its page at generation
  // `since` (only bands drawn on since are compared), or null. take: the
  // bands that differ are copied from page into before.
  void MarkChangedCells(const std::uint8_t* page, std::uint8_t* before, const std::uint64_t* drawn, std::uint64_t since,
                        bool take);
  void PrepareCellMaps();

  GraphicsCapabilities caps_;
  bool ask_terminal_;
  bool decided_ = false;
  GraphicsOutput output_ = GraphicsOutput::Symbols;
  bool invalid_ = true;
  std::uint64_t encodings_ = 0;
  std::size_t last_encoded_ = 0;

  // What was last sent: the page as it was encoded (for symbols with the
  // glyphs of the text shown erased), its palette, layout and area.
  bool sent_valid_ = false;
  std::vector<std::uint8_t> sent_;
  std::array<std::uint8_t, 16> sent_palette_{};
  PictureLayout sent_layout_;
  int sent_columns_ = 0, sent_rows_ = 0;
  ColourDepth sent_depth_ = ColourDepth::Direct;
  std::array<std::uint8_t, 16> sent_chosen_{};  // terminal colours on 8 and 16
  std::uint64_t sent_generation_ = 0;
  int sent_visual_ = -1;
  std::vector<pc::PageRect> sent_fine_;

  PictureLayout layout_;
  std::array<pc::Rgb, 16> colours_{};       // the registers' colours
  std::array<pc::Rgb, 16> cell_colours_{};  // for symbol cells
  std::array<std::uint8_t, 16> same_{};
  std::vector<std::uint8_t> page_;          // the page being sent
  std::vector<std::uint8_t> changed_;       // per picture cell
  std::vector<int> column_lo_, column_hi_;  // per page column: the cells it reaches
  std::vector<int> row_lo_, row_hi_;        // per page row
  std::vector<int> cell_last_px_;           // per cell: see MarkChangedCells
  PageScaler scaler_;
  std::vector<std::uint8_t> picture_;  // the scaled picture
  std::vector<CellRect> last_rects_;
  std::vector<CellRect> rects_open_, rects_spans_, rects_still_;  // for ChangedRects
  std::vector<int> changed_lo_, changed_hi_;                      // for RunsNearChangedCells
  // The runs shown as text, by the adapter's id; see NoteShownRuns.
  struct ShownRun {
    std::uint64_t id;
    pc::TextRun run;
  };
  std::vector<ShownRun> shown_runs_, next_shown_runs_;
  std::vector<std::pair<std::uint64_t, std::size_t>> shown_order_;  // (id, run) shown now
  static constexpr std::size_t kNoRun = ~std::size_t{0};
  std::vector<std::size_t> started_, stopped_;    // in next_shown_runs_, shown_runs_
  std::vector<std::size_t> erased_;               // the runs whose glyphs are erased
  std::vector<std::uint8_t> row_due_, cell_due_;  // for SendText
  std::string utf8_;                              // for SendText
  // Per picture cell: Paper, kept from when the cell was last scaled.
  static constexpr std::uint8_t kPaperUnknown = 0xFF;
  std::vector<std::uint8_t> paper_;
  std::vector<ShownCell> shown_;
  pc::Rgb last_fg_{}, last_bg_{};  // the colours of the cell sent last
  // Images: the SGR sequence of a character over the picture, per
  // foreground and background register (16: black), at 17 * fg + bg.
  std::array<std::string, 17 * 17> sgr_cell_;
  TextPlacement sent_text_;
  TextPlacement next_text_;  // the text of the frame being sent
  TextPlacer placer_;
  SixelEncoder sixel_;
};

}  // namespace host
