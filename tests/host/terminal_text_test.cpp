// What the terminal presenter sends for a cell: the Unicode glyph of its
// code page 437 code and the terminal colour of its attribute through the
// palette registers.
#include <gtest/gtest.h>

#include <set>

#include "host/terminal_colour.h"
#include "host/terminal_cp437.h"

namespace {

TEST(Cp437, GlyphsOfControlCodesBoxesAndGreek) {
  struct {
    int code;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'},
      {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xD9, U'\u2518'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'},
      {0xEA, U'\u03A9'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(host::Cp437ToUnicode(static_cast<std::uint8_t>(c.code))),
              static_cast<std::uint32_t>(c.glyph))
        << "code " << std::hex << c.code;
  }
}

TEST(Cp437, EveryCodeHasItsOwnGlyphAndTypedGlyphsComeBack) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = host::Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    const int back = host::UnicodeToCp437(glyph);
    if (code >= 0x20 && code != 0x7F) {
      EXPECT_EQ(back, code) << "code " << code;
    } else {
      EXPECT_EQ(back, -1) << "control glyph " << code << " must not type a control code";
    }
  }
  EXPECT_EQ(host::UnicodeToCp437(U'\u20AC'), -1);  // the euro sign is not in the code page
}

using host::ColourDepth;
using host::TermColour;

// Default palette: attribute 1Fh is white on blue, 71h blue on light grey.
TEST(TerminalColour, AttributesGoThroughThePaletteRegisters) {
  auto palette = pc::kDefaultPalette;
  host::CellColours c = host::ColoursOf(0x1F, palette);
  EXPECT_EQ(c.fg, (pc::Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(c.bg, (pc::Rgb{0x00, 0x00, 0xAA}));
  c = host::ColoursOf(0x71, palette);
  EXPECT_EQ(c.fg, (pc::Rgb{0x00, 0x00, 0xAA}));
  EXPECT_EQ(c.bg, (pc::Rgb{0xAA, 0xAA, 0xAA}));
  // Colour 6 is brown, not dark yellow.
  EXPECT_EQ(host::ColoursOf(0x06, palette).fg, (pc::Rgb{0xAA, 0x55, 0x00}));
  // Bit 7 is a bright background, not blinking.
  EXPECT_EQ(host::ColoursOf(0xF0, palette).bg, (pc::Rgb{0xFF, 0xFF, 0xFF}));
  // Palette register 7 set to 62 makes light grey bright yellow.
  palette[7] = 62;
  EXPECT_EQ(host::ColoursOf(0x71, palette).bg, (pc::Rgb{0xFF, 0xFF, 0x55}));
}

TEST(TerminalColour, TheSixteenColoursInEachDepth) {
  // PC colour: 24-bit number, nearest of 256, ANSI of 16, ANSI of 8 (+bold).
  struct {
    int pc;
    int direct, c256, c16, c8;
    bool bold8;
  } cases[] = {
      {0, 0x010101, 16, 0, 0, false},   {1, 0x0000AA, 19, 4, 4, false},   {2, 0x00AA00, 34, 2, 2, false},
      {3, 0x00AAAA, 37, 6, 6, false},   {4, 0xAA0000, 124, 1, 1, false},  {5, 0xAA00AA, 127, 5, 5, false},
      {6, 0xAA5500, 130, 1, 1, false},  {7, 0xAAAAAA, 248, 7, 7, false},  {8, 0x555555, 240, 8, 0, true},
      {9, 0x5555FF, 63, 12, 4, true},   {10, 0x55FF55, 83, 10, 2, true},  {11, 0x55FFFF, 87, 14, 6, true},
      {12, 0xFF5555, 203, 9, 1, true},  {13, 0xFF55FF, 207, 13, 5, true}, {14, 0xFFFF55, 227, 11, 3, true},
      {15, 0xFFFFFF, 231, 15, 7, true},
  };
  for (const auto& c : cases) {
    const pc::Rgb rgb = pc::EgaColour(pc::kDefaultPalette[static_cast<std::size_t>(c.pc)]);
    EXPECT_EQ(host::ForegroundFor(rgb, ColourDepth::Direct), (TermColour{c.direct, false})) << "colour " << c.pc;
    EXPECT_EQ(host::ForegroundFor(rgb, ColourDepth::Palette256), (TermColour{c.c256, false})) << "colour " << c.pc;
    EXPECT_EQ(host::ForegroundFor(rgb, ColourDepth::Sixteen), (TermColour{c.c16, false})) << "colour " << c.pc;
    EXPECT_EQ(host::ForegroundFor(rgb, ColourDepth::Eight), (TermColour{c.c8, c.bold8})) << "colour " << c.pc;
  }
}

// Terminals show ANSI colour 3 as a dark yellow (xterm: 205, 205, 0): the
// PC's brown is nearer their red, and the tutorial's highlight, blue on the
// bright yellow of palette register 7, is blue on their yellow.
TEST(TerminalColour, AnsiColoursAreMatchedAsTerminalsShowThem) {
  EXPECT_EQ(host::kAnsiColours[3], (pc::Rgb{205, 205, 0}));
  auto palette = pc::kDefaultPalette;
  palette[7] = 62;
  const host::CellColours highlight = host::ColoursOf(0x71, palette);
  EXPECT_EQ(host::BackgroundFor(highlight.bg, ColourDepth::Eight), (TermColour{3, false}));
  EXPECT_EQ(host::ForegroundFor(highlight.fg, ColourDepth::Eight), (TermColour{4, false}));
  EXPECT_EQ(host::BackgroundFor(highlight.bg, ColourDepth::Sixteen), (TermColour{11, false}));
  // Light grey stays the terminals' colour 7 on an eight-colour terminal.
  EXPECT_EQ(host::BackgroundFor(pc::EgaColour(7), ColourDepth::Eight), (TermColour{7, false}));
}

TEST(TerminalColour, EightColourBackgroundsHaveNoBold) {
  // A bright background cannot be bold: the nearest of the dark eight.
  EXPECT_EQ(host::BackgroundFor({0xFF, 0xFF, 0xFF}, ColourDepth::Eight), (TermColour{7, false}));
  EXPECT_EQ(host::BackgroundFor({0x55, 0x55, 0xFF}, ColourDepth::Eight), (TermColour{4, false}));
  EXPECT_EQ(host::BackgroundFor({0xAA, 0x55, 0x00}, ColourDepth::Palette256), (TermColour{130, false}));
}

TEST(TerminalColour, NearestOf256ForOtherColours) {
  // EGA value 6 (dark yellow, not the palette's default brown).
  EXPECT_EQ(host::Nearest256(pc::EgaColour(6)), 142);    // 175,175,0
  EXPECT_EQ(host::Nearest256({0x80, 0x80, 0x80}), 244);  // grey 128
  EXPECT_EQ(host::Nearest256({0x00, 0x00, 0x01}), 16);
}

}  // namespace
