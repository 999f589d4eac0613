// Lines, rectangles, line styles, flood fill, viewports and images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tests/pc/graphics_test_util.h"

namespace pc {
namespace {

using testing_support::GraphicsFixture;
using testing_support::Grid;
using testing_support::InkBoxOf;

// A line has max(|dx|, |dy|) + 1 pixels: (320, 40) to (343, 21) has steps of 23 and 19, so 24
// pixels. Equal ends give one pixel. The cases also run right to left and upwards, since the count
// and the ends must not depend on the direction.
TEST(GraphicsLine, ReachesBothEndsWithOnePixelPerStepOfTheLongerAxis) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{320, 40, 343, 21}, {530, 100, 550, 135}, {10, 10, 10, 10}, {5, 300, 600, 300},
                        {100, 5, 100, 340}, {600, 20, 20, 330},   {17, 200, 2, 199}};
  for (const Case& c : cases) {
    GraphicsFixture f;
    f.g.SetColor(14);
    f.g.Line(c.x1, c.y1, c.x2, c.y2);
    const std::string what = "Line(" + std::to_string(c.x1) + "," + std::to_string(c.y1) + "," + std::to_string(c.x2) +
                             "," + std::to_string(c.y2) + ")";
    EXPECT_EQ(f.g.GetPixel(c.x1, c.y1), 14) << what;
    EXPECT_EQ(f.g.GetPixel(c.x2, c.y2), 14) << what;
    const auto box = InkBoxOf(f.g, 0);
    EXPECT_EQ(box.count, std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1) << what;
    EXPECT_EQ(box.x1, std::min(c.x1, c.x2)) << what;
    EXPECT_EQ(box.y2, std::max(c.y1, c.y2)) << what;
  }
}

// y rises by a third per pixel and is rounded to the nearest row: x = 1 gives 0.33 and stays in
// row 0, x = 2 gives 0.67 and goes to row 1, x = 5 gives 1.67 and goes to row 2.
TEST(GraphicsLine, ShallowLineStepsAtTheMiddle) {
  GraphicsFixture f;
  f.g.SetColor(1);
  f.g.Line(0, 0, 6, 2);
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 6, 2),
            "11.....\n"
            "..111..\n"
            ".....11\n");
}

TEST(GraphicsLine, DashedAndDottedPatternsRepeatEvery16Pixels) {
  GraphicsFixture f;
  f.g.SetColor(15);
  f.g.SetLineStyle(LineStyle::Dashed, 0, kNormWidth);
  f.g.Line(0, 0, 31, 0);
  // 8001h has only its highest and lowest bits set, so of every 16 pixels the first and the last
  // are drawn, and two drawn pixels meet where the pattern repeats.
  f.g.SetLineStyle(LineStyle::UserBit, 0x8001, kNormWidth);
  f.g.Line(0, 2, 31, 2);
  f.g.SetLineStyle(LineStyle::Dashed, 0, kNormWidth);
  f.g.Line(0, 4, 0, 19);  // vertical lines follow the same pattern
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 31, 0), "FFFFF...FFFFF...FFFFF...FFFFF...\n");
  EXPECT_EQ(Grid(f.g, 0, 0, 2, 31, 2), "F..............FF..............F\n");
  // The pattern counts from the start of the line, not from the screen row: the line begins at y =
  // 4 and still opens with the five drawn pixels.
  EXPECT_EQ(Grid(f.g, 0, 0, 4, 0, 11), "F\nF\nF\nF\nF\n.\n.\n.\n");
  f.g.SetLineStyle(LineStyle::Solid, 0, 2);
  EXPECT_EQ(f.g.GraphResult(), grError) << "thickness 2 is refused";
}

// The extra pixels go to both sides of the line and not beyond its ends: the horizontal line
// covers rows 4 to 6 but keeps x 2 to 7, and the vertical one covers columns 9 to 11 but keeps y 1
// to 6.
TEST(GraphicsLine, ThickLinesAreThreePixelsAcrossTheirDirection) {
  GraphicsFixture f;
  f.g.SetColor(14);
  f.g.SetLineStyle(LineStyle::Solid, 0, kThickWidth);
  f.g.Line(2, 5, 7, 5);
  f.g.Line(10, 1, 10, 6);
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 11, 7),
            "............\n"
            ".........EEE\n"
            ".........EEE\n"
            ".........EEE\n"
            "..EEEEEE.EEE\n"
            "..EEEEEE.EEE\n"
            "..EEEEEE.EEE\n"
            "............\n");
}

TEST(GraphicsRectangle, OutlineOnlyAndClosedCornersWhenThick) {
  GraphicsFixture f;
  f.g.SetColor(2);
  // The corners are given in reverse order, lower right first, and must give the same outline.
  f.g.Rectangle(6, 4, 1, 1);
  f.g.SetLineStyle(LineStyle::Solid, 0, kThickWidth);
  // The thick frame reaches one pixel outside its corners, x 10 to 17 and y 1 to 7. Four thick
  // sides running just from corner to corner would leave pixels such as (10, 1) empty, since the
  // top side starts at x = 11 and the left side at y = 2; the sides have to overlap there.
  f.g.Rectangle(11, 2, 16, 6);
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 17, 7),
            "..................\n"
            ".222222...22222222\n"
            ".2....2...22222222\n"
            ".2....2...22222222\n"
            ".222222...222..222\n"
            "..........22222222\n"
            "..........22222222\n"
            "..........22222222\n");
}

// A thick side on x = 0 covers columns -1 to 1, of which the page shows 0 and 1. The line starting
// at x = 2 therefore joins the frame without a gap in rows 199 to 201.
TEST(GraphicsRectangle, ThickFrameAtTheScreenEdgeShowsTwoPixels) {
  GraphicsFixture f;
  f.g.SetColor(14);
  f.g.SetLineStyle(LineStyle::Solid, 0, kThickWidth);
  f.g.Rectangle(0, 0, 639, 349);
  f.g.Line(2, 200, 637, 200);
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 3, 3), "EEEE\nEEEE\nEE..\nEE..\n");
  EXPECT_EQ(Grid(f.g, 0, 636, 346, 639, 349), "..EE\n..EE\nEEEE\nEEEE\n");
  EXPECT_EQ(Grid(f.g, 0, 0, 198, 3, 202), "EE..\nEEEE\nEEEE\nEEEE\nEE..\n");
}

TEST(GraphicsFloodFill, StopsAtTheBorderColour) {
  GraphicsFixture f;
  f.g.SetColor(14);
  f.g.Rectangle(0, 0, 6, 4);
  f.g.SetColor(9);
  f.g.Line(3, 1, 3, 2);  // another colour inside is filled over
  f.g.SetFillStyle(FillPattern::Solid, 7);
  f.g.FloodFill(1, 1, 14);
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 7, 5),
            "EEEEEEE.\n"
            "E77777E.\n"
            "E77777E.\n"
            "E77777E.\n"
            "EEEEEEE.\n"
            "........\n");
  f.g.FloodFill(3, 0, 14);  // seed on the border: nothing
  EXPECT_EQ(f.g.GetPixel(7, 0), 0);
}

// The fill cannot tell from the pixels alone where it has been: in the drawn rows its own pixels
// look like the border, and in the blank rows they stay 0 as if not visited. The seed lies in
// blank row 2, and the fill must still reach row 4 beyond it and come to an end.
TEST(GraphicsFloodFill, PatternInTheBorderColourStillFillsTheAreaOnly) {
  GraphicsFixture f;
  f.g.SetColor(14);
  f.g.Rectangle(0, 0, 9, 5);
  f.g.SetFillStyle(FillPattern::Line, 14);  // rows 0, 1, 4, 5 of every 8
  f.g.FloodFill(4, 2, 14);
  EXPECT_EQ(Grid(f.g, 0, 0, 0, 10, 6),
            "EEEEEEEEEE.\n"
            "EEEEEEEEEE.\n"
            "E........E.\n"
            "E........E.\n"
            "EEEEEEEEEE.\n"
            "EEEEEEEEEE.\n"
            "...........\n");
}

// No pixel has the border colour 14, so the viewport alone stops the fill. The seed is relative to
// it, (105, 55) on the page, and all 10 x 10 pixels are filled.
TEST(GraphicsFloodFill, EndsAtTheViewportWhenClipping) {
  GraphicsFixture f;
  f.g.SetViewPort(100, 50, 109, 59, true);
  f.g.SetFillStyle(FillPattern::Solid, 3);
  f.g.FloodFill(5, 5, 14);
  const auto box = InkBoxOf(f.g, 0);
  EXPECT_EQ(testing_support::ToString(box), "(100,50)-(109,59)");
  EXPECT_EQ(box.count, 100);
}

TEST(GraphicsViewPort, CoordinatesAreRelativeAndClippedToIt) {
  GraphicsFixture f;
  f.g.SetViewPort(100, 100, 199, 149, true);
  f.g.SetColor(12);
  f.g.PutPixel(0, 0, 5);
  // PagePixels is indexed by page coordinates, 640 pixels to a row, whatever the viewport;
  // GetPixel below takes viewport coordinates.
  EXPECT_EQ(f.g.PagePixels(0)[100 * 640 + 100], 5);
  EXPECT_EQ(f.g.GetPixel(0, 0), 5);
  f.g.Line(-50, 10, 300, 10);
  f.g.Line(20, -30, 20, 400);
  f.g.PutPixel(100, 0, 5);  // just right of the viewport
  auto box = InkBoxOf(f.g, 0);
  EXPECT_EQ(testing_support::ToString(box), "(100,100)-(199,149)");
  EXPECT_EQ(box.count, 100 + 50);  // the two lines share one pixel, plus the first pixel

  // Without clipping the viewport only moves the origin: x from -50 to 300 becomes 50 to 400 on
  // the page.
  f.g.SetViewPort(100, 100, 199, 149, false);
  f.g.Line(-50, 20, 300, 20);
  box = InkBoxOf(f.g, 0);
  EXPECT_EQ(box.x1, 50);
  EXPECT_EQ(box.x2, 400);
  // The right edge 700 is beyond the page's 639. A refused call leaves the earlier viewport in
  // force, so x1 is still 100.
  f.g.SetViewPort(10, 10, 700, 20, true);
  EXPECT_EQ(f.g.GraphResult(), grError);
  EXPECT_EQ(f.g.GetViewSettings().x1, 100);
}

// Clearing writes colour 0 and not the background colour's number. SetBkColor changes how 0 is
// shown, so the cleared pixels read 0 on the page but show as 7. Both corners of the viewport
// belong to it: (2, 2) and (320, 198) are cleared and their outer neighbours keep 7.
TEST(GraphicsViewPort, ClearViewPortClearsOnlyTheViewport) {
  GraphicsFixture f;
  f.g.SetFillStyle(FillPattern::Solid, 7);
  f.g.FloodFill(0, 0, 15);  // the whole page light grey
  f.g.SetViewPort(2, 2, 320, 198, true);
  f.g.SetBkColor(7);
  f.g.ClearViewPort();
  const auto page = f.g.PagePixels(0);
  EXPECT_EQ(page[2 * 640 + 2], 0);
  EXPECT_EQ(page[198 * 640 + 320], 0);
  EXPECT_EQ(page[1 * 640 + 2], 7);
  EXPECT_EQ(page[2 * 640 + 321], 7);
  EXPECT_EQ(page[199 * 640 + 320], 7);
  EXPECT_EQ(f.g.ShownColourValue(0, 100, 100), 7) << "background shows light grey";
}

// The ends are 4000000000 apart, more than a 32-bit int holds, so clipping needs wider arithmetic,
// and stepping through each point would take far too long. The lines cover 640 and 350 pixels and
// share (7, 5), hence 640 + 349.
TEST(GraphicsLine, FarOffCoordinatesAreClippedQuickly) {
  GraphicsFixture f;
  f.g.SetColor(15);
  f.g.Line(-2000000000, 5, 2000000000, 5);
  f.g.Line(7, 2000000000, 7, -2000000000);
  const auto box = InkBoxOf(f.g, 0);
  EXPECT_EQ(box.count, 640 + 349);
}

TEST(GraphicsImage, GetImageAndPutImageCopyAndCombine) {
  GraphicsFixture f;
  for (int i = 0; i < 16; ++i) f.g.PutPixel(i, 0, i);
  f.g.PutPixel(3, 1, 9);
  const auto image = f.g.GetImage(0, 0, 15, 1);
  ASSERT_EQ(image.size(), f.g.ImageSize(0, 0, 15, 1));
  f.g.PutImage(100, 10, image, PutOp::Copy);
  EXPECT_EQ(Grid(f.g, 0, 100, 10, 115, 11), Grid(f.g, 0, 0, 0, 15, 1));
  // Combining the image with its own copy by exclusive or gives 0 everywhere, which is how a drawn
  // image is taken away again.
  f.g.PutImage(100, 10, image, PutOp::Xor);
  EXPECT_EQ(Grid(f.g, 0, 100, 10, 115, 11), "................\n................\n");
  f.g.PutImage(634, 20, image, PutOp::Copy);  // runs off the right edge
  EXPECT_EQ(Grid(f.g, 0, 634, 20, 639, 20), ".12345\n");

  // One byte too few for the size in the image's header. The image is refused as a whole: (1, 50)
  // would be 1 if the first row had been drawn before the check.
  const std::vector<std::uint8_t> shortened(image.begin(), image.end() - 1);
  f.g.PutImage(0, 50, shortened, PutOp::Copy);
  EXPECT_EQ(f.g.GraphResult(), grError);
  EXPECT_EQ(f.g.GetPixel(1, 50), 0);
}

// The image starts with width - 1 and height - 1, two bytes each with the low byte first: 9 and 0.
// A row takes 2 bytes in each plane for 10 pixels, and the highest bit is the leftmost pixel.
// Plane 0 holds bit 0 of the colours 1, 15 and 5 at pixels 0, 4 and 9: 80h + 08h = 88h, then 40h.
TEST(GraphicsImage, MakeImageHoldsFourBitPlanes) {
  const std::uint8_t indices[] = {1, 2, 4, 8, 15, 0, 0, 0, 0, 5};
  const auto image = GraphicsAdapter::MakeImage(10, 1, indices);
  const std::vector<std::uint8_t> expected = {9,    0,    0, 0, 0x88, 0x40,  // plane 0: pixels 0, 4 and 9
                                              0x48, 0x00,                    // plane 1: pixels 1 and 4
                                              0x28, 0x40,                    // plane 2: pixels 2, 4 and 9
                                              0x18, 0x00};                   // plane 3: pixels 3 and 4
  EXPECT_EQ(image, expected);
}

}  // namespace
}  // namespace pc

namespace {

// Every band of pixels an operation changes reads as drawn on after the
// generation before it, and a band far from it does not; a presenter
// compares only the bands drawn on.
TEST(DrawnGenerations, EveryOperationMarksTheBandsItChanges) {
  using G = pc::GraphicsAdapter;
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; each gets the
    // adapter as its argument.
    void (*draw)(G&);
  };
  static const Case kCases[] = {
      {"PutPixel", [](G& g) { g.PutPixel(200, 100, 14); }},
      {"Line", [](G& g) { g.Line(10, 20, 600, 300); }},
      {"Rectangle", [](G& g) { g.Rectangle(70, 30, 500, 90); }},
      {"Circle", [](G& g) { g.Circle(320, 175, 100); }},
      {"FillEllipse", [](G& g) { g.FillEllipse(320, 175, 150, 60); }},
      {"FloodFill",
       [](G& g) {
         // The border given to FloodFill must be the colour this rectangle is drawn in. Otherwise
         // the fill could run out to the far corner, which has to stay unmarked.
         g.Rectangle(100, 100, 300, 200);
         g.SetFillStyle(pc::FillPattern::Solid, 4);
         g.FloodFill(150, 150, 15);
       }},
      {"OutTextXY",
       [](G& g) {
         g.SetTextStyle(pc::FontId::Default, pc::TextDirection::Horizontal, 2);
         g.OutTextXY(30, 40, "Semi-major axis");
       }},
      {"Gothic",
       [](G& g) {
         g.SetTextStyle(pc::FontId::Gothic, pc::TextDirection::Horizontal, 4);
         g.OutTextXY(30, 140, "Orbit");
       }},
      {"PutImage",
       [](G& g) {
         // The ellipse just fills the block saved below, x 20 to 100 and y 30 to 90. An exclusive
         // or with an empty image would change no pixel, and the case would show nothing.
         g.SetFillStyle(pc::FillPattern::Solid, 9);
         g.FillEllipse(60, 60, 40, 30);
         const std::vector<std::uint8_t> image = g.GetImage(20, 30, 100, 90);
         g.PutImage(400, 250, image, pc::PutOp::Xor);
       }},
      {"ClearViewPort",
       [](G& g) {
         g.SetViewPort(100, 50, 400, 200, true);
         g.ClearViewPort();
       }},
      {"ClearDevice", [](G& g) { g.ClearDevice(); }},
  };
  for (const Case& c : kCases) {
    testing_support::GraphicsFixture f;
    // Something on the page to clear.
    f.g.SetFillStyle(pc::FillPattern::Solid, 2);
    f.g.FillEllipse(320, 175, 300, 160);
    // Taken after the setup drawing, so that only marks made by the case itself are greater.
    const std::uint64_t before = f.g.PageGeneration(0);
    const std::vector<std::uint8_t> was(f.g.PagePixels(0).begin(), f.g.PagePixels(0).end());
    c.draw(f.g);
    const auto now = f.g.PagePixels(0);
    const auto drawn = f.g.DrawnGenerations(0);
    int changed = 0;
    for (int y = 0; y < G::kHeight; ++y)
      for (int b = 0; b < G::kBands; ++b) {
        // Pixels and marks have separate indexes: a row holds kWidth pixels but kBands marks.
        const auto at = static_cast<std::size_t>(y * G::kWidth + b * G::kBandWidthPx);
        const bool differs = !std::equal(was.begin() + static_cast<std::ptrdiff_t>(at),
                                         was.begin() + static_cast<std::ptrdiff_t>(at + G::kBandWidthPx),
                                         now.begin() + static_cast<std::ptrdiff_t>(at));
        changed += differs;
        if (differs) {
          // An assertion that ends the test at the first unmarked band, as one faulty operation
          // could otherwise report thousands.
          ASSERT_GT(drawn[static_cast<std::size_t>(y * G::kBands + b)], before)
              << c.name << ": row " << y << ", band " << b << " changed unmarked";
        }
      }
    // Keeps a case that draws nothing from passing unnoticed, since the check above looks at
    // changed bands only.
    EXPECT_GT(changed, 0) << c.name;
    // ClearDevice covers the whole page, so no corner is far from it. The string_view compares the
    // text of the name, not its address.
    if (std::string_view(c.name) != "ClearDevice") {
      EXPECT_LE(drawn[static_cast<std::size_t>(349 * G::kBands + 9)], before) << c.name << ": the far corner marked";
    }
  }
}

// Drawing what is there already, or clearing what is clear, changes no band
// and marks none: a figure cleared and drawn again is compared only where
// its old or new pixels lie.
TEST(DrawnGenerations, PixelsGivenTheColourTheyHaveMarkNothing) {
  using G = pc::GraphicsAdapter;
  testing_support::GraphicsFixture f;
  f.g.SetColor(14);
  f.g.Line(10, 20, 600, 300);
  f.g.SetViewPort(0, 200, 639, 349, true);
  f.g.ClearViewPort();  // takes the line's lower part
  // Needed before the line is drawn again: in the viewport starting at row 200 its first point
  // would land at row 220.
  f.g.SetViewPort(0, 0, 639, 349, true);
  const std::uint64_t before = f.g.PageGeneration(0);
  f.g.Line(10, 20, 600, 300);  // the upper part is there
  f.g.SetViewPort(0, 0, 639, 100, true);
  f.g.ClearViewPort();  // the line's top goes
  const auto drawn = f.g.DrawnGenerations(0);
  // Row 200 is the top of the part cleared first. Above it marks can come only from the second
  // clearing, below it only from the second drawing of the line.
  int marked_upper = 0, marked_lower = 0;
  for (int y = 0; y < G::kHeight; ++y)
    for (int b = 0; b < G::kBands; ++b) {
      const bool marked = drawn[static_cast<std::size_t>(y * G::kBands + b)] > before;
      // The line crosses row y within a pixel of x.
      const int x = 10 + (y - 20) * 590 / 280;
      // The row test comes first because the formula for x means nothing outside rows 20 to 300.
      // In row 160, x is 10 + 140 * 590 / 280 = 305. Both neighbours of x are tried, as they can
      // fall into different bands at a band's edge.
      const bool on_line = y >= 20 && y <= 300 && ((x - 1) / G::kBandWidthPx == b || (x + 1) / G::kBandWidthPx == b);
      if (!on_line) {
        EXPECT_FALSE(marked) << "row " << y << ", band " << b;
      }
      (y < 200 ? marked_upper : marked_lower) += marked;
    }
  EXPECT_GT(marked_upper, 0) << "the top cleared";
  EXPECT_GT(marked_lower, 0) << "the lower part drawn again";
}

}  // namespace
