// The terminal's size: read from the terminal (TIOCGWINSZ), capped at what a
// screen can show so that a window of absurd size costs no more memory than
// a large real one, and the too-small rule: the size the program needs, the
// one request to grow, and when the message must be drawn again.
#pragma once

#include <sys/ioctl.h>

#include <optional>
#include <string>

namespace host {

// The most cells the frames are made for: beyond any usual screen (a 4K
// display with a 6 x 13-pixel font is 640 x 166 cells). A larger window
// shows the program at its top left, as any window larger than it needs.
inline constexpr int kMaxColumns = 1024;
inline constexpr int kMaxRows = 512;

struct TerminalGeometry {
  int columns = 0, rows = 0;                  // capped
  int cell_width_px = 0, cell_height_px = 0;  // 0 when the terminal does not say
  bool operator==(const TerminalGeometry&) const = default;
};

// The geometry of a window size report; nothing for an empty one.
std::optional<TerminalGeometry> GeometryOf(const struct winsize& ws);
// The terminal's geometry now; nothing when it cannot be read.
std::optional<TerminalGeometry> ReadGeometry(int fd);

class SizeRule {
 public:
  void Require(int columns, int rows);
  bool TooSmall(int columns, int rows) const { return columns < columns_ || rows < rows_; }
  // The request that the terminal grow (CSI 8 ; rows ; columns t), sent once
  // after each Require; empty when it was sent.
  std::string TakeGrowRequest(int columns, int rows);
  // Whether the message shown is for this size (so need not be drawn again).
  bool MessageShownFor(int columns, int rows) const {
    return shown_ && shown_columns_ == columns && shown_rows_ == rows;
  }
  void MessageShown(int columns, int rows);
  // Whether a message was on the screen; forgets it.
  bool TakeMessageShown();
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  int columns_ = 80, rows_ = 25;
  bool grow_requested_ = false;
  bool shown_ = false;
  int shown_columns_ = 0, shown_rows_ = 0;
};

}  // namespace host
