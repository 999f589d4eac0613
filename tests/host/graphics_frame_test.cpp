#include "host/graphics_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/graphics.h"

namespace {

using host::CellSizePx;
using host::GraphicsOutput;
using host::PictureLayout;

std::string Describe(const PictureLayout& l) {
  return "cells " + std::to_string(l.columns) + "x" + std::to_string(l.rows) + " at " + std::to_string(l.column) + "," +
         std::to_string(l.row) + ", " + std::to_string(l.width_px) + "x" + std::to_string(l.height_px) + " px";
}

TEST(FitPicture, KeepsTheScreensFourToThreeShapeCentredInTheArea) {
  struct Case {
    GraphicsOutput output;
    int columns, rows;
    CellSizePx cell;
    PictureLayout want;
  };
  const Case cases[] = {
      // 80 x 25 cells of 1:2 are wider than 4:3: full height, 67 columns.
      {GraphicsOutput::Symbols, 80, 25, {}, {6, 0, 67, 25, 536, 200, 8, 16}},
      {GraphicsOutput::Symbols, 80, 25, {8, 16}, {6, 0, 67, 25, 536, 200, 8, 16}},
      // Square-ish cells: 80 x 25 cells of 10 x 12 px is 800 x 300 px.
      {GraphicsOutput::Symbols, 80, 25, {10, 12}, {20, 0, 40, 25, 320, 200, 10, 12}},
      // Images: the cells' own pixels, the last row left free (80 x 24 cells
      // of 8 x 16 px here), a sixel height cut to whole 6-pixel bands.
      {GraphicsOutput::Sixel, 80, 25, {8, 16}, {8, 0, 64, 24, 512, 384, 8, 16}},
      {GraphicsOutput::Sixel, 80, 24, {6, 13}, {7, 0, 66, 23, 396, 294, 6, 13}},
      // A tall area: full width, rows centred.
      {GraphicsOutput::Kitty, 80, 43, {8, 16}, {0, 6, 80, 30, 640, 480, 8, 16}},
      {GraphicsOutput::Iterm2, 40, 60, {}, {0, 22, 40, 15, 320, 240, 8, 16}},
      // Nothing fits in nothing; a single cell still shows something.
      {GraphicsOutput::Symbols, 0, 25, {}, {}},
      {GraphicsOutput::Sixel, 80, -1, {8, 16}, {}},
      {GraphicsOutput::Symbols, 1, 1, {}, {0, 0, 1, 1, 8, 8, 8, 16}},
  };
  for (const Case& c : cases) {
    const PictureLayout got = host::FitPicture(c.output, c.columns, c.rows, c.cell);
    EXPECT_EQ(got, c.want) << host::GraphicsOutputName(c.output) << " in " << c.columns << "x" << c.rows << " cells of "
                           << c.cell.width_px << "x" << c.cell.height_px << ": got " << Describe(got) << ", want "
                           << Describe(c.want);
  }
}

TEST(FitPicture, SymbolPictureIsFourToThreeOnTheTerminal) {
  // With 1:2 cells a column is half a row high: columns / (2 rows) ~ 4/3.
  const PictureLayout l = host::FitPicture(GraphicsOutput::Symbols, 160, 50, {});
  EXPECT_EQ(l.rows, 50);
  EXPECT_NEAR(l.columns / (2.0 * l.rows), 4.0 / 3.0, 0.01) << Describe(l);
}

// A page of palette indices filled with one index, with helpers to draw.
struct Page {
  int width, height;
  std::vector<std::uint8_t> px;
  Page(int w, int h, std::uint8_t fill = 0) : width(w), height(h), px(static_cast<std::size_t>(w * h), fill) {}
  std::uint8_t& at(int x, int y) { return px[static_cast<std::size_t>(y * width + x)]; }
};

struct Picture {
  int width, height;
  std::vector<std::uint8_t> rgb;
  pc::Rgb at(int x, int y) const {
    const std::size_t i = static_cast<std::size_t>(y * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Picture Scale(const Page& page, const std::array<std::uint8_t, 16>& registers, int w, int h) {
  host::PageScaler scaler;
  Picture pic{w, h, {}};
  scaler.Scale(page.px.data(), page.width, page.height, page.width, host::PaletteColours(registers), w, h, pic.rgb);
  return pic;
}

std::string Hex(pc::Rgb c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
  return buf;
}

TEST(PageScaler, SameSizeShowsEachIndexThroughItsPaletteRegister) {
  Page page(host::kPageWidthPx, host::kPageHeightPx, 1);
  page.at(0, 0) = 7;
  page.at(639, 349) = 14;
  page.at(320, 200) = 4;
  auto regs = pc::kDefaultPalette;
  regs[7] = 62;  // the tutorial's register 7: bright yellow
  const Picture pic = Scale(page, regs, host::kPageWidthPx, host::kPageHeightPx);
  ASSERT_EQ(pic.rgb.size(), 640u * 350u * 3u);
  EXPECT_EQ(Hex(pic.at(0, 0)), "FFFF55");
  EXPECT_EQ(Hex(pic.at(1, 0)), "0000AA");
  EXPECT_EQ(Hex(pic.at(639, 349)), "FFFF55");
  EXPECT_EQ(Hex(pic.at(320, 200)), "AA0000");
  EXPECT_EQ(Hex(pic.at(321, 200)), "0000AA");
}

TEST(PageScaler, HalvingAveragesEachTwoByTwoBlock) {
  Page page(4, 2, 0);
  page.at(0, 0) = 15;                                                  // left block: one white pixel of four
  page.at(2, 0) = page.at(3, 0) = page.at(2, 1) = page.at(3, 1) = 15;  // right block white
  const Picture pic = Scale(page, pc::kDefaultPalette, 2, 1);
  EXPECT_EQ(Hex(pic.at(0, 0)), "404040");  // 255 / 4 rounded
  EXPECT_EQ(Hex(pic.at(1, 0)), "FFFFFF");
}

TEST(PageScaler, ThinLinesSurviveShrinkingToTheSymbolPicture) {
  // Every one-pixel vertical and horizontal line of the page must leave a
  // trace in the 536 x 200 picture of an 80 x 25 terminal.
  for (int line = 0; line < host::kPageWidthPx; line += 37) {
    Page page(host::kPageWidthPx, host::kPageHeightPx, 0);
    for (int y = 0; y < host::kPageHeightPx; ++y) page.at(line, y) = 15;
    const Picture pic = Scale(page, pc::kDefaultPalette, 536, 200);
    int lit = 0;
    for (int x = 0; x < pic.width; ++x) lit += pic.at(x, 100).r > 0;
    EXPECT_GE(lit, 1) << "vertical line at x " << line;
    EXPECT_LE(lit, 2) << "vertical line at x " << line;
  }
  for (int line = 0; line < host::kPageHeightPx; line += 23) {
    Page page(host::kPageWidthPx, host::kPageHeightPx, 0);
    for (int x = 0; x < host::kPageWidthPx; ++x) page.at(x, line) = 15;
    const Picture pic = Scale(page, pc::kDefaultPalette, 536, 200);
    int lit = 0;
    for (int y = 0; y < pic.height; ++y) lit += pic.at(268, y).r > 0;
    EXPECT_GE(lit, 1) << "horizontal line at y " << line;
  }
}

TEST(PageScaler, StretchingKeepsAreasAndUniformColours) {
  // 350 rows stretched to 480: the upper panel (rows 0..199, grey) keeps
  // 200/350 of the height, and no pixel inside a panel is blended.
  Page page(host::kPageWidthPx, host::kPageHeightPx, 1);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < host::kPageWidthPx; ++x) page.at(x, y) = 7;
  const Picture pic = Scale(page, pc::kDefaultPalette, 640, 480);
  int grey = 0, blue = 0, blended = 0;
  for (int y = 0; y < pic.height; ++y) {
    const pc::Rgb c = pic.at(100, y);
    if (Hex(c) == "AAAAAA")
      ++grey;
    else if (Hex(c) == "0000AA")
      ++blue;
    else
      ++blended;
  }
  EXPECT_EQ(blended, 1);  // the row that straddles y 200 of the page
  EXPECT_NEAR(grey, 480 * 200 / 350, 1);
  EXPECT_NEAR(blue, 480 * 150 / 350, 1);
}

Picture ScaleKeepingInk(const Page& page, const std::array<std::uint8_t, 16>& registers, int w, int h) {
  host::PageScaler scaler;
  Picture pic{w, h, {}};
  scaler.ScaleKeepingInk(page.px.data(), page.width, page.height, page.width, host::PaletteColours(registers), w, h, 8,
                         8, pic.rgb);
  return pic;
}

TEST(PageScaler, SymbolPicturesKeepThinLinesInTheirFullColour) {
  // White one-pixel lines on the light grey panel, shrunk to the 536 x 200
  // picture of an 80 x 25 terminal: each stays white where it runs, and no
  // pixel shows a mixture.
  Page page(host::kPageWidthPx, host::kPageHeightPx, 7);
  for (int x = 5; x < host::kPageWidthPx; x += 41)
    for (int y = 0; y < 120; ++y) page.at(x, y) = 15;
  for (int y = 150; y < host::kPageHeightPx; y += 13)
    for (int x = 0; x < host::kPageWidthPx; ++x) page.at(x, y) = 15;
  const Picture pic = ScaleKeepingInk(page, pc::kDefaultPalette, 536, 200);
  ASSERT_EQ(pic.rgb.size(), 536u * 200u * 3u);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const std::string c = Hex(pic.at(x, y));
      ASSERT_TRUE(c == "AAAAAA" || c == "FFFFFF") << c << " at " << x << "," << y;
    }
  for (int line = 5; line < host::kPageWidthPx; line += 41) {
    const int x = line * 536 / 640;
    EXPECT_TRUE(Hex(pic.at(x, 30)) == "FFFFFF" || Hex(pic.at(x + 1, 30)) == "FFFFFF") << "vertical line at x " << line;
  }
  for (int line = 150; line < host::kPageHeightPx; line += 13) {
    const int y = line * 200 / 350;
    EXPECT_TRUE(Hex(pic.at(300, y)) == "FFFFFF" || Hex(pic.at(300, y + 1)) == "FFFFFF")
        << "horizontal line at y " << line;
  }
  // Where nothing was drawn the panel stays grey.
  EXPECT_EQ(Hex(pic.at(300, 40)), "AAAAAA");
}

TEST(PageScaler, SymbolPicturesKeepBordersAndTellColoursNotRegisters) {
  // The lesson frame's 3-pixel yellow border over the grey panel survives
  // at the picture's edge.
  Page frame(host::kPageWidthPx, host::kPageHeightPx, 7);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < host::kPageWidthPx; ++x) frame.at(x, y) = 14;
  const Picture top = ScaleKeepingInk(frame, pc::kDefaultPalette, 536, 200);
  EXPECT_EQ(Hex(top.at(100, 0)), "FFFF55");
  EXPECT_EQ(Hex(top.at(100, 3)), "AAAAAA");

  // The figure viewport is pixel value 0 shown grey (register 0 set to the
  // grey of value 7) below the panel of value 7: one colour, so a white
  // line in the viewport is the only ink there. Page rows 7..13 are value
  // 0 with the line on row 8, which the output rows split 0.75 : 0.25.
  auto registers = pc::kDefaultPalette;
  registers[0] = registers[7];
  Page page(host::kPageWidthPx, host::kPageHeightPx, 7);
  for (int x = 0; x < host::kPageWidthPx; ++x) {
    for (int y = 7; y < 14; ++y) page.at(x, y) = 0;
    page.at(x, 8) = 15;
  }
  const Picture pic = ScaleKeepingInk(page, registers, 536, 200);
  int white_rows = 0;
  for (int y = 0; y < 8; ++y) white_rows += Hex(pic.at(100, y)) == "FFFFFF";
  EXPECT_GE(white_rows, 1);
  EXPECT_LE(white_rows, 2);
}

TEST(ChooseGraphicsOutput, PrefersTrueColourImagesThenSixelThenSymbols) {
  struct Case {
    host::GraphicsCapabilities caps;
    GraphicsOutput want;
    bool ask;
  };
  const Case cases[] = {
      {{false, false, false}, GraphicsOutput::Symbols, true}, {{false, false, true}, GraphicsOutput::Sixel, false},
      {{false, true, true}, GraphicsOutput::Iterm2, false},   {{true, true, true}, GraphicsOutput::Kitty, false},
      {{true, false, false}, GraphicsOutput::Kitty, false},
  };
  for (const Case& c : cases) {
    const std::string caps =
        std::string(c.caps.kitty ? "kitty " : "") + (c.caps.iterm2 ? "iterm2 " : "") + (c.caps.sixel ? "sixel" : "");
    EXPECT_EQ(host::ChooseGraphicsOutput(c.caps), c.want) << caps;
    EXPECT_EQ(host::WorthAskingForSixel(c.caps), c.ask) << caps;
  }
}

TEST(DeviceAttributes, ReadsTheAnswersNumbers) {
  struct Case {
    std::string answer;
    std::optional<std::vector<int>> params;
    bool sixel;
  };
  const Case cases[] = {
      // xterm -ti vt340, plain xterm, tmux, the Linux console.
      {"\x1b[?63;1;2;4;6;9;15;22c", std::vector<int>{63, 1, 2, 4, 6, 9, 15, 22}, true},
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", std::vector<int>{64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28}, false},
      {"\x1b[?1;2c", std::vector<int>{1, 2}, false},
      {"\x1b[?6c", std::vector<int>{6}, false},
      // Class 4 (a VT132) is not the sixel feature.
      {"\x1b[?4;6c", std::vector<int>{4, 6}, false},
      // No answer in time, a key that ends in c, a broken answer.
      {"", std::nullopt, false},
      {"\x1b[c", std::nullopt, false},
      {"\x1b[?62;4$c", std::nullopt, false},
      {"\x1b[?62;4", std::nullopt, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (char ch : c.answer) shown += ch == '\x1b' ? std::string("ESC") : std::string(1, ch);
    const auto params = host::ParseDeviceAttributes(c.answer);
    EXPECT_EQ(params, c.params) << shown;
    EXPECT_EQ(params && host::AnswerHasSixel(*params), c.sixel) << shown;
  }
}

std::int32_t Packed(const char* hex) { return static_cast<std::int32_t>(std::strtol(hex, nullptr, 16)); }

TEST(SnapCell, BringsEncodedColoursBackToThePalette) {
  auto tutorial = pc::kDefaultPalette;
  tutorial[7] = 62;
  struct Case {
    const char* what;
    const char* fg;
    const char* bg;
    std::array<std::uint8_t, 16> registers;
    int want_fg, want_bg;
  };
  const Case cases[] = {
      {"exact colours", "FFFF55", "AAAAAA", pc::kDefaultPalette, 14, 7},
      {"yellow line half over grey", "D4D480", "AAAAAA", pc::kDefaultPalette, 14, 7},
      // The plain nearest colour would be light blue or dark grey.
      {"blue line half over grey", "5555AA", "AAAAAA", pc::kDefaultPalette, 1, 7},
      {"red line a third over blue", "380071", "0000AA", pc::kDefaultPalette, 4, 1},
      // Dark grey is itself half black over grey: the colour's own entry wins.
      {"dark grey on grey", "555555", "AAAAAA", pc::kDefaultPalette, 8, 7},
      // Grey over white lies on the way to black as well: the nearer wins.
      {"grey mixed over white", "AEAEAE", "F4F4F4", pc::kDefaultPalette, 7, 15},
      {"grey mixed over black", "7A7A7A", "000000", pc::kDefaultPalette, 7, 0},
      {"hardly any line", "B0B0B0", "AAAAAA", pc::kDefaultPalette, 7, 7},
      {"background nearly blue", "000000", "0505A0", pc::kDefaultPalette, 0, 1},
      // A quarter yellow in the blue: nearest alone would make it dark grey.
      {"frame corner on the blue panel", "FFFF55", "3F3F94", pc::kDefaultPalette, 14, 1},
      {"registers count, not the default colours", "000000", "FFFF55", tutorial, 0, 7},
  };
  for (const Case& c : cases) {
    const host::SymbolCell got =
        host::SnapCell({U'\u2584', Packed(c.fg), Packed(c.bg)}, host::PaletteColours(c.registers));
    EXPECT_EQ(got.fg, c.want_fg) << c.what;
    EXPECT_EQ(got.bg, c.want_bg) << c.what;
    EXPECT_EQ(got.symbol, c.want_fg == c.want_bg ? U' ' : U'\u2584') << c.what;
  }
  const auto colours = host::PaletteColours(pc::kDefaultPalette);
  const host::SymbolCell no_fg = host::SnapCell({U' ', -1, Packed("0000AA")}, colours);
  EXPECT_EQ(no_fg.fg, 1);
  EXPECT_EQ(no_fg.bg, 1);
  const host::SymbolCell none = host::SnapCell({U' ', -1, -1}, colours);
  EXPECT_EQ(none.fg, 0);
  EXPECT_EQ(none.bg, 0);
  // A full block is a blank in its colour.
  EXPECT_EQ(host::SnapCell({U'\u2588', Packed("FFFF55"), Packed("0000AA")}, colours), (host::SymbolCell{U' ', 14, 14}));
}

// --- The presenter, over a fake encoder and a fake surface -----------------

// Encodes each cell from its 8 x 8 block of the picture: the block's first
// pixel as background, the first differing pixel as a '#' foreground.
struct FakeEncoder : host::PictureEncoder {
  int calls = 0;
  GraphicsOutput output = GraphicsOutput::Symbols;
  PictureLayout layout;
  std::vector<std::uint8_t> rgb;
  std::string image;
  std::vector<host::EncodedCell> cells;

  void Encode(GraphicsOutput out, const std::vector<std::uint8_t>& picture, const PictureLayout& l) override {
    ++calls;
    output = out;
    layout = l;
    rgb = picture;
    image = "IMAGE" + std::to_string(calls);
    cells.clear();
    auto pixel = [&](int x, int y) {
      const std::size_t i = static_cast<std::size_t>(y * l.width_px + x) * 3;
      return (picture[i] << 16) | (picture[i + 1] << 8) | picture[i + 2];
    };
    if (out != GraphicsOutput::Symbols) return;
    for (int r = 0; r < l.rows; ++r) {
      for (int c = 0; c < l.columns; ++c) {
        host::EncodedCell cell{U' ', -1, pixel(c * 8, r * 8)};
        for (int y = r * 8; y < r * 8 + 8 && cell.fg < 0; ++y)
          for (int x = c * 8; x < c * 8 + 8; ++x)
            if (pixel(x, y) != cell.bg) {
              cell = {U'#', pixel(x, y), cell.bg};
              break;
            }
        cells.push_back(cell);
      }
    }
  }
  const std::string& Image() const override { return image; }
  const std::vector<host::EncodedCell>& Cells() const override { return cells; }
};

struct FakeSurface : host::GraphicsSurface {
  int columns = 80, rows = 25, cell_w = 0, cell_h = 0;
  std::string answer;  // to the device attributes request
  int queries = 0;
  struct Cell {
    char32_t symbol;
    pc::Rgb fg, bg;
  };
  std::vector<Cell> screen = std::vector<Cell>(200 * 60, Cell{U'?', {1, 2, 3}, {1, 2, 3}});
  int puts = 0;
  struct Sent {
    int row, column;
    std::string bytes;
  };
  std::vector<Sent> sent;

  int ColumnsCells() const override { return columns; }
  int RowsCells() const override { return rows; }
  int CellWidthPx() const override { return cell_w; }
  int CellHeightPx() const override { return cell_h; }
  host::ColourDepth Depth() const override { return host::ColourDepth::Direct; }
  void PutCell(int row, int column, char32_t symbol, pc::Rgb fg, pc::Rgb bg) override {
    ++puts;
    screen.at(static_cast<std::size_t>(row * 200 + column)) = {symbol, fg, bg};
  }
  void SendAfterUpdate(int row, int column, std::string bytes) override { sent.push_back({row, column, bytes}); }
  std::string Query(std::string_view request, std::string_view final_bytes, int timeout_ms) override {
    ++queries;
    EXPECT_EQ(request, "\x1b[c");
    EXPECT_EQ(final_bytes, "c");
    EXPECT_GT(timeout_ms, 0);
    EXPECT_LE(timeout_ms, 500);
    return answer;
  }
  const Cell& at(int row, int column) const { return screen.at(static_cast<std::size_t>(row * 200 + column)); }
};

struct PresenterTest : ::testing::Test {
  pc::Machine machine{pc::Adapter::Ega};
  std::shared_ptr<pc::GraphicsAdapter> graphics = std::make_shared<pc::GraphicsAdapter>(machine);
  FakeEncoder* encoder = new FakeEncoder;
  FakeSurface surface;

  void OpenGraphics() {
    machine.AttachGraphics(graphics);
    graphics->RegisterBGIdriver(pc::BuiltInEgaVgaDriver());
    int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
    graphics->InitGraph(driver, mode, "");
    ASSERT_EQ(graphics->GraphResult(), pc::grOk);
  }
  std::unique_ptr<host::PagePresenter> Make(host::GraphicsCapabilities environment = {}) {
    return std::make_unique<host::PagePresenter>(std::unique_ptr<host::PictureEncoder>(encoder), environment);
  }
  pc::Rgb Picture(int x, int y) const {
    const std::size_t i = static_cast<std::size_t>(y * encoder->layout.width_px + x) * 3;
    return {encoder->rgb[i], encoder->rgb[i + 1], encoder->rgb[i + 2]};
  }
};

TEST_F(PresenterTest, SymbolsAreDrawnAsCellsAndOnlyChangedOnesAgain) {
  OpenGraphics();
  auto presenter = Make();
  presenter->Present(machine, surface);
  EXPECT_EQ(surface.queries, 1);
  EXPECT_EQ(presenter->output(), GraphicsOutput::Symbols);
  ASSERT_EQ(encoder->calls, 1);
  EXPECT_EQ(encoder->layout, host::FitPicture(GraphicsOutput::Symbols, 80, 25, {}));
  EXPECT_EQ(surface.puts, 80 * 25) << "every cell of the area once";
  EXPECT_TRUE(surface.sent.empty());

  // Nothing changed: nothing encoded or drawn; the terminal is asked once.
  presenter->Present(machine, surface);
  EXPECT_EQ(encoder->calls, 1);
  EXPECT_EQ(surface.puts, 80 * 25);
  EXPECT_EQ(surface.queries, 1);

  // A white pixel at the middle of the shown page changes a cell or two.
  graphics->PutPixel(320, 175, 15);
  presenter->Present(machine, surface);
  EXPECT_EQ(encoder->calls, 2);
  const int changed = surface.puts - 80 * 25;
  EXPECT_GE(changed, 1);
  EXPECT_LE(changed, 2);
  const FakeSurface::Cell& middle = surface.at(12, 6 + 33);
  EXPECT_EQ(middle.symbol, U'#');
  EXPECT_EQ(middle.fg, (pc::Rgb{255, 255, 255})) << "the pixel keeps its full colour";
  EXPECT_EQ(middle.bg, (pc::Rgb{0, 0, 0}));

  // Drawing on the hidden page shows nothing new.
  graphics->SetActivePage(1);
  graphics->PutPixel(3, 3, 14);
  const int puts = surface.puts;
  presenter->Present(machine, surface);
  EXPECT_EQ(encoder->calls, 2);
  EXPECT_EQ(surface.puts, puts);

  // A palette register repaints the cells it shows in.
  machine.SetPaletteRegister(0, 1);
  presenter->Present(machine, surface);
  EXPECT_EQ(encoder->calls, 3);
  EXPECT_EQ(Picture(0, 0), (pc::Rgb{0, 0, 0xAA}));
  EXPECT_EQ(surface.at(0, 6).bg, (pc::Rgb{0, 0, 0xAA}));
  EXPECT_EQ(surface.at(0, 5).bg, (pc::Rgb{0, 0, 0})) << "the band beside the picture stays black";
  EXPECT_EQ(surface.puts, puts + 67 * 25);

  // The other page shown, then a resized terminal.
  graphics->SetVisualPage(1);
  presenter->Present(machine, surface);
  EXPECT_EQ(encoder->calls, 4);
  EXPECT_EQ(surface.at(0, 6).symbol, U'#') << "page 1's yellow pixel at 3,3";
  surface.columns = 100;
  surface.rows = 30;
  presenter->Present(machine, surface);
  EXPECT_EQ(encoder->calls, 5);
  EXPECT_EQ(encoder->layout, host::FitPicture(GraphicsOutput::Symbols, 100, 30, {}));

  // After a full repaint every cell is drawn again from the same encoding.
  presenter->Invalidate();
  const int before = surface.puts;
  presenter->Present(machine, surface);
  EXPECT_EQ(encoder->calls, 5);
  EXPECT_EQ(surface.puts - before, 100 * 30);
}

TEST_F(PresenterTest, ImagesAreSentAfterTheUpdateAndAgainAfterEveryFullRepaint) {
  OpenGraphics();
  surface.answer = "\x1b[?63;1;2;4;6;9;15;22c";
  surface.cell_w = 8;
  surface.cell_h = 16;
  auto presenter = Make();
  presenter->Present(machine, surface);
  EXPECT_EQ(presenter->output(), GraphicsOutput::Sixel);
  ASSERT_EQ(encoder->calls, 1);
  EXPECT_EQ(encoder->output, GraphicsOutput::Sixel);
  const PictureLayout want{8, 0, 64, 24, 512, 384, 8, 16};
  EXPECT_EQ(encoder->layout, want) << Describe(encoder->layout);
  EXPECT_EQ(encoder->rgb.size(), 512u * 384u * 3u);
  ASSERT_EQ(surface.sent.size(), 1u);
  EXPECT_EQ(surface.sent[0].row, 0);
  EXPECT_EQ(surface.sent[0].column, 8);
  EXPECT_EQ(surface.sent[0].bytes, "IMAGE1");
  // The whole area is blank cells for the screen library, the picture's too.
  EXPECT_EQ(surface.puts, 80 * 25);
  EXPECT_EQ(surface.at(10, 40).symbol, U' ');
  EXPECT_EQ(surface.at(10, 40).bg, (pc::Rgb{0, 0, 0}));

  presenter->Present(machine, surface);
  EXPECT_EQ(surface.sent.size(), 1u) << "nothing changed";

  presenter->Invalidate();
  presenter->Present(machine, surface);
  EXPECT_EQ(encoder->calls, 1) << "a repaint needs no new encoding";
  ASSERT_EQ(surface.sent.size(), 2u);
  EXPECT_EQ(surface.sent[1].bytes, "IMAGE1");

  graphics->SetColor(14);
  graphics->Line(0, 0, 639, 349);
  presenter->Present(machine, surface);
  EXPECT_EQ(encoder->calls, 2);
  ASSERT_EQ(surface.sent.size(), 3u);
  EXPECT_EQ(surface.sent[2].bytes, "IMAGE2");
  EXPECT_EQ(surface.puts, 2 * 80 * 25) << "cells drawn again only for the repaint";
}

TEST_F(PresenterTest, AsksTheTerminalOnlyWhenTheEnvironmentKnowsNoImages) {
  OpenGraphics();
  auto kitty = Make({true, false, false});
  kitty->Present(machine, surface);
  EXPECT_EQ(surface.queries, 0);
  EXPECT_EQ(kitty->output(), GraphicsOutput::Kitty);
  EXPECT_EQ(surface.sent.size(), 1u);

  // An encoder without images: symbols, even where the terminal has sixel.
  surface.answer = "\x1b[?63;1;2;4;6;9;15;22c";
  host::PagePresenter symbols_only(std::make_unique<FakeEncoder>(), {}, false);
  symbols_only.Present(machine, surface);
  EXPECT_EQ(surface.queries, 0);
  EXPECT_EQ(symbols_only.output(), GraphicsOutput::Symbols);
}

TEST_F(PresenterTest, ShowsNothingWithoutAnAdapter) {
  auto presenter = Make();
  presenter->Present(machine, surface);
  EXPECT_EQ(encoder->calls, 0);
  EXPECT_EQ(surface.puts, 0);
  EXPECT_TRUE(surface.sent.empty());
}

}  // namespace
