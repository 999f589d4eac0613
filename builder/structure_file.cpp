/*
 * Loads and saves the module table under the file name held in the shared builder state. Reading
 * gives LoadStructure a callback that delivers one record at a time; writing compacts the table,
 * encodes it whole and then commits it. Failures end in a message on the screen, and the caller
 * gets no status back.
 */
#include "builder/structure_file.h"

#include <string>

#include "builder/disk_message.h"
#include "builder/file_messages.h"
#include "builder/model.h"
#include "builder/record_format.h"
#include "host/files.h"

namespace builder {

void ReadStructureFile() {
  BuilderState& state = State();
  const std::string name = state.structureFileName.str();
  // A pipe, a device or a socket holds no layout (and a pipe could hold the
  // program waiting): refused as <W>rite refuses it.
  if (RefuseSpecialFile(name)) return;
  auto reader = host::Files().OpenForReading(name);
  if (!reader) {
    DiskMessageBox("Can Not Find " + name, "Hit Any Key to Continue ");
    return;
  }
  const LoadResult result = LoadStructure(state.modules, [&](RecordBytes out) {
    if (reader->AtEnd()) return RecordRead::End;
    const auto n = reader->Read(out);
    // The end is reported only between records. A file whose last record is cut short therefore
    // counts as a failed read, not as a normal end.
    return (n && *n == RecordSize) ? RecordRead::Full : RecordRead::Failed;
  });
  // Closed before the test, so that an error on closing gives the same message as a bad record.
  const bool closed = reader->Close();
  if (result.failed || !closed) DiskMessageBox("Disk Error in Reading " + name, "Hit Any Key to Continue");
}

void WriteStructureFile() {
  BuilderState& state = State();
  const std::string name = state.structureFileName.str();
  if (RefuseSpecialFile(name) || !ConfirmOverwrite(name)) return;
  auto writer = host::Files().CreateForWriting(name);
  if (!writer) {
    // Checked again because the name may have become a special file since the first test; only
    // other causes get the general message.
    if (!RefuseSpecialFile(name)) ShowCannotCreate(name);
    return;
  }
  // Compaction has to come first: n is the number of modules now at the front, and the encoder is
  // given that number.
  const int n = CompactModuleTable(state.modules);
  const std::vector<std::uint8_t> bytes = EncodeStructure(state.modules, n);
  if (!writer->Write(bytes) || !writer->Commit()) {
    writer->Abandon();
    ShowWriteError(name);
  }
}

}  // namespace builder
