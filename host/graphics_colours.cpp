/*
 * Turns sixteen palette registers into RGB colours and, at depths of 8 or 16 ANSI colours, picks
 * the ANSI colour that stands for each register. The pick starts from the nearest colour in looks;
 * given the counts of which registers touch on a page, a search then gives up nearness where that
 * keeps touching registers apart. The resulting indexes are turned back into RGB through one of
 * two colour tables. No state is kept between calls: an earlier choice comes in from the caller.
 */
#include "host/graphics_colours.h"

namespace host {

std::array<pc::Rgb, 16> PaletteColours(const std::array<std::uint8_t, 16>& registers) {
  std::array<pc::Rgb, 16> colours{};
  // Only the low six bits select a colour, so a register value of 64 gives the same colour as 0.
  for (std::size_t i = 0; i < 16; ++i) colours[i] = pc::EgaColour(registers[i] & 63);
  return colours;
}

namespace {

// The register's colour as the nearest of the terminal's first `count`
// ANSI colours, by what they look like.
std::size_t NearestTerminalColour(pc::Rgb c, std::size_t count) {
  std::size_t best = 0;
  for (std::size_t k = 1; k < count; ++k)
    if (SquaredDistance(c, kTerminalAnsiColours[k]) < SquaredDistance(c, kTerminalAnsiColours[best])) best = k;
  return best;
}

// Zero means the depth needs no reduction to ANSI colours; callers test for it before using the
// count.
std::size_t AnsiCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Sixteen:
      return 16;
    case ColourDepth::Eight:
    case ColourDepth::Mono:
      return 8;
    case ColourDepth::Palette256:
    case ColourDepth::Direct:
      break;
  }
  return 0;
}

}  // namespace

Meetings CountMeetings(const std::vector<std::uint8_t>& page) {
  Meetings m;
  constexpr int kW = 640, kH = 350;
  // A page that is too short gives the initial counts rather than a read past its end.
  if (page.size() < static_cast<std::size_t>(kW * kH)) return m;
  auto meet = [&](std::uint8_t a, std::uint8_t b) {
    a &= 15;
    b &= 15;
    if (a == b) return;
    // The smaller register goes first, so both orders share one counter: 3 beside 9 and 9 beside 3
    // both count at 3 * 16 + 9 = 57.
    ++m.pairs[static_cast<std::size_t>(a < b ? a * 16 + b : b * 16 + a)];
  };
  for (int y = 0; y < kH; ++y) {
    const std::uint8_t* row = &page[static_cast<std::size_t>(y * kW)];
    const std::uint8_t* below = y + 1 < kH ? row + kW : nullptr;
    for (int x = 0; x < kW; ++x) {
      ++m.pixels[row[x] & 15];
      // Looking only right and down counts each pair of neighbouring pixels once.
      if (x + 1 < kW && row[x] != row[x + 1]) meet(row[x], row[x + 1]);
      if (below != nullptr && row[x] != below[x]) meet(row[x], below[x]);
    }
  }
  return m;
}

namespace {

// How well a choice shows a page: meetings kept visible first (each pair
// of registers that meets counts, and more so the more it meets), then
// nearness in looks, weighed by the pixels of each register (a few lines
// take another hue sooner than a whole panel).
struct Score {
  long long visible = 0;   // pairs kept apart, weighted
  long long distance = 0;  // squared distances of the registers times their pixels
  // Distance compares the other way round, because of two equally visible choices the one with the
  // smaller distance is better.
  bool operator<(const Score& o) const { return visible != o.visible ? visible < o.visible : distance > o.distance; }
};

Score ScoreOf(const std::array<std::uint8_t, 16>& choice, const std::array<pc::Rgb, 16>& colours,
              const std::array<std::uint8_t, 16>& same, const Meetings& m) {
  Score s;
  for (int a = 0; a < 16; ++a) {
    if (m.pixels[static_cast<std::size_t>(a)] == 0) continue;
    s.distance += static_cast<long long>(SquaredDistance(colours[static_cast<std::size_t>(a)],
                                                         kTerminalAnsiColours[choice[static_cast<std::size_t>(a)]])) *
                  m.pixels[static_cast<std::size_t>(a)];
    for (int b = a + 1; b < 16; ++b) {
      const std::uint32_t n = m.Between(a, b);
      // Registers of one and the same colour have no visible border to lose, so they earn nothing.
      if (n == 0 || same[static_cast<std::size_t>(a)] == same[static_cast<std::size_t>(b)]) continue;
      if (AnsiApart(choice[static_cast<std::size_t>(a)], choice[static_cast<std::size_t>(b)]))
        s.visible += 1'000'000 + n;
    }
  }
  return s;
}

}  // namespace

std::array<std::uint8_t, 16> TerminalColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth,
                                                const Meetings* meetings,
                                                const std::array<std::uint8_t, 16>* previous) {
  std::array<std::uint8_t, 16> choice{};
  const std::size_t count = AnsiCount(depth);
  if (count == 0) return choice;
  for (std::size_t i = 0; i < 16; ++i) choice[i] = static_cast<std::uint8_t>(NearestTerminalColour(colours[i], count));
  if (meetings == nullptr) return choice;
  const std::array<std::uint8_t, 16> same = SameColours(colours);
  // From the nearest colours, change one register's colour (with those of
  // its colour) at a time, each time the change that shows the page best,
  // while one shows it better.
  Score best = ScoreOf(choice, colours, same, *meetings);
  // Each pass takes at most one change, and a pass that finds no better score ends the search; the
  // limit bounds the work.
  for (int pass = 0; pass < 32; ++pass) {
    std::array<std::uint8_t, 16> step = choice;
    Score step_score = best;
    for (std::size_t r = 0; r < 16; ++r) {
      // The first register of each colour stands for its whole group, which keeps equal colours
      // equal in the choice.
      if (same[r] != r || meetings->pixels[r] == 0) continue;
      for (std::size_t k = 0; k < count; ++k) {
        if (k == choice[r]) continue;
        std::array<std::uint8_t, 16> trial = choice;
        for (std::size_t i = 0; i < 16; ++i)
          if (same[i] == r) trial[i] = static_cast<std::uint8_t>(k);
        const Score s = ScoreOf(trial, colours, same, *meetings);
        if (step_score < s) {
          step_score = s;
          step = trial;
        }
      }
    }
    if (!(best < step_score)) break;
    best = step_score;
    choice = step;
  }
  if (previous != nullptr) {
    bool fits = true;
    for (std::size_t i = 0; i < 16; ++i) fits = fits && (*previous)[i] < count;
    // The previous choice stays if it keeps the meetings as visible as the new one, even when its
    // colours are less near. An index beyond this depth's count, such as 12 where there are 8,
    // rules it out.
    if (fits && !(ScoreOf(*previous, colours, same, *meetings).visible < best.visible)) return *previous;
  }
  return choice;
}

std::array<pc::Rgb, 16> ShownColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth,
                                        const std::array<std::uint8_t, 16>& chosen) {
  if (AnsiCount(depth) == 0) return colours;
  std::array<pc::Rgb, 16> shown{};
  for (std::size_t i = 0; i < 16; ++i) shown[i] = kTerminalAnsiColours[chosen[i] & 15];
  return shown;
}

std::array<pc::Rgb, 16> CellColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth,
                                       const std::array<std::uint8_t, 16>& chosen) {
  if (AnsiCount(depth) == 0) return colours;
  std::array<pc::Rgb, 16> cell{};
  for (std::size_t i = 0; i < 16; ++i) cell[i] = kAnsiColours[chosen[i] & 15];
  return cell;
}

std::array<pc::Rgb, 16> ShownColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth) {
  return ShownColoursFor(colours, depth, TerminalColoursFor(colours, depth));
}

std::array<pc::Rgb, 16> CellColoursFor(const std::array<pc::Rgb, 16>& colours, ColourDepth depth) {
  return CellColoursFor(colours, depth, TerminalColoursFor(colours, depth));
}

std::array<std::uint8_t, 16> SameColours(const std::array<pc::Rgb, 16>& colours) {
  std::array<std::uint8_t, 16> same{};
  for (std::size_t i = 0; i < 16; ++i) {
    // The search stops at i at the latest, so each entry is the lowest register with that colour:
    // if 2 and 5 are the first two alike, both get 2.
    std::size_t j = 0;
    while (!(colours[j] == colours[i])) ++j;
    same[i] = static_cast<std::uint8_t>(j);
  }
  return same;
}

}  // namespace host
