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
// of the text or reach the last row, each frame from the one before.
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
  for (const Cells& cells : {Cells{80, 25, {}}, Cells{80, 25, {5, 69}}, Cells{80, 24, {8, 64}}, Cells{160, 50, {}}}) {
    host::TextPlacer placer;
    for (int frame : {0, 1, 2, 3, 4, 5, 6, 7, 3, 8, 9, 10, 11, 12, 13, 0, 1}) {
      const std::vector<pc::TextRun> runs = Figure(frame);
      const host::TextPlacement& got = placer.Place(runs, cells.columns, cells.rows, cells.picture);
      const host::TextPlacement want = host::PlaceTextRuns(runs, cells.columns, cells.rows, cells.picture);
      const std::string where = std::to_string(cells.columns) + "x" + std::to_string(cells.rows) + " over " +
                                std::to_string(cells.picture.columns) + ", frame " + std::to_string(frame);
      EXPECT_EQ(got.symbol, want.symbol) << where;
      EXPECT_EQ(got.colour, want.colour) << where;
      EXPECT_EQ(got.shown, want.shown) << where;
    }
  }
}

}  // namespace
