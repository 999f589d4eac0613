// Running a program on its terminal: what the three programs' main
// functions share. The host is made by the caller's factory (main is where
// a concrete host is chosen); the body runs guarded, so that every way out
// (a confirmed Quit, a run-time error, a signal) ends in one exit status
// with the terminal given back.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "host/host.h"
#include "pc/machine.h"

namespace ui {

struct ProgramRun {
  std::string_view program;  // named in messages on standard error
  int columns = 80;          // the screen the program needs
  int rows = 25;
  // After the host is given back, a run-time error (code 200 and up) without
  // a diagnostic is also named in words on standard error: the builder's
  // way, whose error box closes before the user can read it. The tutorial
  // and the simulation leave their box as the only report.
  bool report_error_text = false;
};

// Makes the host (a failure's message goes to standard error, status
// kExitFailure), binds the screen library to it and a fresh EGA machine,
// runs body(machine, host) guarded, presents the last screen, gives the
// terminal back and returns the program's exit status.
int RunOnTerminal(const ProgramRun& run, const std::function<std::unique_ptr<host::Host>()>& make_host,
                  const std::function<void(pc::Machine&, host::Host&)>& body);

}  // namespace ui
