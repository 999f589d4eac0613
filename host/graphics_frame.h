// The terminal-independent half of showing the graphics page: where the 4:3
// picture sits on the terminal, the page scaled to RGB for the encoder, the
// cell colours snapped back to the palette, when a page must be encoded
// again, which image protocol to use, and the presenter that ties these
// together over an encoder and the host's drawing surface. No terminal
// library and no encoder library is used here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/graphics_presenter.h"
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
// Kitty and iTerm2 images carry true colour and are scaled by the terminal;
// sixel comes next; symbols work everywhere.
GraphicsOutput ChooseGraphicsOutput(const GraphicsCapabilities& caps);
// Whether asking the terminal for its device attributes could still turn up
// an image protocol (it can only add sixel).
bool WorthAskingForSixel(const GraphicsCapabilities& caps);

// The primary device attributes request and how long to wait for the answer.
inline constexpr std::string_view kDeviceAttributesRequest = "\x1b[c";
inline constexpr int kDeviceAttributesTimeoutMs = 200;
// The numbers of an answer ESC [ ? Ps ; ... c; empty for anything else.
std::optional<std::vector<int>> ParseDeviceAttributes(std::string_view answer);
// Parameter 4 after the terminal's class announces sixel graphics.
bool AnswerHasSixel(const std::vector<int>& parameters);

// A terminal cell in terminal pixels; 0 when the terminal does not say.
struct CellSizePx {
  int width_px = 0;
  int height_px = 0;
};

// Where the picture goes and how many pixels the encoder gets.
struct PictureLayout {
  int column = 0, row = 0;                    // top-left cell, 0-based
  int columns = 0, rows = 0;                  // size in cells; 0 when nothing fits
  int width_px = 0, height_px = 0;            // size of the RGB picture for the encoder
  int cell_width_px = 0, cell_height_px = 0;  // the terminal cell it assumes
  bool Empty() const { return columns <= 0 || rows <= 0; }
  bool Contains(int r, int c) const { return r >= row && r < row + rows && c >= column && c < column + columns; }
  bool operator==(const PictureLayout&) const = default;
};

// Fits the page, shown at the 4:3 shape of the original screen, into an area
// of area_columns x area_rows cells, as large as it goes and centred. Symbols
// are encoded from 8 x 8 pixels per cell; images from the cell's terminal
// pixels, with a sixel picture's height cut to whole 6-pixel bands. An image
// keeps off the area's last row: a terminal that moves its cursor below an
// image would otherwise scroll the screen. Unknown cell sizes count as
// 8 x 16 pixels.
PictureLayout FitPicture(GraphicsOutput output, int area_columns, int area_rows, CellSizePx cell);

// The colours the 16 palette registers select (their 6-bit EGA values).
std::array<pc::Rgb, 16> PaletteColours(const std::array<std::uint8_t, 16>& registers);

// Scales a page of palette indices (low 4 bits count) to an RGB8 picture by
// area averaging: every output pixel is the mean of the page area it covers,
// so a one-pixel line never vanishes when the picture is smaller than the
// page. The weight tables are kept between calls of the same sizes.
class PageScaler {
 public:
  // indices: height rows of width pixels, stride_px apart. rgb is resized to
  // out_width_px * out_height_px * 3.
  void Scale(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
             const std::array<pc::Rgb, 16>& colours, int out_width_px, int out_height_px,
             std::vector<std::uint8_t>& rgb);

  // For symbols, whose cells hold two colours each: every output pixel shows
  // one palette colour, no mixture. Within each cell of cell_width_px x
  // cell_height_px output pixels the colour covering most of it is the
  // paper; a pixel shows the strongest other colour (ink) it covers when
  // that covers at least a twentieth of it, else the paper. So a one-pixel
  // line or a letter keeps its full colour in a picture smaller than the
  // page. Registers showing the same colour count as one colour.
  void ScaleKeepingInk(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
                       const std::array<pc::Rgb, 16>& colours, int out_width_px, int out_height_px, int cell_width_px,
                       int cell_height_px, std::vector<std::uint8_t>& rgb);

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
  std::vector<std::uint64_t> row_sum_;  // one output row's vertical sums per source pixel
};

// One cell as the symbol encoder chose it: colours as 0xRRGGBB, -1 for none.
struct EncodedCell {
  char32_t symbol = U' ';
  std::int32_t fg = -1, bg = -1;
};
// A cell with its colours as palette indices.
struct SymbolCell {
  char32_t symbol = U' ';
  std::uint8_t fg = 0, bg = 0;
  bool operator==(const SymbolCell&) const = default;
};
// Brings an encoded cell's colours back to the page's palette, so that the
// terminal shows the EGA colours and the screen library needs few colour
// pairs. The background is the nearest palette colour. The foreground is
// often a palette colour mixed with the background (a symbol's shape rarely
// fits the pixels exactly): it becomes the colour whose mixture with the
// background comes nearest, or the background itself when it barely differs.
// A cell that ends up in one colour (a full block too) becomes a blank.
SymbolCell SnapCell(const EncodedCell& cell, const std::array<pc::Rgb, 16>& colours);

// Everything a shown picture depends on: the shown page's contents (its
// generation counter), which page is shown, the palette, the layout and the
// output. A picture is encoded again only when one of them differs.
struct FrameKey {
  std::uint64_t generation = 0;
  int visual_page = 0;
  std::array<std::uint8_t, 16> palette{};
  PictureLayout layout;
  GraphicsOutput output = GraphicsOutput::Symbols;
  bool operator==(const FrameKey&) const = default;
};

class FrameTracker {
 public:
  bool NeedsEncoding(const FrameKey& key) const { return !last_ || !(*last_ == key); }
  void Encoded(const FrameKey& key) { last_ = key; }
  void Forget() { last_.reset(); }

 private:
  std::optional<FrameKey> last_;
};

// Turns an RGB picture into what the terminal shows: an image in the
// terminal's protocol, or one symbol per cell.
class PictureEncoder {
 public:
  virtual ~PictureEncoder() = default;
  // rgb holds layout.width_px x layout.height_px pixels, 3 bytes each.
  virtual void Encode(GraphicsOutput output, const std::vector<std::uint8_t>& rgb, const PictureLayout& layout) = 0;
  // After encoding an image: its bytes, to be written with the cursor on the
  // picture's top-left cell.
  virtual const std::string& Image() const = 0;
  // After encoding symbols: layout.columns x layout.rows cells, row by row.
  virtual const std::vector<EncodedCell>& Cells() const = 0;
};

// Shows the machine's visual graphics page on a GraphicsSurface: decides the
// output once (the environment's capabilities, then the terminal's device
// attributes), fits the picture into the surface's area, encodes the page
// only when the shown picture changed, and draws symbols as cells (only the
// changed ones) or hands an image to the surface to be written after the
// screen update, again after every full repaint. Cells of the area outside
// the picture, and under an image, are black blanks.
class PagePresenter final : public GraphicsPresenter {
 public:
  // ask_terminal: whether to ask the terminal for sixel when the environment
  // names no image protocol (an encoder without images says no).
  PagePresenter(std::unique_ptr<PictureEncoder> encoder, GraphicsCapabilities environment, bool ask_terminal = true);
  void Present(const pc::Machine& machine, GraphicsSurface& surface) override;
  void Invalidate() override;

  // Known after the first Present.
  GraphicsOutput output() const { return output_; }
  // Pages encoded so far.
  std::uint64_t encodings() const { return encodings_; }

 private:
  void DecideOutput(GraphicsSurface& surface);
  void DrawCells(GraphicsSurface& surface, const PictureLayout& layout, int area_columns, int area_rows);

  std::unique_ptr<PictureEncoder> encoder_;
  GraphicsCapabilities caps_;
  bool ask_terminal_;
  bool decided_ = false;
  GraphicsOutput output_ = GraphicsOutput::Symbols;
  FrameTracker tracker_;
  PageScaler scaler_;
  std::vector<std::uint8_t> rgb_;
  std::array<pc::Rgb, 16> colours_{};
  std::vector<SymbolCell> cells_;  // the encoded picture's cells
  struct ShownCell {
    char32_t symbol;
    pc::Rgb fg, bg;
  };
  std::vector<ShownCell> shown_;  // the picture's cells as the surface holds them
  PictureLayout shown_layout_;
  int shown_columns_ = 0, shown_rows_ = 0;
  bool image_pending_ = false;
  bool invalid_ = true;
  std::uint64_t encodings_ = 0;
};

}  // namespace host
