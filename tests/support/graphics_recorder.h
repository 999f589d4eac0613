// A terminal surface for golden tests of the graphics presenter: records
// the symbol cells it draws and the images it sends with where they go, and
// dumps the cells as text with their colours as palette digits.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/graphics_frame.h"
#include "host/keydecode.h"
#include "pc/graphics.h"

namespace testing_support {

// Records what the presenter draws: cells, and the images with where they go.
struct Recorder : host::GraphicsSurface {
  int columns = 80, rows = 25, cell_w = 9, cell_h = 18;
  std::string answer;
  struct Cell {
    char32_t symbol = U'?';
    pc::Rgb fg, bg;
  };
  std::vector<Cell> cells = std::vector<Cell>(80 * 25);
  std::string images;
  int ColumnsCells() const override { return columns; }
  int RowsCells() const override { return rows; }
  int CellWidthPx() const override { return cell_w; }
  int CellHeightPx() const override { return cell_h; }
  host::ColourDepth Depth() const override { return host::ColourDepth::Direct; }
  void PutCell(int row, int column, char32_t symbol, pc::Rgb fg, pc::Rgb bg) override {
    cells[static_cast<std::size_t>(row * columns + column)] = {symbol, fg, bg};
  }
  void SendAfterUpdate(int row, int column, std::string bytes) override {
    // As the terminal host sends it: the cursor to the cell, then the image.
    images += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H" + bytes;
  }
  std::optional<host::TerminalReply> Query(std::string_view, host::TerminalReply::Kind) override {
    return host::DecodeReply(answer);
  }

  // The cells as text, then their foreground and background colours as
  // palette digits.
  std::string CellDump(const std::array<std::uint8_t, 16>& registers = pc::kDefaultPalette) const {
    const auto palette = host::PaletteColours(registers);
    auto digit = [&](pc::Rgb c) {
      const auto i = std::find(palette.begin(), palette.end(), c) - palette.begin();
      return i < 16 ? "0123456789ABCDEF"[i] : '?';
    };
    std::string text, fg, bg;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const Cell& cell = cells[static_cast<std::size_t>(r * columns + c)];
        host::AppendUtf8(text, cell.symbol);
        fg += digit(cell.fg);
        bg += digit(cell.bg);
      }
      text += '\n';
      fg += '\n';
      bg += '\n';
    }
    return text + "\nforeground:\n" + fg + "\nbackground:\n" + bg;
  }
};

}  // namespace testing_support
