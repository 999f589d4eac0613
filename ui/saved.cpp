/*
 * Copies screen cells aside and puts them back, in two separate ways. SaveRows and RestoreRows
 * push and pop whole rows of raw video memory on a linked stack, charged against a byte budget, so
 * bands come back in reverse order of saving. SaveRect, RestoreRect and SavedRect go through the
 * machine's character calls instead and keep the cells in a fixed buffer that the caller or the
 * guard owns. MessageBox uses the row stack to cover and uncover its box.
 */
#include "ui/saved.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "ui/boxes.h"
#include "ui/exit.h"
#include "ui/screen.h"

namespace ui {

namespace {

struct SavedBand {
  std::uint16_t size = 0;
  std::unique_ptr<std::uint8_t[]> data;
  std::unique_ptr<SavedBand> next;
};

std::unique_ptr<SavedBand> g_top;
std::size_t g_depth = 0;
constexpr std::size_t kDefaultHeap = 65520;
std::size_t g_budget = kDefaultHeap;
std::size_t g_in_use = 0;
// Heap cost of one band beyond its data.
constexpr std::size_t kEntryCost = 4;

// Rows count from 1: with 80 columns row 6 starts 5 * 160 = 800 bytes into the current page.
std::size_t BandOffset(int firstRow) {
  const pc::Machine& m = Machine();
  const std::size_t bytes_per_row = static_cast<std::size_t>(m.Columns()) * 2;
  return static_cast<std::size_t>(firstRow - 1) * bytes_per_row + m.PageOffset(Window().page);
}

// Ends through Halt(0), not as run-time error 203. SaveRows relies on this not returning, since it
// goes on to allocate.
[[noreturn]] void OutOfMemoryStop() {
  Beep();
  SetFullWindow();
  SetColors(role::Alert);
  ClearWindow();
  MoveCursor(24, 6);
  Write(" Not Enough Memory to Continue ");
  MoveCursor(24, 8);
  Write("     Hit any Key to Exit");
  ReadKey();
  RestoreScreenAtExit();
  Halt(0);
}

}  // namespace

void SetHeapBudget(std::size_t bytes) { g_budget = bytes; }
std::size_t HeapBudget() { return g_budget; }
std::size_t HeapInUse() { return g_in_use; }
std::size_t SavedRowsDepth() { return g_depth; }

// Unlinks one band at a time, so a deep stack is not destroyed by recursion through next.
void ClearSavedRows() {
  while (g_top) g_top = std::move(g_top->next);
  g_depth = 0;
  g_in_use = 0;
}

void SaveRows(int firstRow, int lastRow) {
  const pc::Machine& m = Machine();
  const std::size_t bytes_per_row = static_cast<std::size_t>(m.Columns()) * 2;
  const std::size_t size = static_cast<std::size_t>(std::max(lastRow - firstRow + 1, 0)) * bytes_per_row;
  const std::size_t free_bytes = g_budget > g_in_use ? g_budget - g_in_use : 0;
  // Four rows of 80 columns need 640 bytes plus 4. With the default budget this check also keeps
  // size within the 16 bits of SavedBand::size.
  if (free_bytes < size + kEntryCost) OutOfMemoryStop();
  auto band = std::make_unique<SavedBand>();
  band->size = static_cast<std::uint16_t>(size);
  band->data = std::make_unique<std::uint8_t[]>(size);
  const std::size_t offset = BandOffset(firstRow);
  const std::uint8_t* vram = m.VideoMemory();
  for (std::size_t i = 0; i < size; ++i) band->data[i] = vram[(offset + i) % pc::Machine::kVideoMemorySize];
  band->next = std::move(g_top);
  g_top = std::move(band);
  g_in_use += size + kEntryCost;
  ++g_depth;
}

// The band's size decides how many rows return; firstRow only says where, so the caller repeats
// the row it saved. An empty stack changes nothing.
void RestoreRows(int firstRow) {
  if (!g_top) return;
  pc::Machine& m = Machine();
  const std::size_t offset = BandOffset(firstRow);
  std::uint8_t* vram = m.VideoMemory();
  for (std::size_t i = 0; i < g_top->size; ++i) vram[(offset + i) % pc::Machine::kVideoMemorySize] = g_top->data[i];
  m.Touch();
  g_in_use -= std::min<std::size_t>(g_in_use, g_top->size + kEntryCost);
  g_top = std::move(g_top->next);
  --g_depth;
}

void MessageBox(std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 78));
  HideCursor();
  const int w = std::max(static_cast<int>(text.size()), 20);
  const Frame kept = GetWindowFrame();
  const auto [fg, bg] = GetColors();
  SetFullWindow();
  // The widest text, 78, gives left 1 and a width argument of 80; the minimum of 20 gives left 30.
  const int left = 40 - w / 2;
  SaveRows(6, 9);
  OpenTitledBox(6, left, role::AlertFrame, " ERROR ", 2, w + 2, role::Alert);
  WriteCentred(1, text);
  WriteCentred(2, " Hit Any Key ");
  ReadKey();
  RestoreRows(6);
  SetColors(fg, bg);
  SetWindowInside(kept);
}

namespace {

void SaveCells(int page, int left, int top, int right, int bottom, SavedRegion& region) {
  const pc::Machine& m = Machine();
  std::size_t n = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      // Leaves only the inner loop, but n no longer changes, so later rows store nothing either.
      if (n + 1 >= region.cells.size()) break;
      region.cells[n++] = m.CharAt(page, r - 1, c - 1);
      region.cells[n++] = m.AttrAt(page, r - 1, c - 1);
    }
  }
}

void RestoreCells(int page, int left, int top, int right, int bottom, const SavedRegion& region) {
  pc::Machine& m = Machine();
  const pc::CursorPos kept = m.GetCursorPos(page);
  std::size_t n = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (n + 1 >= region.cells.size()) break;
      // WriteCharAttr writes at the cursor, so the cursor visits each cell and is put back at the
      // end.
      m.SetCursorPos(page, r - 1, c - 1);
      m.WriteCharAttr(page, region.cells[n], region.cells[n + 1], 1);
      n += 2;
    }
  }
  m.SetCursorPos(page, kept.row, kept.column);
}

}  // namespace

void SaveRect(int left, int top, int right, int bottom, SavedRegion& region) {
  SaveCells(Window().page, left, top, right, bottom, region);
}

void RestoreRect(int left, int top, int right, int bottom, const SavedRegion& region) {
  RestoreCells(Window().page, left, top, right, bottom, region);
}

SavedRect::SavedRect(int left, int top, int right, int bottom)
    : page_(Window().page),
      left_(left),
      top_(top),
      right_(right),
      bottom_(bottom),
      exceptionsAtStart_(std::uncaught_exceptions()) {
  SaveCells(page_, left_, top_, right_, bottom_, cells_);
}

SavedRect::~SavedRect() {
  // Comparing counts, not testing for any exception, lets a guard created during unwinding still
  // restore when its own scope ends normally.
  if (std::uncaught_exceptions() == exceptionsAtStart_) Restore();
}

void SavedRect::Restore() {
  if (restored_) return;
  // Makes the destructor's call do nothing after an early Restore.
  restored_ = true;
  RestoreCells(page_, left_, top_, right_, bottom_, cells_);
}

}  // namespace ui
