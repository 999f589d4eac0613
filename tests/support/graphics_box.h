// The bounding box of what a graphics page shows: every pixel that is not
// colour 0, for tests that ask where a drawing lies rather than how it looks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>

#include "pc/graphics.h"

namespace testing_support {

struct InkBox {
  int x1 = pc::GraphicsAdapter::kWidth, y1 = pc::GraphicsAdapter::kHeight, x2 = -1, y2 = -1;
  int count = 0;  // the pixels inside that are not 0
  bool Empty() const { return count == 0; }
  bool operator==(const InkBox&) const = default;
};

// The corners as "(x1,y1)-(x2,y2)".
inline std::string ToString(const InkBox& b) {
  return "(" + std::to_string(b.x1) + "," + std::to_string(b.y1) + ")-(" + std::to_string(b.x2) + "," +
         std::to_string(b.y2) + ")";
}

inline void PrintTo(const InkBox& b, std::ostream* os) { *os << ToString(b) << ", " << b.count << " pixels"; }

inline InkBox InkBoxOf(const pc::GraphicsAdapter& g, int page) {
  InkBox b;
  const auto px = g.PagePixels(page);
  constexpr int w = pc::GraphicsAdapter::kWidth, h = pc::GraphicsAdapter::kHeight;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (px[static_cast<std::size_t>(y * w + x)] == 0) continue;
      b.x1 = std::min(b.x1, x);
      b.y1 = std::min(b.y1, y);
      b.x2 = std::max(b.x2, x);
      b.y2 = std::max(b.y2, y);
      ++b.count;
    }
  }
  return b;
}

}  // namespace testing_support
