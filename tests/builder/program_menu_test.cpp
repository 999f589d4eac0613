/*
 * Works through the Program menu by keys: naming the program file, writing it, changing the
 * directory and listing files. The fixture runs in a temporary directory and draws the top rows of
 * the main screen, which the menu must leave alone. Menu gives true when the menu was left and
 * false when the keys ran out inside it, and the tests then read the screen, the stored file name
 * and the files on disk. The last test goes through the whole builder, from the start-up questions
 * to the exit code.
 */
#include "builder/program_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "builder/main_menu.h"
#include "tests/builder/menu_fixture.h"
#include "ui/exit.h"

namespace {

using testing_support::BuilderInTempDir;
namespace key = pc::key;
namespace fs = std::filesystem;
using builder::State;

struct ProgramMenu : BuilderInTempDir {
  void SetUp() override {
    BuilderInTempDir::SetUp();
    // The main screen's top rows, which the menu leaves standing.
    ui::DrawExplanationBox();
    ui::MoveCursor(2, 4);
    ui::Write("<C>reate  <P>rogram  <H>elp  <Q>uit");
  }
  // Starts the menu anew on each call, on the keys queued before it. The directory and the stored
  // names are not set up again here.
  bool Menu() {
    return Run([] { builder::ProgramMenu(); });
  }
};

TEST_F(ProgramMenu, BarUnderTheStatusBox) {
  ui::CommandBar bar;
  builder::BuildProgramMenuBar(bar);
  EXPECT_EQ(bar.count, 5);
  EXPECT_EQ(bar.row, 14);
  // Each item starts two columns after the end of the one before, its surrounding blanks included:
  // " <N>ame " is 8 wide, so 2 + 8 + 2 = 12, and " <W>rite " is 9 wide, so 12 + 9 + 2 = 23.
  EXPECT_EQ(std::vector<int>(bar.columns.begin(), bar.columns.begin() + 5), (std::vector<int>{2, 12, 23, 34, 47}));
  EXPECT_EQ(std::string(bar.hotkeys.begin(), bar.hotkeys.begin() + 5), "NWDGQ");
  EXPECT_FALSE(Menu());
  EXPECT_EQ(Row(14, 2, 54), " <N>ame    <W>rite    <D>rive    <G>et Dir    <Q>uit ");
  EXPECT_EQ(Attr(2, 14), 0x71);
  EXPECT_NE(Row(2).find("Name FORTRAN Program File for Disk Storage"), std::string::npos);
  EXPECT_EQ(Row(9, 19, 25), "NEW.FOR");
  // The path starts in column 19, so a path of n characters ends in column 18 + n.
  EXPECT_EQ(Row(7, 19, 18 + static_cast<int>(dir.string().size())), dir.string());
}

TEST_F(ProgramMenu, HomeLeavesAndClearsFromRowFive) {
  const std::string top = Rows(1, 4);
  // Right moves the highlight first, to show that Home leaves the menu from an item other than the
  // first.
  Keys({key::kRight, key::kHome});
  ASSERT_TRUE(Menu());
  EXPECT_EQ(Row(1), top.substr(0, 80));
  // Rows joins rows of 80 characters with one separator each, so row 3 starts at offset 2 * 81 =
  // 162.
  EXPECT_EQ(Row(3), top.substr(2 * 81, 80));
  EXPECT_EQ(Row(4, 2, 36), "<C>reate  <P>rogram  <H>elp  <Q>uit");
  for (int r = 5; r <= 43; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << "row " << r;
}

TEST_F(ProgramMenu, NameWithCtrlXKeepsTheOldName) {
  // Grey minus empties the field before the new name is typed. Ctrl-X then gives up the edit, and
  // both the stored name and the status box must show the old one.
  Keys({key::CharWord('n'), key::kGreyMinus});
  Type("OTHER.FOR");
  Keys({key::kCtrlX});
  EXPECT_FALSE(Menu());
  EXPECT_EQ(State().programFileName.view(), "NEW.FOR");
  EXPECT_EQ(Row(9, 19, 30), "NEW.FOR     ");
  for (int r = 18; r <= 43; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << "row " << r;
}

TEST_F(ProgramMenu, NameIsEditedInTheStatusBox) {
  Keys({key::CharWord('n')});
  // Stops with the name field open, so the key box and the cursor at column 19 of row 9 can be
  // checked.
  EXPECT_FALSE(Menu());
  EXPECT_EQ(Row(20, 31, 46), " Edit Line Keys ");  // the key box from column 18
  EXPECT_EQ(AbsCursor(), std::make_pair(19, 9));
  Fresh();
  // Shift-Right goes to the end of NEW.FOR, and three backspaces leave "NEW." for the typed "F77"
  // to complete.
  Keys({key::CharWord('n'), key::kShiftRight, key::kBackSpace, key::kBackSpace, key::kBackSpace});
  Type("F77");
  Keys({key::kEnter});
  EXPECT_FALSE(Menu());
  EXPECT_EQ(State().programFileName.view(), "NEW.F77");
}

TEST_F(ProgramMenu, WriteKeepsTheHighlightOnWrite) {
  Keys({key::CharWord('w')});
  EXPECT_FALSE(Menu());
  ASSERT_TRUE(fs::exists(dir / "NEW.FOR"));
  EXPECT_NE(ReadFile(dir / "NEW.FOR").find("PROGRAM NIAM"), std::string::npos);
  // Column 12 is where the Write item starts and column 2 where Name starts, so the highlight has
  // stayed on the item just used.
  EXPECT_EQ(Attr(12, 14), 0x71);
  EXPECT_EQ(Attr(2, 14), 0x1F);
  EXPECT_NE(Row(2).find("Write FORTRAN Program File to Disk"), std::string::npos);
}

TEST_F(ProgramMenu, WriteUnderAnotherNameInAMissingDirectoryIsRefused) {
  Keys({key::CharWord('n'), key::kGreyMinus});
  Type("nodir/P.FOR");
  // The missing directory is reported at the write, with one bell and a message that contains the
  // path as it was typed.
  Keys({key::kEnter, key::CharWord('w')});
  EXPECT_FALSE(Menu());
  EXPECT_NE(Rows(20, 27).find("nodir/P.FOR"), std::string::npos);
  EXPECT_EQ(host.bells(), 1);
  Fresh();
  Keys({key::CharWord('w'), key::kEnter});
  EXPECT_FALSE(Menu());
  EXPECT_NE(Row(2).find("Write FORTRAN Program File to Disk"), std::string::npos);
  // Neither attempt to write may create the missing directory.
  EXPECT_FALSE(fs::exists(dir / "nodir"));
}

TEST_F(ProgramMenu, GetDirListsFromRowSeventeen) {
  MakeFile("NEW.STR");
  Keys({key::CharWord('g')});
  // The pattern is typed in lower case and still has to find NEW.STR.
  Type("*.str");
  Keys({key::kEnter});
  EXPECT_FALSE(Menu());
  EXPECT_EQ(TextRow(17, 5, 5), "┌");
  EXPECT_EQ(Row(20, 7, 13), "NEW.STR");
  EXPECT_NE(Row(2).find("Show Current Directory"), std::string::npos);
}

TEST_F(ProgramMenu, DriveChangesDirectory) {
  fs::create_directory(dir / "out");
  // Shift-Right goes to the end of the current path, so "/out" is added to it. These four
  // characters are the 4 in the column count below.
  Keys({key::CharWord('d'), key::kShiftRight});
  Type("/out");
  Keys({key::kEnter, key::CharWord('w')});
  EXPECT_FALSE(Menu());
  EXPECT_TRUE(fs::exists(dir / "out" / "NEW.FOR"));
  EXPECT_EQ(Row(7, 19, 18 + static_cast<int>(dir.string().size()) + 4), (dir / "out").string());
}

// A whole run without a terminal: start-up, modules added and typed in the
// Create menu, the structure file written from the Disk menu, the program
// file from the Program menu, and the end.
TEST_F(ProgramMenu, TypicalRunWritesBothFiles) {
  // Removes the rows the fixture drew, as RunBuilder puts up its own screens from the start.
  ui::ClearWindow();
  // Fixes the date, so that the source can be searched for 3/7/1991 on whatever day the test runs.
  services.dirs.faults.today = host::Date{1991, 3, 7};
  Keys({key::kEnter});
  Type("ann author");
  Keys({key::kEnter, key::CharWord('y')});
  Type("xyz");
  Keys({key::kEnter, key::CharWord('y'), key::kEnter});
  // Create: rename NIAM to DEMO, add ADDV (subroutine) and DOT (REAL*8
  // function).
  Keys({key::CharWord('c'), key::CharWord('n'), key::kEnter});
  // Typing replaces the letters of NIAM, and DEMO is just as long, so nothing of the old name is
  // left behind.
  Type("DEMO");
  Keys({key::kEnter, key::kGreyPlus});
  Type("ADDV");
  Keys({key::kEnter, key::kGreyPlus});
  Type("DOT");
  // Up on the first of three modules wraps to the last, DOT, so the function type chosen next goes
  // to it.
  Keys({key::kEnter, key::kHome, key::CharWord('t'), key::kUp, key::CharWord('f'), key::CharWord('d'), key::kHome});
  // Writes the structure file and leaves the Disk menu with Q, then the Create menu with Home.
  Keys({key::CharWord('d'), key::CharWord('w'), key::CharWord('q'), key::kHome});
  Keys({key::CharWord('p'), key::CharWord('w'), key::kHome, key::CharWord('q'), key::CharWord('y')});
  // Stays -1 if the keys run out or RunBuilder returns, so just a ProgramExit with code 0 passes.
  int code = -1;
  try {
    builder::RunBuilder();
  } catch (const ui::ProgramExit& e) {
    code = e.code;
  } catch (const host::Interrupted&) {
  }
  EXPECT_EQ(code, 0);
  // One record of 5436 bytes for each of the three modules, 16308 bytes in all.
  EXPECT_EQ(fs::file_size(dir / "NEW.STR"), 3u * 5436u);
  const std::string source = ReadFile(dir / "NEW.FOR");
  EXPECT_NE(source.find("PROGRAM DEMO"), std::string::npos);
  EXPECT_NE(source.find("SUBROUTINE ADDV"), std::string::npos);
  EXPECT_NE(source.find("REAL*8 FUNCTION DOT"), std::string::npos);
  EXPECT_NE(source.find("ANN AUTHOR"), std::string::npos);
  EXPECT_NE(source.find("XYZ"), std::string::npos);
  EXPECT_NE(source.find("3/7/1991"), std::string::npos);
}

}  // namespace
