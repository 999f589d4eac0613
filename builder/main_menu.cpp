/*
 * Prepares the screen, the user's identity and the module store, then repeats one command bar
 * until a confirmed quit ends the run. Each choice calls a menu or screen that returns to the
 * loop, and the single BuilderState keeps the work between choices. The store must be set up
 * before the bar runs, because the editors behind Create use its records directly. The way out is
 * through EndProgram, which restores the display before it halts.
 */
#include "builder/main_menu.h"

#include <cstdint>

#include "builder/model.h"
#include "builder/module_list.h"
#include "builder/program_menu.h"
#include "builder/startup.h"
#include "ui/boxes.h"
#include "ui/exit.h"
#include "ui/screen.h"

namespace builder {

using namespace ui;

namespace {

// Asks before leaving; false (and Help highlighted) on any key but Y.
bool ConfirmQuit(std::int16_t& selection) {
  SetColors(role::Alert);
  OpenBox(5, 6, 75, 13);
  ReverseVideo();
  WriteCentred(1, "***WARNING*** You Are About to EXIT the Program ***WARNING***");
  NormalVideo();
  WriteCentred(3, "Have You Saved All the Work that You Want to Save?");
  WriteCentred(5, "Hit any Key to Return to Program or <Y>es to Exit ");
  const KeyCode key = ReadKey();
  if (key == 'Y' || key == 'y') return true;
  // Position 3 is <H>elp on the bar that RunBuilder builds; if the commands there change order,
  // this number must change with them.
  selection = 3;
  SetColors(role::Window);
  SetFullWindow();
  MoveCursor(1, 6);
  ClearToWindowEnd();
  return false;
}

}  // namespace

// Leaves rows 5..22 blank on return, so the caller has to put its own text back, as RunBuilder
// does with ShowCommandSelectionHelp.
void ShowBuilderHelp() {
  SetColors(role::Help);
  OpenBox(1, 5, 80, 22);
  WriteCentred(1, "This program is designed to assist the FORTRAN programmer with the task of");
  WriteCentred(2, "constructing and documenting a FORTRAN program. It produces a program");
  WriteCentred(3, "shell that can easily be completed to produce a working FORTRAN program.");
  WriteCentred(5, "Stubsmith will                                                              ");
  WriteCentred(7, "          1. Allow you to define your program architecture, including  ");
  WriteCentred(8, "             all program modules and variables.                        ");
  WriteCentred(9, "          2. Use the information from #1 to Construct a FORTRAN program");
  WriteCentred(10, "             shell that contains Self-Documenting Program Headers.     ");
  WriteCentred(12, "Select <C>reate to Perform #1");
  WriteCentred(13, "Select <P>rogram to Perform #2");
  WriteCentred(15, "Hit any Key to Continue");
  ReadKey();
  SetColors(role::Window);
  SetFullWindow();
  ClearArea(1, 5, 80, 22);
}

void EndProgram() {
  SelectTextPage(0);
  SetColors(role::Plain);
  NormalCursor();
  RestoreCursor();
  ConsoleOutput.Close();
  SelectRows25();
  // Halt does not return, so the page, colours, cursor, output and row count are all dealt with
  // before it.
  Halt(0);
}

void RunBuilder() {
  InitScreen(Profile::Builder);
  NormalCursor();
  HideCursor();
  SelectDenseRows();
  ShowBuilderIntroduction();
  // A reference, not a copy: the identity fields passed on below belong to the state that lasts
  // for the whole run.
  BuilderState& state = State();
  AskUserIdentity(state.userName, state.officeSymbol, state.dateText);
  SetColors(role::Window);
  SetFullWindow();
  ClearWindow();
  SetUpModuleStore();

  CommandBar bar;
  BuildCommandBar(bar, 4, 2, {"<C>reate", "<P>rogram", "<H>elp", "<Q>uit"},
                  {"Define FORTRAN Program Architecture", "Generate the FORTRAN Program Source Listing",
                   "Get Additional Information on What's Going On", "Quit and Return to DOS"});
  DrawExplanationBox();
  DrawCommandBar(bar);
  ShowCommandSelectionHelp();

  std::int16_t selection = 1;
  bool quit = false;
  while (!quit) {
    RunCommandBar(bar, 2, selection);
    // The bar reports the choice through selection, and Hotkey turns that position into its
    // letter, so these cases do not depend on the order of the commands.
    switch (bar.Hotkey(selection)) {
      case 'C':
        DefineProgramStructure();
        break;
      case 'P':
        ProgramMenu();
        break;
      case 'H':
        ShowBuilderHelp();
        ShowCommandSelectionHelp();
        break;
      case 'Q':
        quit = ConfirmQuit(selection);
        break;
      default:
        break;
    }
  }
  EndProgram();
}

}  // namespace builder
