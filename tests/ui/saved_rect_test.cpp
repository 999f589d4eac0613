/*
 * Tests the scoped rectangle saver: it copies cells when built and puts them back at the end of
 * its scope, or earlier through Restore, at most once. The copy goes back to the page it was taken
 * from, whichever page is selected by then.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/fixture.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace {

using testing_support::BuilderProfileScreen;
struct SavedRectScreen : BuilderProfileScreen {
  void Scribble(int column, int row, std::string_view text) {
    ui::MoveCursor(column, row);
    ui::Write(text);
  }
};

TEST_F(SavedRectScreen, TheScopeGivesTheRectangleBackAndNothingElse) {
  Scribble(5, 3, "under");
  {
    const ui::SavedRect saved(5, 3, 9, 3);
    Scribble(4, 3, "XXXXXXX");
    EXPECT_EQ(Row(3, 4, 10), "XXXXXXX");
  }
  // The rectangle comes back; the cells beside it keep what was drawn.
  EXPECT_EQ(Row(3, 4, 10), "XunderX");
}

TEST_F(SavedRectScreen, RestoreGivesItBackOnceAndEarly) {
  Scribble(1, 1, "ab");
  ui::SavedRect saved(1, 1, 2, 1);
  Scribble(1, 1, "zz");
  saved.Restore();
  EXPECT_EQ(Row(1, 1, 2), "ab");
  Scribble(1, 1, "yy");
  saved.Restore();  // already given back: no second copy
  EXPECT_EQ(Row(1, 1, 2), "yy");
}

TEST_F(SavedRectScreen, ItGoesBackToThePageItCameFrom) {
  Scribble(1, 2, "page0");
  {
    const ui::SavedRect saved(1, 2, 5, 2);
    Scribble(1, 2, "-----");
    ui::SelectTextPage(1);
    Scribble(1, 2, "page1");
  }
  // The last argument is the page.
  EXPECT_EQ(Row(2, 1, 5, 1), "page1");
  EXPECT_EQ(Row(2, 1, 5, 0), "page0");
}

// When an exception unwinds the scope, the destructor leaves the cells as drawn, so what was on
// the screen at the failure stays visible.
TEST_F(SavedRectScreen, AScopeLeftByAnExceptionLeavesTheScreen) {
  Scribble(1, 1, "old");
  try {
    const ui::SavedRect saved(1, 1, 3, 1);
    Scribble(1, 1, "new");
    throw std::runtime_error("ended");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Row(1, 1, 3), "new");
}

}  // namespace
