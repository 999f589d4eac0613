// The terminal-independent half of showing the graphics page: where the
// picture sits on the terminal, the indexed page scaled keeping its ink,
// symbol cells with the page's 8 x 8 text as characters, sixel, kitty and
// iTerm2 images of the bands that changed, and the presenter that ties these
// together over the host's drawing surface. No terminal library is used here.
//
// Every colour that reaches the terminal is one of the 16 the palette
// registers select: nothing is averaged or blended.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/graphics_presenter.h"
#include "host/graphics_sixel.h"
#include "host/terminal_colour.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace host {

// The graphics page as the adapter holds it.
inline constexpr int kPageWidthPx = 640;
inline constexpr int kPageHeightPx = 350;

// How the picture reaches the terminal.
enum class GraphicsOutput { Symbols, Sixel, Kitty, Iterm2 };
const char* GraphicsOutputName(GraphicsOutput output);

// What is known about the terminal's image support.
struct GraphicsCapabilities {
  bool kitty = false;   // from the environment (terminal database)
  bool iterm2 = false;  // from the environment
  bool sixel = false;   // from the environment or the device attributes
};
// Kitty and iTerm2 images come first, then sixel; symbols work everywhere.
GraphicsOutput ChooseGraphicsOutput(const GraphicsCapabilities& caps);
// Whether asking the terminal for its device attributes could still turn up
// an image protocol (it can only add sixel).
bool WorthAskingForSixel(const GraphicsCapabilities& caps);

// The primary device attributes request; the decoder reads the answer.
inline constexpr std::string_view kDeviceAttributesRequest = "\x1b[c";
// Parameter 4 after the terminal's class announces sixel graphics.
bool AnswerHasSixel(const std::vector<int>& parameters);

// A terminal cell in terminal pixels; 0 when the terminal does not say.
struct CellSizePx {
  int width_px = 0;
  int height_px = 0;
};

// Where the picture goes and how many pixels it is made of.
struct PictureLayout {
  int column = 0, row = 0;    // top-left cell, 0-based
  int columns = 0, rows = 0;  // size in cells; 0 when nothing fits
  // The scaled picture: images have the cells' terminal pixels; symbols
  // 8 x 8 samples per cell.
  int width_px = 0, height_px = 0;
  int cell_width_px = 0, cell_height_px = 0;  // one cell of the scaled picture
  bool Empty() const { return columns <= 0 || rows <= 0; }
  bool Contains(int r, int c) const { return r >= row && r < row + rows && c >= column && c < column + columns; }
  bool operator==(const PictureLayout&) const = default;
};

// Symbols are drawn from 8 x 8 samples of each cell.
inline constexpr int kSymbolSamples = 8;
// A symbol picture is at least this wide where the terminal is, so that a
// run of 8 x 8 text never needs more cells than its pixels cover.
inline constexpr int kSymbolMinColumns = 80;

// Fits the page into a terminal area of area_columns x area_rows cells, as
// large as it goes at the 4:3 shape of the original screen (the cells'
// terminal pixels count; unknown cells count as 8 x 16 pixels), centred.
// Symbols take at least kSymbolMinColumns columns where the area has them,
// even where that stretches the shape. An image keeps off the area's last
// row: a terminal that moves its cursor below an image would otherwise
// scroll the screen.
PictureLayout FitPicture(GraphicsOutput output, int area_columns, int area_rows, CellSizePx cell);

// The colours the 16 palette registers select (their 6-bit EGA values).
std::array<pc::Rgb, 16> PaletteColours(const std::array<std::uint8_t, 16>& registers);
// For each register, the first register that shows the same colour: two
// registers of one colour are one colour on the screen.
std::array<std::uint8_t, 16> SameColours(const std::array<pc::Rgb, 16>& colours);

// The 16 ANSI colours as terminals show them by default (xterm's: colour 3
// is a dark yellow, not the PC's brown).
inline constexpr std::array<pc::Rgb, 16> kTerminalAnsiColours = {{
    {0x00, 0x00, 0x00},
    {0xCD, 0x00, 0x00},
    {0x00, 0xCD, 0x00},
    {0xCD, 0xCD, 0x00},
    {0x00, 0x00, 0xEE},
    {0xCD, 0x00, 0xCD},
    {0x00, 0xCD, 0xCD},
    {0xE5, 0xE5, 0xE5},
    {0x7F, 0x7F, 0x7F},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x5C, 0x5C, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};
// Symbol cells on a terminal of 16 or 8 colours (which never changes its
// palette) show each register as one fixed terminal colour, the nearest in
// looks of its first 16 or 8 ANSI colours, foreground and background alike.
// ShownColoursFor gives what the terminal shows; CellColoursFor the colour
// to hand the screen library, which it sends as exactly that ANSI colour.
// True-colour and 256-colour terminals get the registers' own colours.
std::array<pc::Rgb, 16> ShownColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth);
std::array<pc::Rgb, 16> CellColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth);

// A rectangle of cells, [row0, row1) x [column0, column1).
struct CellRect {
  int row0 = 0, row1 = 0, column0 = 0, column1 = 0;
  bool Empty() const { return row0 >= row1 || column0 >= column1; }
  bool operator==(const CellRect&) const = default;
};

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

// A symbol cell: a character with palette indices as its colours.
struct SymbolCell {
  char32_t symbol = U' ';
  std::uint8_t fg = 0, bg = 0;
  bool operator==(const SymbolCell&) const = default;
};
// The block or line symbol whose shape fits 8 x 8 samples best (rows
// stride apart), in the two colours that cover most of them. One colour
// gives a blank.
SymbolCell ChooseSymbol(const std::uint8_t* samples, int stride);

// Where the page's 8 x 8 text goes in a symbol picture of `columns` x `rows`
// cells. A run takes one cell per character, its blanks included, from the
// cell nearest its left edge, in the cell row that holds most of its glyph
// pixels. A character may go into a cell that is free or holds a blank of
// an earlier run; a run that would put a character over one of an earlier
// run, or past the picture's edge, stays symbols.
struct TextPlacement {
  std::vector<char32_t> symbol;      // per cell, row by row; 0: no character
  std::vector<std::uint8_t> colour;  // per cell: the character's colour
  std::vector<std::size_t> shown;    // indices of the runs shown as text
};
TextPlacement PlaceTextRuns(const std::vector<pc::TextRun>& runs, int columns, int rows);
// What a terminal shows for one character of a run.
char32_t RunCharacter(const pc::TextRunChar& c);
// Paints the glyph pixels of the given runs in the colour that most of the
// rest of each glyph's box has, so that the characters shown in their place
// leave no traces of them in the symbols around.
void EraseGlyphs(std::vector<std::uint8_t>& page, const std::vector<pc::TextRun>& runs,
                 const std::vector<std::size_t>& which);

// The largest sixel image side xterm shows by default (its maxGraphicSize);
// larger pictures go as several images.
inline constexpr int kSixelMaxSidePx = 1000;

// Kitty images of the picture are numbered from here, one per cell row.
inline constexpr int kKittyFirstImageId = 7300;

// Shows the machine's visual graphics page on a GraphicsSurface: decides the
// output once (the environment's capabilities, then the terminal's device
// attributes), fits the picture into the surface's area, and sends only what
// differs from the last frame it sent: symbol cells one by one, images as
// bands of the cell rows that changed (for sixel cut to the changed
// columns, and in tiles of at most kSixelMaxSidePx). After Invalidate everything is sent again. Cells of the area
// outside the picture, and under an image, are black blanks.
class PagePresenter final : public GraphicsPresenter {
 public:
  // ask_terminal: whether to ask the terminal for sixel when the environment
  // names no image protocol.
  explicit PagePresenter(GraphicsCapabilities environment, bool ask_terminal = true);
  void Present(const pc::Machine& machine, GraphicsSurface& surface) override;
  void Invalidate() override;

  // Known after the first Present.
  GraphicsOutput output() const { return output_; }
  // Frames in which something was sent.
  std::uint64_t encodings() const { return encodings_; }
  // Cells (symbols) or cell rows (images) encoded by the last frame.
  std::size_t last_encoded() const { return last_encoded_; }

 private:
  void DecideOutput(GraphicsSurface& surface);
  void PresentSymbols(const pc::GraphicsAdapter& graphics, GraphicsSurface& surface, bool full);
  void PresentImage(GraphicsSurface& surface, bool full);
  void BlankArea(GraphicsSurface& surface, int area_columns, int area_rows);
  // Cells whose source pixels differ between page and sent_.
  void MarkChangedCells(const std::vector<std::uint8_t>& page, const std::vector<std::uint8_t>& before);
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
  std::uint64_t sent_generation_ = 0;
  int sent_visual_ = -1;

  PictureLayout layout_;
  std::array<pc::Rgb, 16> colours_{};       // the registers' colours
  std::array<pc::Rgb, 16> cell_colours_{};  // for symbol cells
  std::array<std::uint8_t, 16> same_{};
  std::vector<std::uint8_t> page_;          // the page being sent
  std::vector<std::uint8_t> changed_;       // per picture cell
  std::vector<int> column_lo_, column_hi_;  // per page column: the cells it reaches
  std::vector<int> row_lo_, row_hi_;        // per page row
  PageScaler scaler_;
  std::vector<std::uint8_t> picture_;  // the scaled picture
  // Symbols: the cells as the surface holds them, and the text of the
  // frame sent.
  struct ShownCell {
    char32_t symbol = 0;
    pc::Rgb fg, bg;
    bool operator==(const ShownCell&) const = default;
  };
  std::vector<ShownCell> shown_;
  TextPlacement sent_text_;
  SixelEncoder sixel_;
};

}  // namespace host
