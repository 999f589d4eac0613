// Palette PNG files of graphics pages: written, read back, and a snapshot of
// both fonts for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "host/png.h"
#include "pc/graphics.h"

namespace host {
namespace {

// All tests here write into this one directory, so each needs its own file name.
std::string OutPath(const std::string& name) { return std::string(OT_BINARY_DIR) + "/" + name; }

TEST(GraphicsPng, IndicesAndPaletteColoursSurviveTheRoundTrip) {
  const int w = 37, h = 11;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(w * h));
  // The step of 7 shares no factor with 16, so the first 16 pixels already use every index once.
  // Adding i / w shifts each row: pixel 0 has index 0, and the first pixel of row 1 (i = 37) has
  // (259 + 1) % 16 = 4.
  for (int i = 0; i < w * h; ++i)
    indices[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7 + i / w) % 16);
  std::array<std::uint8_t, 16> regs = pc::kDefaultPalette;
  regs[7] = 62;  // a changed register shows in the file's colours
  regs[0] = 1;   // and two entries may show the same colour
  const std::string path = OutPath("graphics_png_roundtrip.png");
  std::string error;
  ASSERT_TRUE(WriteIndexedPng(path, w, h, indices, regs, &error)) << error;
  const auto image = ReadIndexedPng(path, &error);
  // An assertion rather than an expectation, because the lines below dereference image.
  ASSERT_TRUE(image.has_value()) << error;
  EXPECT_EQ(image->width, w);
  EXPECT_EQ(image->height, h);
  // Indices must come back as written even where two entries share a colour, so looking them up
  // again by colour would not pass.
  EXPECT_EQ(image->indices, indices);
  ASSERT_EQ(image->colours.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(image->colours[i], pc::EgaColour(regs[i])) << "entry " << i;
  std::remove(path.c_str());
}

TEST(GraphicsPng, BadInputIsRefusedWithAMessage) {
  std::string error;
  EXPECT_FALSE(ReadIndexedPng(OutPath("graphics_png_missing.png"), &error).has_value());
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;

  const std::string junk = OutPath("graphics_png_junk.png");
  std::ofstream(junk) << "not a picture at all";
  // The string is reused, so it is emptied first; a message left from the previous call could
  // otherwise satisfy the next check.
  error.clear();
  EXPECT_FALSE(ReadIndexedPng(junk, &error).has_value());
  EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;

  // A PNG cut short in its pixel data.
  const std::vector<std::uint8_t> pixels(64 * 64, 5);
  const std::string cut = OutPath("graphics_png_cut.png");
  ASSERT_TRUE(WriteIndexedPng(cut, 64, 64, pixels, pc::kDefaultPalette));
  std::string bytes;
  {
    // The inner scope closes the reader before the same path is truncated and rewritten.
    std::ifstream in(cut, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The closing IEND chunk of a PNG takes 12 bytes, so dropping 30 reaches past it into what comes
  // before. The temporary stream closes at the end of the statement, so the short file is complete
  // on disk before it is read.
  std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 30);
  error.clear();
  EXPECT_FALSE(ReadIndexedPng(cut, &error).has_value());
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;

  // 4096 pixels do not fit a 10 x 10 picture, which needs 100.
  EXPECT_FALSE(WriteIndexedPng(OutPath("x.png"), 10, 10, pixels, pc::kDefaultPalette, &error));
  EXPECT_FALSE(WriteIndexedPng("/nonexistent-dir/x.png", 64, 64, pixels, pc::kDefaultPalette, &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  std::remove(junk.c_str());
  std::remove(cut.c_str());
}

// Writes graphics_fonts.png into the build directory: both fonts at the sizes
// the tutorial uses, on its colours.
TEST(GraphicsPng, FontSnapshotMatchesThePage) {
  pc::Machine machine;
  auto graphics = std::make_shared<pc::GraphicsAdapter>(machine);
  machine.AttachGraphics(graphics);
  pc::GraphicsAdapter& g = *graphics;
  // The driver is registered before InitGraph, which selects it.
  g.RegisterBGIdriver(pc::BuiltInEgaVgaDriver());
  int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
  g.InitGraph(driver, mode, "");
  g.RegisterBGIfont(pc::BuiltInGothicFont());
  g.SetBkColor(1);
  g.ClearDevice();
  g.SetColor(14);
  g.Rectangle(0, 0, 639, 349);
  g.SetTextStyle(pc::FontId::Gothic, pc::TextDirection::Horizontal, 4);
  g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Centre);
  g.OutTextXY(400, 30, "Orbit Works Studio");
  g.OutTextXY(400, 60, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  g.OutTextXY(400, 90, "abcdefghijklmnopqrstuvwxyz 0123456789");
  // Multiplier and divisor for width, then for height: this line is drawn at 1/2 scale, the next
  // at 1/1.
  g.SetUserCharSize(1, 2, 1, 2);
  g.OutTextXY(400, 120, "- presents -");
  g.SetUserCharSize(1, 1, 1, 1);
  g.OutTextXY(400, 150, "Learn about Orbits");
  g.SetColor(11);
  g.SetTextStyle(pc::FontId::Default, pc::TextDirection::Horizontal, 1);
  g.OutTextXY(320, 180, "The quick brown fox jumps over the lazy dog. 0123456789");
  g.OutTextXY(320, 190, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! (a+b)*c/d=e?");
  g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Bottom);
  g.SetColor(15);
  // Eight rows of 32 cover the codes 0 to 255; row 2, column 1 is 65, 'A'. Row 0 starts with code
  // 0, which std::string holds like any other character.
  for (int row = 0; row < 8; ++row) {
    std::string line;
    for (int col = 0; col < 32; ++col) line += static_cast<char>(row * 32 + col);
    g.OutTextXY(16 + 0, 215 + row * 10, line.substr(0, 32));
  }
  g.SetColor(14);
  g.OutTextXY(300, 215, "a  = c  + b");
  // Drawn 4 pixels higher, with the 2s in columns 1, 6 and 11, just after a, c and b in columns 0,
  // 5 and 10, so they read as exponents.
  g.OutTextXY(300, 211, " 2    2    2");
  g.OutTextXY(300, 235, "\"\xEA\" - Uppercase Omega is the angle");
  g.OutTextXY(300, 255, "r  = a*(1 - e)");
  // 4 pixels lower than the line above and one column in, so p reads as a subscript of r.
  g.OutTextXY(300, 259, " p");
  g.SetTextStyle(pc::FontId::Default, pc::TextDirection::Horizontal, 2);
  g.OutTextXY(300, 290, "Size 2 text");

  // Not removed at the end, since the picture is meant to be looked at.
  const std::string path = OutPath("graphics_fonts.png");
  std::string error;
  ASSERT_TRUE(WriteGraphicsPagePng(path, g, 0, &error)) << error;
  const auto image = ReadIndexedPng(path, &error);
  ASSERT_TRUE(image.has_value()) << error;
  const auto page = g.PagePixels(0);
  // With both end iterators given, a difference in length fails as well as a differing pixel.
  EXPECT_TRUE(std::equal(page.begin(), page.end(), image->indices.begin(), image->indices.end()));
  // SetBkColor(1) shows up as the colour of entry 0, not as pixels of index 1.
  EXPECT_EQ(image->colours[0], pc::EgaColour(1)) << "the background shows blue";
}

}  // namespace
}  // namespace host
