/*
 * Plays scripted keys into the whole builder program on a headless host and checks the text,
 * colours and exit state its main menu leaves behind. SetUp queues the start-up keys first, so a
 * test adds only its own menu keys before Run plays the script. When the keys run out,
 * host::Interrupted stops the program and the screen stays as it was for the checks; a program
 * that ends by itself raises ui::ProgramExit instead. A test that needs another run binds a new
 * machine and host.
 */
#include "builder/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fixture.h"
#include "ui/exit.h"
#include "ui/screen.h"

using testing_support::ScreenFixture;

namespace {

// The start-up dialogue's keys: the introduction, an empty name and office
// symbol each confirmed, the module store's report.
void StartKeys(host::HeadlessHost& h) {
  h.Keys({pc::key::kEnter, pc::key::kEnter, pc::key::CharWord('y'), pc::key::kEnter, pc::key::CharWord('y'),
          pc::key::kEnter});
}

struct MainMenu : ScreenFixture {
  void SetUp() override {
    Bind();
    StartKeys(host);
  }
  // Runs the program until the script runs out; true if it ended by itself.
  bool Run(int* code = nullptr) {
    try {
      builder::RunBuilder();
    } catch (const host::Interrupted&) {
      return false;
    } catch (const ui::ProgramExit& e) {
      if (code) *code = e.code;
      return true;
    }
    // A plain return from RunBuilder counts as false too, so true proves that the program left
    // through ProgramExit.
    return false;
  }
};

TEST_F(MainMenu, FirstScreen) {
  EXPECT_FALSE(Run());
  EXPECT_EQ(machine.Rows(), 43);
  EXPECT_EQ(Row(4, 2, 36), "<C>reate  <P>rogram  <H>elp  <Q>uit");
  // Attr takes the column first, then the row. "<C>reate" fills columns 2 to 9 and two blanks
  // follow, so column 12 below is the start of "<P>rogram".
  EXPECT_EQ(Attr(2, 4), 0x71);  // Create highlighted
  EXPECT_EQ(Attr(12, 4), 0x1F);
  EXPECT_NE(Row(2).find("Define FORTRAN Program Architecture"), std::string::npos);
  EXPECT_NE(Row(1).find(" COMMAND EXPLANATION "), std::string::npos);
  EXPECT_NE(Row(7).find("COMMAND SELECTION HELP"), std::string::npos);
  EXPECT_EQ(Attr(40, 30), 0x1F);  // white on blue below the panel
}

TEST_F(MainMenu, RightMovesHighlightAndSummary) {
  host.Keys({pc::key::kRight});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Attr(2, 4), 0x1F);
  EXPECT_EQ(Attr(12, 4), 0x71);
  EXPECT_NE(Row(2).find("Generate the FORTRAN Program Source Listing"), std::string::npos);
  EXPECT_EQ(Row(2).find("Define"), std::string::npos);
}

TEST_F(MainMenu, HomeAsksAndDecliningHighlightsHelp) {
  host.Keys({pc::key::kHome});
  EXPECT_FALSE(Run());
  EXPECT_NE(Row(7).find("***WARNING*** You Are About to EXIT the Program ***WARNING***"), std::string::npos);
  EXPECT_NE(Row(9).find("Have You Saved All the Work that You Want to Save?"), std::string::npos);
  EXPECT_EQ(Attr(10, 9), 0x4F);
  // The first run stopped with the question still open. Its machine is kept, because row 1 is
  // compared with it further down.
  host::HeadlessHost second;
  pc::Machine m2;
  ui::Bind(m2, second);
  StartKeys(second);
  second.Keys({pc::key::kHome, pc::key::CharWord('n')});
  try {
    builder::RunBuilder();
  } catch (const host::Interrupted&) {
  }
  EXPECT_EQ(host::RowAttrs(m2, 0, 4, 23, 28), "71 71 71 71 71 71");  // Help highlighted
  EXPECT_NE(host::RowText(m2, 0, 2).find("Get Additional Information"), std::string::npos);
  EXPECT_EQ(host::RowText(m2, 0, 1), host::RowText(machine, 0, 1));  // explanation box intact
  EXPECT_EQ(host::RowText(m2, 0, 4, 2, 36), "<C>reate  <P>rogram  <H>elp  <Q>uit");
  // Both the warning and the selection panel that FirstScreen finds on row 7 have to be gone after
  // declining.
  for (int r = 6; r <= 43; ++r) EXPECT_EQ(host::RowText(m2, 0, r), std::string(80, ' ')) << "row " << r;
}

TEST_F(MainMenu, YesEndsWithACleared25RowScreen) {
  host.Keys({pc::key::CharWord('q'), pc::key::CharWord('y')});
  // Run writes the code only on ProgramExit, so starting from -1 shows that the 0 came from the
  // program.
  int code = -1;
  EXPECT_TRUE(Run(&code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(machine.Rows(), 25);
  EXPECT_EQ(machine.ActivePage(), 0);
  EXPECT_EQ(Row(4), std::string(80, ' '));
  EXPECT_EQ(Attr(1, 1), 0x07);
  EXPECT_EQ(machine.CursorAppearance(), pc::CursorLook::Underline);
  EXPECT_FALSE(ui::ConsoleOutput.IsOpen());
}

TEST_F(MainMenu, HelpScreenAndBack) {
  host.Keys({pc::key::CharWord('h')});
  EXPECT_FALSE(Run());
  EXPECT_NE(Row(6).find("This program is designed to assist the FORTRAN programmer with the task of"),
            std::string::npos);
  EXPECT_EQ(Row(10, 3, 16), "Stubsmith will");
  EXPECT_EQ(Attr(5, 10), 0x3F);
  host::HeadlessHost second;
  pc::Machine m2;
  ui::Bind(m2, second);
  // The new host has an empty key queue, so the start-up dialogue has to be answered again before
  // the menu sees any key.
  StartKeys(second);
  second.Keys({pc::key::CharWord('h'), pc::key::kEnter});
  try {
    builder::RunBuilder();
  } catch (const host::Interrupted&) {
  }
  EXPECT_NE(host::RowText(m2, 0, 7).find("COMMAND SELECTION HELP"), std::string::npos);
  EXPECT_EQ(host::RowText(m2, 0, 20), std::string(80, ' '));
  EXPECT_EQ(host::RowAttrs(m2, 0, 20, 1, 1), "1F");
  EXPECT_EQ(host::RowAttrs(m2, 0, 4, 23, 23), "71");  // selection unchanged by Help
}

}  // namespace
