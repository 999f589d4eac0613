// Entering and leaving graphics mode, errors, pages and the background colour.
#include <gtest/gtest.h>

#include <set>

#include "tests/pc/graphics_test_util.h"

namespace pc {
namespace {

using testing_support::GraphicsFixture;

// Takes a GraphicsAdapter through opening, refusal and closing, and checks the status it reports,
// its two pages, its palette and the settings a new InitGraph brings back. Tests of the entry
// itself build a bare Machine and register the driver by hand, because InitGraph fails without it;
// the others start from GraphicsFixture, which has already opened mode 10h. GraphResult clears the
// status it returns, so a failure can be read only once.
TEST(GraphicsSetup, InitGraphEntersMode10hAndCloseGraphRestoresTheModeBefore) {
  // Two starting modes show that CloseGraph goes back to the mode it found and not to a fixed one.
  for (std::uint8_t before : {std::uint8_t{3}, std::uint8_t{1}}) {
    Machine machine;
    machine.SetMode(before);
    GraphicsAdapter g(machine);
    EXPECT_GE(g.RegisterBGIdriver(BuiltInEgaVgaDriver()), 0);
    int driver = kEgaDriver, mode = kEgaHiMode;
    g.InitGraph(driver, mode, "");
    EXPECT_EQ(g.GraphResult(), grOk);
    EXPECT_TRUE(g.IsOpen());
    EXPECT_EQ(machine.VideoMode(), 0x10);
    EXPECT_TRUE(machine.IsGraphicsMode());
    g.CloseGraph();
    EXPECT_FALSE(g.IsOpen());
    EXPECT_EQ(machine.VideoMode(), before) << "mode before was " << int(before);
  }
}

TEST(GraphicsSetup, DetectChoosesEgaHighResolution) {
  Machine machine(Adapter::Vga);
  GraphicsAdapter g(machine);
  g.RegisterBGIdriver(BuiltInEgaVgaDriver());
  // Both variables are written by InitGraph: kDetect asks it to choose, and the choice is read
  // back from them.
  int driver = kDetect, mode = 0;
  g.InitGraph(driver, mode, "");
  EXPECT_EQ(g.GraphResult(), grOk);
  EXPECT_EQ(driver, kEgaDriver);
  EXPECT_EQ(mode, kEgaHiMode);
}

TEST(GraphicsSetup, FailedInitGraphReportsAndStaysInTextMode) {
  // Each row breaks a single condition of a successful InitGraph, so the status expected can have
  // only that cause.
  struct Case {
    const char* what;
    Adapter adapter;
    bool registered;
    int driver, mode;
    int expected;
  };
  const Case cases[] = {
      {"no EGA", Adapter::Cga, true, kEgaDriver, kEgaHiMode, grNotDetected},
      {"driver not registered", Adapter::Ega, false, kEgaDriver, kEgaHiMode, grFileNotFound},
      {"other driver", Adapter::Ega, true, 9, kEgaHiMode, grInvalidDriver},
      {"EGA low resolution", Adapter::Ega, true, kEgaDriver, kEgaLoMode, grInvalidMode},
  };
  for (const Case& c : cases) {
    Machine machine(c.adapter);
    GraphicsAdapter g(machine);
    if (c.registered) g.RegisterBGIdriver(BuiltInEgaVgaDriver());
    int driver = c.driver, mode = c.mode;
    g.InitGraph(driver, mode, "");
    EXPECT_EQ(g.GraphResult(), c.expected) << c.what;
    EXPECT_EQ(g.GraphResult(), grOk) << c.what << ": GraphResult clears the status";
    // On failure the driver variable is overwritten with the error code, which is why the loop
    // passes copies of the table's values.
    EXPECT_EQ(driver, c.expected) << c.what;
    EXPECT_FALSE(g.IsOpen()) << c.what;
    EXPECT_EQ(machine.VideoMode(), 3) << c.what;
  }
}

TEST(GraphicsSetup, RegistrationRefusesWhatIsNotTheBuiltInDriverOrFont) {
  Machine machine;
  GraphicsAdapter g(machine);
  EXPECT_LT(g.RegisterBGIdriver(BgiDriver{"CGA"}), 0);
  EXPECT_LT(g.RegisterBGIfont(BgiFont{"GOTH", nullptr}), 0);
  // Real stroke data under another name is still refused, just as a null font is.
  EXPECT_LT(g.RegisterBGIfont(BgiFont{"TRIP", &GothicStrokeFont()}), 0);
  EXPECT_EQ(g.RegisterBGIfont(BuiltInGothicFont()), static_cast<int>(FontId::Gothic));
  EXPECT_EQ(g.RegisterBGIdriver(BuiltInEgaVgaDriver()), kEgaDriver);
}

TEST(GraphicsSetup, EveryStatusHasItsOwnMessage) {
  std::set<std::string> messages;
  // The codes run upwards to grOk, and the set drops repeats, so two codes sharing a message would
  // leave fewer than 15.
  for (int code = grInvalidFontNum; code <= grOk; ++code) messages.insert(GraphicsAdapter::GraphErrorMsg(code));
  EXPECT_EQ(messages.size(), 15u);
  EXPECT_EQ(messages.count(GraphicsAdapter::GraphErrorMsg(-99)), 0u);
}

TEST(GraphicsSetup, NothingIsDrawnBeforeInitGraph) {
  Machine machine;
  GraphicsAdapter g(machine);
  g.PutPixel(5, 5, 14);
  g.Line(0, 0, 100, 100);
  EXPECT_EQ(g.GraphResult(), grNoInitGraph);
  EXPECT_EQ(g.GetPixel(5, 5), 0);
  EXPECT_EQ(g.Generation(), 0u);
}

TEST(GraphicsSetup, DrawingOnTheActivePageLeavesTheVisualPageAlone) {
  GraphicsFixture f;
  const std::uint64_t shown = f.g.PageGeneration(0);
  f.g.SetActivePage(1);
  f.g.SetColor(14);
  f.g.Line(10, 10, 20, 10);
  EXPECT_EQ(f.g.VisualPage(), 0);
  // Row 10, column 15 lies in the middle of the line from x 10 to 20.
  EXPECT_EQ(f.g.PagePixels(0)[10 * 640 + 15], 0);
  EXPECT_EQ(f.g.PagePixels(1)[10 * 640 + 15], 14);
  EXPECT_EQ(f.g.PageGeneration(0), shown);

  const std::uint64_t before = f.g.Generation();
  f.g.SetVisualPage(1);
  EXPECT_EQ(f.g.VisualPage(), 1);
  // Showing another page counts as a change of the picture although no pixel was drawn.
  EXPECT_NE(f.g.Generation(), before);
  // Only pages 0 and 1 are accepted; the refused call leaves page 1 active.
  f.g.SetActivePage(2);
  EXPECT_EQ(f.g.GraphResult(), grError);
  EXPECT_EQ(f.g.ActivePage(), 1);
}

TEST(GraphicsSetup, BackgroundColourIsPaletteRegisterZeroUntilCloseGraph) {
  GraphicsFixture f;
  f.g.SetActivePage(1);
  f.g.SetBkColor(1);
  f.g.ClearDevice();
  EXPECT_EQ(f.machine.PaletteRegister(0), 1);
  // The pixel itself stays 0; the blue comes from palette register 0.
  EXPECT_EQ(f.g.GetPixel(320, 175), 0);
  EXPECT_EQ(f.g.ShownColourValue(1, 320, 175), 1) << "the cleared page shows blue";
  f.g.SetBkColor(6);
  EXPECT_EQ(f.machine.PaletteRegister(0), 20) << "brown is EGA colour 20";
  f.g.CloseGraph();
  EXPECT_EQ(f.machine.PaletteRegister(0), 0);
}

TEST(GraphicsSetup, InitGraphClearsBothPagesAndResetsTheSettings) {
  GraphicsFixture f;
  f.g.SetActivePage(1);
  f.g.SetColor(4);
  f.g.PutPixel(1, 1, 9);
  f.g.SetViewPort(10, 10, 20, 20, true);
  f.g.CloseGraph();
  int driver = kEgaDriver, mode = kEgaHiMode;
  // The driver registered by the fixture is still known after CloseGraph, so no second
  // registration is needed.
  f.g.InitGraph(driver, mode, "");
  EXPECT_EQ(f.g.ActivePage(), 0);
  EXPECT_EQ(f.g.GetColor(), 15);
  EXPECT_EQ(f.g.GetViewSettings().x2, 639);
  EXPECT_EQ(f.g.PagePixels(1)[1 * 640 + 1], 0);
}

TEST(GraphicsSetup, GothicFontNeedsRegistration) {
  GraphicsFixture f;
  f.g.SetTextStyle(FontId::Gothic, TextDirection::Horizontal, 4);
  EXPECT_EQ(f.g.GraphResult(), grFontNotFound);
  // A refused font leaves the one in use unchanged.
  EXPECT_EQ(f.g.TextFont(), FontId::Default);
  f.g.RegisterBGIfont(BuiltInGothicFont());
  f.g.SetTextStyle(FontId::Gothic, TextDirection::Horizontal, 4);
  EXPECT_EQ(f.g.GraphResult(), grOk);
  EXPECT_EQ(f.g.TextFont(), FontId::Gothic);
}

}  // namespace
}  // namespace pc
