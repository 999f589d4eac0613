// What the presenter sends for the lesson page, compared exactly with golden
// files: the sixel image of an 80 x 25 terminal of 9 x 18 pixel cells (show
// it in a sixel terminal with `cat`), and the symbol cells of an 80 x 25
// terminal as text with their colours. scripts/update-goldens writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/graphics_frame.h"
#include "tests/support/graphics_lesson.h"
#include "tests/support/graphics_snapshot.h"

namespace {

std::string GoldenDir() { return std::string(OT_TEST_DATA) + "/host/golden"; }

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
  std::string Query(std::string_view, std::string_view, int) override { return answer; }

  // The cells as text, then their foreground and background colours as
  // palette digits.
  std::string CellDump() const {
    const auto palette = host::PaletteColours(pc::kDefaultPalette);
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

TEST(PresenterGolden, SixelFrameOfTheLessonPage) {
  testing_support::LessonPage lesson;
  Recorder terminal;
  terminal.answer = "\x1b[?63;1;2;4;6;9;15;22c";
  host::PagePresenter presenter({});
  presenter.Present(lesson.machine, terminal);
  ASSERT_EQ(presenter.output(), host::GraphicsOutput::Sixel);
  EXPECT_TRUE(testing_support::BytesMatch(terminal.images, "lesson_sixel_80x25_9x18.six", GoldenDir()));
}

TEST(PresenterGolden, SymbolsFrameOfTheLessonPage) {
  testing_support::LessonPage lesson;
  const pc::Glyph8x8 nu = {0x18, 0x0C, 0xC6, 0x63, 0x33, 0x1B, 0x0E, 0x08};
  lesson.g.PutGlyph(540, 77, nu, 15, U'\u03BD');
  Recorder terminal;
  host::PagePresenter presenter({});
  presenter.Present(lesson.machine, terminal);
  ASSERT_EQ(presenter.output(), host::GraphicsOutput::Symbols);
  EXPECT_TRUE(testing_support::BytesMatch(terminal.CellDump(), "lesson_symbols_80x25.txt", GoldenDir()));
}

}  // namespace
