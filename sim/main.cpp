// orbit.exe: the graphic orbit simulation on a real terminal, or, with a
// command on its command line, the batch mode for scripts.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "host/dirs.h"
#include "host/terminal.h"
#include "host/terminal_graphics.h"
#include "pc/machine.h"
#include "sim/batch.h"
#include "sim/define_screen.h"
#include "ui/command_line.h"
#include "ui/program_run.h"

namespace {

constexpr const char* kProgram = "orbit.exe";

int Batch(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const int status = sim::RunBatch(
      args, [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); },
      [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stderr); });
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: write error\n", kProgram);
    return status == 0 ? ui::kExitFailure : status;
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
      std::fprintf(stderr, "%s: cannot enter %s; saved orbits go in the current folder\n", kProgram, dir);
  }
  // A Quit gives 0, a run-time error its code after the error box, a signal
  // 128 + signal; the exit handler has restored the start-up screen by then.
  return ui::RunOnTerminal(
      {kProgram, 80, 25},
      [] {
        std::unique_ptr<host::TerminalHost> terminal = host::MakeTerminalHost({kProgram});
        terminal->SetGraphicsPresenterFactory(host::MakeTerminalGraphicsPresenter);
        return terminal;
      },
      [](pc::Machine&, host::Host&) { sim::RunSimulation(); });
}
