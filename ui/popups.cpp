/*
 * Shows centred lines in boxes. The refusal and help boxes hold a SavedRect of their area while
 * they wait for a key; the instructions box returns at once without one.
 */
#include "ui/popups.h"

#include "ui/boxes.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace ui {

void ShowRefusal(int left, int top, int right, int bottom, std::string_view text) {
  Beep();
  const SavedRect saved(left, top, right, bottom);
  const Frame kept = GetWindowFrame();
  SetColors(role::Alert);
  OpenBox(left, top, right, bottom);
  WriteCentred(1, text);
  ReadKey();
  SetColors(role::Window);
  SetWindowInside(kept);
}

void ShowHelpBox(std::span<const HelpLine> lines) {
  const SavedRect saved(1, 9, 80, 39);
  SetColors(role::Help);
  OpenBox(1, 9, 80, 39);
  for (const auto& [row, text] : lines) WriteCentred(row, text);
  ReadKey();
  SetColors(role::Window);
  // Leaves the full window set, whatever the caller had, unlike ShowRefusal, which puts the
  // caller's window back.
  SetFullWindow();
}

void ShowInstructions(int left, int top, int right, int bottom, std::span<const BoxLine> lines) {
  SetColors(role::Instructions);
  OpenBox(left, top, right, bottom);
  for (const auto& [row, text] : lines) WriteCentred(row, text);
  SetFullWindow();
  SetColors(role::Window);
}

}  // namespace ui
