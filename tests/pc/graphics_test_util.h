// Shared set-up of the graphics adapter tests: a machine with its adapter in
// EGA high resolution, pixel regions as text grids for readable failures,
// and the bounding box of what a page shows.
#pragma once

#include <memory>
#include <string>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "tests/support/graphics_box.h"

namespace testing_support {

struct GraphicsFixture {
  pc::Machine machine;
  std::shared_ptr<pc::GraphicsAdapter> graphics = std::make_shared<pc::GraphicsAdapter>(machine);
  pc::GraphicsAdapter& g = *graphics;

  GraphicsFixture() {
    machine.AttachGraphics(graphics);
    g.RegisterBGIdriver(pc::BuiltInEgaVgaDriver());
    int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
    g.InitGraph(driver, mode, "");
  }
};

// Rows y1..y2 of columns x1..x2 of a page (screen coordinates), one line per
// row: '.' for colour 0, a hex digit for the others.
inline std::string Grid(const pc::GraphicsAdapter& g, int page, int x1, int y1, int x2, int y2) {
  std::string out;
  const auto pixels = g.PagePixels(page);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const int c = pixels[static_cast<std::size_t>(y * pc::GraphicsAdapter::kWidth + x)];
      out += c == 0 ? '.' : "0123456789ABCDEF"[c];
    }
    out += '\n';
  }
  return out;
}

}  // namespace testing_support
