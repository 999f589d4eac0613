/*
 * Asks only when the file exists; every key but N or n, Enter included, then counts as yes.
 */
#include "ui/overwrite.h"

#include <string>

#include "host/files.h"

namespace ui {

bool ConfirmOverwrite(std::string_view fileName, MessageAsker ask) {
  if (!host::Files().Exists(fileName)) return true;
  const KeyCode key = ask(std::string(fileName) + " Already Exists", "Shall I Overwrite? (<Y> or N) ");
  return key != 'N' && key != 'n';
}

}  // namespace ui
