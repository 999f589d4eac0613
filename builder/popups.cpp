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
  const Frame kept = GetWindowFrame();
  SetColors(15, 4);
  OpenBox(left, 16, right, 18);
  WriteCentred(1, text);
  ReadKey();
  SetColors(15, 1);
  SetWindowInside(kept);
  RestoreRect(left, 16, right, 18, saved);
}

void ShowHelpBox(std::span<const HelpLine> lines) {
  SavedRegion saved;
  SaveRect(1, 9, 80, 39, saved);
  SetColors(15, 3);
  OpenBox(1, 9, 80, 39);
  for (const auto& [row, text] : lines) WriteCentred(row, text);
  ReadKey();
  SetColors(15, 1);
  SetFullWindow();
  RestoreRect(1, 9, 80, 39, saved);
}

}  // namespace builder
