/*
 * Checks the tutorial's drawing primitives, lesson frame, title screen and logo by running them on
 * a headless machine and reading the pixels back. Each primitive is drawn on a freshly cleared
 * page, so the ink box covers just that shape. Screens that wait for a key run on scripted keys,
 * and the shot the host keeps at the wait is examined after the call, when the machine is already
 * back in text mode. The last fixture uses a CGA adapter to take the paths where graphics cannot
 * open.
 */
#include "tutor/graphics_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/table.h"
#include "tests/tutor/graphics_fixture.h"
#include "tutor/diagrams.h"
#include "tutor/pictures.h"

using testing_support::Shot;
using testing_support::TextAt;
using testing_support::TutorGraphicsFixture;
namespace key = pc::key;

namespace {

// Builds a shot straight from the machine, for a screen that returns without a key wait and so
// leaves nothing in host.shots. The pixels are copied, so the shot outlives the closing of
// graphics.
Shot CapturePage(const pc::Machine& m, int page) {
  Shot s;
  s.graphics = true;
  const auto px = m.Graphics()->PagePixels(page);
  s.pixels.assign(px.begin(), px.end());
  s.palette = host::PaletteRegisters(m);
  return s;
}

using GraphicsSetup = TutorGraphicsFixture;

// Two of the values are ray offsets from the next test: 40 * sin 60 is 34.64 and 30 * cos 40 is
// 22.98.
TEST(Nearest, RoundsHalvesAwayFromZero) {
  const struct {
    double v;
    int expected;
    std::string Input() const { return testing_support::CaseFields(v); }
  } cases[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.5, -1}, {0.5, 1}, {-34.64, -35}, {22.98, 23}, {0.0, 0}};
  testing_support::ForEachCase(cases, [](const auto& c) { EXPECT_EQ(tutor::Nearest(c.v), c.expected); });
}

// Angles are in degrees, counterclockwise from the right, while y grows downwards, so the sine
// part is subtracted. For (320, 40), length 30 at 40 degrees, the offsets 22.98 and 19.28 round to
// 23 and 19, which gives (343, 21).
TEST_F(GraphicsSetup, RayEndsWhereItsAngleAndLengthSay) {
  const struct {
    int x, y, length;
    double angle;
    int ex, ey;
    std::string Input() const { return testing_support::CaseFields(x, y, length, angle); }
  } cases[] = {
      {320, 40, 30, 40, 343, 21},
      {530, 100, 40, -60, 550, 135},
      {100, 100, 20, 180, 80, 100},
      {100, 100, 25, 270, 100, 125},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    // Each case needs its own cleared page, or the ink box would span the earlier rays too.
    pc::GraphicsAdapter& g = OpenBlank();
    g.SetColor(15);
    tutor::DrawRay(c.x, c.y, c.length, c.angle);
    const testing_support::InkBox b = Ink();
    EXPECT_EQ(Pixel(c.ex, c.ey), 15);
    // The line spans exactly from the start to the end point.
    EXPECT_EQ(b.x1, std::min(c.x, c.ex));
    EXPECT_EQ(b.x2, std::max(c.x, c.ex));
    EXPECT_EQ(b.y1, std::min(c.y, c.ey));
    EXPECT_EQ(b.y2, std::max(c.y, c.ey));
  });
}

// The angle is the direction the arrow points in, so the barbs trail behind the tip. Each quarter
// turn takes an offset (x, y) to (y, -x): the first barb goes from (-3, -3) at 0 degrees to (-3,
// 3) at 90, where the arrow points up.
TEST_F(GraphicsSetup, ArrowHeadBarbsEndWhereTheAngleSays) {
  const struct {
    double angle;
    int x1, y1, x2, y2;  // barb ends relative to the tip
    std::string Input() const { return testing_support::CaseFields(angle); }
  } cases[] = {
      {0, -3, -3, -3, 3},
      {90, -3, 3, 3, 3},
      {180, 3, 3, 3, -3},
      {270, 3, -3, -3, -3},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    pc::GraphicsAdapter& g = OpenBlank();
    g.SetColor(14);
    tutor::DrawArrowHead(200, 100, c.angle);
    EXPECT_EQ(Pixel(200, 100), 14);
    EXPECT_EQ(Pixel(200 + c.x1, 100 + c.y1), 14);
    EXPECT_EQ(Pixel(200 + c.x2, 100 + c.y2), 14);
    const testing_support::InkBox b = Ink();
    // The 0 stands for the tip itself. At 0 degrees both barbs lie to the left, so the ink runs
    // from 197 to 200.
    EXPECT_EQ(b.x1, 200 + std::min({0, c.x1, c.x2}));
    EXPECT_EQ(b.x2, 200 + std::max({0, c.x1, c.x2}));
    EXPECT_EQ(b.y1, 100 + std::min({0, c.y1, c.y2}));
    EXPECT_EQ(b.y2, 100 + std::max({0, c.y1, c.y2}));
    // Two diagonal barbs of four pixels each, sharing the tip.
    EXPECT_EQ(b.count, 7);
  });
}

// The y argument is the glyph's bottom row, not its top: with 27 the eight rows are 20 to 27.
TEST_F(GraphicsSetup, NuGlyphSitsOnItsBaseline) {
  OpenBlank();
  tutor::PlotNuGlyph(40, 27, 11);
  const char* expected[8] = {"...##...", "....##..", "##...##.", ".##...##",
                             "..##..##", "...##.##", "....###.", "....#..."};
  for (int row = 0; row < 8; ++row) {
    std::string got;
    for (int col = 0; col < 8; ++col) got += Pixel(40 + col, 20 + row) == 11 ? '#' : '.';
    EXPECT_EQ(got, expected[row]) << "row " << row;
  }
  // The pattern has 24 set pixels, so an equal count over the whole page shows that nothing was
  // drawn outside the 8 by 8 cell.
  const testing_support::InkBox b = Ink();
  EXPECT_EQ(b.y2, 27);
  EXPECT_EQ(b.count, 24);
}

TEST_F(GraphicsSetup, MarksSetTheirPixelsInTheirColour) {
  pc::GraphicsAdapter& g = OpenBlank();
  tutor::PlotCrossMark(100, 50, 13);
  testing_support::InkBox b = Ink();
  EXPECT_EQ(b.count, 5);
  EXPECT_EQ(Pixel(100, 50), 13);
  EXPECT_EQ(Pixel(99, 50), 13);
  EXPECT_EQ(Pixel(101, 50), 13);
  EXPECT_EQ(Pixel(100, 49), 13);
  EXPECT_EQ(Pixel(100, 51), 13);
  // The cross lies wholly inside the 3 by 3 square about the same point. Without this clear, its
  // pixels could stand in for some that the square failed to set.
  g.ClearDevice();
  tutor::PlotSquareMark(100, 50, 4);
  b = Ink();
  EXPECT_EQ(b.count, 9);
  EXPECT_EQ(b.x1, 99);
  EXPECT_EQ(b.y1, 49);
  EXPECT_EQ(b.x2, 101);
  EXPECT_EQ(b.y2, 51);
  EXPECT_EQ(Pixel(101, 51), 4);
}

// Opening the frame leaves graphics open for the lesson to draw on: page 1 is both active and
// visible, the colour is 14, and one block of text rows is held until CloseLessonFrame.
TEST_F(GraphicsSetup, LessonFrameIsShownOnPageOneWithBothPanelsFilled) {
  ASSERT_TRUE(tutor::OpenLessonFrame());
  const pc::GraphicsAdapter& g = *machine.Graphics();
  EXPECT_EQ(g.ActivePage(), 1);
  EXPECT_EQ(g.VisualPage(), 1);
  EXPECT_EQ(g.GetColor(), 14);
  EXPECT_EQ(ui::SavedRowsDepth(), 1u);
  // The border: the thick line is centred on the screen's edge, so two of
  // its three pixels are on the screen; the separator shows all three.
  for (int y : {5, 100, 199, 250, 344}) {
    EXPECT_EQ(Pixel(0, y), 14) << y;
    EXPECT_EQ(Pixel(1, y), 14) << y;
    EXPECT_EQ(Pixel(638, y), 14) << y;
    EXPECT_EQ(Pixel(639, y), 14) << y;
  }
  for (int x : {0, 2, 320, 637, 639}) {
    EXPECT_EQ(Pixel(x, 0), 14) << x;
    EXPECT_EQ(Pixel(x, 1), 14) << x;
    EXPECT_EQ(Pixel(x, 348), 14) << x;
    EXPECT_EQ(Pixel(x, 349), 14) << x;
    EXPECT_EQ(Pixel(x, 199), 14) << x;
    EXPECT_EQ(Pixel(x, 200), 14) << x;
    EXPECT_EQ(Pixel(x, 201), 14) << x;
  }
  // Every pixel between the border and the separator is filled.
  for (int y = 2; y <= 347; ++y) {
    // Rows 199 to 201 are the separator, checked above.
    if (y >= 199 && y <= 201) continue;
    for (int x = 2; x <= 637; ++x) {
      // The upper panel is colour 7 and the lower one colour 1. An ASSERT stops at the first wrong
      // pixel, where an EXPECT could report over 200,000 of them.
      ASSERT_EQ(Pixel(x, y), y < 199 ? 7 : 1) << x << "," << y;
    }
  }
  tutor::CloseLessonFrame();
}

// The yellow word on row 4 gives that row mixed attributes, so the test fails if only the
// characters come back.
TEST_F(GraphicsSetup, ClosingTheFrameRestoresRowsOneToFiveAndBlanksTheRest) {
  for (int r = 1; r <= 25; ++r) {
    ui::MoveCursor(1, r);
    ui::Write("row " + std::to_string(r) + " text");
  }
  ui::SetColors(14, 1);
  ui::MoveCursor(40, 4);
  ui::Write("yellow");
  ui::SetColors(15, 1);
  const std::string row4 = Row(4), attrs4 = host::RowAttrs(machine, 0, 4);

  ASSERT_TRUE(tutor::OpenLessonFrame());
  EXPECT_TRUE(machine.IsGraphicsMode());
  tutor::CloseLessonFrame();

  EXPECT_FALSE(machine.IsGraphicsMode());
  EXPECT_EQ(machine.ActivePage(), 0);
  EXPECT_EQ(machine.PaletteRegister(7), 62);
  EXPECT_EQ(ui::SavedRowsDepth(), 0u);
  EXPECT_EQ(Row(1).substr(0, 10), "row 1 text");
  EXPECT_EQ(Row(5).substr(0, 10), "row 5 text");
  EXPECT_EQ(Row(4), row4);
  EXPECT_EQ(host::RowAttrs(machine, 0, 4), attrs4);
  for (int r = 6; r <= 25; ++r) {
    EXPECT_EQ(Row(r), std::string(80, ' ')) << r;
    EXPECT_EQ(host::RowAttrs(machine, 0, r), host::RowAttrs(machine, 0, 25)) << r;
  }
  // The loop compares rows 6 to 24 only with row 25, so this ties them to a real value, 15 on 1.
  // AttrAt counts from 0, which makes this the last cell of row 25.
  EXPECT_EQ(machine.AttrAt(0, 24, 79), 0x1F);
}

TEST_F(GraphicsSetup, TitleScreenIsComposedOnPageOneAndShownWhole) {
  host.Keys({key::CharWord(' ')});
  ASSERT_TRUE(RunsToEnd([] { tutor::ShowTitleScreen("Learn about Orbits"); }));
  ASSERT_EQ(host.shots.size(), 1u);
  const Shot& s = host.shots[0];
  ASSERT_TRUE(s.graphics);
  EXPECT_EQ(s.visualPage, 1);
  EXPECT_EQ(s.activePage, 1);
  // Nothing was drawn on the page that was shown meanwhile.
  EXPECT_TRUE(std::all_of(s.otherPage.begin(), s.otherPage.end(), [](std::uint8_t p) { return p == 0; }));
  // The background shows blue, the logo sits at (10, 2), inside a double
  // yellow frame of single lines.
  EXPECT_EQ(s.At(300, 200), 0);
  // The background pixels keep index 0; they look blue because palette register 0 is given the
  // default value of colour 1.
  EXPECT_EQ(s.palette[0], pc::kDefaultPalette[1]);
  for (int i : {0, 1}) {
    EXPECT_EQ(s.At(320, i), 14);
    EXPECT_EQ(s.At(i, 175), 14);
    EXPECT_EQ(s.At(639 - i, 175), 14);
    EXPECT_EQ(s.At(320, 349 - i), 14);
  }
  // The frame is two pixels thick, so the third row is background again.
  EXPECT_EQ(s.At(320, 2), 0);
  const tutor::IndexedPicture logo = tutor::PaintLogo();
  for (int y = 0; y < logo.height; ++y)
    for (int x = 0; x < logo.width; ++x) ASSERT_EQ(s.At(10 + x, 2 + y), logo.At(x, y)) << x << "," << y;
  // The last thing drawn, the credits, is there: the key prompt centred on
  // (320, 280) in light cyan.
  EXPECT_TRUE(TextAt(s, 320 - 13 * 8, 276, "Hit Any Key to Continue...", 11));
  // The heading in yellow beside the logo.
  int heading = 0;
  // The area starts to the right of the logo, which ends at x = 177, and stays clear of the frame,
  // so neither adds to the count.
  for (int y = 10; y < 170; ++y)
    for (int x = 190; x < 630; ++x) heading += s.At(x, y) == 14;
  EXPECT_GT(heading, 500);
  // Back in text mode with graphics closed.
  EXPECT_FALSE(machine.IsGraphicsMode());
  EXPECT_FALSE(machine.Graphics()->IsOpen());
  EXPECT_TRUE(testing_support::SnapshotMatches(s, "title_screen", testing_support::GoldenDir()));
}

// The 38-character title must look the same as its first 30 characters. The 29-character one must
// differ, which shows that the limit is not lower than 30.
TEST_F(GraphicsSetup, TitleIsCutToThirtyCharacters) {
  const std::string thirty = "Orbits, Ellipses and Vectors A";  // 30 characters
  ASSERT_EQ(thirty.size(), 30u);
  host.Keys({key::CharWord(' '), key::CharWord(' '), key::CharWord(' ')});
  ASSERT_TRUE(RunsToEnd([&] { tutor::ShowTitleScreen(thirty + " and more"); }));
  ASSERT_TRUE(RunsToEnd([&] { tutor::ShowTitleScreen(thirty); }));
  ASSERT_TRUE(RunsToEnd([&] { tutor::ShowTitleScreen(thirty.substr(0, 29)); }));
  ASSERT_EQ(host.shots.size(), 3u);
  EXPECT_TRUE(host.shots[0].pixels == host.shots[1].pixels);
  EXPECT_FALSE(host.shots[1].pixels == host.shots[2].pixels);
}

TEST_F(GraphicsSetup, EmptyLessonFrameSnapshot) {
  ASSERT_TRUE(tutor::OpenLessonFrame());
  // The page has to be captured before the frame is closed, as closing leaves graphics mode.
  EXPECT_TRUE(testing_support::SnapshotMatches(CapturePage(machine, 1), "lesson_frame", testing_support::GoldenDir()));
  tutor::CloseLessonFrame();
}

TEST(Pictures, LogoIsBlueAroundItsPicture) {
  const tutor::IndexedPicture p = tutor::PaintLogo();
  ASSERT_EQ(p.width, 168);
  ASSERT_EQ(p.height, 201);
  // Its edges are the title screen's blue, apart from the odd star.
  int blue = 0, edge = 0;
  for (int x = 0; x < p.width; ++x) {
    blue += (p.At(x, 0) == 1) + (p.At(x, p.height - 1) == 1);
    edge += 2;
  }
  for (int y = 0; y < p.height; ++y) {
    blue += (p.At(0, y) == 1) + (p.At(p.width - 1, y) == 1);
    edge += 2;
  }
  // The edge is 2 * 168 + 2 * 201 = 738 pixels, with each corner counted twice in both sums, so at
  // least 702 must be blue.
  EXPECT_GT(blue, edge * 95 / 100);
  const auto& image = tutor::LogoPicture();
  ASSERT_GE(image.size(), 4u);
  // The picture data opens with width and height, each less one, as 16-bit words with the low byte
  // first: 168 gives 167 and 201 gives 200.
  EXPECT_EQ(image[0] | (image[1] << 8), 167);
  EXPECT_EQ(image[2] | (image[3] << 8), 200);
}

// A machine whose adapter cannot enter EGA high resolution.
using NoEgaGraphics = testing_support::TutorGraphicsFixtureT<pc::Adapter::Cga>;

// The single key closes the message box. The text comes from the shot because the box is waiting
// at that moment, still in text mode.
TEST_F(NoEgaGraphics, FailedTitleScreenShowsTheErrorAndGoesOn) {
  host.Keys({key::CharWord(' ')});
  ASSERT_TRUE(RunsToEnd([] { tutor::ShowTitleScreen("Learn about Orbits"); }));
  ASSERT_EQ(host.shots.size(), 1u);
  EXPECT_FALSE(host.shots[0].graphics);
  EXPECT_NE(host.shots[0].textRow6_9.find("Graphics error: Graphics hardware not detected"), std::string::npos)
      << host.shots[0].textRow6_9;
  EXPECT_FALSE(machine.IsGraphicsMode());
  EXPECT_EQ(ui::SavedRowsDepth(), 0u);
}

TEST_F(NoEgaGraphics, FailedLessonGoesBackToTheMenuWithRowsInPlace) {
  for (int r = 1; r <= 5; ++r) {
    ui::MoveCursor(1, r);
    ui::Write("menu row " + std::to_string(r));
  }
  // One key for the message box; the lesson itself must not wait.
  host.Keys({key::CharWord(' '), key::CharWord(' ')});
  ASSERT_TRUE(RunsToEnd([] { tutor::ShowCoordinateSystemLesson(); }));
  EXPECT_EQ(host.KeysLeft(), 1u);
  ASSERT_EQ(host.shots.size(), 1u);
  EXPECT_NE(host.shots[0].textRow6_9.find("Graphics error: "), std::string::npos);
  EXPECT_EQ(ui::SavedRowsDepth(), 0u);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(Row(r).substr(0, 10), "menu row " + std::to_string(r));
  // The message box is gone again and has left its row blank.
  EXPECT_EQ(Row(7), std::string(80, ' '));
}

}  // namespace
