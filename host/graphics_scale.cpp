#include "host/graphics_scale.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The gathering paths, compiled for SSSE3 and AVX2 whatever the build's
// own target and chosen at run time (GCC and clang).
#if defined(__GNUC__) && defined(__x86_64__)
#define OT_SCALE_GATHER 1
#include <immintrin.h>
#define OT_TARGET(isa) __attribute__((target(isa)))
#endif

namespace host {

void PageScaler::Prepare(Axis& axis, int from, int to) {
  if (axis.from == from && axis.to == to) return;
  axis.from = from;
  axis.to = to;
  const auto n = static_cast<std::size_t>(to);
  axis.first.assign(n, 0);
  axis.count.assign(n, 1);
  axis.heaviest.assign(n, 0);
  axis.strong.assign(n, 1);
  axis.pick.assign(n, 0);
  axis.edge_lo.assign(static_cast<std::size_t>(from), to);
  axis.edge_hi.assign(static_cast<std::size_t>(from), -1);
  // Output pixel o covers [o * from, (o + 1) * from) and source pixel i
  // covers [i * to, (i + 1) * to), both in units of 1 / (from * to) of the
  // picture: their overlap is how much of o the source pixel covers.
  for (int o = 0; o < to; ++o) {
    const long begin = static_cast<long>(o) * from, end = begin + from;
    const int first = static_cast<int>(begin / to);
    const int last = std::min(static_cast<int>((end - 1) / to), first + 31);
    const auto k = static_cast<std::size_t>(o);
    axis.first[k] = first;
    axis.count[k] = static_cast<std::uint8_t>(last - first + 1);
    long most = -1;
    std::uint32_t strong = 0;
    for (int i = first; i <= last; ++i) {
      const long overlap = std::min(end, static_cast<long>(i + 1) * to) - std::max(begin, static_cast<long>(i) * to);
      if (overlap > most) {
        most = overlap;
        axis.heaviest[k] = static_cast<std::uint8_t>(i - first);
      }
      if (4 * overlap >= from) strong |= 1u << (i - first);
    }
    axis.strong[k] = strong | (1u << axis.heaviest[k]);
    axis.pick[k] = first + axis.heaviest[k];
    // Where only the heaviest counts, it is the choice whatever the run
    // holds: no edge in it needs one.
    if (axis.strong[k] == 1u << axis.heaviest[k]) continue;
    for (int b = first; b < last; ++b) {
      const auto e = static_cast<std::size_t>(b);
      axis.edge_lo[e] = std::min(axis.edge_lo[e], o);
      axis.edge_hi[e] = std::max(axis.edge_hi[e], o);
    }
  }
  axis.runs.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const int first = axis.first[k], count = axis.count[k];
    axis.runs[k] = {first,          std::max(0, first - 1), std::min(from - 1, first + count),
                    axis.strong[k], axis.count[k],          axis.heaviest[k]};
  }
  axis.edges.resize(static_cast<std::size_t>(from));
  axis.choice.assign(static_cast<std::size_t>(from), 0);
  for (std::size_t b = 0; b < axis.edges.size(); ++b) {
    axis.edges[b] = {axis.edge_lo[b], axis.edge_hi[b]};
    if (axis.edge_lo[b] > axis.edge_hi[b]) continue;
    // Bit b - i of the sixteen from each pixel i before it.
    for (std::size_t i = b >= 15 ? b - 15 : 0; i <= b; ++i)
      axis.choice[i] = static_cast<std::uint16_t>(axis.choice[i] | 1u << (b - i));
  }
  // Runs of output pixels whose picks are consecutive source pixels.
  axis.segments.clear();
  axis.segment_of.assign(n, 0);
  for (int o = 0; o < to; ++o) {
    const int p = axis.pick[static_cast<std::size_t>(o)];
    if (axis.segments.empty() || p != axis.segments.back().source + axis.segments.back().length)
      axis.segments.push_back({o, p, 0});
    ++axis.segments.back().length;
    axis.segment_of[static_cast<std::size_t>(o)] = axis.segments.size() - 1;
  }
}

void PageScaler::PrepareGroups() {
  Groups& groups = groups_;
  if (groups.from == x_.from && groups.to == x_.to) return;
  groups.from = x_.from;
  groups.to = x_.to;
  const int to = x_.to;
  // An even number of groups, for the pairs.
  const std::size_t n = (static_cast<std::size_t>(to) + 31) / 32 * 2;
  groups.source.assign(n, 0);
  groups.last.assign(n, 0);
  groups.candidates.assign(n, 0);
  groups.masks.assign(n / 2 * kMaskRows * 32 + 32, 0x80);
  groups.offset = (32 - reinterpret_cast<std::uintptr_t>(groups.masks.data()) % 32) % 32;
  for (std::size_t g = 0; g < n; ++g) {
    std::uint8_t* const pair = groups.masks.data() + groups.offset + g / 2 * kMaskRows * 32 + g % 2 * 16;
    for (int c = 0; c < kCandidates; ++c) std::memset(pair + (2 * (3 + kCandidates) + c) * 32, 0, 16);
    const int o0 = static_cast<int>(g) * 16, o1 = std::min(to, o0 + 16);
    if (o0 >= to) {
      // Past the picture: its pair's vector gathers zeros.
      groups.source[g] = groups.source[g - 1];
      groups.last[g] = groups.last[g - 1];
      continue;
    }
    const int source = x_.runs[static_cast<std::size_t>(o0)].before;
    const int last = x_.runs[static_cast<std::size_t>(o1 - 1)].after;
    groups.source[g] = source;
    groups.last[g] = last;
    const bool fits = last - source < 32;
    // Row `row` of lane l gathers source pixel x.
    const auto put = [&](int row, int l, int x) {
      const int i = x - source;
      if (!fits) return;
      pair[2 * row * 32 + l] = static_cast<std::uint8_t>(i < 16 ? i : 0x80);
      pair[(2 * row + 1) * 32 + l] = static_cast<std::uint8_t>(i >= 16 ? i - 16 : 0x80);
    };
    int most = 0;
    for (int o = o0; o < o1; ++o) {
      const Axis::Run& run = x_.runs[static_cast<std::size_t>(o)];
      const int l = o - o0;
      put(0, l, run.first + run.heaviest);
      put(1, l, run.before);
      put(2, l, run.after);
      // The pixels of the run that count besides the heaviest, in order.
      int c = 0;
      for (int k = 0; k < run.count; ++k) {
        if (k == run.heaviest || !(run.strong >> k & 1u)) continue;
        if (c < kCandidates) {
          put(3 + c, l, run.first + k);
          pair[(2 * (3 + kCandidates) + c) * 32 + l] = 0xFF;
        }
        ++c;
      }
      most = std::max(most, c);
    }
    groups.candidates[g] = fits && most <= kCandidates ? static_cast<std::uint8_t>(most) : kFallback;
  }
}

bool PageScaler::SizesFit(int width_px, int height_px, int out_width_px, int out_height_px) {
  // The overlaps above fit their words for pictures up to 16 million pixels
  // a side; a run is at most 32 source pixels (a 32-fold reduction).
  return width_px > 0 && height_px > 0 && out_width_px > 0 && out_height_px > 0 && width_px <= 16'000'000 &&
         height_px <= 16'000'000 && width_px <= 32 * out_width_px && height_px <= 32 * out_height_px;
}

namespace {

// The colour an output pixel shows of its run of `count` values, `step`
// apart from run[0], with the values just outside the run (the edge
// pixels of the source repeat outward).
inline std::uint8_t Pick(const std::uint8_t* run, std::ptrdiff_t step, int count, std::uint8_t before,
                         std::uint8_t after, std::uint32_t strong, int heaviest) {
  if (count == 2) {
    // The common case, without a loop.
    // Without branches: which one it is depends on the picture.
    const std::uint8_t a = run[0], b = run[step];
    const unsigned thin_a = (strong & 1u) & static_cast<unsigned>(a != before) & static_cast<unsigned>(a != after);
    const unsigned thin_b = (strong >> 1 & 1u) & static_cast<unsigned>(b != before) & static_cast<unsigned>(b != after);
    const unsigned take_a = (thin_a & ~thin_b) | (~(thin_a ^ thin_b) & static_cast<unsigned>(heaviest == 0));
    return (take_a & 1u) ? a : b;
  }
  // A thin line: a colour the neighbours outside the run do not have.
  int chosen = -1;
  for (int k = 0; k < count; ++k) {
    if (!(strong & (1u << k))) continue;
    const std::uint8_t v = run[k * step];
    if (v != before && v != after) {
      if (chosen < 0 || k == heaviest) chosen = k;
    }
  }
  return run[(chosen < 0 ? heaviest : chosen) * step];
}

// 0xFF in each byte where a and b differ, else 0.
inline std::uint64_t Differs(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t x = a ^ b;
  const std::uint64_t high = (((x & kLow7) + kLow7) | x) & ~kLow7;
  return (high >> 7) * 0xFF;
}

// Bit i set where p[i] and p[i + 1] differ in their low four bits, for i
// from 0 to 15 (reads p[0..16]).
inline std::uint32_t EdgesOf16(const std::uint8_t* p) {
#if defined(__SSE2__)
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i low = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(15));
  return ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, _mm_setzero_si128()))) & 0xFFFFu;
#else
  std::uint32_t m = 0;
  for (int i = 0; i < 16; ++i)
    if ((p[i] ^ p[i + 1]) & 15) m |= 1u << i;
  return m;
#endif
}

}  // namespace

#if defined(OT_SCALE_GATHER)
namespace {

// As PageScaler's: the rows of shuffle masks a pair of groups has, where
// the candidates start, and the mark of a group chosen pixel by pixel.
constexpr int kCandidateRows = 2;
constexpr int kRows = 2 * (3 + kCandidateRows) + kCandidateRows;
constexpr std::uint8_t kByEach = 0xFF;

// Source rows across by the groups, a group (or pair) at a time down the
// rows: row r (from 0 to rows - 1) is src + r * stride (src[x]: pixel x of
// `width`), its output pixels [ox0, ox1) of groups g0 to g1 go to dst + r *
// dst_stride at ox (and up to 32 bytes either side). A window reaching past
// the row reads tails + 64 r instead: the row's pixels tail_at to width - 1
// and the last again after them. same maps a pixel's low four bits to the
// colour it shows. A group whose window holds what it held a row above
// shows what it showed there.
struct GatherJob {
  const std::uint8_t* src;
  std::ptrdiff_t stride;
  int rows;
  const std::uint8_t* tails;
  int tail_at, width;
  const std::uint8_t* same;
  const int* source;
  const std::uint8_t *candidates, *masks;
  int g0, g1, ox0, ox1;
  std::uint8_t* dst;
  std::ptrdiff_t dst_stride;
  // The window at source pixel `at` of row 0, and the step to the next row's.
  const std::uint8_t* Window(int at, std::ptrdiff_t& step) const {
    if (at + 32 <= width) {
      step = stride;
      return src + at;
    }
    step = 64;
    return tails + (at - tail_at);
  }
};

OT_TARGET("ssse3") inline __m128i Mask16(const std::uint8_t* rows, int row) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(rows + row * 32));
}

// The source pixels a pair of mask rows picks from the window a, b.
OT_TARGET("ssse3") inline __m128i Gather16(__m128i a, __m128i b, const std::uint8_t* rows, int row) {
  return _mm_or_si128(_mm_shuffle_epi8(a, Mask16(rows, 2 * row)), _mm_shuffle_epi8(b, Mask16(rows, 2 * row + 1)));
}

// The choice of sixteen output pixels from their window: a candidate that
// counts and whose colour the run's neighbours lack, the heaviest first,
// else the heaviest (as Pick).
template <int kCount>
OT_TARGET("ssse3")
inline __m128i Choose16(__m128i a, __m128i b, const std::uint8_t* rows) {
  const __m128i pick = Gather16(a, b, rows, 0);
  if constexpr (kCount == 0) {
    return pick;
  } else {
    const __m128i before = Gather16(a, b, rows, 1), after = Gather16(a, b, rows, 2);
    __m128i chosen = pick;
    for (int c = kCount - 1; c >= 0; --c) {
      const __m128i v = Gather16(a, b, rows, 3 + c);
      const __m128i thin = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, before), _mm_cmpeq_epi8(v, after)),
                                            Mask16(rows, 2 * (3 + kCandidateRows) + c));
      chosen = _mm_or_si128(_mm_and_si128(thin, v), _mm_andnot_si128(thin, chosen));
    }
    const __m128i plain = _mm_or_si128(_mm_cmpeq_epi8(pick, before), _mm_cmpeq_epi8(pick, after));
    return _mm_or_si128(_mm_and_si128(plain, chosen), _mm_andnot_si128(plain, pick));
  }
}

// One group down the rows: its window w (the next row's `step` on), its
// mask rows, its output at dst (the next row's dst_stride on).
template <int kCount>
OT_TARGET("ssse3")
void GroupDown16(const std::uint8_t* w, std::ptrdiff_t step, int rows, const std::uint8_t* masks, __m128i same,
                 std::uint8_t* dst, std::ptrdiff_t dst_stride) {
  __m128i last_a = _mm_setzero_si128(), last_b = _mm_setzero_si128(), v = _mm_setzero_si128();
  for (int r = 0; r < rows; ++r, w += step, dst += dst_stride) {
    const __m128i raw_a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    const __m128i raw_b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16));
    if (r == 0 ||
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(raw_a, last_a), _mm_cmpeq_epi8(raw_b, last_b))) != 0xFFFF) {
      last_a = raw_a;
      last_b = raw_b;
      const __m128i low = _mm_set1_epi8(15);
      const __m128i a = _mm_shuffle_epi8(same, _mm_and_si128(raw_a, low));
      const __m128i b = _mm_shuffle_epi8(same, _mm_and_si128(raw_b, low));
      // A window of one colour (most of a page) shows it.
      v = _mm_shuffle_epi8(a, _mm_setzero_si128());
      if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, v), _mm_cmpeq_epi8(b, v))) != 0xFFFF)
        v = Choose16<kCount>(a, b, masks);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
  }
}

// each(r, o0, o1): output pixels [o0, o1) of row r chosen pixel by pixel.
template <typename Each>
OT_TARGET("ssse3")
void GatherAcross16(const GatherJob& job, Each each) {
  const __m128i same = _mm_loadu_si128(reinterpret_cast<const __m128i*>(job.same));
  for (int g = job.g0; g <= job.g1; ++g) {
    const int o = 16 * g;
    const auto k = static_cast<std::size_t>(g);
    const int count = job.candidates[k];
    if (count == kByEach) {
      for (int r = 0; r < job.rows; ++r) each(r, std::max(o, job.ox0), std::min(o + 16, job.ox1));
      continue;
    }
    std::ptrdiff_t step = 0;
    const std::uint8_t* const w = job.Window(job.source[k], step);
    const std::uint8_t* const rows = job.masks + k / 2 * kRows * 32 + k % 2 * 16;
    std::uint8_t* const dst = job.dst + o;
    if (count == 0)
      GroupDown16<0>(w, step, job.rows, rows, same, dst, job.dst_stride);
    else if (count == 1)
      GroupDown16<1>(w, step, job.rows, rows, same, dst, job.dst_stride);
    else
      GroupDown16<2>(w, step, job.rows, rows, same, dst, job.dst_stride);
  }
}

OT_TARGET("avx2") inline __m256i Mask32(const std::uint8_t* rows, int row) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(rows + row * 32));
}

OT_TARGET("avx2") inline __m256i Gather32(__m256i a, __m256i b, const std::uint8_t* rows, int row) {
  return _mm256_or_si256(_mm256_shuffle_epi8(a, Mask32(rows, 2 * row)),
                         _mm256_shuffle_epi8(b, Mask32(rows, 2 * row + 1)));
}

// Choose16 for a pair of groups, one in each half.
template <int kCount>
OT_TARGET("avx2")
inline __m256i Choose32(__m256i a, __m256i b, const std::uint8_t* rows) {
  const __m256i pick = Gather32(a, b, rows, 0);
  if constexpr (kCount == 0) {
    return pick;
  } else {
    const __m256i before = Gather32(a, b, rows, 1), after = Gather32(a, b, rows, 2);
    __m256i chosen = pick;
    for (int c = kCount - 1; c >= 0; --c) {
      const __m256i v = Gather32(a, b, rows, 3 + c);
      const __m256i thin =
          _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, before), _mm256_cmpeq_epi8(v, after)),
                              Mask32(rows, 2 * (3 + kCandidateRows) + c));
      chosen = _mm256_blendv_epi8(chosen, v, thin);
    }
    const __m256i plain = _mm256_or_si256(_mm256_cmpeq_epi8(pick, before), _mm256_cmpeq_epi8(pick, after));
    return _mm256_blendv_epi8(pick, chosen, plain);
  }
}

OT_TARGET("avx2") inline __m256i Load32(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// GroupDown16 for a pair of groups: windows w0 and w1; kMoved: whether
// some register shows another's colour (else same is not needed).
template <int kCount, bool kMoved>
OT_TARGET("avx2")
void PairDown32(const std::uint8_t* w0, std::ptrdiff_t step0, const std::uint8_t* w1, std::ptrdiff_t step1, int rows,
                const std::uint8_t* masks, __m256i same, std::uint8_t* dst, std::ptrdiff_t dst_stride) {
  __m256i last0 = _mm256_setzero_si256(), last1 = _mm256_setzero_si256(), v = _mm256_setzero_si256();
  for (int r = 0; r < rows; ++r, w0 += step0, w1 += step1, dst += dst_stride) {
    const __m256i raw0 = Load32(w0), raw1 = Load32(w1);
    if (r == 0 ||
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(raw0, last0), _mm256_cmpeq_epi8(raw1, last1))) != -1) {
      last0 = raw0;
      last1 = raw1;
      // The windows' first sixteen pixels, and their second.
      const __m256i low = _mm256_set1_epi8(15);
      __m256i a = _mm256_and_si256(_mm256_permute2x128_si256(raw0, raw1, 0x20), low);
      __m256i b = _mm256_and_si256(_mm256_permute2x128_si256(raw0, raw1, 0x31), low);
      if constexpr (kMoved) {
        a = _mm256_shuffle_epi8(same, a);
        b = _mm256_shuffle_epi8(same, b);
      }
      // Windows of one colour show it.
      v = _mm256_shuffle_epi8(a, _mm256_setzero_si256());
      if (_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, v), _mm256_cmpeq_epi8(b, v))) != -1)
        v = Choose32<kCount>(a, b, masks);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), v);
  }
}

template <bool kMoved>
OT_TARGET("avx2")
void PairDown32(int count, const std::uint8_t* w0, std::ptrdiff_t step0, const std::uint8_t* w1, std::ptrdiff_t step1,
                int rows, const std::uint8_t* masks, __m256i same, std::uint8_t* dst, std::ptrdiff_t dst_stride) {
  if (count == 0)
    PairDown32<0, kMoved>(w0, step0, w1, step1, rows, masks, same, dst, dst_stride);
  else if (count == 1)
    PairDown32<1, kMoved>(w0, step0, w1, step1, rows, masks, same, dst, dst_stride);
  else
    PairDown32<2, kMoved>(w0, step0, w1, step1, rows, masks, same, dst, dst_stride);
}

// The same a pair of groups at a time.
template <typename Each>
OT_TARGET("avx2")
void GatherAcross32(const GatherJob& job, Each each) {
  const __m256i same = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(job.same)));
  bool moved = false;
  for (int i = 0; i < 16; ++i) moved = moved || job.same[i] != i;
  for (int g = job.g0 & ~1; g <= job.g1; g += 2) {
    const int o = 16 * g;
    const auto k = static_cast<std::size_t>(g);
    const int c0 = job.candidates[k], c1 = job.candidates[k + 1];
    const bool each0 = c0 == kByEach, each1 = c1 == kByEach;
    if (!each0 || !each1) {
      // A group chosen pixel by pixel gathers as one without candidates and
      // is replaced below.
      const int count = std::max(each0 ? 0 : c0, each1 ? 0 : c1);
      std::ptrdiff_t step0 = 0, step1 = 0;
      const std::uint8_t *const w0 = job.Window(job.source[k], step0), *const w1 = job.Window(job.source[k + 1], step1);
      const std::uint8_t* const rows = job.masks + k / 2 * kRows * 32;
      if (moved)
        PairDown32<true>(count, w0, step0, w1, step1, job.rows, rows, same, job.dst + o, job.dst_stride);
      else
        PairDown32<false>(count, w0, step0, w1, step1, job.rows, rows, same, job.dst + o, job.dst_stride);
    }
    // A group chosen pixel by pixel replaces its half.
    for (int r = 0; r < job.rows; ++r) {
      if (each0) each(r, std::max(o, job.ox0), std::min(o + 16, job.ox1));
      if (each1) each(r, std::max(o + 16, job.ox0), std::min(o + 32, job.ox1));
    }
  }
}

// n bytes (1 to 32) from src to dst, in two overlapping pieces.
inline void CopyFew(std::uint8_t* dst, const std::uint8_t* src, int n) {
  const auto copy = [&](auto piece) {
    std::memcpy(&piece, src, sizeof piece);
    std::memcpy(dst, &piece, sizeof piece);
    std::memcpy(&piece, src + n - static_cast<int>(sizeof piece), sizeof piece);
    std::memcpy(dst + n - static_cast<int>(sizeof piece), &piece, sizeof piece);
  };
  if (n >= 16) {
    copy(std::array<std::uint64_t, 2>{});
  } else if (n >= 8) {
    copy(std::uint64_t{});
  } else if (n >= 4) {
    copy(std::uint32_t{});
  } else {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  }
}

// A row of w pixels from src to dst, thirty-two at a time.
OT_TARGET("avx2") inline void CopyRow32(std::uint8_t* dst, const std::uint8_t* src, int w) {
  if (w <= 32) {
    CopyFew(dst, src, w);
    return;
  }
  int x = 0;
  for (; x + 32 <= w; x += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), Load32(src + x));
  if (x < w) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + w - 32), Load32(src + w - 32));
}

// Down's choice between two rows for thirty-two pixels (both count; the
// heaviest the top one or not).
OT_TARGET("avx2")
inline __m256i DownTwo32Of(const std::uint8_t* top, const std::uint8_t* bottom, const std::uint8_t* before,
                           const std::uint8_t* after, __m256i heaviest_a) {
  const __m256i a = Load32(top), b = Load32(bottom);
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b)) == -1) return a;
  const __m256i u = Load32(before), v = Load32(after);
  const __m256i thin_a =
      _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, u), _mm256_cmpeq_epi8(a, v)), _mm256_set1_epi8(-1));
  const __m256i thin_b =
      _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpeq_epi8(b, u), _mm256_cmpeq_epi8(b, v)), _mm256_set1_epi8(-1));
  const __m256i take_a = _mm256_or_si256(_mm256_andnot_si256(thin_b, thin_a),
                                         _mm256_andnot_si256(_mm256_xor_si256(thin_a, thin_b), heaviest_a));
  return _mm256_blendv_epi8(b, a, take_a);
}

// The same for dst[x], x < w: the rows read hold 32 bytes from each x they
// are read at (past w where w is less than 32); the last thirty-two overlap
// those before.
OT_TARGET("avx2")
inline void DownTwo32(const std::uint8_t* top, const std::uint8_t* bottom, const std::uint8_t* before,
                      const std::uint8_t* after, std::uint8_t* dst, int w, bool heaviest_top) {
  const __m256i heaviest_a = _mm256_set1_epi8(heaviest_top ? -1 : 0);
  if (w < 32) {
    alignas(32) std::uint8_t chosen[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(chosen), DownTwo32Of(top, bottom, before, after, heaviest_a));
    CopyFew(dst, chosen, w);
    return;
  }
  for (int x = 0;; x += 32) {
    // The last thirty-two again, overlapping those before.
    if (x + 32 > w) x = w - 32;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x),
                        DownTwo32Of(top + x, bottom + x, before + x, after + x, heaviest_a));
    if (x + 32 == w) return;
  }
}

// Output rows [oy0, oy1) from the rows scaled across (source row sy, the
// page's edge rows repeating beyond it, at rows + (sy - row0) * row_stride,
// each holding 32 bytes past w) by their runs down: those of two rows that
// both count and those of one here, the others by other(oy).
template <typename Run, typename Other>
OT_TARGET("avx2")
void DownRows32(const Run* runs, const std::uint8_t* rows, std::ptrdiff_t row_stride, int row0, int oy0, int oy1, int w,
                std::uint8_t* out, std::ptrdiff_t out_stride, Other other) {
  for (int oy = oy0; oy < oy1; ++oy) {
    const Run& run = runs[oy];
    std::uint8_t* const dst = out + oy * out_stride;
    const std::uint8_t* const top = rows + (run.first - row0) * row_stride;
    if (run.count == 2 && run.strong == 3u) {
      DownTwo32(top, top + row_stride, rows + (run.before - row0) * row_stride, rows + (run.after - row0) * row_stride,
                dst, w, run.heaviest == 0);
    } else if (run.count == 1 || run.strong == 1u << run.heaviest) {
      CopyRow32(dst, top + run.heaviest * row_stride, w);
    } else {
      other(oy);
    }
  }
}

}  // namespace
#endif

// Palette indices in the colours they show: each through `same`, the few
// registers that show another's colour eight at a time.
class PageScaler::Shown {
 public:
  explicit Shown(const std::array<std::uint8_t, 16>& same) : same_(same) {
    for (std::size_t i = 0; i < 16; ++i)
      if (same[i] != i) moved_[moved_count_++] = static_cast<std::uint8_t>(i);
  }
  std::uint8_t Byte(std::uint8_t v) const { return same_[v & 15]; }
  const std::array<std::uint8_t, 16>& same() const { return same_; }
  // Eight indices, the first in the lowest byte.
  std::uint64_t Word(std::uint64_t v) const {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    v &= 0x0F0F0F0F0F0F0F0Full;
    if (moved_count_ > 6) {
      // Where many move a table is quicker.
      std::uint64_t out = 0;
      for (int k = 0; k < 8; ++k) out |= std::uint64_t{same_[(v >> (8 * k)) & 15]} << (8 * k);
      return out;
    }
    for (int k = 0; k < moved_count_; ++k) {
      const std::uint8_t r = moved_[k];
      // The bytes equal to r: zero after the xor.
      const std::uint64_t x = v ^ (r * kOnes);
      const std::uint64_t high = ~(((x & kLow7) + kLow7) | x) & ~kLow7;
      const std::uint64_t mask = (high >> 7) * 0xFF;
      v = (v & ~mask) | (same_[r] * kOnes & mask);
    }
    return v;
  }
#if defined(__SSE2__)
  // Sixteen indices at once.
  __m128i Vector(__m128i v) const {
    v = _mm_and_si128(v, _mm_set1_epi8(15));
    for (int k = 0; k < moved_count_; ++k) {
      const std::uint8_t r = moved_[k];
      const __m128i mask = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(r)));
      v = _mm_or_si128(_mm_andnot_si128(mask, v), _mm_and_si128(mask, _mm_set1_epi8(static_cast<char>(same_[r]))));
    }
    return v;
  }
#endif
  // Copies n indices in the colours they show: two overlapping words
  // where it has 8 to 16.
  void Copy(std::uint8_t* dst, const std::uint8_t* src, int n) const {
    int i = 0;
#if defined(__SSE2__)
    if (n >= 8 && n <= 16 && moved_count_ <= 6) {
      // Both words in one vector.
      const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
      const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + n - 8));
      const __m128i v = Vector(_mm_unpacklo_epi64(lo, hi));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + n - 8), _mm_unpackhi_epi64(v, v));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), v);
      return;
    }
    if (moved_count_ <= 6 && n > 16) {
      for (; i + 16 <= n; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         Vector(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
      // The last sixteen again, overlapping those before.
      if (i < n)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 16),
                         Vector(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16))));
      return;
    }
#endif
    if (n >= 8 && n <= 16) {
      std::uint64_t a = 0, b = 0;
      std::memcpy(&a, src, 8);
      std::memcpy(&b, src + n - 8, 8);
      a = Word(a);
      b = Word(b);
      std::memcpy(dst, &a, 8);
      std::memcpy(dst + n - 8, &b, 8);
      return;
    }
    for (; i + 8 <= n; i += 8) {
      std::uint64_t v = 0;
      std::memcpy(&v, src + i, 8);
      v = Word(v);
      std::memcpy(dst + i, &v, 8);
    }
    for (; i < n; ++i) dst[i] = Byte(src[i]);
  }

 private:
  const std::array<std::uint8_t, 16>& same_;
  std::uint8_t moved_[16] = {};
  int moved_count_ = 0;
};

bool PageScaler::Begin(int width_px, int height_px, int stride_px, int out_width_px, int out_height_px,
                       int cell_width_px, int cell_height_px, std::vector<std::uint8_t>& out) {
  if (!SizesFit(width_px, height_px, out_width_px, out_height_px) || cell_width_px <= 0 || cell_height_px <= 0 ||
      stride_px < width_px) {
    out.clear();
    return false;
  }
  Prepare(x_, width_px, out_width_px);
  Prepare(y_, height_px, out_height_px);
  out.resize(static_cast<std::size_t>(out_width_px) * static_cast<std::size_t>(out_height_px));
  return true;
}

void PageScaler::PlanColumns(int ox0, int ox1, Columns& plan) {
  const int width_px = x_.from;
  plan.ox0 = ox0;
  plan.ox1 = ox1;
  plan.xs0 = x_.first[static_cast<std::size_t>(ox0)];
  plan.xs1 = std::min(width_px - 1,
                      x_.first[static_cast<std::size_t>(ox1 - 1)] + x_.count[static_cast<std::size_t>(ox1 - 1)] - 1);
  plan.xm0 = std::max(0, plan.xs0 - 1);
  plan.xm1 = std::min(width_px - 1, plan.xs1 + 1);
  plan.row0 = plan.xm0;
  plan.row1 = plan.xm1;
  if (path_ != Path::Edges) {
    // The windows of the groups, from that of the pair's first.
    const auto g0 = static_cast<std::size_t>(ox0 / 16 & ~1), g1 = static_cast<std::size_t>((ox1 - 1) / 16);
    plan.row0 = std::min(plan.row0, groups_.source[g0]);
    plan.row1 = std::max(plan.row1, groups_.last[g1]);
  }
  // With spare bytes for the runs copied sixteen at a time and the windows
  // read 32.
  const std::size_t shown_size = static_cast<std::size_t>(plan.row1 - plan.row0 + 1) + 32;
  if (shown_row_.size() < shown_size) shown_row_.resize(shown_size);
  plan.segments.clear();
  if (path_ != Path::Edges) return;  // only the edges path copies the runs
  for (std::size_t k = x_.segment_of[static_cast<std::size_t>(ox0)]; k < x_.segments.size(); ++k) {
    const Segment& seg = x_.segments[k];
    if (seg.out >= ox1) break;
    const int from = std::max(seg.out, ox0), to = std::min(seg.out + seg.length, ox1);
    plan.segments.push_back({from, seg.source + (from - seg.out), to - from});
  }
}

void PageScaler::AcrossRow(const std::uint8_t* src, const Shown& shown, const Columns& plan, std::uint8_t* dst) {
  const int xm0 = plan.xm0, xm1 = plan.xm1, xs0 = plan.xs0, xs1 = plan.xs1, ox0 = plan.ox0, ox1 = plan.ox1;
  std::uint8_t* const row = shown_row_.data() - plan.row0;  // row[x]: source pixel x as it shows
  // The row's pixels in the colours they show, once.
  shown.Copy(row + plan.row0, src + plan.row0, plan.row1 - plan.row0 + 1);
  // Each output pixel first shows the source pixel covering most of it;
  // only those whose run of source pixels holds an edge between two
  // colours need a choice.
  for (const Segment& seg : plan.segments) {
#if defined(__SSE2__)
    if (seg.length <= 16) {
      // Sixteen at once: what lies beyond the run is written again by the
      // runs after it, the next row or not at all (the spare bytes).
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + seg.out),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + seg.source)));
      continue;
    }
#endif
    std::memcpy(dst + seg.out, row + seg.source, static_cast<std::size_t>(seg.length));
  }
  const Axis::Run* const runs = x_.runs.data();
  const std::pair<int, int>* const edges = x_.edges.data();
  const auto choose = [&](int e) {
    const auto [edge_lo, edge_hi] = edges[e];
    const int lo = std::max(ox0, edge_lo), hi = std::min(ox1 - 1, edge_hi);
    for (int ox = lo; ox <= hi; ++ox) {
      const Axis::Run& run = runs[ox];
      dst[ox] = Pick(row + run.first, 1, run.count, row[run.before], row[run.after], run.strong, run.heaviest);
    }
  };
  // Only the pixels that differ from their right neighbour are edges (in
  // the indices: a few of them show no edge, and a choice there shows the
  // same), and only those a choice looks at, sixteen at a time; the last
  // sixteen overlap those before.
  const std::uint16_t* const choice = x_.choice.data();
  const auto chosen = [&](int at) { return EdgesOf16(src + at) & choice[at]; };
  int x = xs0;
  for (; x < xs1 && x + 16 <= xm1; x += 16) {
    std::uint32_t m = chosen(x);
    if (xs1 - x < 16) m &= (1u << (xs1 - x)) - 1;
    for (; m != 0; m &= m - 1) choose(x + std::countr_zero(m));
  }
  if (x < xs1 && xs1 - 16 >= xm0) {
    const int at = xs1 - 16;
    for (std::uint32_t m = chosen(at) & (~0u << (x - at)); m != 0; m &= m - 1) choose(at + std::countr_zero(m));
    return;
  }
  for (; x < xs1; ++x)
    if (((src[x] ^ src[x + 1]) & 15) &&
        x_.edges[static_cast<std::size_t>(x)].first <= x_.edges[static_cast<std::size_t>(x)].second)
      choose(x);
}

void PageScaler::PickEach(const std::uint8_t* row, int o0, int o1, std::uint8_t* dst) const {
  for (int o = o0; o < o1; ++o) {
    const Axis::Run& run = x_.runs[static_cast<std::size_t>(o)];
    dst[o] = run.strong == 1u << run.heaviest
                 ? row[run.first + run.heaviest]
                 : Pick(row + run.first, 1, run.count, row[run.before], row[run.after], run.strong, run.heaviest);
  }
}

void PageScaler::GatherRows(const std::uint8_t* src, std::ptrdiff_t stride, int rows, const Shown& shown,
                            const Columns& plan, std::uint8_t* dst, std::ptrdiff_t dst_stride) {
  // The groups chosen pixel by pixel (few, if any) read the part of the row
  // they reach in the colours it shows.
  std::uint8_t* const row = shown_row_.data() - plan.row0;
  const auto each = [&](int r, int o0, int o1) {
    if (o0 >= o1) return;
    const int x0 = x_.runs[static_cast<std::size_t>(o0)].before, x1 = x_.runs[static_cast<std::size_t>(o1 - 1)].after;
    shown.Copy(row + x0, src + r * stride + x0, x1 - x0 + 1);
    PickEach(row, o0, o1, dst + r * dst_stride);
  };
#if defined(OT_SCALE_GATHER)
  static_assert(kCandidates == kCandidateRows && kMaskRows == kRows && kFallback == kByEach);
  const int width = x_.from, tail_at = std::max(0, width - 32), g0 = plan.ox0 / 16, g1 = (plan.ox1 - 1) / 16;
  // Where a window reaches past the rows, their ends.
  const bool tails = groups_.source[static_cast<std::size_t>(g1 | 1)] + 32 > width;
  if (tails) {
    const auto n = static_cast<std::size_t>(width - tail_at);
    if (tails_.size() < static_cast<std::size_t>(rows) * 64) tails_.resize(static_cast<std::size_t>(rows) * 64);
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* const from = src + r * stride;
      std::uint8_t* const tail = tails_.data() + static_cast<std::size_t>(r) * 64;
      std::memcpy(tail, from + tail_at, n);
      std::memset(tail + n, from[width - 1], 64 - n);
    }
  }
  const GatherJob job{src,
                      stride,
                      rows,
                      tails_.data(),
                      tail_at,
                      width,
                      shown.same().data(),
                      groups_.source.data(),
                      groups_.candidates.data(),
                      groups_.Pair(0),
                      g0,
                      g1,
                      plan.ox0,
                      plan.ox1,
                      dst,
                      dst_stride};
  if (path_ == Path::Gather32) {
    GatherAcross32(job, each);
    return;
  }
  GatherAcross16(job, each);
#else
  for (int r = 0; r < rows; ++r) each(r, plan.ox0, plan.ox1);
#endif
}

namespace {

bool Supports(PageScaler::Path path) {
  switch (path) {
    case PageScaler::Path::Best:
    case PageScaler::Path::Edges:
      return true;
#if defined(OT_SCALE_GATHER)
    case PageScaler::Path::Gather16:
      return __builtin_cpu_supports("ssse3");
    case PageScaler::Path::Gather32:
      return __builtin_cpu_supports("avx2");
#else
    case PageScaler::Path::Gather16:
    case PageScaler::Path::Gather32:
      return false;
#endif
  }
  return false;
}

// The quickest path this processor has, found once.
PageScaler::Path Quickest() {
  static const PageScaler::Path quickest = [] {
    for (const auto path : {PageScaler::Path::Gather32, PageScaler::Path::Gather16})
      if (Supports(path)) return path;
    return PageScaler::Path::Edges;
  }();
  return quickest;
}

}  // namespace

bool PageScaler::UsePath(Path path) {
  if (!Supports(path)) return false;
  path_ = path == Path::Best ? Quickest() : path;
  return true;
}

void PageScaler::Down(const std::uint8_t* rows, std::size_t row_stride, int row0, int oy0, int oy1, int w,
                      std::uint8_t* out, std::size_t out_stride) const {
  // Each output row from the scaled source rows; where the rows of its run
  // agree (most pixels), the one covering most of it.
  const int height_px = y_.from;
  const auto row_at = [&](int sy) {
    sy = std::clamp(sy, 0, height_px - 1);
    return rows + static_cast<std::size_t>(sy - row0) * row_stride;
  };
  const auto one_row = [&](int oy) {
    const auto k = static_cast<std::size_t>(oy);
    const int first = y_.first[k], count = y_.count[k];
    std::uint8_t* dst = out + k * out_stride;
    const std::uint8_t* top = row_at(first);
    const int heaviest = y_.heaviest[k];
    const std::uint32_t strong = y_.strong[k];
    const std::uint8_t* before = row_at(first - 1);
    const std::uint8_t* after = row_at(first + count);
    const auto step = static_cast<std::ptrdiff_t>(row_stride);
    // Two rows that both count, with sixteen pixels a row or more, are
    // written whole below.
    const bool two = count == 2 && strong == 3u;
#if defined(__SSE2__)
    if (!two || w < 16)
#endif
      std::memcpy(dst, row_at(first + heaviest), static_cast<std::size_t>(w));
    // Where only the heaviest counts, it is the choice.
    if (count == 1 || strong == 1u << heaviest) return;
    if (count == 2) {
      // Two rows: Pick for eight pixels at once where they differ.
      const std::uint8_t* bottom = top + step;
      const std::uint64_t strong_top = (strong & 1u) ? ~std::uint64_t{0} : 0;
      const std::uint64_t strong_bottom = (strong & 2u) ? ~std::uint64_t{0} : 0;
      const std::uint64_t heaviest_top = heaviest == 0 ? ~std::uint64_t{0} : 0;
      int x = 0;
#if defined(__SSE2__)
      // Sixteen at once; 0xFF in each byte where two differ.
      const __m128i ones = _mm_set1_epi8(-1);
      const auto differs = [&](__m128i p, __m128i q) { return _mm_xor_si128(_mm_cmpeq_epi8(p, q), ones); };
      const __m128i strong_a = _mm_set1_epi8((strong & 1u) ? -1 : 0), strong_b = _mm_set1_epi8((strong & 2u) ? -1 : 0);
      const __m128i heaviest_a = _mm_set1_epi8(heaviest == 0 ? -1 : 0);
      const auto sixteen = [&](int at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + at));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), a);
          return;
        }
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + at));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(after + at));
        const __m128i thin_a = _mm_and_si128(strong_a, _mm_and_si128(differs(a, u), differs(a, v)));
        const __m128i thin_b = _mm_and_si128(strong_b, _mm_and_si128(differs(b, u), differs(b, v)));
        const __m128i take_a =
            _mm_or_si128(_mm_andnot_si128(thin_b, thin_a), _mm_andnot_si128(_mm_xor_si128(thin_a, thin_b), heaviest_a));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at),
                         _mm_or_si128(_mm_and_si128(take_a, a), _mm_andnot_si128(take_a, b)));
      };
      for (; x + 16 <= w; x += 16) sixteen(x);
      // The last sixteen again, overlapping those before (the rows read are
      // not the row written).
      if (x < w && w >= 16) {
        sixteen(w - 16);
        return;
      }
#endif
      for (; x + 8 <= w; x += 8) {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, top + x, 8);
        std::memcpy(&b, bottom + x, 8);
        if (a == b) continue;
        std::uint64_t u = 0, v = 0;
        std::memcpy(&u, before + x, 8);
        std::memcpy(&v, after + x, 8);
        const std::uint64_t thin_a = strong_top & Differs(a, u) & Differs(a, v);
        const std::uint64_t thin_b = strong_bottom & Differs(b, u) & Differs(b, v);
        const std::uint64_t take_a = (thin_a & ~thin_b) | (~(thin_a ^ thin_b) & heaviest_top);
        const std::uint64_t chosen = (a & take_a) | (b & ~take_a);
        std::memcpy(dst + x, &chosen, 8);
      }
      for (; x < w; ++x)
        if (top[x] != bottom[x]) dst[x] = Pick(top + x, step, 2, before[x], after[x], strong, heaviest);
      return;
    }
    for (int i = 1; i < count; ++i) {
      const std::uint8_t* other = top + i * step;
      int x = 0;
      while (x < w) {
        // Eight pixels at a time while the rows agree.
        if (x + 8 <= w) {
          std::uint64_t a = 0, b = 0;
          std::memcpy(&a, top + x, 8);
          std::memcpy(&b, other + x, 8);
          // Only the pixels where the rows differ need a choice.
          for (std::uint64_t d = a ^ b; d != 0;) {
            const int j = std::countr_zero(d) / 8;
            d &= ~(std::uint64_t{0xFF} << (8 * j));
            dst[x + j] = Pick(top + x + j, step, count, before[x + j], after[x + j], strong, heaviest);
          }
          x += 8;
          continue;
        }
        const int end = std::min(w, x + 8);
        for (; x < end; ++x)
          if (top[x] != other[x]) dst[x] = Pick(top + x, step, count, before[x], after[x], strong, heaviest);
      }
    }
  };
#if defined(OT_SCALE_GATHER)
  // With AVX2 the rows of one or two rows that count go at once, the others
  // one by one.
  if (path_ == Path::Gather32) {
    DownRows32(y_.runs.data(), rows, static_cast<std::ptrdiff_t>(row_stride), row0, oy0, oy1, w, out,
               static_cast<std::ptrdiff_t>(out_stride), one_row);
    return;
  }
#endif
  for (int oy = oy0; oy < oy1; ++oy) one_row(oy);
}

void PageScaler::ScaleKeepingInk(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
                                 const std::array<std::uint8_t, 16>& same, int out_width_px, int out_height_px,
                                 int cell_width_px, int cell_height_px, std::vector<std::uint8_t>& out,
                                 CellRect cells) {
  if (!Begin(width_px, height_px, stride_px, out_width_px, out_height_px, cell_width_px, cell_height_px, out)) return;
  if (path_ == Path::Best) path_ = Quickest();
  if (path_ != Path::Edges) PrepareGroups();
  const int cell_columns = (out_width_px + cell_width_px - 1) / cell_width_px;
  const int cell_rows = (out_height_px + cell_height_px - 1) / cell_height_px;
  if (cells.Empty()) cells = {0, cell_rows, 0, cell_columns};
  cells.row0 = std::max(cells.row0, 0);
  cells.column0 = std::max(cells.column0, 0);
  cells.row1 = std::min(cells.row1, cell_rows);
  cells.column1 = std::min(cells.column1, cell_columns);
  if (cells.Empty()) return;
  const int ox0 = cells.column0 * cell_width_px, ox1 = std::min(out_width_px, cells.column1 * cell_width_px);
  const int oy0 = cells.row0 * cell_height_px, oy1 = std::min(out_height_px, cells.row1 * cell_height_px);
  const int w = ox1 - ox0;

  // Across: the source rows the output rows reach, and one beyond each end,
  // first in the colours they show (registers of one colour are one).
  const auto yo0 = static_cast<std::size_t>(oy0), yo1 = static_cast<std::size_t>(oy1 - 1);
  const int sy0 = std::max(0, y_.first[yo0] - 1);
  const int sy1 = std::min(height_px - 1, y_.first[yo1] + y_.count[yo1]);
  // With spare bytes for the rows read sixteen at a time.
  // Rows with 32 spare bytes either side, for the groups written whole.
  const std::size_t row_stride = static_cast<std::size_t>(w) + 64;
  // Only grown: a smaller rectangle uses the front.
  const std::size_t rows_size = static_cast<std::size_t>(sy1 - sy0 + 1) * row_stride;
  if (rows_.size() < rows_size) rows_.resize(rows_size);
  PlanColumns(ox0, ox1, plan_);
  const Shown shown(same);
  std::uint8_t* const first = rows_.data() + 32 - ox0;
  if (path_ != Path::Edges) {
    GatherRows(indices + static_cast<std::ptrdiff_t>(sy0) * stride_px, stride_px, sy1 - sy0 + 1, shown, plan_, first,
               static_cast<std::ptrdiff_t>(row_stride));
  } else {
    const auto span = static_cast<std::size_t>(plan_.xm1 - plan_.xm0 + 1);
    for (int sy = sy0; sy <= sy1; ++sy) {
      const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(sy) * stride_px;
      std::uint8_t* dst = first + static_cast<std::size_t>(sy - sy0) * row_stride;
      // A row like the one above it (most rows of a page) scales the same.
      if (sy > sy0 && std::memcmp(src + plan_.xm0, src - stride_px + plan_.xm0, span) == 0) {
        std::memcpy(dst + ox0, dst + ox0 - row_stride, static_cast<std::size_t>(w));
        continue;
      }
      AcrossRow(src, shown, plan_, dst);
    }
  }
  Down(rows_.data() + 32, row_stride, sy0, oy0, oy1, w, out.data() + ox0, static_cast<std::size_t>(out_width_px));
}

}  // namespace host
