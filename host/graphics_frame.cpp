#include "host/graphics_frame.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define OT_FRAME_AVX2 1
#include <immintrin.h>
#endif

#include "host/graphics_iterm2.h"
#include "host/png.h"

namespace host {

bool AnswerHasSixel(const std::vector<int>& parameters) {
  // The first number is the terminal's class; the features follow it.
  return parameters.size() > 1 && std::find(parameters.begin() + 1, parameters.end(), 4) != parameters.end();
}

// --- The presenter -------------------------------------------------------------

namespace {

constexpr pc::Rgb kBlack{0, 0, 0};

// SGR parameters of a colour as foreground or background, the nearest of
// the 256-colour palette's fixed colours: the terminals that show images
// take those whatever TERM says (not all take 24-bit colour), and they lie
// within a few steps of the picture's colours.
std::string SgrColour(pc::Rgb c, bool foreground) {
  return std::string(foreground ? "38;5;" : "48;5;") + std::to_string(Nearest256(c));
}

// The block element that shows the other part of the cell, or 0.
char32_t ComplementBlock(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kPairs[] = {
      {U'\u2580', U'\u2584'}, {U'\u258C', U'\u2590'}, {U'\u2598', U'\u259F'}, {U'\u259D', U'\u2599'},
      {U'\u2596', U'\u259C'}, {U'\u2597', U'\u259B'}, {U'\u259A', U'\u259E'},
  };
  for (const auto& [a, b] : kPairs) {
    if (c == a) return b;
    if (c == b) return a;
  }
  return 0;
}

// Two cells look alike; a blank's foreground does not show.
bool SameLook(const PagePresenter::ShownCell& a, const PagePresenter::ShownCell& b) {
  if (a.symbol != b.symbol || !(a.bg == b.bg)) return false;
  return a.symbol == U' ' || a.fg == b.fg;
}

}  // namespace

PagePresenter::PagePresenter(GraphicsCapabilities environment, bool ask_terminal)
    : caps_(environment), ask_terminal_(ask_terminal) {}

void PagePresenter::Invalidate() { invalid_ = true; }

void PagePresenter::DecideOutput(GraphicsSurface& surface) {
  decided_ = true;
  if (ask_terminal_ && WorthAskingForSixel(caps_)) {
    const auto answer = surface.Query(kDeviceAttributesRequest, TerminalReply::Kind::DeviceAttributes);
    if (answer && AnswerHasSixel(answer->parameters)) caps_.sixel = true;
  }
  output_ = ChooseGraphicsOutput(caps_);
}

void PagePresenter::PrepareCellMaps() {
  // A page pixel reaches the cells its extent overlaps.
  auto map = [](int page_px, int cells, std::vector<int>& lo, std::vector<int>& hi) {
    lo.resize(static_cast<std::size_t>(page_px));
    hi.resize(static_cast<std::size_t>(page_px));
    for (int p = 0; p < page_px; ++p) {
      lo[static_cast<std::size_t>(p)] = p * cells / page_px;
      hi[static_cast<std::size_t>(p)] = std::min(cells - 1, ((p + 1) * cells + page_px - 1) / page_px - 1);
    }
  };
  map(kPageWidthPx, layout_.columns, column_lo_, column_hi_);
  map(kPageHeightPx, layout_.rows, row_lo_, row_hi_);
  // Per cell, the last page column that reaches no cell after it.
  cell_last_px_.assign(static_cast<std::size_t>(layout_.columns), -1);
  for (int p = 0; p < kPageWidthPx; ++p)
    cell_last_px_[static_cast<std::size_t>(column_hi_[static_cast<std::size_t>(p)])] = p;
  for (std::size_t c = 1; c < cell_last_px_.size(); ++c)
    cell_last_px_[c] = std::max(cell_last_px_[c], cell_last_px_[c - 1]);
}

namespace {

// The pixels of one band of a page row that differ between now and was, one
// bit a pixel (bit k: pixel k of the band).
std::uint64_t BandDiffers(const std::uint8_t* now, const std::uint8_t* was) {
  static_assert(pc::GraphicsAdapter::kBandWidthPx == 64);
#if defined(__SSE2__)
  std::uint64_t same = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + 16 * k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(was + 16 * k));
    same |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))) << (16 * k);
  }
  return ~same;
#else
  std::uint64_t bits = 0;
  for (int k = 0; k < 8; ++k) {
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, now + 8 * k, 8);
    std::memcpy(&b, was + 8 * k, 8);
    std::uint64_t x = a ^ b;
    // A byte that differs becomes its low bit, the eight low bits one byte.
    x |= x >> 4;
    x |= x >> 2;
    x |= x >> 1;
    x &= 0x0101010101010101ull;
    bits |= ((x * 0x0102040810204080ull) >> 56) << (8 * k);
  }
  return bits;
#endif
}

// The bands of page rows y0 to y1 drawn on after generation since (all
// without drawn), compared: the pixels of each that differ ORed into differ
// (one word a band), the bands that differ copied from now into was when
// take. Returns the bands that differ.
unsigned CompareRows(const std::uint8_t* page, std::uint8_t* before, const std::uint64_t* drawn, std::uint64_t since,
                     int y0, int y1, std::uint64_t* differ, bool take) {
  constexpr int kBand = pc::GraphicsAdapter::kBandWidthPx, kBands = pc::GraphicsAdapter::kBands;
  unsigned any = 0;
  for (int y = y0; y <= y1; ++y) {
    const std::uint8_t* now = page + y * kPageWidthPx;
    std::uint8_t* was = before + y * kPageWidthPx;
    unsigned bands = (1u << kBands) - 1;
    if (drawn != nullptr) {
      bands = 0;
      for (int b = 0; b < kBands; ++b) bands |= static_cast<unsigned>(drawn[y * kBands + b] > since) << b;
    }
    for (; bands != 0; bands &= bands - 1) {
      const int b = std::countr_zero(bands), x0 = b * kBand;
      const std::uint64_t d = BandDiffers(now + x0, was + x0);
      if (d == 0) continue;
      differ[b] |= d;
      any |= 1u << b;
      if (take) std::memcpy(was + x0, now + x0, kBand);
    }
  }
  return any;
}

#if defined(OT_FRAME_AVX2)
// The same with 32-byte compares, where the processor has them.
__attribute__((target("avx2"))) unsigned CompareRowsAvx2(const std::uint8_t* page, std::uint8_t* before,
                                                         const std::uint64_t* drawn, std::uint64_t since, int y0,
                                                         int y1, std::uint64_t* differ, bool take) {
  constexpr int kBand = pc::GraphicsAdapter::kBandWidthPx, kBands = pc::GraphicsAdapter::kBands;
  static_assert(kBands == 10);
  // Unsigned compares as signed ones, the top bits flipped.
  const __m256i flip = _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ull));
  const __m256i after = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<long long>(since)), flip);
  unsigned any = 0;
  for (int y = y0; y <= y1; ++y) {
    const std::uint8_t* now = page + y * kPageWidthPx;
    std::uint8_t* was = before + y * kPageWidthPx;
    unsigned bands = (1u << kBands) - 1;
    if (drawn != nullptr) {
      const std::uint64_t* row = drawn + y * kBands;
      const __m256i g0 = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), flip);
      const __m256i g4 = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4)), flip);
      bands = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(g0, after)))) |
              static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(g4, after)))) << 4 |
              static_cast<unsigned>(row[8] > since) << 8 | static_cast<unsigned>(row[9] > since) << 9;
    }
    for (; bands != 0; bands &= bands - 1) {
      const int b = std::countr_zero(bands), x0 = b * kBand;
      const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now + x0));
      const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now + x0 + 32));
      const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(was + x0));
      const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(was + x0 + 32));
      const std::uint64_t same =
          static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a0, c0)))) |
          static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a1, c1)))) << 32;
      const std::uint64_t d = ~same;
      if (d == 0) continue;
      differ[b] |= d;
      any |= 1u << b;
      if (take) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(was + x0), a0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(was + x0 + 32), a1);
      }
    }
  }
  return any;
}
#endif

}  // namespace

void PagePresenter::MarkChangedCells(const std::uint8_t* page, std::uint8_t* before, const std::uint64_t* drawn,
                                     std::uint64_t since, bool take) {
  constexpr int kBand = pc::GraphicsAdapter::kBandWidthPx, kBands = pc::GraphicsAdapter::kBands;
  static_assert(kBand * kBands == kPageWidthPx && kBand == 64);
  const auto columns = static_cast<std::size_t>(layout_.columns);
  // Pixel rows that reach the same cell rows are one group: the pixels
  // that differ in any of its rows gathered a bit each, then each cell
  // such a pixel reaches is marked in those rows.
  std::array<std::uint64_t, kBands> differ{};
  unsigned differ_bands = 0;  // the words of differ set
  auto mark = [&](int r0, int r1) {
    int last = -1;  // the last cell marked
    for (; differ_bands != 0; differ_bands &= differ_bands - 1) {
      const int b = std::countr_zero(differ_bands);
      std::uint64_t d = differ[static_cast<std::size_t>(b)];
      differ[static_cast<std::size_t>(b)] = 0;
      while (d != 0) {
        // The pixels up to the last that reaches no cell after `last`
        // mark nothing new.
        if (last >= 0) {
          const int skip = cell_last_px_[static_cast<std::size_t>(last)] + 1 - b * kBand;
          if (skip >= kBand) break;
          if (skip > 0) d &= ~std::uint64_t{0} << skip;
          if (d == 0) break;
        }
        const auto px = static_cast<std::size_t>(b * kBand + std::countr_zero(d));
        const int c0 = std::max(column_lo_[px], last + 1), c1 = column_hi_[px];
        for (int r = r0; r <= r1; ++r)
          std::fill_n(changed_.data() + static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c0),
                      c1 - c0 + 1, std::uint8_t{1});
        last = std::max(last, c1);
        d &= d - 1;
      }
    }
  };
#if defined(OT_FRAME_AVX2)
  static const auto compare = __builtin_cpu_supports("avx2") ? CompareRowsAvx2 : CompareRows;
#else
  constexpr auto compare = CompareRows;
#endif
  // Each group of pixel rows compared at once (bands not drawn on since are
  // as they were), then marked.
  for (int y = 0; y < kPageHeightPx;) {
    const int r0 = row_lo_[static_cast<std::size_t>(y)], r1 = row_hi_[static_cast<std::size_t>(y)];
    int last = y;
    while (last + 1 < kPageHeightPx && row_lo_[static_cast<std::size_t>(last + 1)] == r0 &&
           row_hi_[static_cast<std::size_t>(last + 1)] == r1)
      ++last;
    differ_bands = compare(page, before, drawn, since, y, last, differ.data(), take);
    if (differ_bands != 0) mark(r0, r1);
    y = last + 1;
  }
}

void PagePresenter::RunsNearChangedCells(const std::vector<pc::TextRun>& runs, const std::vector<std::size_t>& shown,
                                         bool full, std::vector<std::size_t>& near) {
  near.clear();
  if (full) {
    near = shown;
    return;
  }
  // The first and last changed cell of each row.
  const auto columns = static_cast<std::size_t>(layout_.columns);
  changed_lo_.assign(static_cast<std::size_t>(layout_.rows), layout_.columns);
  changed_hi_.assign(static_cast<std::size_t>(layout_.rows), -1);
  for (int r = 0; r < layout_.rows; ++r) {
    const std::uint8_t* row = &changed_[static_cast<std::size_t>(r) * columns];
    const std::uint8_t* end = row + columns;
    const std::uint8_t* first = std::find_if(row, end, [](std::uint8_t v) { return v != 0; });
    if (first == end) continue;
    changed_lo_[static_cast<std::size_t>(r)] = static_cast<int>(first - row);
    int last = layout_.columns - 1;
    while (row[last] == 0) --last;
    changed_hi_[static_cast<std::size_t>(r)] = last;
  }
  // A run's glyph box, a page pixel wider on each side (the scaler looks
  // at the pixels beside a cell's), in cells, and one cell around.
  for (const std::size_t k : shown) {
    if (k >= runs.size()) continue;
    const pc::TextRun& run = runs[k];
    const auto px = [](int v, int size) { return static_cast<std::size_t>(std::clamp(v, 0, size - 1)); };
    const int c0 = std::max(0, column_lo_[px(run.x - 1, kPageWidthPx)] - 1);
    const int c1 = std::min(layout_.columns - 1, column_hi_[px(run.x + run.Width(), kPageWidthPx)] + 1);
    const int r0 = std::max(0, row_lo_[px(run.top - 1, kPageHeightPx)] - 1);
    const int r1 = std::min(layout_.rows - 1, row_hi_[px(run.top + run.Height(), kPageHeightPx)] + 1);
    bool hit = false;
    for (int r = r0; r <= r1 && !hit; ++r) {
      const auto ri = static_cast<std::size_t>(r);
      if (changed_hi_[ri] < c0 || changed_lo_[ri] > c1) continue;
      for (int c = std::max(c0, changed_lo_[ri]); c <= std::min(c1, changed_hi_[ri]) && !hit; ++c)
        hit = changed_[ri * columns + static_cast<std::size_t>(c)] != 0;
    }
    if (hit) near.push_back(k);
  }
}

void PagePresenter::NoteShownRuns(const std::vector<pc::TextRun>& runs, const std::vector<std::uint64_t>& ids,
                                  const std::vector<std::size_t>& shown, bool mark) {
  // The cells of each glyph row's ink, and of a page pixel beside it (the
  // scaler looks there too): the image differs there with and without the
  // run's glyphs. Of a run in the place of another, only the characters
  // that differ.
  auto touch = [&](const pc::TextRun& run, const pc::TextRun* other) {
    const auto px = [](int v, int size) { return static_cast<std::size_t>(std::clamp(v, 0, size - 1)); };
    const int n = run.scale;
    for (std::size_t i = 0; i < run.chars.size(); ++i) {
      if (other != nullptr && SameChar(run.chars[i], other->chars[i])) continue;
      const pc::Glyph8x8& g = run.chars[i].glyph;
      const int gx = run.x + static_cast<int>(i) * 8 * n;
      for (int row = 0; row < 8; ++row) {
        const unsigned bits = g[static_cast<std::size_t>(row)];
        if (bits == 0) continue;
        const int x0 = gx + std::countl_zero(static_cast<std::uint8_t>(bits)) * n;
        const int x1 = gx + (8 - std::countr_zero(static_cast<std::uint8_t>(bits))) * n - 1;
        const int y0 = run.top + row * n, y1 = y0 + n - 1;
        const int c0 = column_lo_[px(x0 - 1, kPageWidthPx)], c1 = column_hi_[px(x1 + 1, kPageWidthPx)];
        for (int r = row_lo_[px(y0 - 1, kPageHeightPx)]; r <= row_hi_[px(y1 + 1, kPageHeightPx)]; ++r)
          std::fill_n(&changed_[static_cast<std::size_t>(r * layout_.columns + c0)], c1 - c0 + 1, std::uint8_t{1});
      }
    }
  };
  // The runs shown now by id; a run shown before too is the one kept then.
  shown_order_.clear();
  for (const std::size_t k : shown)
    if (k < runs.size() && k < ids.size()) shown_order_.push_back({ids[k], k});
  std::sort(shown_order_.begin(), shown_order_.end());
  std::vector<ShownRun>& now = next_shown_runs_;
  now.clear();
  started_.clear();
  stopped_.clear();
  std::size_t j = 0;
  for (const auto& [id, k] : shown_order_) {
    while (j < shown_runs_.size() && shown_runs_[j].id < id) stopped_.push_back(j++);
    if (j < shown_runs_.size() && shown_runs_[j].id == id) {
      now.push_back(std::move(shown_runs_[j++]));
    } else {
      started_.push_back(now.size());
      now.push_back({id, runs[k]});
    }
  }
  while (j < shown_runs_.size()) stopped_.push_back(j++);
  // Of the others, one that took the place of one gone (a label drawn
  // again) differs from it only where their characters do.
  for (const std::size_t n : started_) {
    const pc::TextRun& p = now[n].run;
    const pc::TextRun* q = nullptr;
    for (std::size_t& o : stopped_) {
      if (o == kNoRun) continue;  // taken by another
      const pc::TextRun& r = shown_runs_[o].run;
      if (r.x == p.x && r.top == p.top && r.scale == p.scale && r.colour == p.colour &&
          r.chars.size() == p.chars.size()) {
        q = &r;
        o = kNoRun;
        break;
      }
    }
    if (mark) {
      touch(p, q);
      if (q != nullptr) touch(*q, &p);
    }
  }
  for (const std::size_t o : stopped_)
    if (mark && o != kNoRun) touch(shown_runs_[o].run, nullptr);
  shown_runs_.swap(now);
}

void PagePresenter::BlankArea(GraphicsSurface& surface, int area_columns, int area_rows) {
  const bool symbols = output_ == GraphicsOutput::Symbols;
  for (int r = 0; r < area_rows; ++r)
    for (int c = 0; c < area_columns; ++c)
      if (!symbols || !layout_.Contains(r, c)) surface.PutCell(r, c, U' ', kBlack, kBlack);
}

void PagePresenter::Present(const pc::Machine& machine, GraphicsSurface& surface) {
  const pc::GraphicsAdapter* graphics = machine.Graphics();
  if (graphics == nullptr) return;
  last_rects_.clear();
  if (!decided_) DecideOutput(surface);

  const int area_columns = surface.ColumnsCells(), area_rows = surface.RowsCells();
  const CellSizePx cell{surface.CellWidthPx(), surface.CellHeightPx()};
  const PictureLayout layout = FitPicture(output_, area_columns, area_rows, cell);
  if (layout.Empty()) return;
  std::array<std::uint8_t, 16> palette{};
  for (int r = 0; r < 16; ++r) palette[static_cast<std::size_t>(r)] = machine.PaletteRegister(r);
  const int visual = graphics->VisualPage();
  const std::uint64_t generation = graphics->PageGeneration(visual);

  const ColourDepth depth = surface.Depth();
  // Symbols draw the page's fine areas in dots: other areas, other cells.
  const std::vector<pc::PageRect>& fine = graphics->FineAreas(visual);
  bool full = invalid_ || !sent_valid_ || !(layout == sent_layout_) || palette != sent_palette_ ||
              area_columns != sent_columns_ || area_rows != sent_rows_ || depth != sent_depth_ ||
              (output_ == GraphicsOutput::Symbols && fine != sent_fine_);
  if (!full && generation == sent_generation_ && visual == sent_visual_) {
    last_encoded_ = 0;
    return;  // the page the terminal shows
  }
  // On 8 and 16 colours the terminal colours are chosen for the page, to
  // keep what meets apart; a new choice shows everything again.
  std::array<std::uint8_t, 16> chosen{};
  if (output_ == GraphicsOutput::Symbols && (depth == ColourDepth::Eight || depth == ColourDepth::Sixteen)) {
    const auto pixels = graphics->PagePixels(visual);
    const Meetings meetings = CountMeetings(std::vector<std::uint8_t>(pixels.begin(), pixels.end()));
    chosen = TerminalColoursFor(PaletteColours(palette), depth, &meetings, full ? nullptr : &sent_chosen_);
    if (chosen != sent_chosen_) full = true;
  }
  layout_ = layout;
  if (full) {
    colours_ = PaletteColours(palette);
    if (output_ == GraphicsOutput::Symbols) {
      // Cells in the terminal's colours: registers it shows alike are one.
      cell_colours_ = CellColoursFor(colours_, depth, chosen);
      same_ = SameColours(ShownColoursFor(colours_, depth, chosen));
    } else {
      cell_colours_ = colours_;
      same_ = SameColours(colours_);
      // Under a kitty image, which lies beneath the text, the terminal's
      // own background lets the picture show; over sixel the cell takes
      // the picture's colour there.
      for (std::size_t fg = 0; fg <= 16; ++fg)
        for (std::size_t bg = 0; bg <= 16; ++bg)
          sgr_cell_[fg * 17 + bg] =
              "\x1b[0;" + SgrColour(fg < 16 ? colours_[fg] : kBlack, true) +
              (output_ == GraphicsOutput::Kitty ? std::string(";49")
                                                : ';' + SgrColour(bg < 16 ? colours_[bg] : kBlack, false)) +
              'm';
    }
    PrepareCellMaps();
    BlankArea(surface, area_columns, area_rows);
  }
  const auto cells = static_cast<std::size_t>(layout_.columns) * static_cast<std::size_t>(layout_.rows);
  changed_.assign(cells, full ? 1 : 0);
  const auto pixels = graphics->PagePixels(visual);

  if (output_ == GraphicsOutput::Symbols) {
    page_.assign(pixels.begin(), pixels.end());
    PresentSymbols(*graphics, surface, full);
  } else {
    // An image smaller than the page loses pixel columns or rows, and the
    // 8 x 8 text with them: the text goes as the terminal's own characters
    // over the picture, its glyphs left out of the image.
    const bool overlay = layout_.width_px < kPageWidthPx || layout_.height_px < kPageHeightPx;
    // The text of this frame, in the buffers of the one before last.
    TextPlacement& text = next_text_;
    text.symbol.clear();
    text.colour.clear();
    text.shown.clear();
    const std::vector<pc::TextRun>* runs = nullptr;
    if (overlay) {
      runs = &graphics->TextRuns(visual);
      // A character a cell, each run from its place in the picture; where
      // the characters are wider than the page's, a run may reach into
      // the margin beside it.
      text = placer_.Place(*runs, area_columns, layout_.rows, {layout_.column, layout_.columns});
    }
    // The pages compared are the adapter's own; the glyphs are erased
    // afterwards, only where cells are encoded again.
    // The same page as last time: only where it was drawn on since.
    const std::uint64_t* drawn = !full && visual == sent_visual_ ? graphics->DrawnGenerations(visual).data() : nullptr;
    // page_ becomes the adapter's page: the one sent last with the bands
    // that differ taken while they are compared, or a copy.
    const bool take = drawn != nullptr && sent_.size() == pixels.size();
    if (!full) {
      MarkChangedCells(pixels.data(), sent_.data(), drawn, sent_generation_, take);
      // Where a character was and is no more, the image shows again.
      if (!text.symbol.empty() && sent_text_.symbol.size() == text.symbol.size()) {
        const auto span = static_cast<std::size_t>(layout_.columns);
        for (int r = 0; r < layout_.rows; ++r) {
          const auto row = static_cast<std::size_t>(r * area_columns + layout_.column);
          if (std::memcmp(&text.symbol[row], &sent_text_.symbol[row], span * sizeof(char32_t)) == 0) continue;
          for (int c = layout_.column; c < layout_.column + layout_.columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r * area_columns + c);
            if (sent_text_.symbol[i] != 0 && text.symbol[i] != sent_text_.symbol[i])
              changed_[static_cast<std::size_t>(r * layout_.columns + c - layout_.column)] = 1;
          }
        }
      }
    }
    // A run shown as characters is left out of the image, and one shown no
    // more is drawn in it again: the whole glyph box of a run that starts
    // or stops showing is encoded again, not only the cells of its
    // characters.
    if (overlay) {
      NoteShownRuns(*runs, graphics->TextRunIds(visual), text.shown, !full);
    } else {
      shown_runs_.clear();
    }
    if (take) {
      page_.swap(sent_);
    } else {
      page_.assign(pixels.begin(), pixels.end());
    }
    // Sixel sends the changed cells of each row; kitty replaces the image
    // of each changed row, iTerm2 of each band of changed rows.
    ChangedRects(output_ != GraphicsOutput::Sixel, last_rects_);
    std::vector<std::size_t>& erased = erased_;
    erased.clear();
    if (overlay) {
      // Every cell encoded counts as changed here: a run's glyphs must go
      // wherever the image is sent again.
      for (const CellRect& rect : last_rects_)
        for (int r = rect.row0; r < rect.row1; ++r)
          std::fill_n(&changed_[static_cast<std::size_t>(r * layout_.columns + rect.column0)],
                      rect.column1 - rect.column0, std::uint8_t{1});
      RunsNearChangedCells(*runs, text.shown, full, erased);
      EraseGlyphs(page_, *runs, erased);
    }
    PresentImage(surface, full, area_columns, area_rows);
    if (overlay || !sent_text_.symbol.empty()) SendText(surface, text, full, area_columns);
    std::swap(sent_text_, next_text_);
    // The adapter's page is what the next frame compares with.
    if (overlay) RestoreRuns(page_, pixels.data(), *runs, erased);
  }
  if (last_encoded_ > 0) ++encodings_;
  sent_.swap(page_);
  sent_valid_ = true;
  sent_palette_ = palette;
  sent_layout_ = layout_;
  sent_columns_ = area_columns;
  sent_rows_ = area_rows;
  sent_depth_ = depth;
  sent_chosen_ = chosen;
  sent_generation_ = generation;
  sent_visual_ = visual;
  sent_fine_ = fine;
  invalid_ = false;
}

void PagePresenter::PresentSymbols(const pc::GraphicsAdapter& graphics, GraphicsSurface& surface, bool full) {
  const auto& runs = graphics.TextRuns(graphics.VisualPage());
  TextPlacement& text = next_text_;
  text = placer_.Place(runs, layout_.columns, layout_.rows);
  EraseGlyphs(page_, runs, text.shown);
  const auto columns = static_cast<std::size_t>(layout_.columns);
  const std::size_t cells = changed_.size();
  if (full) {
    shown_.assign(cells, ShownCell{});
  } else {
    MarkChangedCells(page_.data(), sent_.data(), nullptr, 0, false);
    for (std::size_t i = 0; i < cells; ++i)
      if (text.symbol[i] != sent_text_.symbol[i] || text.colour[i] != sent_text_.colour[i]) changed_[i] = 1;
  }
  last_encoded_ = 0;
  const auto width = static_cast<std::size_t>(layout_.width_px);
  // The cells that lie wholly in a fine area (those on its edge keep
  // their line symbols for the frame around it).
  const auto& fine = graphics.FineAreas(graphics.VisualPage());
  std::uint16_t ground = 0;
  for (const pc::PageRect& a : fine)
    ground = static_cast<std::uint16_t>(ground | GroundColours(page_.data(), kPageWidthPx, a.x1, a.y1, a.x2, a.y2));
  auto in_fine = [&](int r, int k) {
    const int x0 = k * kPageWidthPx / layout_.columns, x1 = (k + 1) * kPageWidthPx / layout_.columns - 1;
    const int y0 = r * kPageHeightPx / layout_.rows, y1 = (r + 1) * kPageHeightPx / layout_.rows - 1;
    const int x = (x0 + x1) / 2, y = (y0 + y1) / 2;
    return std::any_of(fine.begin(), fine.end(),
                       [&](const pc::PageRect& a) { return x >= a.x1 && x <= a.x2 && y >= a.y1 && y <= a.y2; });
  };
  for (int r = 0; r < layout_.rows; ++r) {
    int c = 0;
    while (c < layout_.columns) {
      if (!changed_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)]) {
        ++c;
        continue;
      }
      // A run of changed cells is scaled at once.
      const int start = c;
      while (c < layout_.columns && changed_[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)]) ++c;
      scaler_.ScaleKeepingInk(page_.data(), kPageWidthPx, kPageHeightPx, kPageWidthPx, same_, layout_.width_px,
                              layout_.height_px, kSymbolSamples, kSymbolSamples, picture_,
                              CellRect{r, r + 1, start, c});
      for (int k = start; k < c; ++k) {
        const std::size_t i = static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(k);
        const std::uint8_t* samples = &picture_[static_cast<std::size_t>(r * kSymbolSamples) * width +
                                                static_cast<std::size_t>(k * kSymbolSamples)];
        SymbolCell cell = !fine.empty() && in_fine(r, k) ? ChooseDots(samples, layout_.width_px, ground)
                                                         : ChooseSymbol(samples, layout_.width_px);
        if (text.symbol[i] != 0) {
          // The character on the cell's paper; the line pixels around it
          // give way.
          cell = {text.symbol[i], same_[text.colour[i] & 15], cell.bg};
          std::array<int, 16> count{};
          for (int y = 0; y < kSymbolSamples; ++y)
            for (int x = 0; x < kSymbolSamples; ++x)
              ++count[samples[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] & 15];
          cell.bg = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
        }
        ++last_encoded_;
        ShownCell look{cell.symbol, cell_colours_[cell.fg], cell_colours_[cell.bg]};
        // A colour is sent only where it changes: a blank takes the
        // foreground of the cell sent before it, and a block whose
        // complement is a symbol too is drawn the other way round where
        // that keeps the colours as they are.
        if (look.symbol == U' ') look.fg = shown_[i].symbol == U' ' ? shown_[i].fg : last_fg_;
        const char32_t flipped = ComplementBlock(look.symbol);
        if (flipped != 0 && look.fg == last_bg_ && look.bg == last_fg_) look = {flipped, look.bg, look.fg};
        if (SameLook(shown_[i], look)) continue;
        surface.PutCell(layout_.row + r, layout_.column + k, look.symbol, look.fg, look.bg);
        shown_[i] = look;
        last_fg_ = look.fg;
        last_bg_ = look.bg;
      }
    }
  }
  std::swap(sent_text_, next_text_);
}

void PagePresenter::ChangedRects(bool rows_whole, std::vector<CellRect>& done) {
  // Per cell row the spans of changed cells (runs closer than a few cells
  // are one span: the cells between cost less than another image); then
  // spans of rows one after another whose ends lie within a cell or two
  // are one rectangle.
  constexpr int kJoinGap = 6, kNearEdge = 2;
  const auto columns = static_cast<std::size_t>(layout_.columns);
  std::vector<CellRect>&open = rects_open_, &spans = rects_spans_, &still = rects_still_;
  open.clear();
  done.clear();
  for (int r = 0; r < layout_.rows; ++r) {
    spans.clear();
    const std::uint8_t* row = &changed_[static_cast<std::size_t>(r) * columns];
    for (int c = 0; c < layout_.columns;) {
      if (!row[c]) {
        // Unchanged cells eight at a time.
        std::uint64_t eight = 0;
        if (c + 8 <= layout_.columns) std::memcpy(&eight, row + c, 8);
        c += c + 8 <= layout_.columns && eight == 0 ? 8 : 1;
        continue;
      }
      int end = c + 1;
      for (int k = end; k < layout_.columns && k < end + kJoinGap + 1; ++k)
        if (row[k]) end = k + 1;
      while (end < layout_.columns && row[end]) ++end;
      spans.push_back({r, r + 1, c, end});
      c = end;
    }
    if (rows_whole && !spans.empty()) spans.assign(1, {r, r + 1, 0, layout_.columns});
    still.clear();
    for (const CellRect& o : open) {
      const auto same = std::find_if(spans.begin(), spans.end(), [&](const CellRect& sp) {
        return std::abs(sp.column0 - o.column0) <= kNearEdge && std::abs(sp.column1 - o.column1) <= kNearEdge;
      });
      if (same != spans.end()) {
        still.push_back({o.row0, r + 1, std::min(o.column0, same->column0), std::max(o.column1, same->column1)});
        spans.erase(same);
      } else {
        done.push_back(o);
      }
    }
    still.insert(still.end(), spans.begin(), spans.end());
    open.swap(still);
  }
  done.insert(done.end(), open.begin(), open.end());
  std::sort(done.begin(), done.end(), [](const CellRect& x, const CellRect& y) {
    return std::tie(x.row0, x.column0) < std::tie(y.row0, y.column0);
  });
}

int PagePresenter::Paper(int r, int c) const {
  const int width = layout_.width_px, cell_w = layout_.cell_width_px, cell_h = layout_.cell_height_px;
  const int x0 = c * cell_w, y0 = r * cell_h;
  // Most cells are of one colour.
  const std::uint8_t* cell =
      &picture_[static_cast<std::size_t>(y0) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x0)];
  const std::uint64_t plain = std::uint64_t{cell[0]} * 0x0101010101010101ull;
  bool one = cell_w <= 64;
  for (int y = 0; y < cell_h && one; ++y) {
    const std::uint8_t* row = cell + static_cast<std::ptrdiff_t>(y) * width;
    int x = 0;
    for (; x + 8 <= cell_w && one; x += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, row + x, 8);
      one = eight == plain;
    }
    for (; x < cell_w && one; ++x) one = row[x] == cell[0];
  }
  if (one) return cell[0] & 15;
  // Counted in four tallies, so that pixels of one colour one after
  // another do not wait for each other.
  std::array<std::array<int, 16>, 4> tally{};
  for (int y = 0; y < cell_h; ++y) {
    const std::uint8_t* row = cell + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < cell_w; ++x) ++tally[static_cast<std::size_t>(x & 3)][row[x] & 15];
  }
  std::array<int, 16> count{};
  for (std::size_t k = 0; k < 16; ++k) count[k] = tally[0][k] + tally[1][k] + tally[2][k] + tally[3][k];
  return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
}

void PagePresenter::SendText(GraphicsSurface& surface, const TextPlacement& text, bool full, int area_columns) {
  // The characters that an image sent now covers, and those that changed,
  // go again after the images, with the cursor and colours saved and
  // restored around them (the screen library keeps its own idea of both).
  const auto area = static_cast<std::size_t>(area_columns) * static_cast<std::size_t>(layout_.rows);
  std::vector<std::uint8_t>& due_cell = cell_due_;
  due_cell.assign(area, full ? 1 : 0);
  std::vector<std::uint8_t>& row_due = row_due_;
  row_due.assign(static_cast<std::size_t>(layout_.rows), full ? 1 : 0);
  for (const CellRect& rect : last_rects_)
    for (int r = rect.row0; r < rect.row1; ++r) {
      row_due[static_cast<std::size_t>(r)] = 1;
      std::fill_n(&due_cell[static_cast<std::size_t>(r * area_columns + layout_.column + rect.column0)],
                  rect.column1 - rect.column0, std::uint8_t{1});
    }
  const bool had = !sent_text_.symbol.empty() && sent_text_.symbol.size() == text.symbol.size();
  for (int r = 0; r < layout_.rows && !text.symbol.empty(); ++r) {
    const std::size_t i = static_cast<std::size_t>(r * area_columns), n = static_cast<std::size_t>(area_columns);
    if (had && std::memcmp(&text.symbol[i], &sent_text_.symbol[i], n * sizeof(char32_t)) == 0 &&
        std::memcmp(&text.colour[i], &sent_text_.colour[i], n) == 0)
      continue;
    row_due[static_cast<std::size_t>(r)] = 1;
    for (std::size_t k = i; k < i + n; ++k)
      if (!had || text.symbol[k] != sent_text_.symbol[k] || text.colour[k] != sent_text_.colour[k]) due_cell[k] = 1;
  }
  // The colour most of a cell of the picture has, kept until the cell is
  // scaled again (16: the cell lies outside the picture).
  auto paper = [&](int r, int c) {
    if (c < layout_.column || c >= layout_.column + layout_.columns) return std::size_t{16};
    std::uint8_t& known = paper_[static_cast<std::size_t>(r * layout_.columns + c - layout_.column)];
    if (known == kPaperUnknown) known = static_cast<std::uint8_t>(Paper(r, c - layout_.column));
    return static_cast<std::size_t>(known);
  };
  // A character shown now, or one shown before that is gone where no image
  // covers it: under a kitty image, which lies under the text, and in the
  // margin beside the picture, a blank takes its place.
  const bool kitty = output_ == GraphicsOutput::Kitty;
  auto shows = [&](std::size_t i) { return !text.symbol.empty() && text.symbol[i] != 0; };
  auto gone_shows = [&](std::size_t i) {
    if (!had || sent_text_.symbol[i] == 0) return false;
    const int c = static_cast<int>(i % static_cast<std::size_t>(area_columns));
    return kitty || c < layout_.column || c >= layout_.column + layout_.columns;
  };
  auto due = [&](std::size_t i) { return due_cell[i] != 0 && (shows(i) || gone_shows(i)); };
  // Whether none of the eight cells from i is due.
  auto none_of_eight = [&](std::size_t i) {
    std::uint64_t any = 0;
    std::memcpy(&any, &due_cell[i], 8);
    return any == 0;
  };
  for (int r = 0; r < layout_.rows; ++r) {
    if (!row_due[static_cast<std::size_t>(r)]) continue;
    const auto row = static_cast<std::size_t>(r * area_columns);
    int c = 0;
    while (c < area_columns) {
      if (c + 8 <= area_columns && none_of_eight(row + static_cast<std::size_t>(c))) {
        c += 8;
        continue;
      }
      if (!due(row + static_cast<std::size_t>(c))) {
        ++c;
        continue;
      }
      // From this cell to the last due one, through characters that are
      // not due (sent again as they are, cheaper than another string).
      const int start = c;
      int end = c + 1;
      for (int k = end; k < area_columns; ++k) {
        const std::size_t at = row + static_cast<std::size_t>(k);
        if (due(at)) {
          end = k + 1;
        } else if (!shows(at)) {
          break;
        }
      }
      // Each character takes its colours where they change (at most 24
      // bytes) and itself (at most 4), written straight into the string.
      std::string bytes(4 + static_cast<std::size_t>(end - start) * 28, '\0');
      char* out = bytes.data();
      *out++ = '\x1b';
      *out++ = '7';
      const std::string* colours = nullptr;
      for (; c < end; ++c) {
        const std::size_t k = row + static_cast<std::size_t>(c);
        const bool here = shows(k);
        const std::size_t fg = here ? text.colour[k] & 15 : 16;
        const std::string& sgr = sgr_cell_[fg * 17 + (kitty ? 0 : paper(r, c))];
        if (&sgr != colours) out = std::copy(sgr.begin(), sgr.end(), out);
        colours = &sgr;
        const char32_t ch = here ? text.symbol[k] : U' ';
        if (ch < 0x80) {
          *out++ = static_cast<char>(ch);
        } else {
          utf8_.clear();
          AppendUtf8(utf8_, ch);
          out = std::copy(utf8_.begin(), utf8_.end(), out);
        }
      }
      *out++ = '\x1b';
      *out++ = '8';
      bytes.resize(static_cast<std::size_t>(out - bytes.data()));
      surface.SendAfterUpdate(layout_.row + r, start, std::move(bytes));
    }
  }
}

void PagePresenter::PresentImage(GraphicsSurface& surface, bool full, int area_columns, int area_rows) {
  const int width = layout_.width_px;
  const int cell_h = layout_.cell_height_px, cell_w = layout_.cell_width_px;
  last_encoded_ = 0;
  const auto cells = static_cast<std::size_t>(layout_.rows) * static_cast<std::size_t>(layout_.columns);
  if (full || paper_.size() != cells) paper_.assign(cells, kPaperUnknown);
  for (const CellRect& rect : last_rects_)
    for (int r = rect.row0; r < rect.row1; ++r)
      std::fill_n(&paper_[static_cast<std::size_t>(r * layout_.columns + rect.column0)], rect.column1 - rect.column0,
                  kPaperUnknown);
  if (full && output_ == GraphicsOutput::Kitty) {
    // What was shown goes, and black lies under the whole area.
    surface.SendAfterUpdate(0, 0, kKittyDeleteAll + KittyBackdrop(kKittyBackdropId, area_columns, area_rows));
  }
  for (const CellRect& rect : last_rects_) {
    scaler_.ScaleKeepingInk(page_.data(), kPageWidthPx, kPageHeightPx, kPageWidthPx, same_, layout_.width_px,
                            layout_.height_px, cell_w, cell_h, picture_, rect);
    last_encoded_ +=
        static_cast<std::size_t>(rect.row1 - rect.row0) * static_cast<std::size_t>(rect.column1 - rect.column0);
    const auto at = [&](int r, int c) {
      return &picture_[static_cast<std::size_t>(r * cell_h) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(c * cell_w)];
    };
    switch (output_) {
      case GraphicsOutput::Sixel: {
        // In tiles of whole cells no larger than a terminal takes.
        const int tile_columns = std::max(1, kSixelMaxSidePx / cell_w);
        const int tile_rows = std::max(1, kSixelMaxSidePx / cell_h);
        for (int tr = rect.row0; tr < rect.row1; tr += tile_rows) {
          for (int tc = rect.column0; tc < rect.column1; tc += tile_columns) {
            const int tile_h = std::min(tile_rows, rect.row1 - tr), tile_w = std::min(tile_columns, rect.column1 - tc);
            surface.SendAfterUpdate(layout_.row + tr, layout_.column + tc,
                                    sixel_.Encode(at(tr, tc), tile_w * cell_w, tile_h * cell_h, width, colours_));
          }
        }
        break;
      }
      case GraphicsOutput::Kitty:
        // One image per cell row, so that a changed row replaces its own.
        for (int k = rect.row0; k < rect.row1; ++k) {
          surface.SendAfterUpdate(
              layout_.row + k, layout_.column,
              KittyImage(kKittyFirstImageId + k, IndexedPngBytes(width, cell_h, at(k, 0), width, colours_),
                         layout_.columns));
        }
        break;
      case GraphicsOutput::Iterm2:
        surface.SendAfterUpdate(
            layout_.row + rect.row0, layout_.column,
            Iterm2Image(IndexedPngBytes(width, (rect.row1 - rect.row0) * cell_h, at(rect.row0, 0), width, colours_),
                        layout_.columns, rect.row1 - rect.row0));
        break;
      case GraphicsOutput::Symbols:
        break;
    }
  }
}

}  // namespace host
