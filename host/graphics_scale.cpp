#include "host/graphics_scale.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// Palette indices in the colours they show: each through `same`, the few
// registers that show another's colour eight at a time.
class PageScaler::Shown {
 public:
  explicit Shown(const std::array<std::uint8_t, 16>& same) : same_(same) {
    for (std::size_t i = 0; i < 16; ++i)
      if (same[i] != i) moved_[moved_count_++] = static_cast<std::uint8_t>(i);
  }
  std::uint8_t Byte(std::uint8_t v) const { return same_[v & 15]; }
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

void MaskCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v = 0;
    std::memcpy(&v, src + i, 8);
    v &= 0x0F0F0F0F0F0F0F0Full;
    std::memcpy(dst + i, &v, 8);
  }
  for (; i < n; ++i) dst[i] = src[i] & 15;
}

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
  // With spare bytes for the runs copied sixteen at a time.
  shown_row_.resize(static_cast<std::size_t>(plan.xm1 - plan.xm0 + 1) + 16);
  plan.segments.clear();
  for (std::size_t k = x_.segment_of[static_cast<std::size_t>(ox0)]; k < x_.segments.size(); ++k) {
    const Segment& seg = x_.segments[k];
    if (seg.out >= ox1) break;
    const int from = std::max(seg.out, ox0), to = std::min(seg.out + seg.length, ox1);
    plan.segments.push_back({from, seg.source + (from - seg.out), to - from});
  }
}

void PageScaler::AcrossRow(const std::uint8_t* src, const Shown& shown, const Columns& plan, std::uint8_t* dst) {
  const int xm0 = plan.xm0, xm1 = plan.xm1, xs0 = plan.xs0, xs1 = plan.xs1, ox0 = plan.ox0, ox1 = plan.ox1;
  std::uint8_t* const row = shown_row_.data() - xm0;  // row[x]: source pixel x as it shows
  // Each output pixel first shows the source pixel covering most of it;
  // only those whose run of source pixels holds an edge between two
  // colours need a choice. The row's pixels in the colours they show, once.
  shown.Copy(row + xm0, src + xm0, xm1 - xm0 + 1);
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

void PageScaler::Down(const std::uint8_t* rows, std::size_t row_stride, int row0, int oy0, int oy1, int w,
                      std::uint8_t* out, std::size_t out_stride) const {
  // Each output row from the scaled source rows; where the rows of its run
  // agree (most pixels), the one covering most of it.
  const int height_px = y_.from;
  const auto row_at = [&](int sy) {
    sy = std::clamp(sy, 0, height_px - 1);
    return rows + static_cast<std::size_t>(sy - row0) * row_stride;
  };
  for (int oy = oy0; oy < oy1; ++oy) {
    const auto k = static_cast<std::size_t>(oy);
    const int first = y_.first[k], count = y_.count[k];
    std::uint8_t* dst = out + k * out_stride;
    const std::uint8_t* top = row_at(first);
    const int heaviest = y_.heaviest[k];
    std::memcpy(dst, row_at(first + heaviest), static_cast<std::size_t>(w));
    // Where only the heaviest counts, it is the choice.
    if (count == 1 || y_.strong[k] == 1u << heaviest) continue;
    const std::uint8_t* before = row_at(first - 1);
    const std::uint8_t* after = row_at(first + count);
    const auto step = static_cast<std::ptrdiff_t>(row_stride);
    const std::uint32_t strong = y_.strong[k];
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
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF) return;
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
        continue;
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
      continue;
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
  }
}

void PageScaler::ScaleKeepingInk(const std::uint8_t* indices, int width_px, int height_px, int stride_px,
                                 const std::array<std::uint8_t, 16>& same, int out_width_px, int out_height_px,
                                 int cell_width_px, int cell_height_px, std::vector<std::uint8_t>& out,
                                 CellRect cells) {
  if (!Begin(width_px, height_px, stride_px, out_width_px, out_height_px, cell_width_px, cell_height_px, out)) return;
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
  rows_.resize(static_cast<std::size_t>(sy1 - sy0 + 1) * static_cast<std::size_t>(w) + 16);
  PlanColumns(ox0, ox1, plan_);
  const auto span = static_cast<std::size_t>(plan_.xm1 - plan_.xm0 + 1);
  const Shown shown(same);
  for (int sy = sy0; sy <= sy1; ++sy) {
    const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(sy) * stride_px;
    std::uint8_t* dst = &rows_[static_cast<std::size_t>(sy - sy0) * static_cast<std::size_t>(w)] - ox0;
    // A row like the one above it (most rows of a page) scales the same.
    if (sy > sy0 && std::memcmp(src + plan_.xm0, src - stride_px + plan_.xm0, span) == 0) {
      std::memcpy(dst + ox0, dst + ox0 - w, static_cast<std::size_t>(w));
      continue;
    }
    AcrossRow(src, shown, plan_, dst);
  }
  Down(rows_.data(), static_cast<std::size_t>(w), sy0, oy0, oy1, w, out.data() + ox0,
       static_cast<std::size_t>(out_width_px));
}

}  // namespace host
