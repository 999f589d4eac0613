/*
 * Converts the terminal's size report into a capped geometry and keeps the too-small rule's state,
 * where Require re-arms the single grow request and forgets the message shown.
 */
#include "host/terminal_size.h"

#include <algorithm>
#include <utility>

namespace host {

std::optional<TerminalGeometry> GeometryOf(const struct winsize& ws) {
  if (ws.ws_row == 0 || ws.ws_col == 0) return std::nullopt;
  TerminalGeometry g;
  g.columns = std::min<int>(ws.ws_col, kMaxColumns);
  g.rows = std::min<int>(ws.ws_row, kMaxRows);
  // Divided by the reported count, not the capped one: 2048 columns over 16384 pixels give 8,
  // where the cap of 1024 would give 16.
  g.cell_width_px = ws.ws_xpixel / ws.ws_col;
  g.cell_height_px = ws.ws_ypixel / ws.ws_row;
  return g;
}

std::optional<TerminalGeometry> ReadGeometry(int fd) {
  struct winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return std::nullopt;
  return GeometryOf(ws);
}

void SizeRule::Require(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  grow_requested_ = false;
  shown_ = false;
}

std::string SizeRule::TakeGrowRequest(int columns, int rows) {
  if (grow_requested_) return {};
  // xterm may allow it; tmux never does.
  grow_requested_ = true;
  // Asks for the larger of need and present size, so an axis that already suffices is not shrunk.
  return "\x1b[8;" + std::to_string(std::max(rows_, rows)) + ";" + std::to_string(std::max(columns_, columns)) + "t";
}

void SizeRule::MessageShown(int columns, int rows) {
  shown_ = true;
  shown_columns_ = columns;
  shown_rows_ = rows;
}

bool SizeRule::TakeMessageShown() { return std::exchange(shown_, false); }

}  // namespace host
