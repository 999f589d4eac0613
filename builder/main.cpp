// stubsmith: the program builder on a real terminal.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "builder/main_menu.h"
#include "host/terminal.h"
#include "pc/machine.h"
#include "ui/exit.h"
#include "ui/runtime_error.h"
#include "ui/screen.h"

int main() {
  pc::Machine machine(pc::Adapter::Ega);
  std::unique_ptr<host::TerminalHost> terminal;
  try {
    terminal = host::MakeTerminalHost({"stubsmith"});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stubsmith: %s\n", e.what());
    return 1;
  }
  terminal->SetRequiredSize(80, 43);
  ui::Bind(machine, *terminal);
  int code = 0;
  std::string failure;
  try {
    builder::RunBuilder();
  } catch (const ui::ProgramExit& e) {
    code = e.code;
  } catch (const host::Interrupted& e) {
    code = e.signal != 0 ? 128 + e.signal : 1;
  } catch (const std::exception& e) {
    // A run-time error ends the builder with its code and no box of its own;
    // the reason is told on the shell's screen once the terminal is back.
    failure = e.what();
    code = ui::RunTimeErrorCode(e);
  }
  terminal->Shutdown();
  if (!failure.empty()) std::fprintf(stderr, "stubsmith: %s\n", failure.c_str());
  return code;
}
