// The structure definition file: the Disk menu's <R>ead and <W>rite.
#pragma once

namespace builder {

// Replaces the module table by the records of structureFileName; failures
// are shown in a DiskMessageBox.
void ReadStructureFile();
// Compacts the module table and saves the defined modules in
// structureFileName, asking first when the file exists. The old file is
// replaced only when every record was written.
void WriteStructureFile();

}  // namespace builder
