// What the presenter sends for the lesson page, compared exactly with golden
// files: the sixel image of an 80 x 25 terminal of 9 x 18 pixel cells (show
// it in a sixel terminal with `cat`), and the symbol cells of an 80 x 25
// terminal as text with their colours. scripts/update-goldens writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/graphics_frame.h"
#include "tests/support/graphics_lesson.h"
#include "tests/support/graphics_recorder.h"
#include "tests/support/graphics_snapshot.h"

namespace {

using testing_support::Recorder;

std::string GoldenDir() { return std::string(OT_TEST_DATA) + "/host/golden"; }

TEST(PresenterGolden, SixelFrameOfTheLessonPage) {
  testing_support::LessonPage lesson;
  Recorder terminal;
  terminal.answer = "\x1b[?63;1;2;4;6;9;15;22c";
  host::PagePresenter presenter({});
  presenter.Present(lesson.machine, terminal);
  ASSERT_EQ(presenter.output(), host::GraphicsOutput::Sixel);
  EXPECT_TRUE(testing_support::BytesMatch(terminal.images, "lesson_sixel_80x25_9x18.six", GoldenDir()));
}

TEST(PresenterGolden, SymbolsFrameOfTheLessonPage) {
  testing_support::LessonPage lesson;
  const pc::Glyph8x8 nu = {0x18, 0x0C, 0xC6, 0x63, 0x33, 0x1B, 0x0E, 0x08};
  lesson.g.PutGlyph(540, 77, nu, 15, U'\u03BD');
  Recorder terminal;
  host::PagePresenter presenter({});
  presenter.Present(lesson.machine, terminal);
  ASSERT_EQ(presenter.output(), host::GraphicsOutput::Symbols);
  EXPECT_TRUE(testing_support::BytesMatch(terminal.CellDump(), "lesson_symbols_80x25.txt", GoldenDir()));
}

}  // namespace
