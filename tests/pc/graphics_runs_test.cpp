// The 8 x 8 text runs the adapter keeps beside its pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/graphics.h"
#include "tests/pc/graphics_test_util.h"

namespace {

using testing_support::GraphicsFixture;

// A page's intact runs as "x,top colour text" lines; characters given by a
// glyph show as their code point.
std::string Runs(const pc::GraphicsAdapter& g, int page) {
  std::string out;
  for (const pc::TextRun& r : g.TextRuns(page)) {
    out += std::to_string(r.x) + "," + std::to_string(r.top) + " " + std::to_string(r.colour) + " ";
    for (const pc::TextRunChar& c : r.chars)
      out += c.unicode != 0 ? "U+" + std::to_string(static_cast<unsigned>(c.unicode))
                            : std::string(1, static_cast<char>(c.code));
    if (r.scale != 1) out += " x" + std::to_string(r.scale);
    out += "\n";
  }
  return out;
}

struct TextRuns : GraphicsFixture, ::testing::Test {
  TextRuns() {
    g.SetFillStyle(pc::FillPattern::Solid, 7);
    g.SetViewPort(0, 0, 639, 349, true);
    g.SetColor(7);
    g.SetBkColor(0);
    g.FloodFill(1, 1, 15);  // the whole page light grey
  }
};

TEST_F(TextRuns, KeepsWhatOutTextDrewWithItsPlaceAndColour) {
  g.SetColor(12);
  g.OutTextXY(16, 248, "e = 0.50");
  g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Centre);
  g.SetColor(1);
  g.OutTextXY(320, 100, "2a");
  EXPECT_EQ(Runs(g, 0), "16,248 12 e = 0.50\n312,96 1 2a\n");
  EXPECT_EQ(Runs(g, 1), "") << "the other page";
}

TEST_F(TextRuns, DrawingOverAGlyphRemovesItsRunOnly) {
  g.SetColor(15);
  g.OutTextXY(100, 100, "AB");
  g.OutTextXY(100, 120, "CD");
  // A line through the blank pixels between the rows keeps both.
  g.SetColor(4);
  g.Line(0, 110, 639, 110);
  EXPECT_EQ(Runs(g, 0), "100,100 15 AB\n100,120 15 CD\n");
  // One pixel of a glyph's ink in another colour removes its run.
  const pc::Glyph8x8& a = pc::BitmapFont8x8()['A'];
  int col = 0;
  while ((a[3] & (0x80 >> col)) == 0) ++col;
  g.PutPixel(100 + col, 103, 4);
  EXPECT_EQ(Runs(g, 0), "100,120 15 CD\n");
}

// Every pixel of a glyph's box at every place in a row of eight: an ink
// pixel in another colour takes the run away, a paper pixel does not, and
// the run is back once the pixel is as it was.
TEST_F(TextRuns, EachInkPixelOfEachGlyphCountsAndNoOtherDoes) {
  const std::string text = "My\xDB";  // the block: ink in every row and column
  g.SetColor(1);
  g.OutTextXY(203, 150, text);  // not on a multiple of eight
  const std::string kept = "203,150 1 " + text + "\n";
  ASSERT_EQ(Runs(g, 0), kept);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const pc::Glyph8x8& glyph = pc::BitmapFont8x8()[static_cast<unsigned char>(text[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        const bool ink = (glyph[static_cast<std::size_t>(row)] & (0x80 >> col)) != 0;
        const int x = 203 + static_cast<int>(i) * 8 + col, y = 150 + row;
        g.PutPixel(x, y, 4);
        EXPECT_EQ(Runs(g, 0), ink ? "" : kept) << text[i] << " row " << row << " column " << col;
        g.PutPixel(x, y, ink ? 1 : 7);
        ASSERT_EQ(Runs(g, 0), kept);
      }
  }
}

// The list of intact runs shrinks and grows again with other runs in it,
// and a run drawn over and mended comes back in its place.
TEST_F(TextRuns, TheIntactRunsFollowTheirRunsAsTheyComeAndGo) {
  g.SetColor(15);
  g.OutTextXY(10, 10, "first line");
  g.OutTextXY(10, 30, "second");
  const std::string both = "10,10 15 first line\n10,30 15 second\n";
  ASSERT_EQ(Runs(g, 0), both);
  const pc::Glyph8x8& f = pc::BitmapFont8x8()['f'];
  int col = 0;
  while ((f[3] & (0x80 >> col)) == 0) ++col;
  const std::vector<std::uint64_t> ids = g.TextRunIds(0);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
  g.PutPixel(10 + col, 13, 4);
  EXPECT_EQ(Runs(g, 0), "10,30 15 second\n");
  EXPECT_EQ(g.TextRunIds(0), std::vector<std::uint64_t>{ids[1]});
  g.PutPixel(10 + col, 13, 15);
  EXPECT_EQ(Runs(g, 0), both) << "mended";
  EXPECT_EQ(g.TextRunIds(0), ids) << "a mended run keeps its id";
  g.SetColor(4);
  g.Line(0, 13, 639, 13);  // through the first line's glyphs
  EXPECT_EQ(Runs(g, 0), "10,30 15 second\n");
  g.SetColor(14);
  g.OutTextXY(300, 200, "x");
  g.OutTextXY(300, 220, "a longer third");
  EXPECT_EQ(Runs(g, 0), "10,30 15 second\n300,200 14 x\n300,220 14 a longer third\n");
  const std::vector<std::uint64_t> now = g.TextRunIds(0);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0], ids[1]);
  for (const std::uint64_t id : {now[1], now[2]}) EXPECT_TRUE(id != ids[0] && id != ids[1]) << "new runs, new ids";
  EXPECT_NE(now[1], now[2]);
}

TEST_F(TextRuns, TextDrawnAgainInThePanelsColourErasesAndShowsNothing) {
  g.SetColor(15);
  g.OutTextXY(40, 40, "Learn about e");
  g.OutTextXY(40, 40, "Learn about e");  // the same again: one run
  EXPECT_EQ(Runs(g, 0), "40,40 15 Learn about e\n");
  g.SetColor(7);  // the panel's grey
  g.OutTextXY(40, 40, "Learn about e");
  EXPECT_EQ(Runs(g, 0), "");
  // The same colour through another register counts as the panel's too.
  machine.SetPaletteRegister(9, machine.PaletteRegister(7));
  g.SetColor(15);
  g.OutTextXY(40, 60, "x");
  g.SetColor(9);
  g.OutTextXY(40, 60, "x");
  EXPECT_EQ(Runs(g, 0), "");
}

TEST_F(TextRuns, CharactersCutByTheViewportEndARun) {
  g.SetViewPort(0, 0, 100, 349, true);
  g.SetColor(14);
  g.OutTextXY(72, 10, "abcdef");  // c ends at 95, d is cut at 100
  EXPECT_EQ(Runs(g, 0), "72,10 14 abc\n");
  g.SetViewPort(0, 0, 639, 349, true);
  g.SetTextStyle(pc::FontId::Default, pc::TextDirection::Horizontal, 2);
  g.OutTextXY(200, 200, "Hi");
  EXPECT_EQ(Runs(g, 0), "72,10 14 abc\n200,200 14 Hi x2\n");
}

TEST_F(TextRuns, AGlyphPlottedByItselfShowsAsItsCharacter) {
  const pc::Glyph8x8 nu = {0x18, 0x0C, 0xC6, 0x63, 0x33, 0x1B, 0x0E, 0x08};
  g.SetViewPort(10, 20, 300, 300, true);
  g.PutGlyph(5, 6, nu, 11, U'\u03BD');
  EXPECT_EQ(Runs(g, 0), "15,26 11 U+957\n");
  EXPECT_EQ(g.GetPixel(5 + 3, 6), 11) << "row 0 of the glyph, viewport relative";
  // Half outside the viewport: plotted as far as it goes, not kept.
  g.PutGlyph(-4, 40, nu, 11, U'\u03BD');
  EXPECT_EQ(Runs(g, 0), "15,26 11 U+957\n");
}

TEST_F(TextRuns, ClearingForgetsTheRunsOfWhatItCleared) {
  g.SetColor(15);
  g.OutTextXY(10, 10, "upper");
  g.OutTextXY(10, 300, "lower");
  g.SetViewPort(0, 0, 639, 199, true);
  g.ClearViewPort();
  EXPECT_EQ(Runs(g, 0), "10,300 15 lower\n");
  g.ClearDevice();
  EXPECT_EQ(Runs(g, 0), "");
  g.SetViewPort(0, 0, 639, 349, true);
  g.SetActivePage(1);
  g.OutTextXY(0, 0, "one");
  int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
  g.InitGraph(driver, mode, "");
  EXPECT_EQ(Runs(g, 1), "");
}

// Fine areas: where drawing declared line work, cut to the viewport, each
// once, until a clearing reaches them.
TEST_F(TextRuns, AFineAreaIsCutToTheViewportAndGoesWithAClearingOverIt) {
  using Areas = std::vector<pc::PageRect>;
  g.SetActivePage(0);
  g.SetViewPort(100, 50, 399, 249, true);
  g.DeclareFineArea(-20, 10, 500, 100);  // viewport coordinates, reaching past its right
  g.DeclareFineArea(-20, 10, 500, 100);
  EXPECT_EQ(g.FineAreas(0), (Areas{{100, 60, 399, 150}})) << "cut, and once";
  g.SetViewPort(0, 300, 639, 349, true);
  g.ClearViewPort();
  EXPECT_EQ(g.FineAreas(0).size(), 1u) << "a clearing elsewhere keeps it";
  g.SetViewPort(0, 100, 639, 120, true);
  g.ClearViewPort();
  EXPECT_TRUE(g.FineAreas(0).empty()) << "a clearing over part of it";
  g.SetViewPort(0, 0, 639, 349, true);
  g.DeclareFineArea(10, 10, 20, 20);
  g.ClearDevice();
  EXPECT_TRUE(g.FineAreas(0).empty());
}

}  // namespace
