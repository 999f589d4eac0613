// The spine of orbit_tutor: start-up, the main command bar, the Learn level,
// the launch of the simulation program and the confirmed exit.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/process.h"

namespace tutor {

// The simulation program, looked for in the current directory only.
inline constexpr const char* kSimulationProgram = "./orbit.exe";
inline constexpr std::string_view kNotEnoughMemoryMessage =
    " Sorry... There's Not Enough Memory to Run Deziv from this Program";
inline constexpr std::string_view kCannotRunMessage =
    " Sorry... Can't Run DEZIV.EXE. Make Sure DEZIV.EXE exists on Default Drive";

// The program's main sequence; ends by throwing ui::ProgramExit{0} after a
// confirmed exit (the screen is restored by then).
void RunTutorial();
// The Learn level; returns when its <Q>uit (or Home) is chosen.
void RunLearnMenu();
// The <R>un_Simulation command.
void RunSimulation();
// The exit warning; true when the user confirmed with X.
bool ConfirmQuit();

// DOS error code of the most recent launch of the simulation program: 0 at
// start-up and after a launch that started it.
std::int16_t& LastLaunchError();

// Starts the simulation program. The default runs it as a child process on
// the bound host; nullptr brings the default back.
void SetSimulationLauncher(host::ProgramLauncher* launcher);

// The graphics screens that the menus start. They default to those of
// tutor/lessons.h; tests put stand-ins here.
struct GraphicsScreens {
  void (*titleScreen)(std::string_view title);
  void (*ellipseLessons)();
  void (*coordinateSystemLesson)();
  void (*orbitDiagram)(bool showVectors);
};
GraphicsScreens& Screens();
void ResetScreens();

}  // namespace tutor
