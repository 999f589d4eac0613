// Shared set-up of the graphics adapter tests: a machine with its adapter in
// EGA high resolution, and pixel regions as text grids for readable failures.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "pc/graphics.h"
#include "pc/machine.h"

namespace pc::testing {

struct GraphicsFixture {
  Machine machine;
  std::shared_ptr<GraphicsAdapter> graphics = std::make_shared<GraphicsAdapter>(machine);
  GraphicsAdapter& g = *graphics;

  GraphicsFixture() {
    machine.AttachGraphics(graphics);
    g.RegisterBGIdriver(BuiltInEgaVgaDriver());
    int driver = kEgaDriver, mode = kEgaHiMode;
    g.InitGraph(driver, mode, "");
  }
};

// Rows y1..y2 of columns x1..x2 of a page (screen coordinates), one line per
// row: '.' for colour 0, a hex digit for the others.
inline std::string Grid(const GraphicsAdapter& g, int page, int x1, int y1, int x2, int y2) {
  std::string out;
  const auto pixels = g.PagePixels(page);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const int c = pixels[static_cast<std::size_t>(y * GraphicsAdapter::kWidth + x)];
      out += c == 0 ? '.' : "0123456789ABCDEF"[c];
    }
    out += '\n';
  }
  return out;
}

struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  int count = 0;
  bool operator==(const Box& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

// Bounding box of the pixels of a page that are not colour 0.
inline Box DrawnBox(const GraphicsAdapter& g, int page) {
  Box b;
  const auto pixels = g.PagePixels(page);
  for (int y = 0; y < GraphicsAdapter::kHeight; ++y)
    for (int x = 0; x < GraphicsAdapter::kWidth; ++x)
      if (pixels[static_cast<std::size_t>(y * GraphicsAdapter::kWidth + x)] != 0) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
        ++b.count;
      }
  return b;
}

inline std::string ToString(const Box& b) {
  return "(" + std::to_string(b.x1) + "," + std::to_string(b.y1) + ")-(" + std::to_string(b.x2) + "," +
         std::to_string(b.y2) + ")";
}

}  // namespace pc::testing
