#include "host/graphics_sixel.h"

#include <sixel.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define OT_SIXEL_SSSE3 1
#include <immintrin.h>
#endif

namespace host {

namespace {

int Append(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return size;
}

// Indices above 15 would name no colour: the low four bits of each pixel
// of a w x h image (rows stride apart) copied packed, and which of the 16
// colours they hold (a bit each).
std::uint16_t CopyColours(std::uint8_t* to, const std::uint8_t* from, std::size_t w, std::size_t h,
                          std::ptrdiff_t stride) {
  unsigned present = 0;
  for (std::size_t y = 0; y < h; ++y, from += stride)
    for (std::size_t x = 0; x < w; ++x, ++to) {
      *to = from[x] & 15;
      present |= 1u << *to;
    }
  return static_cast<std::uint16_t>(present);
}

#if defined(OT_SIXEL_SSSE3)
// The same sixteen pixels at a time, where a row has sixteen (the last
// sixteen overlapping those before): each pixel's colour bit looked up.
__attribute__((target("ssse3"))) std::uint16_t CopyColoursSsse3(std::uint8_t* to, const std::uint8_t* from,
                                                                std::size_t w, std::size_t h, std::ptrdiff_t stride) {
  if (w < 16) return CopyColours(to, from, w, h, stride);
  const __m128i low = _mm_set1_epi8(15);
  const __m128i bits_low = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i bits_high = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128);
  __m128i seen_low = _mm_setzero_si128(), seen_high = _mm_setzero_si128();
  for (std::size_t y = 0; y < h; ++y, from += stride, to += w) {
    for (std::size_t x = 0;; x += 16) {
      if (x + 16 > w) x = w - 16;
      const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), v);
      seen_low = _mm_or_si128(seen_low, _mm_shuffle_epi8(bits_low, v));
      seen_high = _mm_or_si128(seen_high, _mm_shuffle_epi8(bits_high, v));
      if (x + 16 == w) break;
    }
  }
  // Every byte's bits into the first.
  seen_low = _mm_or_si128(seen_low, _mm_srli_si128(seen_low, 8));
  seen_low = _mm_or_si128(seen_low, _mm_srli_si128(seen_low, 4));
  seen_low = _mm_or_si128(seen_low, _mm_srli_si128(seen_low, 2));
  seen_low = _mm_or_si128(seen_low, _mm_srli_si128(seen_low, 1));
  seen_high = _mm_or_si128(seen_high, _mm_srli_si128(seen_high, 8));
  seen_high = _mm_or_si128(seen_high, _mm_srli_si128(seen_high, 4));
  seen_high = _mm_or_si128(seen_high, _mm_srli_si128(seen_high, 2));
  seen_high = _mm_or_si128(seen_high, _mm_srli_si128(seen_high, 1));
  const auto fold = [](__m128i v) { return static_cast<unsigned>(_mm_cvtsi128_si32(v)) & 0xFF; };
  return static_cast<std::uint16_t>(fold(seen_low) | fold(seen_high) << 8);
}
#endif

}  // namespace

struct SixelEncoder::State {
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  std::array<pc::Rgb, 16> colours{};
  bool have_colours = false;
  // Each colour's definition (#n;2;r;g;b, in percent).
  std::array<std::string, 16> definitions;
  std::string bytes;
  std::vector<std::uint8_t> copy;
  ~State() {
    if (dither != nullptr) sixel_dither_unref(dither);
    if (output != nullptr) sixel_output_unref(output);
  }
};

SixelEncoder::SixelEncoder() : state_(std::make_unique<State>()) {
  if (SIXEL_FAILED(sixel_output_new(&state_->output, Append, &state_->bytes, nullptr))) state_->output = nullptr;
  if (SIXEL_FAILED(sixel_dither_new(&state_->dither, 16, nullptr))) state_->dither = nullptr;
  if (state_->dither != nullptr) {
    sixel_dither_set_pixelformat(state_->dither, SIXEL_PIXELFORMAT_PAL8);
    sixel_dither_set_diffusion_type(state_->dither, SIXEL_DIFFUSE_NONE);
    // The palette's entries keep their numbers: the same for every image.
    sixel_dither_set_optimize_palette(state_->dither, 1);
    // libsixel writes the raster and the pixels; the envelope and the
    // definitions of the colours the image uses are written here.
    sixel_dither_set_body_only(state_->dither, 1);
  }
  if (state_->output != nullptr) sixel_output_set_skip_dcs_envelope(state_->output, 1);
}

SixelEncoder::~SixelEncoder() = default;

std::string SixelEncoder::Encode(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
                                 const std::array<pc::Rgb, 16>& colours) {
  State& s = *state_;
  if (s.output == nullptr || s.dither == nullptr || indices == nullptr || width_px <= 0 || height_px <= 0 ||
      stride_px < width_px)
    return {};
  if (!s.have_colours || colours != s.colours) {
    unsigned char palette[48];
    const auto percent = [](std::uint8_t v) { return std::to_string((v * 100 + 127) / 255); };
    for (std::size_t i = 0; i < 16; ++i) {
      palette[3 * i] = colours[i].r;
      palette[3 * i + 1] = colours[i].g;
      palette[3 * i + 2] = colours[i].b;
      s.definitions[i] = '#' + std::to_string(i) + ";2;" + percent(colours[i].r) + ';' + percent(colours[i].g) + ';' +
                         percent(colours[i].b);
    }
    sixel_dither_set_palette(s.dither, palette);
    s.colours = colours;
    s.have_colours = true;
  }
  // libsixel reads a packed image.
#if defined(OT_SIXEL_SSSE3)
  static const auto copy_colours = __builtin_cpu_supports("ssse3") ? CopyColoursSsse3 : CopyColours;
#else
  constexpr auto copy_colours = CopyColours;
#endif
  const auto width = static_cast<std::size_t>(width_px);
  s.copy.resize(width * static_cast<std::size_t>(height_px));
  unsigned used = copy_colours(s.copy.data(), indices, width, static_cast<std::size_t>(height_px), stride_px);
  s.bytes.clear();
  if (SIXEL_FAILED(sixel_encode(s.copy.data(), width_px, height_px, 8, s.dither, s.output))) return {};
  // The raster ("q"1;1;w;h) and the pixels, each colour selected (#n)
  // before its sixels. Pixels of the last six-pixel band below the image's
  // height stay as the screen has them (P2 = 1) instead of taking a
  // background colour; only the colours the image has are defined.
  const std::size_t body = s.bytes.find('#');
  if (!s.bytes.starts_with('q') || body == std::string::npos) return {};
  std::string out;
  out.reserve(s.bytes.size() + 8 + 16 * static_cast<std::size_t>(std::popcount(used)));
  out.append("\x1bP0;1");
  out.append(s.bytes, 0, body);
  for (; used != 0; used &= used - 1) out.append(s.definitions[static_cast<std::size_t>(std::countr_zero(used))]);
  out.append(s.bytes, body);
  out.append("\x1b\\");
  return out;
}

}  // namespace host
