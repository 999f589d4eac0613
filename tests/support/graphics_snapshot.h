// Test helpers for graphics screens: a headless host that keeps what the
// graphics adapter shows at every key wait, and small readers of pixels and
// 8 x 8 text on a kept page.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless.h"
#include "host/png.h"
#include "pc/graphics.h"
#include "pc/graphics_font.h"
#include "pc/machine.h"

namespace testing_support {

// What the screen showed while a program waited for a key.
struct Shot {
  bool graphics = false;  // graphics mode was on
  int visualPage = 0, activePage = 0;
  std::vector<std::uint8_t> pixels;        // the visual page, 640 x 350 indices
  std::vector<std::uint8_t> otherPage;     // the page not shown
  std::array<std::uint8_t, 16> palette{};  // the palette registers
  std::string textRow6_9;                  // text rows 6-9 (for message boxes)

  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y * 640 + x)]; }
};

class SnapshotHost : public host::HeadlessHost {
 public:
  void WaitForKey(pc::Machine& m) override {
    Shot s;
    if (const pc::GraphicsAdapter* g = m.Graphics(); g != nullptr && g->IsOpen()) {
      s.graphics = true;
      s.visualPage = g->VisualPage();
      s.activePage = g->ActivePage();
      const auto shown = g->PagePixels(g->VisualPage());
      const auto other = g->PagePixels(1 - g->VisualPage());
      s.pixels.assign(shown.begin(), shown.end());
      s.otherPage.assign(other.begin(), other.end());
    } else {
      s.textRow6_9 = host::PageText(m, 0, 6, 9);
    }
    s.palette = host::PaletteRegisters(m);
    shots.push_back(std::move(s));
    HeadlessHost::WaitForKey(m);
  }
  std::vector<Shot> shots;
};

// Whether the 8 x 8 text `text` appears in colour `colour` with the top-left
// of its first cell at (x, top): every pixel of a glyph's ink has the colour
// and, when strict, no other pixel of the cells has it.
inline ::testing::AssertionResult TextAt(const Shot& s, int x, int top, std::string_view text, int colour,
                                         bool strict = true) {
  const auto& font = pc::BitmapFont8x8();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const pc::Glyph8x8& g = font[static_cast<std::uint8_t>(text[i])];
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const int px = x + static_cast<int>(i) * 8 + col, py = top + row;
        const bool ink = (g[static_cast<std::size_t>(row)] & (0x80 >> col)) != 0;
        if (ink != (s.At(px, py) == colour) && (ink || strict)) {
          return ::testing::AssertionFailure()
                 << "\"" << text << "\" at (" << x << ", " << top << "): pixel (" << px << ", " << py << ") is "
                 << s.At(px, py) << (ink ? ", expected ink " : ", expected no ink of colour ") << colour;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Where the tests write what they got, for scripts/update-goldens to copy
// over the golden files once someone has looked at it.
inline std::filesystem::path SnapshotDir() {
  const std::filesystem::path dir = std::filesystem::path(OT_BINARY_DIR) / "snapshots";
  std::filesystem::create_directories(dir);
  return dir;
}

// Writes a shot as a PNG into the build directory and, when a golden file is
// given, compares with it; on a mismatch NAME-ACTUAL.png is written beside
// the output. A passing test never writes a golden file.
inline ::testing::AssertionResult SnapshotMatches(const Shot& s, const std::string& name,
                                                  const std::string& golden_dir) {
  namespace fs = std::filesystem;
  const fs::path out_dir = SnapshotDir();
  const std::string out = (out_dir / (name + ".png")).string();
  std::string error;
  if (!host::WriteIndexedPng(out, 640, 350, s.pixels, s.palette, &error))
    return ::testing::AssertionFailure() << "cannot write " << out << ": " << error;
  const std::string golden = (fs::path(golden_dir) / (name + ".png")).string();
  const auto expected = host::ReadIndexedPng(golden, &error);
  if (!expected) return ::testing::AssertionFailure() << "no golden " << golden << ": " << error;
  const auto actual = host::ReadIndexedPng(out, &error);
  if (!actual) return ::testing::AssertionFailure() << "cannot read back " << out << ": " << error;
  int differing = 0, first_x = -1, first_y = -1;
  if (expected->width == actual->width && expected->height == actual->height) {
    for (int y = 0; y < actual->height; ++y) {
      for (int x = 0; x < actual->width; ++x) {
        const auto i = static_cast<std::size_t>(y * actual->width + x);
        if (expected->colours[expected->indices[i]] != actual->colours[actual->indices[i]]) {
          if (differing++ == 0) {
            first_x = x;
            first_y = y;
          }
        }
      }
    }
  } else {
    differing = -1;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const std::string mismatch = (out_dir / (name + "-ACTUAL.png")).string();
  host::WriteIndexedPng(mismatch, 640, 350, s.pixels, s.palette);
  const std::string how = differing < 0 ? std::string("in size")
                                        : std::to_string(differing) + " pixels, first at (" + std::to_string(first_x) +
                                              ", " + std::to_string(first_y) + ")";
  return ::testing::AssertionFailure() << name << " differs from " << golden << " (" << how << "); see " << mismatch
                                       << " (scripts/update-goldens " << name << ".png takes it once it is right)";
}

// The same for bytes (terminal output, text dumps): written as NAME into
// the build directory and compared exactly with the golden file NAME; the
// first differing line is shown.
inline ::testing::AssertionResult BytesMatch(const std::string& bytes, const std::string& name,
                                             const std::string& golden_dir) {
  namespace fs = std::filesystem;
  const fs::path out = SnapshotDir() / name;
  {
    std::ofstream f(out, std::ios::binary);
    f << bytes;
    if (!f) return ::testing::AssertionFailure() << "cannot write " << out;
  }
  const fs::path golden = fs::path(golden_dir) / name;
  std::ifstream g(golden, std::ios::binary);
  if (!g) return ::testing::AssertionFailure() << "no golden " << golden << "; see " << out;
  const std::string expected((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>());
  if (expected == bytes) return ::testing::AssertionSuccess();
  std::size_t at = 0, line = 1;
  while (at < expected.size() && at < bytes.size() && expected[at] == bytes[at]) {
    if (bytes[at] == '\n') ++line;
    ++at;
  }
  auto line_of = [](const std::string& text, std::size_t pos) {
    const std::size_t begin = text.rfind('\n', pos == 0 ? 0 : pos - 1);
    const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
    std::string l = text.substr(from, std::min<std::size_t>(text.find('\n', from) - from, 200));
    for (char& c : l)
      if (static_cast<unsigned char>(c) < 32) c = '^';
    return l;
  };
  return ::testing::AssertionFailure() << name << " differs from " << golden << " at byte " << at << ", line " << line
                                       << "\n  golden: " << line_of(expected, at)
                                       << "\n  actual: " << line_of(bytes, at) << "\nsee " << out
                                       << " (scripts/update-goldens " << name << " takes it once it is right)";
}

}  // namespace testing_support
