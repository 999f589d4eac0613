/*
 * Runs the Program menu as a loop over a command bar, with the program file name kept in the
 * shared builder state. Naming edits that name and writing later reads it, so the two commands
 * need no direct link.
 */
#include "builder/program_menu.h"

#include <cstdint>

#include "builder/disk_menu.h"
#include "ui/line_editor.h"
#include "builder/model.h"
#include "builder/program_file.h"
#include "ui/screen.h"

namespace builder {

using namespace ui;

void BuildProgramMenuBar(CommandBar& bar) {
  BuildCommandBar(bar, 14, 2, {" <N>ame ", " <W>rite ", " <D>rive ", " <G>et Dir ", " <Q>uit "},
                  {"Name FORTRAN Program File for Disk Storage", "Write FORTRAN Program File to Disk",
                   "Change Default Drive/Directory", "Show Current Directory", "Return to Main Menu"});
}

void ProgramMenu() {
  MoveCursor(1, 5);
  ClearToWindowEnd();
  ShowIOStatus();
  CommandBar bar;
  BuildProgramMenuBar(bar);
  DrawCommandBar(bar);
  std::int16_t selection = 1;
  for (;;) {
    // selection lives outside the loop, so each run of the bar is handed the previous choice.
    // Commands are then told apart by hotkey letter, not by position.
    RunCommandBar(bar, 2, selection);
    const char hotkey = bar.Hotkey(selection);
    if (hotkey == 'Q') break;
    switch (hotkey) {
      case 'N':
        EditProgramFileName();
        break;
      case 'W':
        WriteProgramFile();
        break;
      case 'D':
        ChangeDirectory(18);
        break;
      case 'G':
        ListDirectory(16);
        break;
      default:
        break;
    }
  }
  MoveCursor(1, 5);
  ClearToWindowEnd();
}

void EditProgramFileName() {
  WriteCentred(2, " Edit using Edit Keys  Hit <RETURN> or <HOME> when Done or <CTRL-X> to Abort");
  ShowLineEditKeys(18, 20);
  EditLine(State().programFileName, 60, 9, 19);
  // Clears row 18 and everything below, so the editing aids are gone when the menu resumes.
  MoveCursor(1, 18);
  ClearToWindowEnd();
}

}  // namespace builder
