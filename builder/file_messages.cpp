/*
 * Builds the texts of the disk messages and hands them to DiskMessageBox, which waits for a key;
 * the two checks also return a bool for the caller to act on.
 */
#include "builder/file_messages.h"

#include <string>

#include "builder/disk_message.h"
#include "host/files.h"
#include "ui/overwrite.h"

namespace builder {

bool ConfirmOverwrite(std::string_view fileName) { return ui::ConfirmOverwrite(fileName, DiskMessageBox); }

void ShowCannotCreate(std::string_view fileName) {
  DiskMessageBox("Can Not Create " + std::string(fileName), "Hit Any Key to Continue ");
}

bool RefuseSpecialFile(std::string_view fileName) {
  // A name of another kind passes without a message.
  if (host::Files().KindOf(fileName) != host::FileKind::Special) return false;
  DiskMessageBox(std::string(fileName) + " Is Not a Regular File", "Hit Any Key to Continue ");
  return true;
}

void ShowWriteError(std::string_view fileName) {
  DiskMessageBox("Disk Error in Writing " + std::string(fileName), "Most Likely a Full Disk...  Hit Any Key ");
}

}  // namespace builder
