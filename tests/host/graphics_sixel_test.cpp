// The sixel encoder's images: the colours defined are those the image
// selects, in the colours it was given.
#include "host/graphics_sixel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/graphics_colours.h"
#include "pc/graphics.h"

namespace {

// A picture of 12 x 12 pixels of one colour with a row of another.
std::vector<std::uint8_t> TwoColours(std::uint8_t paper, std::uint8_t ink) {
  std::vector<std::uint8_t> indices(12 * 12, paper);
  for (int x = 0; x < 12; ++x) indices[static_cast<std::size_t>(5 * 12 + x)] = ink;
  return indices;
}

std::string Fresh(const std::vector<std::uint8_t>& indices, const std::array<pc::Rgb, 16>& colours) {
  host::SixelEncoder encoder;
  return encoder.Encode(indices.data(), 12, 12, 12, colours);
}

// One encoder for a run of images whose palette or colours change: each
// image is what a new encoder makes of it, defining only its own colours.
TEST(SixelEncoder, EachImageDefinesItsOwnColoursInTheColoursGiven) {
  const auto standard = host::PaletteColours(pc::kDefaultPalette);
  auto other = standard;
  other[1] = {200, 10, 10};
  other[7] = {10, 200, 10};
  struct Image {
    std::uint8_t paper, ink;
    const std::array<pc::Rgb, 16>* colours;
  };
  const Image images[] = {{7, 1, &standard}, {7, 1, &standard}, {7, 1, &other},
                          {7, 12, &other},   {7, 1, &standard}, {3, 12, &standard}};
  host::SixelEncoder encoder;
  for (std::size_t k = 0; k < std::size(images); ++k) {
    const Image& im = images[k];
    const auto indices = TwoColours(im.paper, im.ink);
    const std::string sixel = encoder.Encode(indices.data(), 12, 12, 12, *im.colours);
    EXPECT_EQ(sixel, Fresh(indices, *im.colours)) << "image " << k;
    for (int n = 0; n < 16; ++n) {
      const bool used = n == im.paper || n == im.ink;
      EXPECT_EQ(sixel.find("#" + std::to_string(n) + ";2;") != std::string::npos, used)
          << "image " << k << ", colour " << n;
    }
  }
  EXPECT_NE(Fresh(TwoColours(7, 1), standard), Fresh(TwoColours(7, 1), other)) << "the colours show in the bytes";
}

}  // namespace
