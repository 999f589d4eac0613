/*
 * Generates the program source and writes it through a writer that must be committed. The name is
 * checked and any overwrite confirmed before the writer is opened.
 */
#include "builder/program_file.h"

#include <string>

#include "builder/file_messages.h"
#include "builder/generator.h"
#include "builder/model.h"
#include "host/files.h"

namespace builder {

void WriteProgramFile() {
  BuilderState& state = State();
  const std::string name = state.programFileName.str();
  if (RefuseSpecialFile(name) || !ConfirmOverwrite(name)) return;
  auto writer = host::Files().CreateForWriting(name);
  if (!writer) {
    if (!RefuseSpecialFile(name)) ShowCannotCreate(name);
    return;
  }
  const std::string text = GenerateProgramSource(state);
  // Commit is not tried after a failed Write; either failure abandons the writer.
  if (!writer->Write(text) || !writer->Commit()) {
    writer->Abandon();
    ShowWriteError(name);
  }
}

}  // namespace builder
