// The tutorial's built-in pictures and tables: the title screen's logo, the
// picture of the Earth with its I, J and K axes, the 8 x 8 letter nu and the
// table of points of the orbit sketch. All are part of the program; the
// pictures are painted once, on first use, into the adapter's image format.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tutor {

// Greek nu, top row first; bit 0 of a row is its leftmost pixel.
inline constexpr std::array<std::uint8_t, 8> NuGlyph = {0x18, 0x30, 0x63, 0xC6, 0xCC, 0xD8, 0x70, 0x10};

inline constexpr int kLogoWidth = 168, kLogoHeight = 201;
inline constexpr int kAxesWidth = 296, kAxesHeight = 175;

// Images in the adapter's PutImage format.
const std::vector<std::uint8_t>& LogoPicture();
const std::vector<std::uint8_t>& AxesPicture();

// A picture as palette indices, row by row, before it becomes an image.
struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
IndexedPicture PaintLogo();
IndexedPicture PaintAxes();

// A letter of the 8 x 8 font a picture carries, the top-left of its cell
// at (x, y) of the picture.
struct PictureLetter {
  int x, y;
  char letter;
  std::uint8_t colour;
};
// The axes picture's I, J and K.
const std::array<PictureLetter, 3>& AxesLetters();
// Puts the axes picture with its top-left at (x, y) of the viewport and
// declares its letters as text of the page (their pixels stay as they are),
// so that a terminal without pictures shows them as characters.
void PutAxesPicture(int x, int y);

// Points k = 0..360 of an orbit of eccentricity 0.5 at true anomaly k
// degrees, in the oblique view of the axes picture, relative to the orbit's
// focus, y counted upward.
inline constexpr int kOrbitPoints = 361;
struct OrbitPoints {
  std::array<std::int16_t, kOrbitPoints> x;
  std::array<std::int16_t, kOrbitPoints> y;
};
const OrbitPoints& OrbitPointTable();

}  // namespace tutor
