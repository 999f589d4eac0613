// Ellipses, arcs with the pixel-shape correction, and filled ellipses.
#include <gtest/gtest.h>

#include "tests/pc/graphics_test_util.h"

namespace pc {
namespace {

using testing_support::GraphicsFixture;
using testing_support::Grid;
using testing_support::InkBoxOf;
using testing_support::ToString;

// Radii of 98 and 65 around (160, 100) put the extremes at x 62 and 258 and at y 35 and 165, so
// both radii count from the centre pixel to the outline pixel.
TEST(GraphicsEllipse, FullEllipseTouchesItsFourExtremesAndIsClosed) {
  GraphicsFixture f;
  f.g.SetColor(15);
  f.g.Ellipse(160, 100, 0, 360, 98, 65);
  EXPECT_EQ(ToString(InkBoxOf(f.g, 0)), "(62,35)-(258,165)");
  for (auto [x, y] : {std::pair{62, 100}, {258, 100}, {160, 35}, {160, 165}})
    EXPECT_EQ(f.g.GetPixel(x, y), 15) << x << "," << y;
  // Closed: a fill from the centre stays inside.
  f.g.SetFillStyle(FillPattern::Solid, 3);
  f.g.FloodFill(160, 100, 15);
  EXPECT_EQ(f.g.GetPixel(160, 100), 3);
  EXPECT_EQ(f.g.GetPixel(61, 100), 0);
  EXPECT_EQ(f.g.GetPixel(160, 34), 0);
  EXPECT_EQ(f.g.GetPixel(70, 40), 0) << "outside near the diagonal";
}

// The ellipse is 2 * 4 + 1 = 9 pixels wide and 2 * 2 + 1 = 5 high. The full grid is compared, so a
// doubled or missing pixel between the extremes shows too.
TEST(GraphicsEllipse, SmallEllipseShape) {
  GraphicsFixture f;
  f.g.SetColor(1);
  f.g.Ellipse(4, 2, 0, 360, 4, 2);
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 8, 4),
            "..11111..\n"
            ".1.....1.\n"
            "1.......1\n"
            ".1.....1.\n"
            "..11111..\n");
}

TEST(GraphicsArc, VerticalRadiusIsCorrectedForThePixelShape) {
  GraphicsFixture f;
  int xasp = 0, yasp = 0;
  f.g.GetAspectRatio(xasp, yasp);
  EXPECT_EQ(xasp, 7750);
  EXPECT_EQ(yasp, 10000);
  f.g.SetColor(10);
  f.g.Arc(320, 175, 0, 360, 100);
  EXPECT_EQ(ToString(InkBoxOf(f.g, 0)), "(220,98)-(420,252)");  // 100 * 7750 div 10000 = 77
}

// Angles run counterclockwise from the right end, while y grows downwards: 0 to 90 therefore lies
// above the centre. A start greater than the end passes through 0. For 350 to 10, 40 * cos 10 is
// about 39.4 and 31 * sin 10 about 5.4, which gives x from 139 and y 95 to 105.
TEST(GraphicsArc, DrawsOnlyBetweenItsAngles) {
  struct Case {
    int start, end;
    const char* box;  // of the arc with radius 40 around (100, 100): vertical radius 31
  };
  const Case cases[] = {
      {0, 90, "(100,69)-(140,100)"},      // upper right quarter
      {90, 180, "(60,69)-(100,100)"},     // upper left
      {180, 270, "(60,100)-(100,131)"},   // lower left
      {335, 360, "(136,100)-(140,113)"},  // just below the right end
      {350, 10, "(139,95)-(140,105)"},    // across 0 degrees
  };
  for (const Case& c : cases) {
    // A fresh page for each case, as the ink box would otherwise take in the arcs before it.
    GraphicsFixture f;
    f.g.SetColor(15);
    f.g.Arc(100, 100, c.start, c.end, 40);
    EXPECT_EQ(ToString(InkBoxOf(f.g, 0)), c.box) << c.start << ".." << c.end;
  }
}

TEST(GraphicsFillEllipse, FillsInsideInTheFillColourAndOutlinesInTheDrawingColour) {
  GraphicsFixture f;
  f.g.SetColor(14);
  f.g.SetFillStyle(FillPattern::Solid, 3);
  f.g.FillEllipse(200, 100, 45, 35);
  EXPECT_EQ(ToString(InkBoxOf(f.g, 0)), "(155,65)-(245,135)");
  EXPECT_EQ(f.g.GetPixel(200, 100), 3);
  EXPECT_EQ(f.g.GetPixel(154, 100), 0);
  EXPECT_EQ(f.g.GetPixel(155, 100), 14);
  EXPECT_EQ(f.g.GetPixel(156, 100), 3);
  EXPECT_EQ(f.g.GetPixel(200, 65), 14);
  EXPECT_EQ(f.g.GetPixel(160, 70), 0) << "corner of the bounding box";
  // Nothing inside is left unfilled.
  int holes = 0;
  for (int y = 66; y <= 134; ++y)
    for (int x = 156; x <= 244; ++x) {
      // The tested ellipse has half axes 44 and 34, one less than the outline's, so a pixel of
      // colour 0 within it is a gap between fill and outline.
      const double u = (x - 200) / 44.0, v = (y - 100) / 34.0;
      if (u * u + v * v < 1.0 && f.g.GetPixel(x, y) == 0) ++holes;
    }
  EXPECT_EQ(holes, 0);
}

// One radius is negative, the other far larger than the page but still within a 32-bit int. The
// pixel count of 0 covers both calls.
TEST(GraphicsEllipse, BadRadiiDrawNothing) {
  GraphicsFixture f;
  f.g.Ellipse(100, 100, 0, 360, -5, 10);
  f.g.Ellipse(100, 100, 0, 360, 10, 2000000000);
  EXPECT_EQ(f.g.GraphResult(), grError);
  EXPECT_EQ(InkBoxOf(f.g, 0).count, 0);
}

}  // namespace
}  // namespace pc
