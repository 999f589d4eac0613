/*
 * Keeps one chain of exit handlers and one exit code for the whole program. Halt only throws;
 * RunExitHandlers later stores the code and calls the handlers newest first, and they can read or
 * change it through ExitCode and SetExitCode. RestoreScreenAtExit uses that code to decide whether
 * the error box comes up before the start-up video state returns.
 */
#include "ui/exit.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/boxes.h"
#include "ui/screen.h"

namespace ui {

namespace {
std::vector<ExitHandler> g_chain;  // front runs first
int g_exit_code = 0;
bool g_restore_armed = false;

const char* RunTimeErrorMessage(int code) {
  switch (code) {
    case 200:
      return "Division by Zero";
    case 201:
      return "Variable or Array Index Out of Range";
    case 202:
      return "Stack Overflow";
    case 203:
      return "Out of Memory";
    case 204:
      return "Invalid Pointer Operation";
    case 205:
      return "Floating Point Overflow";
    case 206:
      return "Floating Point Underflow";
    case 207:
      return "Invalid Floating Point Operation";
    default:
      return "Unexpected Failure of the Program";
  }
}
}  // namespace

void InstallExitHandler(ExitHandler handler) {
  // Removing first keeps a handler in the chain at most once; installing it again moves it to the
  // front.
  RemoveExitHandler(handler);
  g_chain.insert(g_chain.begin(), handler);
  if (handler == RestoreScreenAtExit) g_restore_armed = true;
}

void RemoveExitHandler(ExitHandler handler) {
  g_chain.erase(std::remove(g_chain.begin(), g_chain.end(), handler), g_chain.end());
}

bool ExitHandlerInstalled(ExitHandler handler) {
  return std::find(g_chain.begin(), g_chain.end(), handler) != g_chain.end();
}

void RunExitHandlers(int code) {
  g_exit_code = code;
  while (!g_chain.empty()) {
    const ExitHandler h = g_chain.front();
    // Taken off before the call, so a handler may itself change the chain, and one that throws is
    // not run again.
    g_chain.erase(g_chain.begin());
    h();
  }
}

int ExitCode() { return g_exit_code; }
void SetExitCode(int code) { g_exit_code = code; }

void Halt(int code) { throw ProgramExit{code}; }

std::string RunTimeErrorText(int code) {
  char number[16];
  std::snprintf(number, sizeof number, "%3d", code);
  return std::string("Run-time Error ") + number + " - " + RunTimeErrorMessage(code);
}

void ShowRunTimeError() {
  std::string text = RunTimeErrorText(ExitCode());
  // 78 is the inner width of the box opened below.
  if (text.size() > 78) text.resize(78);
  OpenTitledBox(6, 1, role::AlertFrame, " ERROR ", 2, 78, role::Alert);
  WriteCentred(1, text);
  WriteCentred(2, " Hit Any Key ");
  ReadKey();
}

void RestoreScreenAtExit() {
  // Runs once: whether called directly or from the chain, it disarms and
  // takes itself off the chain first.
  if (!g_restore_armed) return;
  g_restore_armed = false;
  RemoveExitHandler(RestoreScreenAtExit);
  ClearWindow();
  NormalCursor();
  RestoreCursor();
  // Codes below 200 are ordinary exits and skip the box.
  if (ExitCode() >= 200) {
    // Text written in a graphics mode would not be seen here: the box is
    // shown on the text screen.
    if (Machine().IsGraphicsMode()) Machine().SetMode(3);
    ShowRunTimeError();
  }
  const StartupVideoState s = StartupState();
  SelectTextPage(s.startPage);
  SetVideoMode(s.startMode);
  Machine().EgaInfo() = s.startEgaInfo;
}

}  // namespace ui
