// libsixel alone, for comparing the presenter with: the rectangles of cells
// a frame encoded, packed from the presenter's scaled picture beforehand and
// encoded with a fixed palette of the 16 colours (no quantising, no
// dithering), timed in CPU time of this thread.
#pragma once

#include <sixel.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "host/graphics_frame.h"

namespace bench_support {

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The colours the machine's palette registers select now.
inline std::array<pc::Rgb, 16> RegisterColours(const pc::Machine& machine) {
  std::array<std::uint8_t, 16> registers{};
  for (int r = 0; r < 16; ++r) registers[static_cast<std::size_t>(r)] = machine.PaletteRegister(r);
  return host::PaletteColours(registers);
}

class LibsixelAlone {
 public:
  explicit LibsixelAlone(const std::array<pc::Rgb, 16>& colours) {
    sixel_output_new(&output_, Append, &bytes_, nullptr);
    sixel_dither_new(&dither_, 16, nullptr);
    sixel_dither_set_pixelformat(dither_, SIXEL_PIXELFORMAT_PAL8);
    sixel_dither_set_diffusion_type(dither_, SIXEL_DIFFUSE_NONE);
    sixel_dither_set_optimize_palette(dither_, 1);
    unsigned char palette[48];
    for (std::size_t i = 0; i < 16; ++i) {
      palette[3 * i] = colours[i].r;
      palette[3 * i + 1] = colours[i].g;
      palette[3 * i + 2] = colours[i].b;
    }
    sixel_dither_set_palette(dither_, palette);
  }
  ~LibsixelAlone() {
    sixel_dither_unref(dither_);
    sixel_output_unref(output_);
  }
  LibsixelAlone(const LibsixelAlone&) = delete;
  LibsixelAlone& operator=(const LibsixelAlone&) = delete;

  // Encodes what the presenter's last frame encoded; returns the CPU
  // seconds libsixel took (the packing before it not counted).
  double EncodeLastFrame(const host::PagePresenter& presenter) {
    const host::PictureLayout& l = presenter.layout();
    const std::vector<std::uint8_t>& picture = presenter.picture();
    images_.clear();
    for (const host::CellRect& r : presenter.last_rects()) {
      const int w = (r.column1 - r.column0) * l.cell_width_px, h = (r.row1 - r.row0) * l.cell_height_px;
      std::vector<std::uint8_t> packed(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          packed[static_cast<std::size_t>(y * w + x)] = picture[static_cast<std::size_t>(
              (r.row0 * l.cell_height_px + y) * l.width_px + r.column0 * l.cell_width_px + x)];
      images_.push_back({std::move(packed), w, h});
    }
    const double t0 = ThreadCpuSeconds();
    for (Image& image : images_) {
      bytes_.clear();
      sixel_encode(image.px.data(), image.w, image.h, 8, dither_, output_);
      bytes += bytes_.size();
    }
    return ThreadCpuSeconds() - t0;
  }
  std::size_t bytes = 0;  // all libsixel wrote

 private:
  static int Append(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return size;
  }
  struct Image {
    std::vector<std::uint8_t> px;
    int w, h;
  };
  sixel_output_t* output_ = nullptr;
  sixel_dither_t* dither_ = nullptr;
  std::string bytes_;
  std::vector<Image> images_;
};

}  // namespace bench_support
