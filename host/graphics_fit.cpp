/*
 * Settles which single output a terminal gets, then turns its area into a placed and sized
 * picture. The output has to be chosen first, because the spare row, the minimum width and the
 * pixels per cell all depend on it.
 */
#include "host/graphics_fit.h"

#include <algorithm>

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

// Sixel ranks last, so once any protocol is known the answer could not change the choice.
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
  // Cross-multiplied to stay in integers. An image on 80 x 25 cells of 8 x 16: 640 * 3 >= 384 * 4,
  // so columns = (3072 + 24) / 48 = 64; adding half the divisor rounds to nearest.
  if (area_w * 3 >= area_h * 4) {
    // Wider than 4:3: the full height, the width rounded to whole cells.
    columns = static_cast<int>(std::clamp((area_h * 8 + 3 * cw) / (6 * cw), 1L, static_cast<long>(area_columns)));
  } else {
    rows = static_cast<int>(std::clamp((area_w * 6 + 4 * ch) / (8 * ch), 1L, static_cast<long>(usable_rows)));
  }
  // Rows stay as fitted; the inner min keeps a narrower area from being overrun.
  if (symbols) columns = std::max(columns, std::min(kSymbolMinColumns, area_columns));
  layout.columns = columns;
  layout.rows = rows;
  layout.column = (area_columns - columns) / 2;
  // Centred within usable_rows, so the offset cannot push an image onto the last row.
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

}  // namespace host
