// Sixel images of the graphics page, encoded with libsixel straight from
// palette indices with a fixed palette of the 16 colours the registers
// select: every pixel keeps its colour, nothing is quantised or dithered.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/machine.h"

namespace host {

// The largest sixel image side xterm shows by default (its maxGraphicSize);
// larger pictures go as several images.
inline constexpr int kSixelMaxSidePx = 1000;

class SixelEncoder {
 public:
  SixelEncoder();
  ~SixelEncoder();
  SixelEncoder(const SixelEncoder&) = delete;
  SixelEncoder& operator=(const SixelEncoder&) = delete;

  // An image of width_px x height_px indices (0..15), rows stride_px apart,
  // shown in colours. The image's pixels cover it fully; where its height
  // is not a multiple of six, what lies below it is left as it is.
  // Empty when the sizes are bad or libsixel fails.
  std::string Encode(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
                     const std::array<pc::Rgb, 16>& colours);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace host
