// stubsmith: the program builder on a real terminal, or, with --generate,
// the program file written from a structure file without one.
#include <csignal>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "builder/command_line.h"
#include "builder/main_menu.h"
#include "host/terminal.h"
#include "pc/machine.h"
#include "ui/command_line.h"
#include "ui/exit.h"
#include "ui/program_run.h"

namespace {

constexpr const char* kProgram = "stubsmith";

int RunInteractive() {
  // Every way out ends in RunOnTerminal: Quit confirmed with Y (0), a
  // run-time error (its code; the builder shows no box for it, so its reason
  // is told on the shell's screen), a signal (128 + signal).
  return ui::RunOnTerminal(
      {kProgram, 80, 43, true}, [] { return host::MakeTerminalHost({kProgram}); },
      [](pc::Machine&, host::Host&) { builder::RunBuilder(); });
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  const builder::BuilderCommand command = builder::ParseBuilderCommandLine(args);
  switch (command.mode) {
    case builder::BuilderCommand::Mode::Interactive:
      return RunInteractive();
    case builder::BuilderCommand::Mode::Help:
      return ui::PrintOrFail(kProgram, builder::BuilderHelpText());
    case builder::BuilderCommand::Mode::Version:
      return ui::PrintOrFail(kProgram, ui::VersionText(kProgram, OT_VERSION));
    case builder::BuilderCommand::Mode::UsageError:
      std::fputs(ui::UsageErrorText(kProgram, command.error).c_str(), stderr);
      return ui::kExitUsage;
    case builder::BuilderCommand::Mode::Generate: {
      // A file-size limit then fails the write (EFBIG), which is reported,
      // instead of killing the program half-way.
      std::signal(SIGXFSZ, SIG_IGN);
      std::string message;
      const int status = builder::RunGenerate(command.generate, message);
      if (!message.empty()) std::fprintf(stderr, "%s: %s", kProgram, message.c_str());
      return status;
    }
  }
  return ui::kExitFailure;
}
