// Keeping what lies under a pop-up: the tutorial's stack of saved row bands
// and its message box, and the builder's caller-owned rectangles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

}  // namespace ui
