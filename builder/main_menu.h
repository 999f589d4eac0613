// The spine of stubsmith: program start, the main command bar, its help
// screen, the quit confirmation and the orderly end.
#pragma once

namespace builder {

// Runs the program from InitScreen to EndProgram; leaves only by throwing
// ui::ProgramExit (EndProgram) or host::Interrupted.
void RunBuilder();
void ShowBuilderHelp();
[[noreturn]] void EndProgram();

}  // namespace builder
