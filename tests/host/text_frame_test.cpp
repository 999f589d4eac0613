// The text frame against a recording sink: which runs of cells go out, which
// colour pairs are defined, and the message for a terminal that is too small.
#include "host/text_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/terminal_cp437.h"

namespace {

using host::CellStyle;
using host::ColourDepth;
using host::TextCell;

struct SentRun {
  int row, column;
  std::vector<TextCell> cells;
  std::string Text() const {
    std::string s;
    for (const TextCell& c : cells) s.push_back(c.glyph < 0x80 ? static_cast<char>(c.glyph) : '?');
    return s;
  }
};

class RecordingSink final : public host::TextFrameSink {
 public:
  void DefinePair(int pair, int fg, int bg) override { pairs[pair] = {fg, bg}; }
  void Erase() override { ++erases; }
  void PutRun(int row, int column, std::span<const TextCell> cells) override {
    runs.push_back({row, column, std::vector<TextCell>(cells.begin(), cells.end())});
  }
  void ClearRuns() { runs.clear(); }

  std::map<int, std::pair<int, int>> pairs;
  int erases = 0;
  std::vector<SentRun> runs;
};

std::array<char32_t, 256> Glyphs() {
  std::array<char32_t, 256> g{};
  for (int c = 0; c < 256; ++c) g[static_cast<std::size_t>(c)] = host::Cp437ToUnicode(static_cast<std::uint8_t>(c));
  return g;
}

void Put(pc::Machine& m, int row, int column, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    m.SetCursorPos(0, row, column + static_cast<int>(i));
    m.WriteCharAttr(0, static_cast<std::uint8_t>(text[i]), attr, 1);
  }
}

struct Frame : ::testing::Test {
  Frame() { m.SetMode(3); }
  pc::Machine m;
  RecordingSink sink;
};

TEST_F(Frame, FirstDrawErasesAndSendsEveryRowThenOnlyTheChangedRuns) {
  host::TextFrame frame(ColourDepth::Sixteen, 256, Glyphs());
  frame.Draw(m, 25, 80, sink);
  EXPECT_EQ(sink.erases, 1);
  ASSERT_EQ(sink.runs.size(), 25u);
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(sink.runs[static_cast<std::size_t>(r)].row, r);
    EXPECT_EQ(sink.runs[static_cast<std::size_t>(r)].cells.size(), 80u);
  }

  sink.ClearRuns();
  frame.Draw(m, 25, 80, sink);
  EXPECT_TRUE(sink.runs.empty()) << "an unchanged page sends nothing";

  Put(m, 3, 10, "abc", 0x1F);
  Put(m, 3, 40, "z", 0x1F);
  Put(m, 24, 79, "!", 0x4E);
  frame.Draw(m, 25, 80, sink);
  ASSERT_EQ(sink.runs.size(), 3u);
  EXPECT_EQ(sink.runs[0].row, 3);
  EXPECT_EQ(sink.runs[0].column, 10);
  EXPECT_EQ(sink.runs[0].Text(), "abc");
  EXPECT_EQ(sink.runs[1].column, 40);
  EXPECT_EQ(sink.runs[1].Text(), "z");
  EXPECT_EQ(sink.runs[2].row, 24);
  EXPECT_EQ(sink.runs[2].column, 79);
  EXPECT_NE(sink.runs[2].cells[0].style, sink.runs[0].cells[0].style);
  EXPECT_EQ(sink.erases, 1);
}

TEST_F(Frame, PaletteChangeInvalidationAndResizeRepaintAll) {
  host::TextFrame frame(ColourDepth::Sixteen, 256, Glyphs());
  frame.Draw(m, 25, 80, sink);
  struct {
    const char* what;
    std::function<void()> change;
    int rows, columns;
  } cases[] = {
      {"palette register 7 set", [&] { m.SetPaletteRegister(7, 62); }, 25, 80},
      {"frame invalidated", [&] { frame.Invalidate(); }, 25, 80},
      {"terminal narrower", [] {}, 25, 60},
  };
  int erases = sink.erases;
  for (const auto& c : cases) {
    c.change();
    sink.ClearRuns();
    frame.Draw(m, c.rows, c.columns, sink);
    EXPECT_EQ(sink.erases, ++erases) << c.what;
    EXPECT_EQ(sink.runs.size(), static_cast<std::size_t>(c.rows)) << c.what;
    EXPECT_EQ(sink.runs.front().cells.size(), static_cast<std::size_t>(c.columns)) << c.what;
  }
}

TEST_F(Frame, GlyphsAreTheCodePageCharacters) {
  host::TextFrame frame(ColourDepth::Sixteen, 256, Glyphs());
  frame.Draw(m, 25, 80, sink);
  sink.ClearRuns();
  Put(m, 0, 0, "\xC9\xCD\x01", 0x1F);
  frame.Draw(m, 25, 80, sink);
  ASSERT_EQ(sink.runs.size(), 1u);
  EXPECT_EQ(sink.runs[0].cells[0].glyph, U'\u2554');
  EXPECT_EQ(sink.runs[0].cells[1].glyph, U'\u2550');
  EXPECT_EQ(sink.runs[0].cells[2].glyph, U'\u263A');
}

// With few pairs the table hands them out once; a colour pair beyond them
// gets the defined pair nearest in colour, never the terminal's own pair 0.
TEST(PairTable, PairsRunningOutAreReusedByNearestColour) {
  RecordingSink sink;
  host::PairTable table(ColourDepth::Sixteen, 4);
  EXPECT_EQ(table.PairFor(15, 4, sink), 1);  // white on blue
  EXPECT_EQ(table.PairFor(0, 7, sink), 2);   // black on light grey
  EXPECT_EQ(table.PairFor(12, 1, sink), 3);  // light blue on red
  EXPECT_EQ(table.PairFor(15, 4, sink), 1) << "a known pair comes back";
  EXPECT_EQ(sink.pairs.size(), 3u);
  EXPECT_EQ(table.PairFor(7, 4, sink), 1) << "light grey on blue: nearest is white on blue";
  EXPECT_EQ(table.PairFor(8, 15, sink), 2) << "dark grey on white: nearest is black on light grey";
  EXPECT_EQ(sink.pairs.size(), 3u) << "no pair beyond the terminal's";
  EXPECT_EQ(sink.pairs.count(0), 0u);
  table.Reset();
  EXPECT_EQ(table.PairFor(7, 4, sink), 1) << "after a reset the pairs are handed out again";
  EXPECT_EQ(sink.pairs[1], (std::pair<int, int>{7, 4}));
}

TEST_F(Frame, EveryCellKeepsAPairOfItsOwnWhenPairsAreFew) {
  host::TextFrame frame(ColourDepth::Sixteen, 8, Glyphs());
  for (int a = 0; a < 256; ++a) Put(m, a / 80, a % 80, "x", static_cast<std::uint8_t>(a));
  frame.Draw(m, 25, 80, sink);
  EXPECT_LE(sink.pairs.size(), 7u);
  for (const SentRun& run : sink.runs) {
    for (const TextCell& c : run.cells) {
      EXPECT_GE(c.style.pair, 1) << "row " << run.row << ": a cell fell back to the terminal's colours";
      EXPECT_LT(c.style.pair, 8);
    }
  }
}

// Eight colours with 64 pairs (TERM=xterm, TERM=screen): all 8 x 8
// combinations fit when pair 0 is used too, so every cell of a text page or
// a graphics picture, whatever its palette, gets its nearest colours and none
// falls back to the terminal's own.
TEST(EightColours, EveryColourPairFitsAndEachCellGetsItsNearestColours) {
  RecordingSink sink;
  host::TextFrame frame(ColourDepth::Eight, 64, Glyphs());
  for (int f = 0; f < 64; ++f) {
    for (int b = 0; b < 64; ++b) {
      const pc::Rgb fg = pc::EgaColour(static_cast<std::uint8_t>(f));
      const pc::Rgb bg = pc::EgaColour(static_cast<std::uint8_t>(b));
      const CellStyle style = frame.StyleOf(fg, bg, sink);
      ASSERT_GE(style.pair, 0);
      ASSERT_LT(style.pair, 64);
      ASSERT_EQ(sink.pairs.count(style.pair), 1u) << "pair " << style.pair << " never defined";
      const host::TermCell want = host::CellTermColours(fg, bg, ColourDepth::Eight);
      const host::TermColour want_fg = want.fg, want_bg = want.bg;
      EXPECT_EQ(sink.pairs[style.pair], (std::pair<int, int>{want_fg.number, want_bg.number}))
          << "EGA colours " << f << " on " << b;
      EXPECT_EQ(style.bold, want_fg.bold);
    }
  }
  EXPECT_EQ(sink.pairs.size(), 64u);
  EXPECT_EQ(sink.pairs.count(0), 1u) << "pair 0 carries colours of its own";
}

// On 8 and 16 colours a text cell's foreground stays clearly apart from its
// background in xterm's default palette: where the nearest colours would
// be one look (white on light grey, light cyan on cyan), the foreground
// takes the nearest colour that reads; elsewhere the nearest colours stay.
TEST(FewColours, ATextCellsForegroundStaysApartFromItsBackground) {
  struct Case {
    ColourDepth depth;
    int fg, bg;    // EGA colours
    int want_fg;   // the ANSI colour shown (8..15 as bold on 8 colours)
    bool changed;  // not the nearest colour
  };
  const Case cases[] = {
      {ColourDepth::Eight, 63, 7, -1, true},  // white on light grey
      {ColourDepth::Sixteen, 63, 7, -1, true},
      {ColourDepth::Eight, 59, 3, -1, true},  // light cyan on cyan
      {ColourDepth::Sixteen, 59, 3, -1, true},
      {ColourDepth::Eight, 62, 1, 11, false},    // yellow on blue reads as it is
      {ColourDepth::Sixteen, 63, 1, 15, false},  // white on blue
      {ColourDepth::Eight, 0, 7, 0, false},      // black on light grey
      {ColourDepth::Eight, 7, 7, 7, false},      // one colour: nothing to read
  };
  for (const Case& c : cases) {
    const pc::Rgb fg = pc::EgaColour(static_cast<std::uint8_t>(c.fg)),
                  bg = pc::EgaColour(static_cast<std::uint8_t>(c.bg));
    const host::TermCell t = host::CellTermColours(fg, bg, c.depth);
    const int shown = t.fg.number + (t.fg.bold ? 8 : 0);
    const host::TermColour nearest = host::ForegroundFor(fg, c.depth);
    EXPECT_EQ(t.bg, host::BackgroundFor(bg, c.depth));
    EXPECT_EQ(!(t.fg == nearest), c.changed) << c.fg << " on " << c.bg;
    if (c.want_fg >= 0) {
      EXPECT_EQ(shown, c.want_fg) << c.fg << " on " << c.bg;
    }
    if (c.fg != c.bg) {
      EXPECT_TRUE(host::AnsiApart(shown, t.bg.number)) << c.fg << " on " << c.bg;
    }
  }
}

TEST_F(Frame, TheHighlightIsBlueOnYellowOnEightColours) {
  RecordingSink eight;
  host::TextFrame frame(ColourDepth::Eight, 64, Glyphs());
  m.SetPaletteRegister(7, 62);  // the tutorial's bright yellow in register 7
  Put(m, 3, 1, "<L>earn", 0x71);
  frame.Draw(m, 25, 80, eight);
  const SentRun& row = eight.runs[3];
  EXPECT_EQ(eight.pairs[row.cells[1].style.pair], (std::pair<int, int>{4, 3})) << "blue on yellow";
}

TEST(TooSmallMessage, WrapsAtBlanksAndStopsAtTheLastRow) {
  const auto lines = host::TooSmallMessage("stubsmith", 80, 43, 30, 24);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "stubsmith needs a terminal of");
  EXPECT_EQ(lines[1], "at least 80 x 43 cells; this");
  EXPECT_EQ(lines[2], "one is 30 x 24. Please enlarge");
  EXPECT_EQ(lines[3], "it.");
  for (const auto& l : lines) EXPECT_LE(l.size(), 30u);
  EXPECT_EQ(host::TooSmallMessage("stubsmith", 80, 43, 30, 2).size(), 2u);
  // A word longer than the width is cut, not lost.
  const auto narrow = host::TooSmallMessage("orbit_tutor", 80, 25, 5, 40);
  std::string joined;
  for (const auto& l : narrow) joined += l;
  EXPECT_NE(joined.find("orbit_tutor"), std::string::npos);
}

}  // namespace
