// orbit_tutor: the orbit tutorial on a real terminal. It starts the
// simulation as ./orbit.exe from its current directory; the installed
// orbit_tutor command is a launcher that starts it in the folder that holds
// both programs.
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "host/process.h"
#include "host/terminal.h"
#include "host/terminal_graphics.h"
#include "pc/machine.h"
#include "tutor/tutorial.h"
#include "ui/command_line.h"
#include "ui/program_run.h"

namespace {

constexpr const char* kProgram = "orbit_tutor";

constexpr std::array<ui::OptionSpec, 2> kOptions = {{{"help", false}, {"version", false}}};

const char* const kHelp =
    "Usage: orbit_tutor [OPTION]\n"
    "Learn the fundamentals of orbits: ellipses, the geocentric equatorial\n"
    "coordinate system, the vectors r, v, h and n, and the classical orbital\n"
    "elements, in text and graphics lessons.\n"
    "\n"
    "Without options, orbit_tutor is the interactive tutorial; it needs a\n"
    "terminal of at least 80 columns and 25 rows. Its <R>un_Simulation command\n"
    "starts ./orbit.exe from the current directory; the installed orbit_tutor\n"
    "runs the tutorial in the folder that holds the simulation.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status: 0 after Quit, the code of a run-time error (200 and up) after\n"
    "one, 1 when the terminal cannot be used, 2 on a usage error.\n"
    "\n"
    "Full documentation: man orbit_tutor\n";

int RunInteractive() {
  // Every way out ends in RunOnTerminal: a confirmed Quit (0), a run-time
  // error (its code, after the error box), a signal (128 + signal). The exit
  // handlers have restored the start-up screen by then.
  return ui::RunOnTerminal(
      {kProgram, 80, 25},
      [] {
        std::unique_ptr<host::TerminalHost> terminal = host::MakeTerminalHost({kProgram});
        terminal->SetGraphicsPresenterFactory(host::MakeTerminalGraphicsPresenter);
        return terminal;
      },
      [](pc::Machine& machine, host::Host& terminal) {
        host::ChildProcessLauncher launcher(terminal, machine);
        tutor::SetSimulationLauncher(&launcher);
        struct Unset {
          ~Unset() { tutor::SetSimulationLauncher(nullptr); }
        } unset;
        tutor::RunTutorial();
      });
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  const ui::ParsedCommandLine parsed = ui::ParseCommandLine(args, kOptions);
  // --help and --version answer at once, whichever comes first, as they do
  // where they come before a faulty option.
  if (!parsed.options.empty()) {
    return ui::PrintOrFail(kProgram,
                           parsed.options.front().name == "help" ? kHelp : ui::VersionText(kProgram, OT_VERSION));
  }
  std::string error = parsed.error;
  if (error.empty() && !parsed.operands.empty()) error = "extra operand '" + parsed.operands.front() + "'";
  if (!error.empty()) {
    std::fputs(ui::UsageErrorText(kProgram, error).c_str(), stderr);
    return ui::kExitUsage;
  }
  return RunInteractive();
}
