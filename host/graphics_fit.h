// Where the graphics page goes on the terminal: the output chosen from what
// the terminal offers, and the cells and pixels the picture takes.
#pragma once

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

// A rectangle of cells, [row0, row1) x [column0, column1).
struct CellRect {
  int row0 = 0, row1 = 0, column0 = 0, column1 = 0;
  bool Empty() const { return row0 >= row1 || column0 >= column1; }
  bool operator==(const CellRect&) const = default;
};

}  // namespace host
