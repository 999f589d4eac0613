// The graphics presenter against a terminal in memory that shows what it is
// sent: symbol cells in a grid and sixel images decoded (by libsixel) onto
// a picture of the terminal's pixels.
#include <gtest/gtest.h>
#include <sixel.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/graphics_frame.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "tests/pc/graphics_test_util.h"
#include "tests/support/graphics_lesson.h"

namespace {

using host::GraphicsOutput;

constexpr const char* kSixelAnswer = "\x1b[?63;1;2;4;6;9;15;22c";

// A cell whose character an image covers.
constexpr char32_t kUnderPicture = U'\uFFFF';

struct Terminal : host::GraphicsSurface {
  int columns = 80, rows = 25, cell_w = 9, cell_h = 18;
  std::string answer;  // to the device attributes request
  int queries = 0;
  struct Cell {
    char32_t symbol = U'?';
    pc::Rgb fg{1, 2, 3}, bg{1, 2, 3};
    // A blank's foreground does not show.
    bool operator==(const Cell& o) const { return symbol == o.symbol && bg == o.bg && (symbol == U' ' || fg == o.fg); }
  };
  std::vector<Cell> cells = std::vector<Cell>(200 * 60);
  // The terminal's pixels under the cells, as the nearest palette index
  // (255 where nothing was drawn).
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(200 * 10 * 60 * 20, 255);
  int pixels_width = 200 * 10;
  std::array<pc::Rgb, 16> palette = host::PaletteColours(pc::kDefaultPalette);
  int puts = 0;
  int largest_side = 0;  // of the sixel images, in pixels
  struct Sent {
    int row, column;
    std::string bytes;
  };
  std::vector<Sent> sent;

  int ColumnsCells() const override { return columns; }
  int RowsCells() const override { return rows; }
  int CellWidthPx() const override { return cell_w; }
  int CellHeightPx() const override { return cell_h; }
  host::ColourDepth depth = host::ColourDepth::Direct;
  host::ColourDepth Depth() const override { return depth; }
  void PutCell(int row, int column, char32_t symbol, pc::Rgb fg, pc::Rgb bg) override {
    ++puts;
    at(row, column) = {symbol, fg, bg};
    // Text written over a cell replaces the picture there.
    for (int y = 0; y < cell_h; ++y)
      for (int x = 0; x < cell_w; ++x) Pixel(column * cell_w + x, row * cell_h + y) = 254;
  }
  void SendAfterUpdate(int row, int column, std::string bytes) override {
    if (bytes.rfind("\x1bP", 0) == 0) Decode(row, column, bytes);
    if (bytes.rfind("\x1b"
                    "7",
                    0) == 0)
      Text(row, column, bytes);
    sent.push_back({row, column, std::move(bytes)});
  }
  // Characters sent over the picture (cursor saved, colours and characters,
  // cursor restored): each replaces the picture in its cell, as PutCell.
  void Text(int row, int column, const std::string& bytes) {
    pc::Rgb fg{}, bg{};
    std::size_t i = 2;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
          const std::size_t m = bytes.find('m', i);
          ASSERT_NE(m, std::string::npos);
          std::vector<int> p;
          for (std::size_t k = i + 2; k < m;) {
            p.push_back(std::atoi(bytes.c_str() + k));
            k = bytes.find(';', k);
            k = k == std::string::npos || k > m ? m : k + 1;
          }
          for (std::size_t k = 0; k < p.size(); ++k) {
            if (p[k] == 0) fg = bg = {};
            if (p[k] == 49) bg = {};
            if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
              (p[k] == 38 ? fg : bg) = {static_cast<std::uint8_t>(p[k + 2]), static_cast<std::uint8_t>(p[k + 3]),
                                        static_cast<std::uint8_t>(p[k + 4])};
              k += 4;
            }
          }
          i = m + 1;
        } else {
          i += 2;  // ESC 7, ESC 8
        }
        continue;
      }
      const auto c = static_cast<unsigned char>(bytes[i]);
      const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t symbol = length == 1 ? c : c & (0x7F >> length);
      for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k)
        symbol = symbol << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      PutCell(row, column++, symbol, fg, bg);
      --puts;  // not a symbol cell
      i += length;
    }
  }
  std::optional<host::TerminalReply> Query(std::string_view request, host::TerminalReply::Kind kind) override {
    ++queries;
    EXPECT_EQ(request, "\x1b[c");
    EXPECT_EQ(kind, host::TerminalReply::Kind::DeviceAttributes);
    return host::DecodeReply(answer);
  }
  Cell& at(int row, int column) { return cells.at(static_cast<std::size_t>(row * 200 + column)); }
  std::uint8_t& Pixel(int x, int y) { return pixels.at(static_cast<std::size_t>(y * pixels_width + x)); }

  // A sixel image painted at the cell, as large as its raster attributes
  // say; its colours must be palette colours (to the percent the sixel
  // format has).
  void Decode(int row, int column, const std::string& bytes) {
    const std::size_t raster = bytes.find('"');
    ASSERT_NE(raster, std::string::npos);
    int pan = 0, pad = 0, ph = 0, pv = 0;
    ASSERT_EQ(std::sscanf(bytes.c_str() + raster, "\"%d;%d;%d;%d", &pan, &pad, &ph, &pv), 4);
    largest_side = std::max({largest_side, ph, pv});
    unsigned char* px = nullptr;
    unsigned char* colours = nullptr;
    int w = 0, h = 0, n = 0;
    std::string copy = bytes;
    ASSERT_FALSE(SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                               static_cast<int>(copy.size()), &px, &w, &h, &colours, &n, nullptr)));
    // An image defines the colours it uses; the others keep the decoder's
    // defaults and must not be used.
    std::array<int, 256> index{};
    std::array<bool, 256> defined{};
    for (int i = 0; i < n; ++i) {
      const pc::Rgb c{colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]};
      int best = 0;
      for (int k = 1; k < 16; ++k)
        if (host::SquaredDistance(c, palette[static_cast<std::size_t>(k)]) <
            host::SquaredDistance(c, palette[static_cast<std::size_t>(best)]))
          best = k;
      defined[static_cast<std::size_t>(i)] =
          host::SquaredDistance(c, palette[static_cast<std::size_t>(best)]) <= 3 * 2 * 2;
      index[static_cast<std::size_t>(i)] = best;
    }
    // The characters of the cells it covers are hidden under it.
    for (int r = 0; r < pv / cell_h; ++r)
      for (int c = 0; c < ph / cell_w; ++c) at(row + r, column + c) = {kUnderPicture, {}, {}};
    for (int y = 0; y < pv && y < h; ++y)
      for (int x = 0; x < ph && x < w; ++x) {
        const unsigned char i = px[static_cast<std::size_t>(y * w + x)];
        ASSERT_TRUE(defined[i]) << "sixel colour " << int{i} << " is no palette colour";
        Pixel(column * cell_w + x, row * cell_h + y) = static_cast<std::uint8_t>(index[i]);
      }
    std::free(px);
    std::free(colours);
  }
};

// Where two terminals differ, in words; empty when they show the same.
std::string Difference(Terminal& a, Terminal& b) {
  for (int r = 0; r < a.rows; ++r)
    for (int c = 0; c < a.columns; ++c)
      if (!(a.at(r, c) == b.at(r, c)))
        return "cell " + std::to_string(r) + "," + std::to_string(c) + ": U+" +
               std::to_string(static_cast<unsigned>(a.at(r, c).symbol)) + " against U+" +
               std::to_string(static_cast<unsigned>(b.at(r, c).symbol));
  for (int y = 0; y < a.rows * a.cell_h; ++y)
    for (int x = 0; x < a.columns * a.cell_w; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y))
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.Pixel(x, y)) +
               " against " + std::to_string(b.Pixel(x, y));
  return "";
}

// The lesson page, drawing on page 1.
struct Lesson : testing_support::LessonPage, ::testing::Test {
  Lesson() { g.SetActivePage(1); }
};

struct Case {
  const char* name;
  std::string answer;
  int columns, rows, cell_w, cell_h;
};
const Case kOutputs[] = {
    {"symbols 80x25", "", 80, 25, 9, 18},
    {"symbols 160x50", "", 160, 50, 0, 0},
    {"sixel 80x25 of 9x18", kSixelAnswer, 80, 25, 9, 18},
    {"sixel 100x30 of 6x13", kSixelAnswer, 100, 30, 6, 13},
    {"sixel 200x60 of 10x20, in tiles", kSixelAnswer, 200, 60, 10, 20},
};

// A terminal of the case, showing nothing yet.
Terminal TerminalFor(const Case& c) {
  Terminal t;
  t.answer = c.answer;
  t.columns = c.columns;
  t.rows = c.rows;
  t.cell_w = c.cell_w;
  t.cell_h = c.cell_h;
  return t;
}

// Where a terminal differs from one that a new presenter showed the page on
// whole; empty when nowhere.
std::string AgainstAFullRepaint(const pc::Machine& machine, Terminal& live) {
  Terminal fresh = live;
  fresh.cells.assign(fresh.cells.size(), Terminal::Cell{});
  fresh.pixels.assign(fresh.pixels.size(), 255);
  host::PagePresenter full({});
  full.Present(machine, fresh);
  return Difference(live, fresh);
}

TEST_F(Lesson, APartialUpdateShowsWhatAFullOneShowsAlsoAfterDroppedFramesAndPageFlips) {
  for (const Case& c : kOutputs) {
    SCOPED_TRACE(c.name);
    Terminal live = TerminalFor(c);
    host::PagePresenter presenter({});
    auto compare = [&](const char* step) { EXPECT_EQ(AgainstAFullRepaint(machine, live), "") << step; };
    Figure(0.5);
    presenter.Present(machine, live);
    compare("first frame");
    EXPECT_LE(live.largest_side, host::kSixelMaxSidePx) << "no image larger than xterm shows";
    const int full_puts = live.puts;
    const std::size_t full_sent = live.sent.size(), full_encoded = presenter.last_encoded();

    Figure(0.55);
    presenter.Present(machine, live);
    compare("one step");
    if (c.answer.empty()) {
      EXPECT_LT(live.puts - full_puts, full_puts / 4) << "only the changed cells";
    } else {
      std::size_t full_bytes = 0, step_bytes = 0;
      for (std::size_t i = 0; i < live.sent.size(); ++i)
        (i < full_sent ? full_bytes : step_bytes) += live.sent[i].bytes.size();
      EXPECT_GT(live.sent.size(), full_sent);
      EXPECT_LT(step_bytes, full_bytes);
      EXPECT_LT(presenter.last_encoded(), full_encoded / 4) << "only the changed cells";
    }
    // Frames not sent (keys came faster) are made up for by the next one.
    Figure(0.6);
    Figure(0.65);
    g.SetColor(7);
    g.OutTextXY(400, 180, "Vary e Using Up/Down");  // erased in the panel's colour
    presenter.Present(machine, live);
    compare("after dropped frames");
    g.SetVisualPage(0);
    presenter.Present(machine, live);
    compare("the other page shown");
    g.SetVisualPage(1);
    Figure(0.7);
    presenter.Present(machine, live);
    compare("back on page 1");
    // Nothing changed: nothing sent.
    const int puts = live.puts;
    const std::size_t sent = live.sent.size();
    presenter.Present(machine, live);
    EXPECT_EQ(live.puts, puts);
    EXPECT_EQ(live.sent.size(), sent);
  }
}

TEST_F(Lesson, SymbolsShowTheTextAsCharactersInItsColours) {
  Terminal t;
  host::PagePresenter presenter({});
  const pc::Glyph8x8 nu = {0x18, 0x0C, 0xC6, 0x63, 0x33, 0x1B, 0x0E, 0x08};
  g.PutGlyph(540, 77, nu, 15, U'\u03BD');
  g.SetColor(15);
  g.OutTextXY(560, 77, "\xEA");
  presenter.Present(machine, t);
  EXPECT_EQ(presenter.output(), GraphicsOutput::Symbols);
  auto row = [&](int r) {
    std::u32string s;
    for (int c = 0; c < t.columns; ++c) s += t.at(r, c).symbol;
    return s;
  };
  // Cell rows are 14 page pixels high, columns 8 wide.
  const std::u32string explanation = row(18);
  for (const char32_t* word : {U"\"e\"", U"Eccentricity", U"parameter", U"ellipse."})
    EXPECT_NE(explanation.find(word), std::u32string::npos) << "row 18";
  EXPECT_NE(row(6).find(U"e = 0.50"), std::u32string::npos);
  EXPECT_NE(row(13).find(U"Vary e Using Up/Down"), std::u32string::npos);
  EXPECT_EQ(t.at(5, 68).symbol, U'\u03BD') << "the cell nearest x 540";
  EXPECT_EQ(t.at(5, 70).symbol, U'\u03A9');
  const std::size_t label = row(6).find(U"e = 0.50");
  EXPECT_EQ(t.at(6, static_cast<int>(label)).fg, (pc::Rgb{0, 0, 0xAA})) << "in its colour";
  EXPECT_EQ(t.at(6, static_cast<int>(label)).bg, (pc::Rgb{0xAA, 0xAA, 0xAA})) << "on the panel's";
  EXPECT_EQ(t.at(13, 50).fg, (pc::Rgb{0xFF, 0x55, 0x55}));
  // Every cell shows palette colours only.
  const auto palette = host::PaletteColours(pc::kDefaultPalette);
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.columns; ++c)
      for (const pc::Rgb colour : {t.at(r, c).fg, t.at(r, c).bg})
        ASSERT_NE(std::find(palette.begin(), palette.end(), colour), palette.end()) << r << "," << c;

  // The label drawn over in the panel's colour is gone; the new one reads.
  g.SetViewPort(2, 2, 320, 198, true);
  g.SetColor(7);
  g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Centre);
  g.OutTextXY(160, 85, "e = 0.50");
  g.SetColor(1);
  g.OutTextXY(160, 85, "e = 0.55");
  g.SetViewPort(0, 0, 639, 349, true);
  presenter.Present(machine, t);
  EXPECT_NE(row(6).find(U"e = 0.55"), std::u32string::npos);
  EXPECT_EQ(row(6).find(U"0.50"), std::u32string::npos);
}

TEST_F(Lesson, AnEightColourTerminalGetsEachRegisterInOneOfItsColours) {
  Terminal t;
  t.depth = host::ColourDepth::Eight;
  host::PagePresenter presenter({});
  presenter.Present(machine, t);
  // The colours chosen for this page: what meets stays apart.
  const auto colours = host::PaletteColours(pc::kDefaultPalette);
  const auto pixels = g.PagePixels(1);
  const host::Meetings meetings = host::CountMeetings(std::vector<std::uint8_t>(pixels.begin(), pixels.end()));
  const auto want = host::CellColoursFor(colours, t.depth, host::TerminalColoursFor(colours, t.depth, &meetings));
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.columns; ++c)
      for (const pc::Rgb colour : {t.at(r, c).fg, t.at(r, c).bg})
        ASSERT_NE(std::find(host::kAnsiColours.begin(), host::kAnsiColours.begin() + 8, colour),
                  host::kAnsiColours.begin() + 8)
            << r << "," << c;
  EXPECT_EQ(t.at(3, 40).bg, want[7]) << "the grey panel";
  EXPECT_EQ(t.at(20, 40).bg, want[1]) << "the blue panel";
  EXPECT_EQ(t.at(6, 17).fg, want[1]) << "the blue label";
}

TEST_F(Lesson, AResizedTerminalGetsThePageLaidOutAgain) {
  Terminal t;
  t.cell_w = t.cell_h = 0;
  host::PagePresenter presenter({});
  presenter.Present(machine, t);
  const int puts = t.puts;
  t.columns = 160;
  t.rows = 50;
  presenter.Invalidate();  // as the host does on SIGWINCH
  presenter.Present(machine, t);
  EXPECT_EQ(t.puts - puts, 160 * 50) << "every cell of the new area";
  // The lower panel's text now sits in the 133 x 50 picture at column 13,
  // both of its lines as text.
  std::u32string first, second;
  for (int c = 0; c < 160; ++c) {
    first += t.at(36, c).symbol;
    second += t.at(37, c).symbol;
  }
  EXPECT_EQ(first.find(U"\"e\" is the Eccentricity"), 13u + 3u);
  EXPECT_NE(second.find(U"shape of the ellipse."), std::u32string::npos);
}

TEST_F(Lesson, KittyReplacesTheImagesOfChangedRowsAndDeletesTheOldOnes) {
  Terminal t;
  host::PagePresenter presenter({true, false, false});
  presenter.Present(machine, t);
  EXPECT_EQ(t.queries, 0) << "the environment named kitty";
  EXPECT_EQ(presenter.output(), GraphicsOutput::Kitty);
  // The page's text goes as characters over the images (the picture is
  // smaller than the page); count the images.
  auto images = [&] {
    return std::count_if(t.sent.begin(), t.sent.end(), [](const auto& s) { return s.bytes.rfind("\x1b_G", 0) == 0; });
  };
  ASSERT_EQ(images(), 1 + 24) << "the backdrop, and one image per cell row";
  EXPECT_EQ(t.sent[0].bytes.rfind("\x1b_Ga=d,d=A,q=2\x1b\\", 0), 0u) << "a full repaint deletes what was shown";
  // Black beneath the picture over the whole area, so that no old pixels
  // stay in the margins.
  EXPECT_EQ(t.sent[0].row, 0);
  EXPECT_EQ(t.sent[0].column, 0);
  EXPECT_NE(t.sent[0].bytes.find("z=-2,i=" + std::to_string(host::kKittyBackdropId) + ",c=80,r=25,"),
            std::string::npos);
  const auto before = images();
  g.PutPixel(100, 100, 15);
  presenter.Present(machine, t);
  ASSERT_EQ(images(), before + 1);
  const host::PictureLayout layout = host::FitPicture(GraphicsOutput::Kitty, 80, 25, {9, 18});
  const int row = 100 * layout.rows / 350;
  const std::string id = "i=" + std::to_string(host::kKittyFirstImageId + row);
  const auto last =
      std::find_if(t.sent.rbegin(), t.sent.rend(), [](const auto& s) { return s.bytes.rfind("\x1b_G", 0) == 0; });
  const std::string& bytes = last->bytes;
  EXPECT_EQ(last->row, row);
  EXPECT_EQ(bytes.rfind("\x1b_Ga=d,d=I," + id + ",q=2\x1b\\", 0), 0u) << "the row's old image deleted first";
  EXPECT_NE(bytes.find("a=T,f=100,q=2,C=1,z=-1," + id + ","), std::string::npos) << "under the text";
}

TEST_F(Lesson, AsksTheTerminalOnlyWhenTheEnvironmentKnowsNoImages) {
  Terminal t;
  t.answer = kSixelAnswer;
  host::PagePresenter told({false, false, true});
  told.Present(machine, t);
  EXPECT_EQ(t.queries, 0);
  EXPECT_EQ(told.output(), GraphicsOutput::Sixel);
  host::PagePresenter not_asking({}, false);
  not_asking.Present(machine, t);
  EXPECT_EQ(t.queries, 0);
  EXPECT_EQ(not_asking.output(), GraphicsOutput::Symbols);
  host::PagePresenter asking({});
  asking.Present(machine, t);
  asking.Present(machine, t);
  EXPECT_EQ(t.queries, 1);
  EXPECT_EQ(asking.output(), GraphicsOutput::Sixel);
}

// One-pixel strokes on a plain page, through the presenter to the terminal:
// each keeps its exact colour and shows along its whole length, in sixel
// (decoded) and in symbols, at two cell sizes each.
TEST(PresenterColours, OnePixelStrokesReachTheTerminalInTheirExactColour) {
  struct Stroke {
    const char* name;
    int paper, ink;
    char kind;  // 'v' vertical line, 'h' horizontal line, 'g' a glyph
  };
  const Stroke strokes[] = {
      {"a light magenta glyph on light grey", 7, 13, 'g'},
      {"a light red line on blue", 1, 12, 'v'},
      {"a white line on blue", 1, 15, 'h'},
  };
  for (const Case& c : kOutputs) {
    for (const Stroke& k : strokes) {
      SCOPED_TRACE(std::string(c.name) + ", " + k.name);
      testing_support::GraphicsFixture fixture;
      pc::Machine& machine = fixture.machine;
      pc::GraphicsAdapter& g = fixture.g;
      g.SetFillStyle(pc::FillPattern::Solid, k.paper);
      g.FloodFill(0, 0, 15);
      g.SetColor(k.ink);
      // A one-pixel diagonal stroke for the glyph, shown as a character.
      const pc::Glyph8x8 stroke = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
      if (k.kind == 'v') g.Line(333, 0, 333, 349);
      if (k.kind == 'h') g.Line(0, 171, 639, 171);
      if (k.kind == 'g') g.PutGlyph(304, 168, stroke, k.ink, U'\u2572');
      Terminal t = TerminalFor(c);
      host::PagePresenter presenter({});
      presenter.Present(machine, t);
      const host::PictureLayout l = host::FitPicture(presenter.output(), c.columns, c.rows, {c.cell_w, c.cell_h});
      const auto colours = host::PaletteColours(pc::kDefaultPalette);
      const pc::Rgb paper = colours[static_cast<std::size_t>(k.paper)], ink = colours[static_cast<std::size_t>(k.ink)];
      if (presenter.output() == GraphicsOutput::Symbols) {
        int ink_cells = 0;
        std::vector<int> rows_with_ink(static_cast<std::size_t>(l.rows)),
            columns_with_ink(static_cast<std::size_t>(l.columns));
        for (int r = 0; r < l.rows; ++r)
          for (int col = 0; col < l.columns; ++col) {
            const Terminal::Cell& cell = t.at(l.row + r, l.column + col);
            ASSERT_TRUE(cell.bg == paper || cell.bg == ink) << r << "," << col;
            if (cell.symbol != U' ') {
              ASSERT_TRUE(cell.fg == paper || cell.fg == ink) << r << "," << col;
            }
            if (cell.symbol != U' ' && (cell.fg == ink || cell.bg == ink)) {
              ++ink_cells;
              rows_with_ink[static_cast<std::size_t>(r)] = 1;
              columns_with_ink[static_cast<std::size_t>(col)] = 1;
            }
          }
        if (k.kind == 'g') {
          EXPECT_EQ(ink_cells, 1);
          const int row = (168 * 2 + 8) * l.rows / 700, column = (2 * 304 * l.columns + 640) / 1280;
          EXPECT_EQ(t.at(l.row + row, l.column + column).symbol, U'\u2572');
          EXPECT_EQ(t.at(l.row + row, l.column + column).fg, ink);
        } else {
          const auto& along = k.kind == 'v' ? rows_with_ink : columns_with_ink;
          EXPECT_EQ(std::count(along.begin(), along.end(), 1), static_cast<long>(along.size())) << "the whole length";
        }
      } else {
        int ink_px = 0;
        std::vector<int> rows_with_ink(static_cast<std::size_t>(l.height_px)),
            columns_with_ink(static_cast<std::size_t>(l.width_px));
        for (int y = 0; y < l.height_px; ++y)
          for (int x = 0; x < l.width_px; ++x) {
            const int v = t.Pixel(l.column * c.cell_w + x, l.row * c.cell_h + y);
            if (v == 254 && k.kind == 'g') continue;  // the glyph's character over the image
            ASSERT_TRUE(v == k.paper || v == k.ink) << x << "," << y << " is " << v;
            if (v == k.ink) {
              ++ink_px;
              rows_with_ink[static_cast<std::size_t>(y)] = 1;
              columns_with_ink[static_cast<std::size_t>(x)] = 1;
            }
          }
        if (k.kind == 'g' && (l.width_px < 640 || l.height_px < 350)) {
          // An image smaller than the page: the glyph is a character over
          // it, in its colour, and not in the image.
          EXPECT_EQ(ink_px, 0);
          const pc::Rgb inkc = colours[static_cast<std::size_t>(k.ink)];
          const std::string fg = "38;5;" + std::to_string(host::Nearest256(inkc)) + ";";
          const bool sent = std::any_of(t.sent.begin(), t.sent.end(), [&](const auto& s) {
            return s.bytes.rfind(
                       "\x1b"
                       "7",
                       0) == 0 &&
                   s.bytes.find(fg) != std::string::npos && s.bytes.find("\u2572") != std::string::npos;
          });
          EXPECT_TRUE(sent) << "the glyph as its character in its colour";
        } else if (k.kind == 'g') {
          EXPECT_GE(ink_px, 8);
          EXPECT_GE(std::count(rows_with_ink.begin(), rows_with_ink.end(), 1), 8) << "every row of the stroke";
        } else {
          const auto& along = k.kind == 'v' ? rows_with_ink : columns_with_ink;
          EXPECT_EQ(std::count(along.begin(), along.end(), 1), static_cast<long>(along.size())) << "the whole length";
        }
      }
    }
  }
}

TEST(Presenter, ShowsNothingWithoutAnAdapter) {
  pc::Machine machine{pc::Adapter::Ega};
  Terminal t;
  host::PagePresenter presenter({});
  presenter.Present(machine, t);
  EXPECT_EQ(t.puts, 0);
  EXPECT_TRUE(t.sent.empty());
}

}  // namespace

namespace {

// The characters sent over an image (cursor saved, colours and characters,
// cursor restored), as rows of text.
std::vector<std::string> TextOverImages(const Terminal& t) {
  std::vector<std::string> rows(static_cast<std::size_t>(t.rows),
                                std::string(static_cast<std::size_t>(t.columns), ' '));
  for (const auto& s : t.sent) {
    if (s.bytes.rfind("\x1b"
                      "7",
                      0) != 0)
      continue;
    int column = s.column;
    for (std::size_t i = 2; i < s.bytes.size();) {
      if (s.bytes[i] == '\x1b') {
        const std::size_t m = s.bytes[i + 1] == '[' ? s.bytes.find('m', i + 1) : i + 1;
        i = m == std::string::npos ? s.bytes.size() : m + 1;
        continue;
      }
      const auto c = static_cast<unsigned char>(s.bytes[i]);
      const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
      if (column < t.columns)
        rows[static_cast<std::size_t>(s.row)][static_cast<std::size_t>(column)] = c < 0x80 ? static_cast<char>(c) : '?';
      ++column;
      i += length;
    }
  }
  return rows;
}

}  // namespace

// Where the image is smaller than the page, every line of the page's text
// reads as characters over it, at 80 x 25 with the cells of xterm's common
// fonts, and none of its glyph pixels stays in the decoded image; where the
// image is as large as the page, the text is in its pixels and no
// characters are sent.
TEST_F(Lesson, TextReadsOverImagesOfEverySize) {
  const std::vector<std::string> lines = {"\"e\" is the Eccentricity parameter of the ellipse.",
                                          "    shape of the ellipse.  e can vary between zero and one.",
                                          "Vary e Using Up/Down", "e = 0.50"};
  struct Size {
    int columns, rows, cell_w, cell_h;
    bool characters;
  };
  for (const Size& size : {Size{80, 25, 6, 13, true}, Size{80, 25, 8, 16, true}, Size{80, 25, 9, 19, true},
                           Size{200, 60, 10, 20, false}}) {
    SCOPED_TRACE(std::to_string(size.cell_w) + "x" + std::to_string(size.cell_h));
    Terminal t;
    t.answer = kSixelAnswer;
    t.columns = size.columns;
    t.rows = size.rows;
    t.cell_w = size.cell_w;
    t.cell_h = size.cell_h;
    host::PagePresenter presenter({});
    presenter.Present(machine, t);
    ASSERT_EQ(presenter.output(), GraphicsOutput::Sixel);
    const std::vector<std::string> text = TextOverImages(t);
    for (const std::string& line : lines) {
      const bool found = std::any_of(text.begin(), text.end(),
                                     [&](const std::string& row) { return row.find(line) != std::string::npos; });
      EXPECT_EQ(found, size.characters) << "[" << line << "]";
    }
    // The glyphs' light cyan (11) is in the image only where the text is
    // in its pixels.
    const host::PictureLayout l =
        host::FitPicture(GraphicsOutput::Sixel, size.columns, size.rows, {size.cell_w, size.cell_h});
    int cyan = 0;
    for (int y = 0; y < l.height_px; ++y)
      for (int x = 0; x < l.width_px; ++x) cyan += t.Pixel(l.column * size.cell_w + x, l.row * size.cell_h + y) == 11;
    if (size.characters) {
      EXPECT_EQ(cyan, 0);
      // A step sends the new label over the image again.
      Figure(0.55);
      presenter.Present(machine, t);
      const std::vector<std::string> after = TextOverImages(t);
      EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                              [](const std::string& row) { return row.find("e = 0.55") != std::string::npos; }));
      Figure(0.5);
    } else {
      EXPECT_GT(cyan, 100);
    }
  }
}

// A run reaching past the image into the margin beside it (its characters
// are wider than the page's) leaves no character there when it goes.
TEST_F(Lesson, TextGoneFromTheMarginBesideTheImageLeavesNoCharacter) {
  int reached = 0;
  for (const Case& c : kOutputs) {
    if (c.answer.empty() || c.columns > 100) continue;  // images smaller than the page
    SCOPED_TRACE(c.name);
    Terminal live = TerminalFor(c);
    host::PagePresenter presenter({});
    g.SetColor(14);
    g.SetViewPort(380, 290, 637, 310, true);
    g.OutTextXY(0, 4, "A GEOCENTRIC EQUATORIAL VIEW");
    presenter.Present(machine, live);
    const host::PictureLayout l = host::FitPicture(GraphicsOutput::Sixel, c.columns, c.rows, {c.cell_w, c.cell_h});
    const std::vector<std::string> text = TextOverImages(live);
    int in_margin = 0;
    for (const std::string& row : text)
      for (int col = l.column + l.columns; col < c.columns; ++col)
        in_margin += row[static_cast<std::size_t>(col)] != ' ';
    g.ClearViewPort();
    g.SetViewPort(0, 0, 639, 349, true);
    if (in_margin == 0) continue;  // the image is wide enough here
    ++reached;
    presenter.Present(machine, live);
    EXPECT_EQ(AgainstAFullRepaint(machine, live), "");
  }
  EXPECT_GT(reached, 0) << "no run reached into the margin";
}

// Cells sent again between two changes close together on a row include a
// run's glyphs that neither change touches: they are left out of the image
// there too, and the characters stay over it.
TEST_F(Lesson, ARunBetweenTwoChangesOfARowLeavesNoGlyphsInTheImage) {
  g.SetColor(11);
  g.OutTextXY(300, 300, "ab");
  Terminal t;
  t.answer = kSixelAnswer;
  t.cell_w = 9;
  t.cell_h = 19;
  host::PagePresenter presenter({});
  presenter.Present(machine, t);
  // Six cells left and right of the run, on its pixel rows.
  g.PutPixel(276, 303, 14);
  g.PutPixel(340, 303, 14);
  presenter.Present(machine, t);
  ASSERT_FALSE(presenter.last_rects().empty());
  const host::PictureLayout l = host::FitPicture(GraphicsOutput::Sixel, 80, 25, {9, 19});
  int cyan = 0;
  for (int y = 0; y < l.height_px; ++y)
    for (int x = 0; x < l.width_px; ++x) cyan += t.Pixel(l.column * 9 + x, l.row * 19 + y) == 11;
  EXPECT_EQ(cyan, 0);
  const std::vector<std::string> text = TextOverImages(t);
  EXPECT_TRUE(std::any_of(text.begin(), text.end(),
                          [](const std::string& row) { return row.find("ab") != std::string::npos; }));
}

// A fine area declared on a page drawn as symbols turns its cells into
// dots, though no pixel changed; the cells outside stay as they were.
TEST_F(Lesson, SymbolsDrawAFineAreaInDots) {
  Terminal t;
  host::PagePresenter presenter({});
  presenter.Present(machine, t);
  ASSERT_EQ(presenter.output(), GraphicsOutput::Symbols);
  const std::vector<Terminal::Cell> before(t.cells.begin(), t.cells.end());
  g.SetViewPort(0, 0, 639, 349, true);
  g.DeclareFineArea(4, 4, 319, 196);  // the figure, the ellipse in it
  presenter.Present(machine, t);
  int dots_before = 0, dots = 0, outside_changed = 0;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const auto& now = t.at(r, c);
      const auto& was = before[static_cast<std::size_t>(r * 200 + c)];
      const bool inside = c <= 39 && r <= 13;  // the cells of 8 x 14 page pixels whose middle is in it
      const auto braille = [](char32_t s) { return s > U'\u2800' && s <= U'\u28FF'; };
      if (inside) {
        dots_before += braille(was.symbol);
        dots += braille(now.symbol);
      } else if (!(now == was)) {
        ++outside_changed;
      }
    }
  EXPECT_GT(dots, dots_before + 20) << "the ellipse in dots";
  EXPECT_EQ(outside_changed, 0);
}

TEST_F(Lesson, ARunDrawnOverShowsItsGlyphsWholeAndOneMendedShowsAsTextAgain) {
  // A glyph box may reach into the cell row below or above its
  // characters' row: when a dot drawn over a glyph's ink ends the run's
  // showing as characters, the whole box is drawn in the image again, as
  // when the dot is taken away and the run shows as characters again.
  for (const Case& c : kOutputs) {
    if (c.answer.empty() || c.columns > 100) continue;  // images smaller than the page
    SCOPED_TRACE(c.name);
    Terminal live = TerminalFor(c);
    host::PagePresenter presenter({});
    Figure(0.5);
    presenter.Present(machine, live);
    const std::vector<pc::TextRun> runs = g.TextRuns(1);
    ASSERT_FALSE(runs.empty());
    for (const pc::TextRun& run : runs) {
      // In each glyph row, the first ink pixel of the run.
      for (int row = 0; row < 8; ++row) {
        int x = -1;
        for (std::size_t i = 0; i < run.chars.size() && x < 0; ++i) {
          const unsigned bits = run.chars[i].glyph[static_cast<std::size_t>(row)];
          if (bits != 0) x = run.x + static_cast<int>(i) * 8 + std::countl_zero(static_cast<std::uint8_t>(bits));
        }
        if (x < 0) continue;
        const int y = run.top + row;
        for (const int colour : {run.colour ^ 1, int{run.colour}}) {
          g.PutPixel(x, y, colour);
          presenter.Present(machine, live);
          EXPECT_EQ(AgainstAFullRepaint(machine, live), "")
              << "dot " << (colour == run.colour ? "taken from" : "drawn into") << " the run at " << run.x << ","
              << run.top << ", glyph row " << row;
        }
      }
    }
  }
}
