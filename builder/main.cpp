// stubsmith: the program builder on a real terminal.
#include <cstdio>
#include <exception>
#include <memory>

#include "builder/main_menu.h"
#include "host/terminal.h"
#include "pc/machine.h"
#include "ui/exit.h"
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
  const char* failure = nullptr;
  try {
    builder::RunBuilder();
  } catch (const ui::ProgramExit& e) {
    code = e.code;
  } catch (const host::Interrupted& e) {
    code = e.signal != 0 ? 128 + e.signal : 1;
  } catch (const std::exception& e) {
    failure = e.what();
    code = 255;
  }
  terminal->Shutdown();
  if (failure != nullptr) std::fprintf(stderr, "stubsmith: %s\n", failure);
  return code;
}
