// Keeping what lies under a pop-up: the tutorial's stack of saved row bands
// and its message box, and the builder's caller-owned rectangles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace ui {

struct SavedRegion {
  std::array<std::uint8_t, 80 * 43 * 2> cells{};
};

// Tutorial.
void SaveRows(int firstRow, int lastRow);
void RestoreRows(int firstRow);
std::size_t SavedRowsDepth();
void ClearSavedRows();
void MessageBox(std::string_view text);
// The tutorial's dynamic memory: 65,520 bytes, smaller in tests.
void SetHeapBudget(std::size_t bytes);
std::size_t HeapBudget();
std::size_t HeapInUse();

// Builder.
void SaveRect(int left, int top, int right, int bottom, SavedRegion& region);
void RestoreRect(int left, int top, int right, int bottom, const SavedRegion& region);

// What lies under a rectangle (absolute, inclusive) of the current page, kept
// from construction and given back to that page when the guard's scope ends
// normally, or earlier by Restore. A scope left by an exception (the run is
// being ended) leaves the screen as it is.
class SavedRect {
 public:
  SavedRect(int left, int top, int right, int bottom);
  ~SavedRect();
  SavedRect(const SavedRect&) = delete;
  SavedRect& operator=(const SavedRect&) = delete;

  void Restore();

 private:
  int page_, left_, top_, right_, bottom_;
  int exceptionsAtStart_;
  bool restored_ = false;
  SavedRegion cells_;
};

}  // namespace ui
