// The text placer's shortcuts (labels whose characters change, a figure
// redrawn after unchanged text): they must place exactly what a fresh
// placement does.
#include "host/graphics_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/graphics.h"
#include "tests/support/text_run.h"

namespace {

using testing_support::MakeRun;

// A lesson screen's text with a value and a mark that change: the value as
// a run of its own after its label and one before its unit (lines joined
// on both sides), a mark whose pixel rows straddle two cell rows of 25
// (pixel rows 80..83 in one, 84..87 in the next), and a paragraph.
std::vector<pc::TextRun> Screen(std::string_view value, std::string_view mark) {
  std::vector<pc::TextRun> runs = {MakeRun(104, 100, 15, "e = "), MakeRun(136, 100, 14, value),
                                   MakeRun(96, 100, 11, "x"), MakeRun(300, 80, 12, mark)};
  for (int y = 208; y < 300; y += 10) runs.push_back(MakeRun(16, y, 11, "explanation line"));
  return runs;
}

TEST(TextPlacer, CharactersChangedInPlacePlaceAsAFreshPlacement) {
  // Each step from the one before: characters only; the mark's ink from
  // its top rows to its bottom row (its cell row changes); a character
  // becomes a blank and back; a value one character longer with a blank
  // placed afresh, which then becomes a character; and back.
  const std::vector<std::pair<std::string_view, std::string_view>> steps = {
      {"0.50", ""},     {"0.55", ""},      {"0.60", "'`'`"},  {"0.65", "____"}, {"0.70", "__._"}, {"0 70", "__._"},
      {"0.75", "__._"}, {"0 750", "__._"}, {"0.750", "__._"}, {"0.50", ""},     {"0.95", "````"}};
  struct Cells {
    int columns, rows;
    host::PictureSpan picture;
  };
  for (const Cells& cells : {Cells{80, 25, {}}, Cells{80, 25, {5, 69}}, Cells{133, 50, {}}}) {
    host::TextPlacer placer;
    for (const auto& [value, mark] : steps) {
      const std::vector<pc::TextRun> runs = Screen(value, mark);
      const host::TextPlacement& got = placer.Place(runs, cells.columns, cells.rows, cells.picture);
      const host::TextPlacement want = host::PlaceTextRuns(runs, cells.columns, cells.rows, cells.picture);
      const std::string where = std::to_string(cells.columns) + "x" + std::to_string(cells.rows) + " over " +
                                std::to_string(cells.picture.columns) + ": " + std::string(value) + " " +
                                std::string(mark);
      EXPECT_EQ(got.symbol, want.symbol) << where;
      EXPECT_EQ(got.colour, want.colour) << where;
      EXPECT_EQ(got.shown, want.shown) << where;
    }
  }
}

// A page's text with a figure drawn after it, as a lesson step redraws its
// figure: labels that move, come and go, share the pixel rows of a line
// of the text, join one, reach the last row or stand where the text would
// move up to, each frame from the one before.
std::vector<pc::TextRun> Figure(int frame) {
  // The heading's pixel rows straddle two cell rows of 25, its ink mostly
  // in the lower one.
  std::vector<pc::TextRun> runs = {MakeRun(400, 80, 14, "____ x"), MakeRun(400, 49, 14, " 2   2   2"),
                                   MakeRun(16, 217, 7, "All_about <a>"), MakeRun(136, 217, 7, "<Q>uit")};
  for (int y = 241; y < 340; y += 10) runs.push_back(MakeRun(16, y, 11, "a line of the lesson's text"));
  const int d = frame % 4;
  switch (frame / 4) {
    case 0:  // labels that move
      runs.push_back(MakeRun(154, 171 + d, 15, "2a"));
      runs.push_back(MakeRun(130, 83, 15, d % 2 ? "e = 0.55" : "e = 0.60"));
      runs.push_back(MakeRun(132 + d, 25 + d, 15, "r"));
      break;
    case 1:  // one on the pixel rows of the heading, its ink in their upper
             // cell row; one over the bar
      runs.push_back(MakeRun(200 + 8 * d, 80, 15, "\xDF\xDF\xDF\xDF"));
      runs.push_back(MakeRun(300 - d, 215 + d, 15, "p"));
      break;
    case 2:  // one on the text's last line, one after it
      runs.push_back(MakeRun(300 + 8 * d, 331, 15, "ra"));
      runs.push_back(MakeRun(40, 342 - d, 15, "below"));
      break;
    case 4:  // joined to a line of the text, after it and before it
      runs.push_back(MakeRun(16 + 26 * 8 + 8 * (d % 2), 241, 15, d < 2 ? "x1" : "x2"));
      runs.push_back(MakeRun(16 - 8 * (2 + d % 2), 251, 15, d < 2 ? "<-" : "<="));
      break;
    case 5: {  // in the way of the text lifted for one after it
      struct Label {
        int x, top;
        std::string_view text;
      };
      const std::vector<std::vector<Label>> labels = {{{16, 217, "w"}, {253, 250, "wwwwwwwwwww"}},
                                                      {{2, 241, "wwwwwww"}, {373, 281, "wwwwww"}},
                                                      {{299, 322, "wwwwwwwww"}, {246, 321, "ww"}, {263, 332, "wwww"}},
                                                      {{299, 204, "wwwwwwwww"}, {417, 291, "wwwwww"}}};
      for (const Label& l : labels[static_cast<std::size_t>(d)]) runs.push_back(MakeRun(l.x, l.top, 15, l.text));
      runs.push_back(MakeRun(40, 342, 15, "below"));
      break;
    }
    default:  // none
      break;
  }
  return runs;
}

TEST(TextPlacer, FiguresRedrawnAfterTheTextPlaceAsAFreshPlacement) {
  struct Cells {
    int columns, rows;
    host::PictureSpan picture;
  };
  const std::vector<int> frames = {0, 1, 2,  3,  4,  5,  6,  7,  3,  8,  9,  10, 11, 12, 13,
                                   0, 1, 16, 17, 18, 19, 16, 20, 21, 22, 23, 20, 9,  17, 13};
  for (const Cells& cells : {Cells{80, 25, {}}, Cells{80, 25, {5, 69}}, Cells{80, 24, {8, 64}}, Cells{160, 50, {}}}) {
    host::TextPlacer placer;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      std::vector<pc::TextRun> runs = Figure(frames[i]);
      const std::string where = std::to_string(cells.columns) + "x" + std::to_string(cells.rows) + " over " +
                                std::to_string(cells.picture.columns) + ", frame " + std::to_string(frames[i]);
      for (const bool shown_otherwise : {false, true}) {
        // Every other frame, its characters then shown as others (only
        // characters change).
        if (shown_otherwise) {
          if (i % 2 == 0) break;
          for (pc::TextRun& run : runs)
            for (pc::TextRunChar& c : run.chars) c.unicode = U'\u2460' + c.code % 20;
        }
        const host::TextPlacement& got = placer.Place(runs, cells.columns, cells.rows, cells.picture);
        const host::TextPlacement want = host::PlaceTextRuns(runs, cells.columns, cells.rows, cells.picture);
        EXPECT_EQ(got.symbol, want.symbol) << where << (shown_otherwise ? " shown otherwise" : "");
        EXPECT_EQ(got.colour, want.colour) << where;
        EXPECT_EQ(got.shown, want.shown) << where;
        // Each character of the runs shown in a cell of its own (none
        // lost where text moved up a row or did not).
        std::size_t characters = 0, in_cells = 0;
        for (const std::size_t k : want.shown)
          for (const pc::TextRunChar& c : runs[k].chars) characters += c.glyph != pc::Glyph8x8{} ? 1 : 0;
        for (const char32_t c : want.symbol) in_cells += c != 0 && c != U' ' ? 1 : 0;
        EXPECT_EQ(in_cells, characters) << where;
      }
    }
  }
}

}  // namespace
