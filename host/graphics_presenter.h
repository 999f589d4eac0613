// The seam through which the terminal host shows a graphics page: a
// presenter draws the machine's visible graphics page into the
// terminal through the surface the host lends it, so the host's screen
// library stays in charge of the whole screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/keydecode.h"
#include "host/terminal_colour.h"
#include "pc/machine.h"

namespace host {

// What the terminal host offers a graphics presenter while the machine is in
// a graphics mode. Coordinates are 0-based cells from the top-left corner.
class GraphicsSurface {
 public:
  virtual ~GraphicsSurface() = default;

  // The area the picture may fill: the whole terminal.
  virtual int ColumnsCells() const = 0;
  virtual int RowsCells() const = 0;
  // One cell in terminal pixels; 0 when the terminal does not tell.
  virtual int CellWidthPx() const = 0;
  virtual int CellHeightPx() const = 0;
  virtual ColourDepth Depth() const = 0;

  // Draws one symbol cell through the screen library.
  virtual void PutCell(int row, int column, char32_t symbol, pc::Rgb fg, pc::Rgb bg) = 0;
  // Bytes written to the terminal after the screen update, with the cursor
  // on the given cell (sixel, kitty or iTerm2 images over cells left blank).
  virtual void SendAfterUpdate(int row, int column, std::string bytes) = 0;
  // Sends a request to the terminal (unless the host asked it already) and
  // returns its answer of the given kind, decoded; nothing when none came in
  // the short time the host waits (kAnswerWaitMs after the request went
  // out). Keys typed meanwhile are kept for the program.
  virtual std::optional<TerminalReply> Query(std::string_view request, TerminalReply::Kind kind) = 0;
};

class GraphicsPresenter {
 public:
  virtual ~GraphicsPresenter() = default;
  // Called at every presentation while the machine is in a graphics mode;
  // draws what changed since the last call (nothing when nothing did).
  virtual void Present(const pc::Machine& machine, GraphicsSurface& surface) = 0;
  // The terminal was cleared, resized or handed to another program: the next
  // Present draws everything again, images included.
  virtual void Invalidate() = 0;
};

}  // namespace host
