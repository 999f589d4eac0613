// A terminal in memory for the graphics benchmarks: symbol cells become the
// escape sequences that would draw them (cursor moves, true-colour changes
// of the foreground or background that changed, UTF-8), images are kept;
// the bytes and cells written are counted, and the least bytes the same
// cells could take (their characters and the cursor moves to them).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "host/graphics_presenter.h"
#include "host/graphics_text.h"
#include "pc/machine.h"

namespace bench_support {

class MemorySurface final : public host::GraphicsSurface {
 public:
  // An 80 x 25 terminal of 9 x 18-pixel cells unless told otherwise.
  explicit MemorySurface(std::string da1, int columns = 80, int rows = 25, int cell_width_px = 9,
                         int cell_height_px = 18)
      : da1_(std::move(da1)),
        columns_(columns),
        rows_(rows),
        cell_width_px_(cell_width_px),
        cell_height_px_(cell_height_px) {}
  int ColumnsCells() const override { return columns_; }
  int RowsCells() const override { return rows_; }
  int CellWidthPx() const override { return cell_width_px_; }
  int CellHeightPx() const override { return cell_height_px_; }
  host::ColourDepth Depth() const override { return host::ColourDepth::Direct; }
  void PutCell(int row, int column, char32_t symbol, pc::Rgb fg, pc::Rgb bg) override {
    char buf[64];
    const std::size_t before = bytes_.size();
    if (row != row_ || column != column_) {
      bytes_ += std::string(
          buf, static_cast<std::size_t>(std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, column + 1)));
    }
    least_ += bytes_.size() - before;
    if (!(fg == fg_)) {
      bytes_ += std::string(
          buf, static_cast<std::size_t>(std::snprintf(buf, sizeof buf, "\x1b[38;2;%d;%d;%dm", fg.r, fg.g, fg.b)));
      fg_ = fg;
    }
    if (!(bg == bg_)) {
      bytes_ += std::string(
          buf, static_cast<std::size_t>(std::snprintf(buf, sizeof buf, "\x1b[48;2;%d;%d;%dm", bg.r, bg.g, bg.b)));
      bg_ = bg;
    }
    const std::size_t glyph = bytes_.size();
    host::AppendUtf8(bytes_, symbol);
    least_ += bytes_.size() - glyph;
    row_ = row;
    column_ = column + 1;
    ++cells_;
  }
  void SendAfterUpdate(int, int, std::string bytes) override { bytes_ += bytes; }
  std::optional<host::TerminalReply> Query(std::string_view, host::TerminalReply::Kind) override {
    return host::DecodeReply(da1_);
  }

  // Bytes and cells since the last call.
  std::size_t TakeBytes() {
    const std::size_t n = bytes_.size();
    bytes_.clear();
    row_ = column_ = -1;
    return n;
  }
  std::size_t TakeLeast() {
    const std::size_t n = least_;
    least_ = 0;
    return n;
  }
  std::size_t TakeCells() {
    const std::size_t n = cells_;
    cells_ = 0;
    return n;
  }

 private:
  std::string da1_;
  int columns_, rows_, cell_width_px_, cell_height_px_;
  std::string bytes_;
  std::size_t cells_ = 0, least_ = 0;
  int row_ = -1, column_ = -1;
  pc::Rgb fg_{1, 2, 3}, bg_{1, 2, 3};
};

}  // namespace bench_support
