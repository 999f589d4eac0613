#include "host/graphics_sixel.h"

#include <sixel.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/graphics_scale.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

namespace {

int Append(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return size;
}

// The bytes sent for libsixel's image. Pixels of the last six-pixel band
// below the image's height stay as the screen has them (P2 = 1) instead of
// taking a background colour. libsixel defines all 16 colours at the start
// of every image; an image of a few changed cells uses two or three. The
// definitions (#n;2;r;g;b) of colours the image never selects (#n not
// followed by ;) are left out.
// The colour definitions of an image, from its first '#' to its first
// selection, in pieces: a definition of a colour, or other bytes
// (number kNumbers) kept whatever is used. rest: where the last piece ends.
constexpr unsigned kNumbers = 1000;
struct SixelHeader {
  struct Piece {
    std::uint32_t begin, end;
    unsigned number;
  };
  std::string bytes;
  std::vector<Piece> pieces;
  std::uint32_t rest = 0;
};

std::string FinishImage(const std::string& sixel, SixelHeader& header) {
  static constexpr std::string_view kPlain = "\x1bPq", kKeepBelow = "\x1bP0;1q";
  const char* const begin = sixel.data();
  const char* const end = begin + sixel.size();
  auto number = [&](const char*& j) {
    unsigned n = 0;
    while (j < end && *j >= '0' && *j <= '9' && n < 1000) n = n * 10 + static_cast<unsigned>(*j++ - '0');
    return n;
  };
  std::array<std::uint64_t, (kNumbers + 63) / 64> used{};
  const char* header_end = nullptr;  // the first selection
  auto hash_at = [&](const char* hash) {
    const char* j = hash + 1;
    const unsigned n = number(j);
    if (j < end && *j == ';') return;
    if (header_end == nullptr) header_end = hash;
    if (n < kNumbers) used[n / 64] |= std::uint64_t{1} << (n % 64);
  };
  // Every '#' from `from`, sixteen bytes at a time where there are sixteen.
  auto scan = [&](const char* p) {
#if defined(__SSE2__)
    const __m128i hash = _mm_set1_epi8('#');
    for (; end - p >= 16; p += 16) {
      auto mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), hash)));
      for (; mask != 0; mask &= mask - 1) hash_at(p + std::countr_zero(mask));
    }
#endif
    for (; p < end; ++p)
      if (*p == '#') hash_at(p);
  };
  // Where the definitions are those of the image before and a selection
  // follows them, the selections start there.
  const char* first = std::find(begin, end, '#');
  const std::size_t known = header.bytes.size();
  if (known > 0 && static_cast<std::size_t>(end - first) > known && first[known] == '#' &&
      std::memcmp(first, header.bytes.data(), known) == 0) {
    scan(first + known);
    if (header_end != first + known) {
      used.fill(0);
      header_end = nullptr;
      scan(begin);
    }
  } else {
    scan(begin);
  }
  auto is_used = [&](unsigned n) { return n < kNumbers && (used[n / 64] >> (n % 64) & 1) != 0; };
  std::string out;
  out.reserve(sixel.size() + kKeepBelow.size());
  const char* i = begin;
  if (sixel.starts_with(kPlain)) {
    out.append(kKeepBelow);
    i += kPlain.size();
  }
  if (header_end != nullptr && i < header_end) {
    // What comes before the first '#' (at or before header_end) as it is.
    out.append(i, first);
    // The definitions, parsed again only when they are not those of the
    // image before.
    const std::string_view defined(first, static_cast<std::size_t>(header_end - first));
    if (defined != header.bytes) {
      header.bytes.assign(defined);
      header.pieces.clear();
      const char* k = first;
      while (k < header_end) {
        const char* at = std::find(k, header_end, '#');
        if (at >= header_end) break;
        if (at > k)
          header.pieces.push_back(
              {static_cast<std::uint32_t>(k - first), static_cast<std::uint32_t>(at - first), kNumbers});
        const char* j = at + 1;
        const unsigned n = number(j);
        const char* stop = j;
        while (stop < header_end && ((*stop >= '0' && *stop <= '9') || *stop == ';')) ++stop;
        header.pieces.push_back({static_cast<std::uint32_t>(at - first), static_cast<std::uint32_t>(stop - first), n});
        k = stop;
      }
      header.rest = static_cast<std::uint32_t>(k - first);
    }
    for (const SixelHeader::Piece& piece : header.pieces)
      if (piece.number == kNumbers || is_used(piece.number)) out.append(first + piece.begin, first + piece.end);
    i = first + header.rest;
  }
  out.append(i, end);
  return out;
}

}  // namespace

struct SixelEncoder::State {
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  std::array<pc::Rgb, 16> colours{};
  bool have_colours = false;
  std::string bytes;
  std::vector<std::uint8_t> copy;
  SixelHeader header;  // of the image before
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
    // All 16 entries are written, whichever the image uses: a palette that
    // is the same for every image.
    sixel_dither_set_optimize_palette(state_->dither, 1);
  }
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
    for (std::size_t i = 0; i < 16; ++i) {
      palette[3 * i] = colours[i].r;
      palette[3 * i + 1] = colours[i].g;
      palette[3 * i + 2] = colours[i].b;
    }
    sixel_dither_set_palette(s.dither, palette);
    s.colours = colours;
    s.have_colours = true;
  }
  // libsixel reads a packed image; indices above 15 would name no colour.
  s.copy.resize(static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px));
  for (int y = 0; y < height_px; ++y) {
    std::uint8_t* to = &s.copy[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_px)];
    const std::uint8_t* from = indices + static_cast<std::ptrdiff_t>(y) * stride_px;
    const auto width = static_cast<std::size_t>(width_px);
#if defined(__SSE2__)
    if (width >= 16) {
      // Sixteen at a time, the last sixteen overlapping those before.
      const __m128i low = _mm_set1_epi8(15);
      auto sixteen = [&](std::size_t x) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                         _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), low));
      };
      for (std::size_t x = 0; x + 16 <= width; x += 16) sixteen(x);
      sixteen(width - 16);
      continue;
    }
#endif
    MaskCopy(to, from, width);
  }
  s.bytes.clear();
  if (SIXEL_FAILED(sixel_encode(s.copy.data(), width_px, height_px, 8, s.dither, s.output))) return {};
  return FinishImage(s.bytes, s.header);
}

}  // namespace host
