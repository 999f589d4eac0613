// Ending a program: the exit-handler chain, the tutorial's RestoreScreenAtExit
// with its run-time error box, and the exception that carries an exit code
// out to main.
#pragma once

#include <string>

namespace ui {

// Thrown to end the program; main catches it, runs the exit handlers and
// returns the code to the shell.
struct ProgramExit {
  int code;
};

using ExitHandler = void (*)();
// Installs a handler ahead of those installed before.
void InstallExitHandler(ExitHandler handler);
void RemoveExitHandler(ExitHandler handler);
bool ExitHandlerInstalled(ExitHandler handler);
// Runs the chain once with the given exit code visible through ExitCode().
void RunExitHandlers(int code);
int ExitCode();
void SetExitCode(int code);
// Ends the program with the code: runs nothing itself, main does.
[[noreturn]] void Halt(int code);

void RestoreScreenAtExit();
void ShowRunTimeError();
// The text of the error box for an exit code, without cutting.
std::string RunTimeErrorText(int code);

}  // namespace ui
