// The Program menu: the FORTRAN program file's name, its writing, and the
// directory commands under the " Current I/O Status " box.
#pragma once

#include "ui/boxes.h"

namespace builder {

// The main menu's <P>rogram command; returns on <Q>uit or Home.
void ProgramMenu();
// Fills the Program menu's command bar.
void BuildProgramMenuBar(ui::CommandBar& bar);
// The <N>ame command: edits programFileName in the status box.
void EditProgramFileName();

}  // namespace builder
