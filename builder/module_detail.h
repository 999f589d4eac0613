// The module detail editor: a module's title, overview, variables and the
// modules it calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "builder/model.h"
#include "builder/page_editor.h"

namespace builder {

// Opens the module for further definition; returns when the user quits.
void EditModuleDetail(ModuleRecord& record);

// The large box with the module's name, kind, title and the overview rule.
void ShowModuleHeader(const ModuleRecord& record);

// Takes a fresh line buffer into `buffer` and fills it with the record's
// overview; returns the number of lines. Text that does not fit the buffer
// (a line beyond 160 characters, lines beyond the 100th) is cut, so the
// buffer holds exactly what the editor shows.
std::int16_t OverviewToLines(const ModuleRecord& record, std::unique_ptr<PageLines>& buffer);
// Writes lines 1..count back into the record's overview (what passes the end
// of the field is dropped) and gives the buffer back.
void LinesToOverview(ModuleRecord& record, std::unique_ptr<PageLines>& buffer, std::int16_t count);

// The interface editor on display page 2: the calls of this module.
void EditModuleCalls(ModuleRecord& record);
// Redraws the Calls box of the interface editor.
void ShowCallList(const ModuleRecord& record);
void ShowModuleHelp();

// "Main Module", "Subroutine", or a function's result type and "Function"
// (for example "INTEGER*2 Function").
std::string ModuleKindText(std::int16_t moduleType);

}  // namespace builder
