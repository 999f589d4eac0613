// orbit_tutor: the orbit tutorial on a real terminal.
#include <cstdio>
#include <exception>
#include <memory>

#include "host/process.h"
#include "host/terminal.h"
#include "host/terminal_graphics.h"
#include "pc/machine.h"
#include "tutor/tutorial.h"
#include "ui/runtime_error.h"
#include "ui/screen.h"

int main() {
  pc::Machine machine(pc::Adapter::Ega);
  std::unique_ptr<host::TerminalHost> terminal;
  try {
    terminal = host::MakeTerminalHost({"orbit_tutor"});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbit_tutor: %s\n", e.what());
    return 1;
  }
  terminal->SetRequiredSize(80, 25);
  terminal->SetGraphicsPresenterFactory(host::MakeTerminalGraphicsPresenter);
  ui::Bind(machine, *terminal);
  host::ChildProcessLauncher launcher(*terminal, machine);
  tutor::SetSimulationLauncher(&launcher);

  // Every way out ends here: a confirmed Quit (0), a run-time error (its
  // code, after the error box), a signal (128 + signal). The exit handlers
  // have restored the start-up screen by then.
  const ui::ProgramEnd end = ui::RunGuarded(tutor::RunTutorial);
  tutor::SetSimulationLauncher(nullptr);
  terminal->Present(machine);
  terminal->Shutdown();
  if (!end.diagnostic.empty()) std::fprintf(stderr, "orbit_tutor: %s\n", end.diagnostic.c_str());
  return end.code;
}
