// The Program menu's <W>rite: the FORTRAN program file.
#pragma once

namespace builder {

// Asks before overwriting programFileName, compacts the module table and
// writes every defined module's source shell. The old file is replaced only
// when the whole text was written; failures are shown in a DiskMessageBox
// and the model stays as it was.
void WriteProgramFile();

}  // namespace builder
