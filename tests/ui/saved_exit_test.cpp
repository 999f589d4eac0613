/*
 * Tests what is saved of the screen and given back: bands of rows on a stack, single rectangles,
 * and the start-up mode put back at exit. A box or an error screen is examined by letting it run
 * out of keys, so that the host's exception leaves it standing. The saved stack, heap budget, exit
 * code and exit handlers live outside the fixture, so tests set or clear what they depend on.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/fixture.h"
#include "ui/boxes.h"
#include "ui/exit.h"
#include "ui/saved.h"
#include "ui/screen.h"

using namespace ui;
using testing_support::ScreenFixture;

namespace {

struct TutorialSaved : ScreenFixture {
  void SetUp() override {
    Bind();
    InitScreen(Profile::Tutorial);
    SetHeapBudget(65520);
    SetColors(15, 1);
    ClearWindow();
    // Each row gets its own letter, so row 7 is all H and a row given back to the wrong place
    // shows.
    for (int r = 1; r <= 25; ++r) {
      MoveCursor(1, r);
      Write(std::string(80, static_cast<char>('A' + r)));
    }
  }
  void TearDown() override { ClearSavedRows(); }
};

TEST_F(TutorialSaved, SavedRowsComeBackLastInFirstOut) {
  SaveRows(6, 9);
  MoveCursor(1, 7);
  Write("changed once");
  SaveRows(6, 9);
  MoveCursor(1, 7);
  Write("changed twice");
  EXPECT_EQ(SavedRowsDepth(), 2u);
  RestoreRows(6);
  EXPECT_EQ(Row(7, 1, 12), "changed once");
  RestoreRows(6);
  EXPECT_EQ(Row(7), std::string(80, 'H'));
  EXPECT_EQ(SavedRowsDepth(), 0u);
  RestoreRows(6);  // empty stack: nothing happens
  EXPECT_EQ(Row(7), std::string(80, 'H'));
}

TEST_F(TutorialSaved, MessageBoxLayoutAndRestore) {
  const std::string before = host::PageText(machine, 0, 1, 25);
  host.Keys({pc::key::kEnter});
  // Look at the box while it waits: a second key wait would throw, so check
  // its frame by stopping in the key wait.
  host::HeadlessHost peek;
  ui::Bind(machine, peek);
  // peek has no keys, so the box is left on the screen with its rows still on the stack, which is
  // why ClearSavedRows follows. The Enter queued above stays in host for the second run.
  EXPECT_THROW(MessageBox("12345"), host::Interrupted);
  EXPECT_EQ(TextRow(6, 30, 30), "┌");
  EXPECT_EQ(TextRow(9, 53, 53), "┘");
  EXPECT_EQ(Row(6, 38, 44), " ERROR ");
  EXPECT_EQ(Attr(30, 6), 0x0E);
  EXPECT_EQ(Attr(31, 7), 0x4F);
  EXPECT_NE(Row(7, 31, 52).find("12345"), std::string::npos);
  EXPECT_NE(Row(8, 31, 52).find(" Hit Any Key "), std::string::npos);
  ClearSavedRows();
  // Now the whole run: the screen, window and colours come back.
  ui::Bind(machine, host);
  SetFullWindow();
  SetColors(15, 1);
  for (int r = 1; r <= 25; ++r) {
    MoveCursor(1, r);
    Write(std::string(80, static_cast<char>('A' + r)));
  }
  // The inside is columns 3 to 59, rows 3 to 19; this window and colour pair differ from the full
  // screen's, so the checks show that MessageBox puts back the caller's own.
  SetWindowInside(2, 2, 60, 20);
  SetColors(14, 2);
  MessageBox("12345");
  EXPECT_EQ(host::PageText(machine, 0, 1, 25), before);
  EXPECT_EQ(GetColors().first, 14);
  EXPECT_EQ(GetColors().second, 2);
  EXPECT_EQ(Window().left, 3);
  EXPECT_EQ(Window().bottom, 19);
  EXPECT_EQ(SavedRowsDepth(), 0u);
}

TEST_F(TutorialSaved, OutOfMemoryStopEndsTheProgram) {
  // Four rows of 80 cells at two bytes each are 640 bytes, and the band takes 4 more: 643 fails,
  // while 644 further down succeeds.
  SetHeapBudget(4 * 160 + 3);  // one byte short of a four-row band
  host.Keys({pc::key::kEnter});
  try {
    SaveRows(6, 9);
    FAIL() << "SaveRows returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(SavedRowsDepth(), 0u);
  EXPECT_EQ(host.bells(), 1);
  // The screen was restored to the start-up mode: cleared, 25 rows.
  EXPECT_EQ(Row(6), std::string(80, ' '));
  EXPECT_FALSE(ExitHandlerInstalled(RestoreScreenAtExit));
  SetHeapBudget(4 * 160 + 4);
  InitScreen(Profile::Tutorial);
  SaveRows(6, 9);
  EXPECT_EQ(SavedRowsDepth(), 1u);
}

TEST_F(TutorialSaved, OutOfMemoryScreenText) {
  SetHeapBudget(10);
  EXPECT_THROW(SaveRows(1, 1), host::Interrupted);  // stops in its key wait
  EXPECT_EQ(Row(6, 24, 54), " Not Enough Memory to Continue ");
  EXPECT_EQ(Row(8, 24, 47), "     Hit any Key to Exit");
  EXPECT_EQ(Attr(1, 1), 0x4F);
}

TEST_F(TutorialSaved, RunTimeErrorBox) {
  SetExitCode(201);
  EXPECT_THROW(ShowRunTimeError(), host::Interrupted);
  const std::string text = RunTimeErrorText(201);
  EXPECT_NE(text.find("201 - Variable or Array Index Out of Range"), std::string::npos);
  EXPECT_LE(text.size(), 78u);
  // Centres the text in the 78 cells inside the frame, rounding to the left: 61 characters would
  // leave 17, half is 8, so they would start at column 10.
  const int col = 2 + (78 - static_cast<int>(text.size())) / 2;
  EXPECT_EQ(Row(7, col, col + static_cast<int>(text.size()) - 1), text);
  EXPECT_NE(Row(8).find(" Hit Any Key "), std::string::npos);
  EXPECT_EQ(Row(6, 37, 43), " ERROR ");
  EXPECT_EQ(TextRow(6, 1, 1), "┌");
  EXPECT_EQ(TextRow(9, 80, 80), "┘");
  EXPECT_EQ(Attr(1, 6), 0x0E);
  EXPECT_EQ(Attr(2, 7), 0x4F);
  SetExitCode(0);
}

TEST_F(TutorialSaved, RestoreScreenAtExitRunsOnce) {
  int calls = 0;
  // The lambda captures nothing, as a plain function pointer requires, and reaches calls through
  // this static pointer.
  static int* counter = nullptr;
  counter = &calls;
  RemoveExitHandler(RestoreScreenAtExit);
  InstallExitHandler([] { ++*counter; });  // registered before the screen handler
  InstallExitHandler(RestoreScreenAtExit);
  SelectDenseRows();
  RestoreScreenAtExit();
  EXPECT_EQ(Window().rows, 25);
  EXPECT_EQ(Row(5), std::string(80, ' '));
  MoveCursor(1, 5);
  Write("after");
  RunExitHandlers(0);
  EXPECT_EQ(Row(5, 1, 5), "after");  // not cleared a second time
  EXPECT_EQ(calls, 1);
}

TEST_F(ScreenFixture, StartUpInDenseModeComesBack) {
  Bind();
  // Set before InitScreen, which records the start-up state: 8-line characters on 350 lines give
  // 43 rows, and startMode shows this as 256 added to mode 3.
  machine.LoadRomFont(8);  // the shell had 43 rows
  InitScreen(Profile::Tutorial);
  EXPECT_EQ(StartupState().startMode, 3 + 256);
  EXPECT_EQ(Window().rows, 25);
  RunExitHandlers(0);
  EXPECT_EQ(Window().rows, 43);
  EXPECT_EQ(machine.Rows(), 43);
}

TEST_F(ScreenFixture, SaveRectMovesCellsAndKeepsCursor) {
  Bind();
  InitScreen(Profile::Builder);
  SelectDenseRows();
  SetColors(15, 1);
  for (int r = 15; r <= 24; ++r) {
    MoveCursor(30, r);
    Write(std::string(41, static_cast<char>('a' + r - 15)));
  }
  MoveCursor(3, 3);
  SavedRegion region;
  SaveRect(30, 15, 70, 24, region);
  EXPECT_EQ(region.cells[0], 'a');
  EXPECT_EQ(region.cells[1], 0x1F);
  // The region is 41 by 10 cells, a character byte then an attribute byte for each; cell 409 is
  // the last one, in the row of j.
  EXPECT_EQ(region.cells[409 * 2], 'j');
  EXPECT_EQ(AbsCursor(), std::make_pair(3, 3));
  SetColors(15, 4);
  ClearArea(1, 1, 80, 43);
  MoveCursor(7, 8);
  RestoreRect(30, 15, 70, 24, region);
  EXPECT_EQ(Row(15, 30, 70), std::string(41, 'a'));
  EXPECT_EQ(Row(24, 30, 70), std::string(41, 'j'));
  EXPECT_EQ(Char(71, 24), ' ');
  EXPECT_EQ(AbsCursor(), std::make_pair(7, 8));
}

}  // namespace
