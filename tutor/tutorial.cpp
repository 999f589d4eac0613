/*
 * Runs the tutorial from title screen to confirmed exit through two command bars, the main one on
 * row 4 and the Learn one on row 5. Each loop hands the bar a 1-based selection, gets back the
 * chosen entry, switches on its hotkey and then sets the entry to highlight next. Graphics screens
 * are called through a table of function pointers and the simulation through a replaceable
 * launcher, both kept in file-level variables beside the last launch's code. Bars are drawn at
 * full-window coordinates, so an action that narrows the window must widen it before its loop goes
 * on.
 */
#include "tutor/tutorial.h"

#include "tutor/help_screens.h"
#include "tutor/lessons.h"
#include "ui/boxes.h"
#include "ui/exit.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace tutor {

using namespace ui;

namespace {

std::int16_t g_last_launch_error = 0;
host::ProgramLauncher* g_launcher = nullptr;

GraphicsScreens DefaultScreens() {
  return GraphicsScreens{ShowTitleScreen, RunEllipseLessons, ShowCoordinateSystemLesson, ShowOrbitDiagram};
}
GraphicsScreens g_screens = DefaultScreens();

// A launcher set from outside wins; otherwise a child launcher on the bound host is built for this
// one run.
int LaunchSimulation() {
  if (g_launcher != nullptr) return g_launcher->Run(kSimulationProgram);
  host::ChildProcessLauncher child(Host(), Machine());
  return child.Run(kSimulationProgram);
}

void FillMainBar(CommandBar& bar) {
  BuildCommandBar(bar, 4, 2, {"<L>earn", "<R>un_Simulation", "<H>elp", "<Q>uit"},
                  {"Learn about Orbits", "Define and Run a Graphic Deziv Simulation",
                   "Get Additional Information on What's Going On", "Quit and Return to DOS"});
}

void FillLearnBar(CommandBar& bar) {
  BuildCommandBar(
      bar, 5, 2, {"<E>llipse", "<C>oord", "<V>ectors", "<O>rbit_Elements", "<H>elp", "<Q>uit"},
      {"Learn about Ellipses", "Learn about the Geocentric Equatorial Coordinate System",
       "Learn about the Vectors used to Describe Orbits", "Learn about the Parameters used to Characterize Orbits",
       "Get Additional Help", "Quit This Level and Return to Main Menu"});
}

}  // namespace

std::int16_t& LastLaunchError() { return g_last_launch_error; }

void SetSimulationLauncher(host::ProgramLauncher* launcher) { g_launcher = launcher; }

// Hands out the live table, so assigning a member changes what the menus call until ResetScreens.
GraphicsScreens& Screens() { return g_screens; }
void ResetScreens() { g_screens = DefaultScreens(); }

// Leaves the window narrowed to the warning box, so a caller that carries on after a no must widen
// it and choose its colours again.
bool ConfirmQuit() {
  SetColors(role::Alert);
  OpenBox(5, 6, 75, 11);
  ReverseVideo();
  WriteCentred(1, "***WARNING*** You Are About to EXIT the Program ***WARNING***");
  NormalVideo();
  WriteCentred(3, "Hit any Key to Return to Program or <X> to Exit ");
  // Extended keys are 128 and up, so only x and X confirm.
  const KeyCode key = ReadKey();
  return key == 'X' || key == 'x';
}

void RunLearnMenu() {
  MoveCursor(1, 5);
  ClearToWindowEnd();
  CommandBar bar;
  FillLearnBar(bar);
  DrawCommandBar(bar);
  std::int16_t selection = 1;
  char hotkey = 0;
  do {
    RunCommandBar(bar, 2, selection);
    hotkey = bar.Hotkey(selection);
    switch (hotkey) {
      case 'E':
        g_screens.ellipseLessons();
        selection = static_cast<std::int16_t>(selection + 1);
        break;
      case 'C':
        g_screens.coordinateSystemLesson();
        selection = static_cast<std::int16_t>(selection + 1);
        break;
      case 'V':
        g_screens.orbitDiagram(true);
        selection = static_cast<std::int16_t>(selection + 1);
        break;
      case 'O':
        g_screens.orbitDiagram(false);
        // This is entry 4, so adding 2 passes over Help and highlights Quit, entry 6.
        selection = static_cast<std::int16_t>(selection + 2);
        break;
      case 'H':
        ShowLearnHelp();
        selection = 1;
        break;
      default:
        break;
    }
  } while (hotkey != 'Q');
  MoveCursor(1, 5);
  ClearToWindowEnd();
}

void RunSimulation() {
  // Rows 1-4 hold the explanation box and the main bar, which the simulation's own output may
  // overwrite.
  SaveRows(1, 4);
  // The launcher hands the terminal to the program with the system's default
  // signal handling and takes it back afterwards.
  const int code = LaunchSimulation();
  // Stored before ShowMainHelp runs, because the help picks the colours of its memory advice by
  // the last launch's result.
  g_last_launch_error = static_cast<std::int16_t>(code);
  if (g_last_launch_error != 0) {
    MessageBox(code == host::kDosNotEnoughMemory ? kNotEnoughMemoryMessage : kCannotRunMessage);
    ShowMainHelp();
  }
  RestoreRows(1);
}

void RunTutorial() {
  // The graphics adapter needs no start-up of its own: it is attached to
  // the machine when a graphics screen first uses it.
  InitScreen(Profile::Tutorial);
  ClearWindow();
  SelectRows25();
  g_last_launch_error = 0;
  CommandBar mainBar;
  FillMainBar(mainBar);
  g_screens.titleScreen("Learn about Orbits");
  ShowIntroduction();
  SetPaletteRegister(7, 62);
  DrawExplanationBox();
  DrawCommandBar(mainBar);
  ShowCommandSelectionHelp();

  std::int16_t selection = 1;
  bool quit = false;
  while (!quit) {
    RunCommandBar(mainBar, 2, selection);
    switch (mainBar.Hotkey(selection)) {
      case 'L':
        RunLearnMenu();
        selection = static_cast<std::int16_t>(selection + 1);
        break;
      case 'R':
        RunSimulation();
        // From entry 2 this passes over Help and highlights Quit, entry 4.
        selection = static_cast<std::int16_t>(selection + 2);
        break;
      case 'H':
        ShowMainHelp();
        selection = 1;
        break;
      case 'Q':
        if (ConfirmQuit()) {
          quit = true;
        } else {
          // Help is highlighted instead of Quit, so another Enter does not bring the warning
          // straight back.
          selection = 3;
          SetColors(role::Window);
          // Must precede MoveCursor, which counts from the window's corner; row 6 is then the top
          // edge of the warning box, and the bar above it stays.
          SetFullWindow();
          MoveCursor(1, 6);
          ClearToWindowEnd();
        }
        break;
      default:
        break;
    }
  }
  RestoreScreenAtExit();
  Halt(0);
}

}  // namespace tutor
