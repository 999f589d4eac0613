/*
 * Carries a program body from host creation to exit status. An exception from the factory is
 * reported and returns at once, before anything is bound; after that the body's exceptions come
 * back from RunGuarded as a code and perhaps a diagnostic, reported once the host is shut down.
 */
#include "ui/program_run.h"

#include <cstdio>
#include <exception>
#include <string>

#include "ui/command_line.h"
#include "ui/exit.h"
#include "ui/runtime_error.h"
#include "ui/screen.h"

namespace ui {

namespace {

void Report(std::string_view program, const std::string& text) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), text.c_str());
}

}  // namespace

int RunOnTerminal(const ProgramRun& run, const std::function<std::unique_ptr<host::Host>()>& make_host,
                  const std::function<void(pc::Machine&, host::Host&)>& body) {
  pc::Machine machine(pc::Adapter::Ega);
  std::unique_ptr<host::Host> host;
  try {
    host = make_host();
  } catch (const std::exception& e) {
    Report(run.program, e.what());
    return kExitFailure;
  }
  host->SetRequiredSize(run.columns, run.rows);
  Bind(machine, *host);
  const ProgramEnd end = RunGuarded([&] { body(machine, *host); });
  // RunGuarded has already run the exit handlers, so this shows what they drew last; it must
  // precede Shutdown.
  host->Present(machine);
  host->Shutdown();
  // The reason is told on the shell's screen once the terminal is back.
  if (!end.diagnostic.empty()) {
    Report(run.program, end.diagnostic);
  } else if (run.report_error_text && end.code >= kDivisionByZero) {
    Report(run.program, RunTimeErrorText(end.code));
  }
  return end.code;
}

}  // namespace ui
