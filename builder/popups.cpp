/*
 * Shows modal boxes over the current screen. Each saves the rectangle beneath before drawing,
 * waits for a key, then restores the same rectangle, so the corners given to both calls must
 * match.
 */
#include "builder/popups.h"

#include "ui/boxes.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace builder {

using namespace ui;

void ShowRefusal(int left, int right, std::string_view text) {
  Beep();
  SavedRegion saved;
  SaveRect(left, 16, right, 18, saved);
  // Read before the box opens, so the caller's window can be set again afterwards.
  const Frame kept = GetWindowFrame();
  SetColors(color::White, color::Red);
  OpenBox(left, 16, right, 18);
  WriteCentred(1, text);
  ReadKey();
  SetColors(color::White, color::Blue);
  SetWindowInside(kept);
  RestoreRect(left, 16, right, 18, saved);
}

void ShowHelpBox(std::span<const HelpLine> lines) {
  SavedRegion saved;
  SaveRect(1, 9, 80, 39, saved);
  SetColors(color::White, color::Cyan);
  OpenBox(1, 9, 80, 39);
  for (const auto& [row, text] : lines) WriteCentred(row, text);
  ReadKey();
  SetColors(color::White, color::Blue);
  SetFullWindow();
  RestoreRect(1, 9, 80, 39, saved);
}

}  // namespace builder
