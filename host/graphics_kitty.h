// Kitty graphics protocol images of the picture: one PNG per cell row.
#pragma once

#include <string>

namespace host {

// Kitty images of the picture are numbered from here, one per cell row.
inline constexpr int kKittyFirstImageId = 7300;
// A kitty image placed at the cursor over `columns` x 1 cells, replacing
// the image of the same id (which is deleted first); the cursor stays. It
// lies under the text (z = -1), so that characters drawn over it show.
std::string KittyImage(int id, const std::string& png, int columns);
// A black image over columns x rows cells from the cursor, beneath the
// picture's images (z = -2). Kitty does not always clear the window's
// pixels where images lie under the text: without it the margins beside
// the picture keep the text screen shown before.
std::string KittyBackdrop(int id, int columns, int rows);
// Its id.
inline constexpr int kKittyBackdropId = kKittyFirstImageId - 1;
// Deletes every image the program placed.
inline constexpr const char* kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace host
