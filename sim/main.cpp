// orbit.exe: the graphic orbit simulation on a real terminal, or, with a
// command on its command line, the batch mode for scripts.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "host/dirs.h"
#include "host/terminal.h"
#include "host/terminal_graphics.h"
#include "pc/machine.h"
#include "sim/batch.h"
#include "sim/define_screen.h"
#include "ui/runtime_error.h"
#include "ui/screen.h"

namespace {

int Batch(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const int status = sim::RunBatch(
      args, [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); },
      [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stderr); });
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "orbit.exe: write error\n");
    return status == 0 ? 1 : status;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return Batch(argc, argv);
  // Started by the installed tutorial, which runs in its own folder: the
  // saved orbits belong in the folder the user started it from.
  if (const char* dir = std::getenv("ORBIT_TUTOR_USER_DIR"); dir != nullptr && *dir != '\0') {
    if (!host::Dirs().ChangeDirectory(dir))
      std::fprintf(stderr, "orbit.exe: cannot enter %s; saved orbits go in the current folder\n", dir);
  }
  pc::Machine machine(pc::Adapter::Ega);
  std::unique_ptr<host::TerminalHost> terminal;
  try {
    terminal = host::MakeTerminalHost({"orbit.exe"});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbit.exe: %s\n", e.what());
    return 1;
  }
  terminal->SetRequiredSize(80, 25);
  terminal->SetGraphicsPresenter(host::MakeTerminalGraphicsPresenter());
  ui::Bind(machine, *terminal);

  // A Quit gives 0, a run-time error its code after the error box, a signal
  // 128 + signal; the exit handler has restored the start-up screen by then.
  const ui::ProgramEnd end = ui::RunGuarded(sim::RunSimulation);
  terminal->Present(machine);
  terminal->Shutdown();
  if (!end.diagnostic.empty()) std::fprintf(stderr, "orbit.exe: %s\n", end.diagnostic.c_str());
  return end.code;
}
