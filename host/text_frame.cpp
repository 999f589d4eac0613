/*
 * Compares the machine's text page in video memory with the cells sent last time and hands the
 * sink the runs that differ. Draw first has BuildStyles turn the palette into 256 ready styles,
 * one per attribute byte, so that the cell loop only looks them up. StyleOf takes its pair numbers
 * from PairTable, which defines a pair on the sink before handing it out for the first time.
 * styles_valid_ and valid_ tell whether the styles and the remembered cells still hold; rebuilding
 * the styles also forces a full repaint, because pair numbers may then stand for other colours.
 */
#include "host/text_frame.h"

#include <algorithm>
#include <limits>

namespace host {

namespace {

// Eight-colour terminals: pair 0 is white on black, and the pair of white
// on black's place in the fg * 8 + bg order takes black on black.
constexpr int kEightPairZeroFg = 7, kEightPairZeroBg = 0;

// Swaps indices 0 and 56 and keeps the rest, so the 64 combinations still get 64 different pairs:
// white on black, 7 * 8 + 0 = 56, gives 0, and black on black gives 56.
int EightPair(int fg, int bg) {
  const int index = fg * 8 + bg;
  constexpr int zero = kEightPairZeroFg * 8 + kEightPairZeroBg;
  if (index == zero) return 0;
  if (index == 0) return zero;
  return index;
}

// Both halves pass through uint32_t, so a negative bg cannot spread its sign bits over the half
// that holds fg.
std::uint64_t Key(int fg, int bg) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(fg)) << 32) | static_cast<std::uint32_t>(bg);
}

}  // namespace

PairTable::PairTable(ColourDepth depth, int terminal_pairs)
    : depth_(depth),
      terminal_pairs_(terminal_pairs),
      fixed_eight_(depth == ColourDepth::Eight && terminal_pairs >= 64) {
  Reset();
}

void PairTable::Reset() {
  pairs_.clear();
  defined_.assign(static_cast<std::size_t>(std::max(terminal_pairs_, 1)), {-1, -1});
  next_ = 1;
  fixed_defined_ = false;
}

// Counting starts at pair 1, so with 256 pairs even an empty table is short of 256 (1 + 256 >
// 256); it takes 257 to hold a full set.
bool PairTable::Short(int count) const { return !fixed_eight_ && next_ + count > terminal_pairs_; }

std::pair<int, int> PairTable::ColoursOf(int pair) const {
  if (pair < 0 || static_cast<std::size_t>(pair) >= defined_.size()) return {-1, -1};
  return defined_[static_cast<std::size_t>(pair)];
}

pc::Rgb PairTable::RgbOf(int colour) const {
  if (depth_ == ColourDepth::Direct) {
    return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour)};
  }
  return TerminalColourRgb(colour);
}

// Pair 0 is not compared and comes back only when no other pair is defined. Among equal distances
// the lowest number wins.
int PairTable::Nearest(int fg, int bg) const {
  const pc::Rgb f = RgbOf(fg), b = RgbOf(bg);
  int best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (std::size_t p = 1; p < defined_.size(); ++p) {
    const auto [pf, pb] = defined_[p];
    if (pf < 0) continue;
    const long d = SquaredDistance(f, RgbOf(pf)) + static_cast<long>(SquaredDistance(b, RgbOf(pb)));
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<int>(p);
    }
  }
  return best;
}

int PairTable::PairFor(int fg, int bg, TextFrameSink& sink) {
  if (fixed_eight_) {
    if (!fixed_defined_) {
      fixed_defined_ = true;
      for (int f = 0; f < 8; ++f) {
        for (int b = 0; b < 8; ++b) {
          const int p = EightPair(f, b);
          sink.DefinePair(p, f, b);
          defined_[static_cast<std::size_t>(p)] = {f, b};
        }
      }
    }
    return EightPair(fg & 7, bg & 7);
  }
  const auto it = pairs_.find(Key(fg, bg));
  if (it != pairs_.end()) return it->second;
  // The substitute is not entered in pairs_, which holds exact matches only, so the search runs
  // again for the same colours.
  if (next_ >= terminal_pairs_) return Nearest(fg, bg);
  const int pair = next_++;
  sink.DefinePair(pair, fg, bg);
  defined_[static_cast<std::size_t>(pair)] = {fg, bg};
  pairs_.emplace(Key(fg, bg), pair);
  return pair;
}

// depth_ is declared before pairs_ and so initialised first; the pair table depends on that to see
// the depth already lowered to Mono.
TextFrame::TextFrame(ColourDepth depth, int terminal_pairs, const std::array<char32_t, 256>& glyphs)
    : depth_(terminal_pairs < 2 ? ColourDepth::Mono : depth), pairs_(depth_, terminal_pairs), glyphs_(glyphs) {}

CellStyle TextFrame::StyleOf(pc::Rgb fg, pc::Rgb bg, TextFrameSink& sink) {
  CellStyle style;
  if (depth_ == ColourDepth::Mono) {
    style.reverse = Luma(bg) > Luma(fg);
    return style;
  }
  const TermCell t = CellTermColours(fg, bg, depth_);
  style.bold = t.fg.bold;
  style.pair = pairs_.PairFor(t.fg.number, t.bg.number, sink);
  return style;
}

void TextFrame::BuildStyles(const std::array<std::uint8_t, 16>& palette, TextFrameSink& sink) {
  // A fresh table may need up to 256 new pairs; start over before the
  // terminal runs out of them.
  if (pairs_.Short(256)) pairs_.Reset();
  for (int a = 0; a < 256; ++a) {
    const CellColours c = host::ColoursOf(static_cast<std::uint8_t>(a), palette);
    styles_[static_cast<std::size_t>(a)] = StyleOf(c.fg, c.bg, sink);
  }
  styles_palette_ = palette;
  styles_valid_ = true;
}

void TextFrame::Draw(const pc::Machine& machine, int rows, int columns, TextFrameSink& sink) {
  rows = std::max(0, std::min(machine.Rows(), rows));
  // 80 is also the size of the now and run arrays below; raising one means raising the others.
  columns = std::max(0, std::min({machine.Columns(), 80, columns}));
  std::array<std::uint8_t, 16> palette;
  for (int r = 0; r < 16; ++r) palette[static_cast<std::size_t>(r)] = machine.PaletteRegister(r);
  if (!styles_valid_ || palette != styles_palette_) {
    BuildStyles(palette, sink);
    // frame_ remembers characters and attributes, not colours, so the comparison below would miss
    // a palette change.
    valid_ = false;
  }
  if (!valid_ || rows != rows_ || columns != columns_) {
    // The whole terminal, also beyond the machine's screen, is repainted.
    sink.Erase();
    frame_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0);
    rows_ = rows;
    columns_ = columns;
    valid_ = false;
  }
  // The page is read as the adapter reads it: straight from video memory.
  const std::uint8_t* vram = machine.VideoMemory();
  const std::size_t page_offset = machine.PageOffset(machine.ActivePage());
  const int stride = machine.Columns();
  std::array<std::uint16_t, 80> now;
  std::array<TextCell, 80> run;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Offsets wrap at the end of video memory, for the attribute byte separately from the
      // character byte.
      const std::size_t o =
          (page_offset + static_cast<std::size_t>(r * stride + c) * 2) % pc::Machine::kVideoMemorySize;
      now[static_cast<std::size_t>(c)] =
          static_cast<std::uint16_t>(vram[o] | (vram[(o + 1) % pc::Machine::kVideoMemorySize] << 8));
    }
    std::uint16_t* last = &frame_[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns)];
    if (valid_ && std::equal(now.begin(), now.begin() + columns, last)) continue;
    int c = 0;
    while (c < columns) {
      if (valid_ && last[c] == now[static_cast<std::size_t>(c)]) {
        ++c;
        continue;
      }
      // A run of changed cells goes out in one piece.
      const int start = c;
      std::size_t n = 0;
      // On an invalid frame no cell counts as unchanged, so a whole row goes out as one run.
      while (c < columns && !(valid_ && last[c] == now[static_cast<std::size_t>(c)])) {
        const std::uint16_t v = now[static_cast<std::size_t>(c)];
        last[c] = v;
        run[n++] = {glyphs_[v & 0xFF], styles_[static_cast<std::size_t>(v >> 8)]};
        ++c;
      }
      sink.PutRun(r, start, std::span<const TextCell>(run.data(), n));
    }
  }
  valid_ = true;
}

std::vector<std::string> TooSmallMessage(const std::string& program, int required_columns, int required_rows,
                                         int columns, int rows) {
  const std::string text = program + " needs a terminal of at least " + std::to_string(required_columns) + " x " +
                           std::to_string(required_rows) + " cells; this one is " + std::to_string(columns) + " x " +
                           std::to_string(rows) + ". Please enlarge it.";
  std::vector<std::string> lines;
  std::size_t at = 0;
  // A width of at least 1 makes each pass take some text, so the loop ends even for zero columns.
  const auto width = static_cast<std::size_t>(std::max(columns, 1));
  while (at < text.size() && static_cast<int>(lines.size()) < rows) {
    std::size_t len = std::min(width, text.size() - at);
    if (at + len < text.size()) {
      // Searching from at + len accepts a space just past the width: "ab cd" at width 2 gives "ab"
      // and "cd". A word longer than the line finds no space after at and is cut at the width.
      const std::size_t space = text.rfind(' ', at + len);
      if (space != std::string::npos && space > at) len = space - at;
    }
    lines.push_back(text.substr(at, len));
    at += len;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}

}  // namespace host
