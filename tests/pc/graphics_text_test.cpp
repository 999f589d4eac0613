// Text output: the 8 x 8 font, the Gothic stroked font, justification and
// character sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/pc/graphics_test_util.h"

namespace pc {
namespace {

using testing_support::GraphicsFixture;
using testing_support::Grid;
using testing_support::InkBox;
using testing_support::InkBoxOf;
using testing_support::ToString;

// Draws text with the 8 x 8 bitmap font and the Gothic stroked font and compares the pixels that
// result with expected boxes and grids. Placement and scaling are judged by InkBoxOf, the bounding
// box of the lit pixels on a page, while shapes, clipping and transparency are judged by Grid,
// which prints a region as text. InkBoxOf takes in the whole page, so a test that measures several
// texts needs a fresh fixture or a cleared page for each.
TEST(GraphicsText, JustificationPlacesTheTextBox) {
  struct Case {
    HorizJust h;
    VertJust v;
    const char* box;
  };
  // Two full blocks make a 16 x 8 box of lit pixels; the point is (100, 50).
  const Case cases[] = {
      {HorizJust::Left, VertJust::Top, "(100,50)-(115,57)"},
      {HorizJust::Left, VertJust::Bottom, "(100,43)-(115,50)"},
      {HorizJust::Centre, VertJust::Centre, "(92,46)-(107,53)"},
      {HorizJust::Centre, VertJust::Bottom, "(92,43)-(107,50)"},
      {HorizJust::Right, VertJust::Top, "(85,50)-(100,57)"},
  };
  for (const Case& c : cases) {
    GraphicsFixture f;
    f.g.SetTextJustify(c.h, c.v);
    // For the centred case the box starts at 100 - 8 = 92 and 50 - 4 = 46. For right justification
    // the last column falls on the point itself: 100 - 15 = 85 up to 100.
    f.g.OutTextXY(100, 50, "\xDB\xDB");
    EXPECT_EQ(ToString(InkBoxOf(f.g, 0)), c.box) << int(c.h) << "/" << int(c.v);
  }
}

TEST(GraphicsText, DefaultJustificationIsLeftTop) {
  GraphicsFixture f;
  f.g.OutTextXY(10, 20, "\xDB");
  EXPECT_EQ(ToString(InkBoxOf(f.g, 0)), "(10,20)-(17,27)");
}

TEST(GraphicsText, Character234IsACapitalOmega) {
  GraphicsFixture f;
  f.g.SetColor(11);
  f.g.OutTextXY(0, 0, "\xEA");
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 7, 7),
            "..BBB...\n"
            ".B...B..\n"
            ".B...B..\n"
            ".B...B..\n"
            ".B...B..\n"
            "..B.B...\n"
            ".BB.BB..\n"
            "........\n");
}

TEST(GraphicsText, EveryCharacterButTheBlanksHasAGlyphAndLettersDiffer) {
  const auto& font = BitmapFont8x8();
  for (int code = 0; code < 256; ++code) {
    bool lit = false;
    for (auto row : font[static_cast<std::size_t>(code)]) lit = lit || row != 0;
    const bool blank = code == 0 || code == 32 || code == 255;
    // The comparison works both ways: a blank that gained ink fails just as a character that lost
    // its glyph does.
    EXPECT_EQ(lit, !blank) << "character " << code;
  }
  std::set<Glyph8x8> seen;
  // Codes 33 to 126 are 94 characters, so the set reaches 94 only if no two glyphs are equal.
  for (int code = 33; code < 127; ++code) seen.insert(font[static_cast<std::size_t>(code)]);
  EXPECT_EQ(seen.size(), 94u) << "two printable ASCII characters share a glyph";
}

TEST(GraphicsText, BoxDrawingLinesMeetAcrossCells) {
  GraphicsFixture f;
  f.g.OutTextXY(0, 0, "\xC9\xCD\xBB");  // double corner, double line, double corner
  f.g.OutTextXY(0, 8, "\xC0\xC4\xD9");  // the same in single lines, bottom corners
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 23, 7),
            "........................\n"
            "........................\n"
            "..FFFFFFFFFFFFFFFFFFF...\n"
            "..F.................F...\n"
            "..F.FFFFFFFFFFFFFFF.F...\n"
            "..F.F.............F.F...\n"
            "..F.F.............F.F...\n"
            "..F.F.............F.F...\n");
  EXPECT_EQ(Grid(f.g, 0, 0, 8, 23, 11),
            "...F...............F....\n"
            "...F...............F....\n"
            "...F...............F....\n"
            "...FFFFFFFFFFFFFFFFF....\n");
}

TEST(GraphicsText, TextIsTransparentAndClippedToTheViewport) {
  GraphicsFixture f;
  f.g.SetFillStyle(FillPattern::Solid, 1);
  // No pixel has the border colour 15 yet, so the fill covers the page with colour 1 and any
  // background painted by the text would show.
  f.g.FloodFill(0, 0, 15);
  f.g.SetViewPort(0, 0, 14, 100, true);
  f.g.SetColor(15);
  f.g.OutTextXY(4, 0, "HH");  // the second H is cut at x 14
  // The first H has its stems at x 5 and 9 with 1s left between them. The second starts at 12, so
  // only its columns 12 to 14 remain.
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 20, 1), "11111F111F111F1111111\n11111F111F111F1111111\n");
  EXPECT_EQ(Grid(f.g, 0, 0, 3, 20, 3), "11111FFFFF111FF111111\n");
}

TEST(GraphicsText, SizeScalesTheBitmapFont) {
  GraphicsFixture f;
  f.g.SetTextStyle(FontId::Default, TextDirection::Horizontal, 2);
  // Two characters of 8 pixels at size 2 give 32.
  EXPECT_EQ(f.g.TextWidth("AB"), 32);
  EXPECT_EQ(f.g.TextHeight("AB"), 16);
  f.g.OutTextXY(0, 0, "\xDB");
  EXPECT_EQ(ToString(InkBoxOf(f.g, 0)), "(0,0)-(15,15)");
}

// The font has to be registered before SetTextStyle, which otherwise refuses it and keeps the
// default font.
struct GothicFixture : GraphicsFixture {
  GothicFixture() {
    g.RegisterBGIfont(BuiltInGothicFont());
    g.SetTextStyle(FontId::Gothic, TextDirection::Horizontal, 4);
  }
  // Clears the page first so that the box returned belongs to this text alone.
  InkBox Drawn(std::string_view text, int x, int y) {
    g.ClearDevice();
    g.OutTextXY(x, y, text);
    return InkBoxOf(g, 0);
  }
};

TEST(GraphicsGothic, SizeFourIsTheFontsOwnSizeAndUserSizeScalesIt) {
  GothicFixture f;
  const int width = f.g.TextWidth("Orbits"), height = f.g.TextHeight("Orbits");
  EXPECT_EQ(height, 21);
  EXPECT_GT(width, 60);
  const InkBox full = f.Drawn("Orbits", 100, 100);

  f.g.SetUserCharSize(1, 2, 1, 2);
  // Half sizes are rounded to whole pixels, hence the tolerances.
  EXPECT_NEAR(f.g.TextWidth("Orbits"), width / 2.0, 1.0);
  EXPECT_NEAR(f.g.TextHeight("Orbits"), height / 2.0, 1.0);
  const InkBox half = f.Drawn("Orbits", 100, 100);
  EXPECT_NEAR(half.x2 - half.x1, (full.x2 - full.x1) / 2.0, 1.5);
  EXPECT_NEAR(half.y2 - half.y1, (full.y2 - full.y1) / 2.0, 1.5);

  f.g.SetUserCharSize(2, 1, 1, 1);  // twice as wide, as high as size 4
  const InkBox wide = f.Drawn("Orbits", 100, 100);
  EXPECT_NEAR(wide.x2 - wide.x1, 2.0 * (full.x2 - full.x1), 2.0);
  EXPECT_EQ(wide.y2 - wide.y1, full.y2 - full.y1);

  // A ratio of 1/1 gives exactly the first box again, so the ratios apply to the font's own size
  // and do not build on the previous call.
  f.g.SetUserCharSize(1, 1, 1, 1);
  EXPECT_EQ(f.Drawn("Orbits", 100, 100), full);
  // A zero divisor is reported as an error.
  f.g.SetUserCharSize(1, 0, 1, 1);
  EXPECT_EQ(f.g.GraphResult(), grError);
}

TEST(GraphicsGothic, JustificationUsesTheCapitalsBox) {
  GothicFixture f;
  // "H" fills the height from the top of the capitals to the baseline.
  InkBox b = f.Drawn("H", 200, 100);  // left/top
  EXPECT_EQ(b.y1, 100);
  // The height is the distance from top to baseline, so the ink covers one row more than its
  // value.
  EXPECT_EQ(b.y2, 100 + f.g.TextHeight("H"));
  EXPECT_NEAR(b.x1, 200, 3);

  f.g.SetTextJustify(HorizJust::Left, VertJust::Bottom);
  b = f.Drawn("H", 200, 100);
  EXPECT_EQ(b.y2, 100);

  f.g.SetTextJustify(HorizJust::Centre, VertJust::Centre);
  for (const char* text : {"H", "Learn about Orbits"}) {
    b = f.Drawn(text, 400, 150);
    EXPECT_NEAR((b.x1 + b.x2) / 2.0, 400, 1.5) << text;
    // For "H" text[1] is the terminating zero, which selects the tight tolerance of 1; the longer
    // text gets 4.
    EXPECT_NEAR((b.y1 + b.y2) / 2.0, 150, text[1] ? 4.0 : 1.0) << text;
  }
}

}  // namespace
}  // namespace pc
