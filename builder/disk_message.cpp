/*
 * Beeps, then opens an alert box over a saved screen area and returns the key that ends it.
 */
#include "builder/disk_message.h"

#include "ui/boxes.h"
#include "ui/saved.h"

namespace builder {

ui::KeyCode DiskMessageBox(std::string_view first, std::string_view second) {
  ui::Beep();
  const ui::SavedRect saved(20, 20, 60, 27);
  ui::SetColors(ui::role::Alert);
  // Read before OpenBox, so the window can be set back afterwards.
  const ui::Frame frame = ui::GetWindowFrame();
  ui::OpenBox(20, 20, 60, 27);
  ui::WriteCentred(2, first);
  ui::WriteCentred(4, second);
  const ui::KeyCode key = ui::ReadKey();
  ui::SetWindowInside(frame);
  ui::SetColors(ui::role::Window);
  return key;
}

}  // namespace builder
