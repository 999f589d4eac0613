#include "host/graphics_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/graphics_fit.h"
#include "host/terminal_cp437.h"

namespace host {

bool SameChar(const pc::TextRunChar& a, const pc::TextRunChar& b) {
  return a.code == b.code && a.unicode == b.unicode && a.glyph == b.glyph;
}

// Whether two runs of one size hold the same characters: SameChar for
// each, its fields compared without a branch.
static bool SameChars(const pc::TextRun& a, const pc::TextRun& b) {
  std::uint64_t differ = 0;
  for (std::size_t i = 0; i < a.chars.size(); ++i) {
    const pc::TextRunChar& x = a.chars[i];
    const pc::TextRunChar& y = b.chars[i];
    std::uint64_t gx = 0, gy = 0;
    std::memcpy(&gx, x.glyph.data(), 8);
    std::memcpy(&gy, y.glyph.data(), 8);
    differ |=
        (gx ^ gy) | static_cast<std::uint64_t>(x.code ^ y.code) | static_cast<std::uint64_t>(x.unicode ^ y.unicode);
  }
  return differ == 0;
}

// SameChars, the characters compared as bytes first, padding included:
// the same bytes are the same characters (the common case), other bytes
// may be too.
static bool SameCharsOrBytes(const pc::TextRun& a, const pc::TextRun& b) {
  return a.chars.empty() ||
         std::memcmp(a.chars.data(), b.chars.data(), a.chars.size() * sizeof(pc::TextRunChar)) == 0 || SameChars(a, b);
}

// The same text in the same place, drawn in the same colour.
static bool SameRun(const pc::TextRun& x, const pc::TextRun& y) {
  return x.x == y.x && x.top == y.top && x.scale == y.scale && x.colour == y.colour &&
         x.chars.size() == y.chars.size() && SameCharsOrBytes(x, y);
}

bool SameRuns(const std::vector<pc::TextRun>& a, const std::vector<pc::TextRun>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!SameRun(a[k], b[k])) return false;
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t RunCharacter(const pc::TextRunChar& c) { return c.unicode != 0 ? c.unicode : kCp437[c.code]; }

namespace {

// Per glyph row: 0xFF in each byte of a pixel it sets, bit 7 the first
// byte (the leftmost pixel, first in memory).
constexpr std::array<std::uint64_t, 256> kBytesOf = [] {
  std::array<std::uint64_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i)
    for (int col = 0; col < 8; ++col)
      if (i & (0x80u >> col)) t[i] |= std::uint64_t{0xFF} << (8 * col);
  return t;
}();

// How far a run may move right along its row, at least.
constexpr int kMostShift = 12;
// The widest gap between two runs of a row that is filled with blanks.
constexpr int kBandGap = 3;

int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

bool BlankGlyph(const pc::Glyph8x8& g) {
  static_assert(sizeof(g) == 8);
  std::uint64_t v = 0;
  std::memcpy(&v, g.data(), 8);
  return v == 0;
}

// Adds the glyph pixels of each glyph row of the chars to bits_in_row: the
// bits of a row counted in its byte, eight rows at once.
void AddBitsInRows(const std::vector<pc::TextRunChar>& chars, std::array<int, 8>& bits_in_row) {
  constexpr std::uint64_t k55 = 0x5555555555555555ull, k33 = 0x3333333333333333ull, k0F = 0x0F0F0F0F0F0F0F0Full;
  std::uint64_t sum = 0;  // per byte, at most 8 a glyph: 31 glyphs fit
  int in_sum = 0;
  auto spill = [&] {
    for (std::size_t row = 0; row < 8; ++row) {
      const std::size_t byte = std::endian::native == std::endian::little ? row : 7 - row;
      bits_in_row[row] += static_cast<int>((sum >> (8 * byte)) & 0xFF);
    }
    sum = 0;
    in_sum = 0;
  };
  for (const pc::TextRunChar& c : chars) {
    std::uint64_t v = 0;
    std::memcpy(&v, c.glyph.data(), 8);
    v -= (v >> 1) & k55;
    v = (v & k33) + ((v >> 2) & k33);
    sum += (v + (v >> 4)) & k0F;
    if (++in_sum == 31) spill();
  }
  spill();
}

// Whether any of n cells flagged in `a` is flagged in `b` too.
bool AnyBoth(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if ((x & y) != 0) return true;
  }
  for (; i < n; ++i)
    if (a[i] & b[i]) return true;
  return false;
}

// Runs side by side on one line (the same top, at most a character apart:
// a quote, a glyph drawn on its own, the rest of the line) are one line,
// placed together; the gap is a blank.
struct Line {
  pc::TextRun run;                    // the chars of all, colour unused
  std::vector<std::uint8_t> colours;  // per char
  std::vector<std::size_t> members;   // the runs it is made of
  // Its pixel rows (top and scale), numbered in the order they first
  // appear among the lines.
  std::size_t group = 0;
  std::size_t made = 0;  // its place among the lines as they were made
  // Taken from the last lines: where it was there, and how many runs it
  // was made of; else kNotLast. kMovedOut: one of the last lines, moved.
  std::size_t last = 0, last_members = 0;
};
constexpr std::size_t kNotLast = static_cast<std::size_t>(-1), kMovedOut = kNotLast - 1;

// The cell row holding most of the glyph pixels of the runs drawn from pixel
// row `top` at `scale` (bits_in_row: their pixels per glyph row); -2 when
// they have none. weight: scratch.
int BestRow(int top, int n, const std::array<int, 8>& bits_in_row, int rows, std::vector<int>& weight) {
  const auto cell_row = [&](int y) { return std::clamp(y * rows / kPageHeightPx, 0, rows - 1); };
  // Only the cell rows from that of the first pixel row to that of the
  // last get any.
  const int first = cell_row(top);
  weight.assign(static_cast<std::size_t>(cell_row(top + 8 * n - 1) - first + 1), 0);
  for (int row = 0; row < 8; ++row) {
    for (int a = 0; a < n; ++a) {
      const int r = cell_row(top + row * n + a);
      weight[static_cast<std::size_t>(r - first)] += bits_in_row[static_cast<std::size_t>(row)] * n;
    }
  }
  const auto most = std::max_element(weight.begin(), weight.end());
  return *most == 0 ? -2 : first + static_cast<int>(most - weight.begin());
}

// Joins run k, r, to line l where it is beside it on the page, a
// character apart at most; false where it is not.
bool JoinRun(Line& l, const pc::TextRun& r, std::size_t k) {
  const pc::TextRun& q = l.run;
  const int step = 8 * r.scale;
  const int gap_after = r.x - (q.x + q.Width()), gap_before = q.x - (r.x + r.Width());
  const bool after = gap_after == 0 || gap_after == step, before = gap_before == 0 || gap_before == step;
  if (!after && !before) return false;
  pc::TextRunChar space{};
  space.code = ' ';
  std::vector<pc::TextRunChar>& chars = l.run.chars;
  if (after) {
    if (gap_after == step) {
      chars.push_back(space);
      l.colours.push_back(r.colour);
    }
    chars.insert(chars.end(), r.chars.begin(), r.chars.end());
    l.colours.insert(l.colours.end(), r.chars.size(), r.colour);
  } else {
    // The run, and the blank between, go in front.
    const std::size_t add = r.chars.size() + (gap_before == step ? 1 : 0);
    chars.insert(chars.begin(), add, space);
    std::copy(r.chars.begin(), r.chars.end(), chars.begin());
    l.colours.insert(l.colours.begin(), add, r.colour);
    l.run.x = r.x;
  }
  l.members.push_back(k);
  return true;
}

// Line l begun with run k, r.
void StartLine(Line& l, const pc::TextRun& r, std::size_t k, std::size_t group) {
  l.group = group;
  l.run.x = r.x;
  l.run.top = r.top;
  l.run.scale = r.scale;
  l.run.colour = r.colour;
  l.run.chars.assign(r.chars.begin(), r.chars.end());
  l.colours.assign(r.chars.size(), r.colour);
  l.members.assign(1, k);
  l.last = kNotLast;
}

// The lines go into `lines`, whose elements' storage is used again;
// `places` and `last_made`: scratch. Returns the number of groups.
//
// The first `same` runs are those the lines `last` were made of: the lines
// they began are taken from there, as they were after them (a line with
// none of the later runs as it is, moved).
std::size_t JoinLines(const std::vector<pc::TextRun>& runs, std::size_t same, std::vector<Line>& last,
                      std::vector<Line>& lines, std::vector<std::pair<int, int>>& places,
                      std::vector<std::size_t>& last_made) {
  std::size_t made = 0, groups = 0;
  places.clear();  // of each line made, its (top, scale), side by side to search
  if (same > 0) {
    // The last lines in the order they were made.
    last_made.assign(last.size(), 0);
    for (std::size_t i = 0; i < last.size(); ++i) last_made[last[i].made] = i;
    for (std::size_t m = 0; m < last.size(); ++m) {
      const std::size_t i = last_made[m];
      Line& from = last[i];
      if (from.members.front() >= same) break;
      if (made == lines.size()) lines.emplace_back();
      Line& l = lines[made];
      if (from.members.back() < same) {
        // The vectors swapped, the rest copied.
        l.run.chars.swap(from.run.chars);
        l.colours.swap(from.colours);
        l.members.swap(from.members);
        l.run.x = from.run.x;
        l.run.top = from.run.top;
        l.run.scale = from.run.scale;
        l.run.colour = from.run.colour;
        l.group = from.group;
        l.last = i;
        l.last_members = l.members.size();
        from.last = kMovedOut;
      } else {
        StartLine(l, runs[from.members.front()], from.members.front(), from.group);
        for (std::size_t j = 1; j < from.members.size() && from.members[j] < same; ++j)
          JoinRun(l, runs[from.members[j]], from.members[j]);
      }
      l.made = made++;
      groups = std::max(groups, l.group + 1);
      places.push_back({l.run.top, l.run.scale});
    }
  }
  for (std::size_t k = same; k < runs.size(); ++k) {
    const pc::TextRun& r = runs[k];
    const std::pair<int, int> place{r.top, r.scale};
    std::size_t group = groups;
    bool joined = false;
    for (std::size_t j = 0; j < made && !joined; ++j) {
      if (places[j] != place) continue;
      group = lines[j].group;
      joined = !r.chars.empty() && JoinRun(lines[j], r, k);
    }
    if (joined) continue;
    if (made == lines.size()) lines.emplace_back();
    if (group == groups) ++groups;
    places.push_back(place);
    StartLine(lines[made], r, k, group);
    lines[made].made = made;
    ++made;
  }
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(made), lines.end());
  return groups;
}

// Whether line k of a placement is line k of the last one, moved from
// there as it was.
bool LastLine(const Line& l, std::size_t k) { return l.last == k && l.members.size() == l.last_members; }

// The same text in the same place, drawn in the same colours.
bool SameLine(const Line& a, const Line& b) {
  const pc::TextRun& x = a.run;
  const pc::TextRun& y = b.run;
  return x.x == y.x && x.top == y.top && x.scale == y.scale && x.chars.size() == y.chars.size() &&
         a.colours == b.colours && SameCharsOrBytes(x, y);
}

}  // namespace

// A cell of a placement as it was before a line was written into it.
struct WrittenCell {
  std::size_t cell;
  int row;
  char32_t symbol;
  std::uint8_t colour, blank, taken;
};

// A placement part way: the cells written and the lines placed so far.
struct PlacementProgress {
  struct Placed {
    std::size_t line;
    int row, first;
    int x, top, scale, width;  // the line's on the page, looked at often
  };
  std::vector<char32_t> symbol;
  std::vector<std::uint8_t> colour;
  // Cells holding a blank of a run: a character of a later run may go there.
  std::vector<std::uint8_t> blank;
  // Cells holding a character of a run that is not a blank.
  std::vector<std::uint8_t> taken;
  std::vector<Placed> placed;
  // The cells written, as they were before, in order; the paragraphs lifted
  // (placed[first, second) a row up).
  std::vector<WrittenCell> written;
  std::vector<std::pair<std::size_t, std::size_t>> lifts;
  // After each of the first lines: how many of each there were, and
  // whether no later line shared the groups of those lines.
  struct Mark {
    std::size_t written, placed, lifts;
    bool closed;
  };
  std::vector<Mark> marks;
};

// The lines drawn on the same pixel rows: their glyph pixels per glyph row,
// and the cell row they go in.
struct Group {
  std::array<int, 8> bits_in_row{};
  int best = -1;  // the cell row; -2: nothing to show; -1: not known yet
};

// The lines of the last placement, and its progress: a placement whose
// first lines are the same, none of their pixel rows shared with a later
// line then and now, goes on from the progress after them, the cells
// written since written back as they were.
struct TextPlacer::Resume {
  std::vector<Line> lines;
  std::vector<Line> spare;    // the lines before, their storage to use again
  bool of_last_runs = false;  // lines made of the runs the caller kept
  int columns = -1, rows = -1;
  PictureSpan picture;
  PlacementProgress work;
  // Over a narrow image: the last placement's cells with the gaps of its
  // bands filled, and the rows written since (only those change).
  std::vector<char32_t> banded_symbol;
  std::vector<std::uint8_t> banded_colour;
  std::vector<std::uint8_t> rows_written;
  // The placement's scratch, its storage used again.
  std::vector<std::pair<int, int>> places;
  std::vector<std::size_t> last_made;
  std::vector<std::pair<std::size_t, int>> key;
  std::vector<std::size_t> order;
  std::vector<Group> groups;
  std::vector<std::size_t> group_of, group_last;
  std::vector<std::uint8_t> closed;
  std::vector<int> weight;
  std::vector<std::uint8_t> ink;
};

namespace {

// Where each non-blank character of the placed lines went: a line's runs
// sit in it where they are on the page, a character apart at most.
void CollectChars(const std::vector<pc::TextRun>& all_runs, const std::vector<Line>& lines,
                  const std::vector<PlacementProgress::Placed>& placed, int columns, std::vector<PlacedChar>& chars) {
  chars.clear();
  std::size_t count = 0;
  for (const PlacementProgress::Placed& p : placed) count += lines[p.line].run.chars.size();
  chars.reserve(count);
  for (const PlacementProgress::Placed& p : placed) {
    const Line& line = lines[p.line];
    const std::size_t base =
        static_cast<std::size_t>(p.row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(p.first);
    for (const std::size_t m : line.members) {
      const pc::TextRun& run = all_runs[m];
      const auto at = base + static_cast<std::size_t>((run.x - line.run.x) / (8 * run.scale));
      for (std::size_t i = 0; i < run.chars.size(); ++i)
        if (!BlankGlyph(run.chars[i].glyph)) chars.push_back({at + i, m, i});
    }
  }
}

// The runs of one line of pixels from left to right, so that each run
// moved right moves those after it; the lines of pixels in the order they
// first appear, lines of one place in their order.
void SortAlongPixelRows(std::vector<Line>& lines, TextPlacer::Resume& scratch) {
  std::vector<std::pair<std::size_t, int>>& key = scratch.key;
  std::vector<std::size_t>& order = scratch.order;
  key.resize(lines.size());
  order.resize(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) key[k] = {lines[k].group, lines[k].run.x};
  // Insertion sort: stable, and the lines come mostly in order.
  bool moved = false;
  for (std::size_t k = 0; k < order.size(); ++k) {
    std::size_t j = k;
    for (; j > 0 && key[k] < key[order[j - 1]]; --j) order[j] = order[j - 1];
    order[j] = k;
    moved = moved || j != k;
  }
  if (!moved) return;
  // The lines into that order in place, a cycle of moves at a time; a
  // line placed is marked in `order`.
  constexpr std::size_t kDone = static_cast<std::size_t>(-1);
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (order[k] == kDone) continue;
    if (order[k] == k) {
      order[k] = kDone;
      continue;
    }
    Line first = std::move(lines[k]);
    std::size_t j = k;
    while (order[j] != k) {
      const std::size_t from = order[j];
      lines[j] = std::move(lines[from]);
      order[j] = kDone;
      j = from;
    }
    lines[j] = std::move(first);
    order[j] = kDone;
  }
}

// PlaceTextRuns, going on from the last placement's progress in `resume`
// where it can. The placement goes into `out`, its storage used again.
// last_runs: the runs of the last placement, if the caller kept them.
// Returns how many of the runs are the same as those the last began with.
std::size_t Place(const std::vector<pc::TextRun>& all_runs, const std::vector<pc::TextRun>* last_runs, int columns,
                  int rows, PictureSpan picture, TextPlacer::Resume& resume, TextPlacement& out) {
  out.symbol.clear();
  out.colour.clear();
  out.shown.clear();
  if (columns <= 0 || rows <= 0) {
    resume = {};
    return 0;
  }
  if (picture.columns <= 0) picture = {0, columns};
  const bool narrow = picture.columns < columns;
  std::size_t same = 0;
  if (last_runs != nullptr && resume.of_last_runs)
    while (same < all_runs.size() && same < last_runs->size() && SameRun(all_runs[same], (*last_runs)[same])) ++same;
  std::vector<Line> lines = std::move(resume.spare);
  std::vector<Group>& groups = resume.groups;
  groups.assign(JoinLines(all_runs, same, resume.lines, lines, resume.places, resume.last_made), Group{});
  if (narrow) SortAlongPixelRows(lines, resume);
  const auto cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  std::vector<int>& weight = resume.weight;
  using Placed = PlacementProgress::Placed;
  std::vector<std::size_t>& group_of = resume.group_of;
  group_of.resize(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) group_of[k] = lines[k].group;
  // The first lines placed as before: those the last placement began with,
  // as long as no later line shares their pixel rows, then or now (a
  // group's cell row depends on all its lines).
  std::vector<std::size_t>& group_last = resume.group_last;
  group_last.assign(groups.size(), 0);
  for (std::size_t k = 0; k < lines.size(); ++k) group_last[group_of[k]] = k;
  // closed[n]: whether no line after the first n shares their groups.
  std::vector<std::uint8_t>& closed = resume.closed;
  closed.resize(lines.size() + 1);
  std::size_t reach = 0;  // the last line of a group of the first n
  for (std::size_t n = 0; n <= lines.size(); ++n) {
    closed[n] = n == 0 || reach < n;
    if (n < lines.size()) reach = std::max(reach, group_last[group_of[n]]);
  }
  PlacementProgress& progress = resume.work;
  std::vector<char32_t>& symbol = progress.symbol;
  std::vector<std::uint8_t>& colour = progress.colour;
  std::vector<std::uint8_t>& blank = progress.blank;
  std::vector<std::uint8_t>& taken = progress.taken;
  std::vector<Placed>& placed = progress.placed;
  std::vector<WrittenCell>& written = progress.written;
  std::vector<std::pair<std::size_t, std::size_t>>& lifts = progress.lifts;
  std::vector<std::uint8_t>& rows_written = resume.rows_written;
  rows_written.assign(static_cast<std::size_t>(rows), 0);
  // Cells written back as they were, the last written first, down to the
  // first `to` of those noted.
  auto unwrite = [&](std::size_t to) {
    for (std::size_t i = written.size(); i-- > to;) {
      const WrittenCell& w = written[i];
      symbol[w.cell] = w.symbol;
      colour[w.cell] = w.colour;
      blank[w.cell] = w.blank;
      taken[w.cell] = w.taken;
      rows_written[static_cast<std::size_t>(w.row)] = 1;
    }
    written.resize(to);
  };
  std::size_t common = 0;
  // A line moved from the last lines is not compared again; one whose
  // last line went elsewhere is taken for another (they are the same only
  // where a run is drawn twice in one place).
  if (resume.columns == columns && resume.rows == rows && resume.picture == picture)
    while (common < lines.size() && common < resume.lines.size() &&
           (LastLine(lines[common], common) ||
            (resume.lines[common].last != kMovedOut && SameLine(lines[common], resume.lines[common]))))
      ++common;
  // The placement goes on after as many of those as it can: where they
  // were closed then and are now.
  std::vector<PlacementProgress::Mark>& marks = progress.marks;
  std::size_t start = std::min(common, marks.size() > 0 ? marks.size() - 1 : 0);
  while (start > 0 && !(closed[start] && marks[start].closed)) --start;
  if (start > 0) {
    // Back to the progress after the first `start` lines.
    const PlacementProgress::Mark& mark = marks[start];
    unwrite(mark.written);
    for (; lifts.size() > mark.lifts; lifts.pop_back())
      for (std::size_t j = lifts.back().first; j < lifts.back().second; ++j) ++placed[j].row;
    placed.resize(mark.placed);
  } else {
    written.clear();
    lifts.clear();
    placed.clear();
    symbol.assign(cells, 0);
    colour.assign(cells, 0);
    blank.assign(cells, 0);
    taken.assign(cells, 0);
    rows_written.assign(static_cast<std::size_t>(rows), 1);
  }
  // Notes a cell of `row` as it is, before it is written.
  auto note = [&](std::size_t at, int row) {
    written.push_back({at, row, symbol[at], colour[at], blank[at], taken[at]});
    rows_written[static_cast<std::size_t>(row)] = 1;
  };
  // Of the run being placed, the characters that are not blanks (1 each).
  std::vector<std::uint8_t>& ink = resume.ink;
  auto set_ink = [&](const pc::TextRun& run) {
    ink.resize(run.chars.size());
    for (std::size_t i = 0; i < ink.size(); ++i) ink[i] = BlankGlyph(run.chars[i].glyph) ? 0 : 1;
  };
  // Whether the run whose ink is set has room from cell `first` of `row`.
  auto fits = [&](const pc::TextRun& run, int row, int first) {
    if (row < 0 || row >= rows) return false;
    const std::size_t at =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(first);
    return !AnyBoth(ink.data(), &taken[at], run.chars.size());
  };
  // Writes line k's characters from cell `first` of `row`; its blanks only
  // into free cells.
  auto put = [&](std::size_t k, int row, int first) {
    const pc::TextRun& run = lines[k].run;
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
    for (std::size_t i = 0; i < run.chars.size(); ++i) {
      const std::size_t at = base + static_cast<std::size_t>(first) + i;
      if (BlankGlyph(run.chars[i].glyph)) {
        if (symbol[at] == 0) {
          note(at, row);
          symbol[at] = U' ';
          colour[at] = lines[k].colours[i];
          blank[at] = 1;
        }
        continue;
      }
      note(at, row);
      symbol[at] = RunCharacter(run.chars[i]);
      colour[at] = lines[k].colours[i];
      blank[at] = 0;
      taken[at] = 1;
    }
  };
  // Over a narrow image, a paragraph that reached the last row moves up a
  // row, so that its next line comes after it rather than above it (in
  // symbols the colours are chosen for what the page's pixels put side by
  // side, and text moved onto other paper might not stand apart): the lines placed last whose
  // rows climb one by one from the last row, when the row above them has
  // room for all. False, and nothing moved, when it has not. `current`:
  // the run being placed, whose ink is set again.
  auto lift_paragraph = [&](const pc::TextRun& current) {
    std::size_t from = placed.size();
    int top = rows - 1;
    while (from > 0 && (placed[from - 1].row == top || placed[from - 1].row == top - 1)) top = placed[--from].row;
    if (from == placed.size() || top == 0) return false;
    // The first has no room above them: nothing moves (nothing of theirs
    // is in that row, nor will be).
    set_ink(lines[placed[from].line].run);
    const bool first_fits = fits(lines[placed[from].line].run, top - 1, placed[from].first);
    set_ink(current);
    if (!first_fits) return false;
    const std::size_t before = written.size();
    for (std::size_t j = from; j < placed.size(); ++j) {
      const pc::TextRun& run = lines[placed[j].line].run;
      const std::size_t base = static_cast<std::size_t>(placed[j].row) * static_cast<std::size_t>(columns);
      for (std::size_t i = 0; i < run.chars.size(); ++i) {
        const std::size_t at = base + static_cast<std::size_t>(placed[j].first) + i;
        if (!BlankGlyph(run.chars[i].glyph) || blank[at]) {
          note(at, placed[j].row);
          symbol[at] = 0;
          blank[at] = 0;
          taken[at] = 0;
        }
      }
    }
    bool room = true;
    for (std::size_t j = from; j < placed.size() && room; ++j) {
      const pc::TextRun& run = lines[placed[j].line].run;
      set_ink(run);
      room = fits(run, placed[j].row - 1, placed[j].first);
      if (room) put(placed[j].line, placed[j].row - 1, placed[j].first);
    }
    set_ink(current);
    if (!room) {
      unwrite(before);
      return false;
    }
    for (std::size_t j = from; j < placed.size(); ++j) --placed[j].row;
    lifts.push_back({from, placed.size()});
    return true;
  };
  // The groups' pixels, of the lines placed here: the first lines' groups
  // hold none of these.
  for (std::size_t k = start; k < lines.size(); ++k) AddBitsInRows(lines[k].run.chars, groups[group_of[k]].bits_in_row);
  // The progress after the first k lines, to go back to.
  marks.resize(lines.size() + 1);
  auto mark = [&](std::size_t k) { marks[k] = {written.size(), placed.size(), lifts.size(), closed[k] != 0}; };
  for (std::size_t k = start; k < lines.size(); ++k) {
    mark(k);
    const pc::TextRun& run = lines[k].run;
    set_ink(run);
    const int n = run.scale;
    const int count = static_cast<int>(run.chars.size());
    if (count == 0 || count > columns) continue;
    // The cell row with most of the glyph pixels of the runs drawn on the
    // same pixel rows (a label, its value and its unit stay on one row);
    // worked out once for each such group.
    Group& group = groups[group_of[k]];
    if (group.best == -1) group.best = BestRow(run.top, n, group.bits_in_row, rows, weight);
    const int best = group.best;
    if (best < 0) continue;  // only blanks: nothing to show
    // A line centred on the page stays centred; others keep their left
    // edge in the cell nearest it.
    const int centre2 = 2 * run.x + run.Width();  // twice the centre
    const int span = picture.columns;
    int first = std::abs(centre2 - kPageWidthPx) <= 1
                    ? FloorDiv(2 * picture.first + centre2 * span / kPageWidthPx - count + 1, 2)
                    : picture.first + (2 * run.x * span + kPageWidthPx) / (2 * kPageWidthPx);
    // A run that would reach past the edge is moved inside it.
    first = std::clamp(first, 0, columns - count);
    int row = best;
    // A run drawn over or right after an earlier one in the same rows of
    // pixels (a subscript beside its letter, or in the blanks of the line
    // above it) goes into that run's row, its characters where they are
    // beside the run's.
    const Placed* with = nullptr;
    int with_first = 0;
    for (const Placed& p : placed) {
      if (p.scale != n || !(run.top < p.top + 8 * n && p.top < run.top + run.Height())) continue;
      if (!(run.x < p.x + p.width + 3 && p.x < run.x + run.Width() + 3)) continue;
      const int f = p.first + static_cast<int>(std::lround((run.x - p.x) / (8.0 * n)));
      if (f >= 0 && f + count <= columns && fits(run, p.row, f)) {
        with = &p;
        with_first = f;
      }
    }
    // A line just below the line placed last (a paragraph) takes the row
    // after it where that is near its own: no blank rows open inside.
    const Placed* above = placed.empty() ? nullptr : &placed.back();
    const int dy = above != nullptr ? run.top - lines[above->line].run.top : 0;
    const bool continues = above != nullptr && dy > 0 && dy <= 12 * n;
    // Or the next line or paragraph below it.
    const bool follows = above != nullptr && dy > 0 && dy <= 24 * n;
    // Over a narrow image, an earlier run of the row whose characters
    // reach past its scaled end: this one moves right, beside it; with a
    // blank or the edge before it, that the two do not read as one.
    const auto apart = [&](int f) {
      const std::size_t at =
          static_cast<std::size_t>(best) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(f);
      return f == 0 || symbol[at - 1] == 0 || blank[at - 1];
    };
    int shifted = first;
    if (with == nullptr && narrow && !(fits(run, best, first) && apart(first))) {
      const int limit = std::min(columns - count, first + std::max(kMostShift, count));
      while (shifted <= limit && !(fits(run, best, shifted) && apart(shifted))) ++shifted;
      if (shifted > limit) shifted = first;
    }
    if (with != nullptr) {
      row = with->row;
      first = with_first;
    } else if (shifted != first) {
      first = shifted;
    } else if (narrow && !fits(run, best, first) && follows && above->row == rows - 1 && lift_paragraph(run) &&
               fits(run, rows - 1, first)) {
      row = rows - 1;
    } else if (!fits(run, best, first)) {
      // The row is taken: the nearest free row, first on the side of the
      // run's middle.
      const int middle2 = (2 * run.top + run.Height()) * rows;  // twice the middle, in rows x page rows
      const bool down_first = middle2 >= (2 * best + 1) * kPageHeightPx;
      row = -1;
      for (int d = 1; d < rows && row < 0; ++d) {
        for (const int r : {down_first ? best + d : best - d, down_first ? best - d : best + d}) {
          if (fits(run, r, first)) {
            row = r;
            break;
          }
        }
      }
      if (row < 0) continue;  // no row has room: symbols
    } else if (continues && above->row + 1 < best && fits(run, above->row + 1, first)) {
      row = above->row + 1;
    }
    put(k, row, first);
    placed.push_back({k, row, first, run.x, run.top, n, run.Width()});
  }
  mark(lines.size());
  for (const Placed& p : placed)
    out.shown.insert(out.shown.end(), lines[p.line].members.begin(), lines[p.line].members.end());
  if (!narrow) {
    out.symbol = symbol;
    out.colour = colour;
  } else {
    // Over a narrow image a row of runs reads as one band: the few cells
    // between two of them are blanks on the runs' paper, not the picture
    // scaled under them (a line beneath the text would show there).
    // A row's band depends on its cells alone: only rows written are done
    // again.
    std::vector<char32_t>& band_symbol = resume.banded_symbol;
    std::vector<std::uint8_t>& band_colour = resume.banded_colour;
    band_symbol.resize(cells);
    band_colour.resize(cells);
    for (int r = 0; r < rows; ++r) {
      if (!rows_written[static_cast<std::size_t>(r)]) continue;
      const std::size_t base = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
      std::copy_n(&symbol[base], columns, &band_symbol[base]);
      std::copy_n(&colour[base], columns, &band_colour[base]);
      int last = -1;  // the last cell holding a character
      for (int c = 0; c < columns; ++c) {
        const std::size_t at = base + static_cast<std::size_t>(c);
        if (band_symbol[at] == 0) {
          // Empty cells two at a time.
          std::uint64_t two = 0;
          while (c + 2 < columns &&
                 (std::memcpy(&two, &band_symbol[base + static_cast<std::size_t>(c) + 1], 8), two == 0))
            c += 2;
          continue;
        }
        if (last >= 0 && c - last > 1 && c - last <= kBandGap + 1) {
          for (int g = last + 1; g < c; ++g) {
            band_symbol[base + static_cast<std::size_t>(g)] = U' ';
            band_colour[base + static_cast<std::size_t>(g)] = band_colour[base + static_cast<std::size_t>(last)];
          }
        }
        last = c;
      }
    }
    out.symbol = band_symbol;
    out.colour = band_colour;
  }
  resume.spare = std::move(resume.lines);
  resume.lines = std::move(lines);
  resume.columns = columns;
  resume.rows = rows;
  resume.picture = picture;
  resume.of_last_runs = true;
  return same;
}

}  // namespace

TextPlacement PlaceTextRuns(const std::vector<pc::TextRun>& runs, int columns, int rows, PictureSpan picture) {
  TextPlacement out;
  TextPlacer::Resume fresh;
  Place(runs, nullptr, columns, rows, picture, fresh, out);
  return out;
}

// The cell row of each group of runs drawn on the same pixel rows, in the
// order the groups first appear.
static void GroupBestRows(const std::vector<pc::TextRun>& runs, int rows, std::vector<std::array<int, 10>>& groups,
                          std::vector<int>& weight, std::vector<int>& best) {
  groups.clear();
  for (const pc::TextRun& run : runs) {
    std::size_t g = 0;
    while (g < groups.size() && (groups[g][0] != run.top || groups[g][1] != run.scale)) ++g;
    if (g == groups.size()) groups.push_back({run.top, run.scale});
    std::array<int, 8> bits{};
    AddBitsInRows(run.chars, bits);
    for (std::size_t row = 0; row < 8; ++row) groups[g][row + 2] += bits[row];
  }
  best.clear();
  for (const std::array<int, 10>& g : groups) {
    std::array<int, 8> bits{};
    std::copy(g.begin() + 2, g.end(), bits.begin());
    best.push_back(rows > 0 ? BestRow(g[0], g[1], bits, rows, weight) : -2);
  }
}

// Whether two lists of runs start in the same places, of the same sizes and
// colours.
static bool SamePlaces(const std::vector<pc::TextRun>& a, const std::vector<pc::TextRun>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const pc::TextRun& x = a[k];
    const pc::TextRun& y = b[k];
    if (x.x != y.x || x.top != y.top || x.scale != y.scale || x.colour != y.colour || x.chars.size() != y.chars.size())
      return false;
  }
  return true;
}

bool TextPlacer::OnlyCharactersChanged(const std::vector<pc::TextRun>& runs) {
  // The places agree (the caller knows): the blanks.
  for (std::size_t k = 0; k < runs.size(); ++k)
    for (std::size_t i = 0; i < runs[k].chars.size(); ++i)
      if (BlankGlyph(runs[k].chars[i].glyph) != BlankGlyph(runs_[k].chars[i].glyph)) return false;
  if (!best_rows_known_) GroupBestRows(runs_, rows_, groups_, weight_, best_rows_);
  best_rows_known_ = true;
  GroupBestRows(runs, rows_, groups_, weight_, new_best_rows_);
  return new_best_rows_ == best_rows_;
}

TextPlacer::TextPlacer() = default;
TextPlacer::~TextPlacer() = default;
TextPlacer::TextPlacer(TextPlacer&&) noexcept = default;
TextPlacer& TextPlacer::operator=(TextPlacer&&) noexcept = default;

const TextPlacement& TextPlacer::Place(const std::vector<pc::TextRun>& runs, int columns, int rows,
                                       PictureSpan picture) {
  // Both shortcuts need the runs in the places they were.
  const bool same_places = columns == columns_ && rows == rows_ && picture == picture_ && SamePlaces(runs, runs_);
  if (same_places && SameRuns(runs, runs_)) return placement_;
  if (!resume_) resume_ = std::make_unique<Resume>();
  if (same_places && OnlyCharactersChanged(runs)) {
    // Where the characters went, worked out once for each placement.
    if (!placed_known_) {
      CollectChars(runs_, resume_->lines, resume_->work.placed, columns_, placed_);
      placed_known_ = true;
    }
    for (const PlacedChar& c : placed_) placement_.symbol[c.cell] = RunCharacter(runs[c.run].chars[c.index]);
    runs_ = runs;
    resume_->of_last_runs = false;  // its lines hold the characters before
    return placement_;
  }
  const std::size_t same = host::Place(runs, &runs_, columns, rows, picture, *resume_, placement_);
  placed_known_ = false;
  best_rows_known_ = false;  // worked out when they are needed
  // The runs after those the last placement began with.
  runs_.resize(runs.size());
  std::copy(runs.begin() + static_cast<std::ptrdiff_t>(same), runs.end(),
            runs_.begin() + static_cast<std::ptrdiff_t>(same));
  columns_ = columns;
  rows_ = rows;
  picture_ = picture;
  return placement_;
}

void EraseGlyphs(std::vector<std::uint8_t>& page, const std::vector<pc::TextRun>& runs,
                 const std::vector<std::size_t>& which) {
  if (page.size() < static_cast<std::size_t>(kPageWidthPx * kPageHeightPx)) return;
  for (const std::size_t k : which) {
    if (k >= runs.size()) continue;
    const pc::TextRun& run = runs[k];
    const int n = run.scale;
    for (std::size_t i = 0; i < run.chars.size(); ++i) {
      const pc::Glyph8x8& g = run.chars[i].glyph;
      if (BlankGlyph(g)) continue;  // nothing to erase
      const int gx = run.x + static_cast<int>(i) * 8 * n;
      if (gx < 0 || run.top < 0 || gx + 8 * n > kPageWidthPx || run.top + 8 * n > kPageHeightPx) continue;
      std::uint8_t* origin = &page[static_cast<std::size_t>(run.top * kPageWidthPx + gx)];
      // Most glyphs lie on paper of one colour; else the colour most of it has.
      int paper = -1;
      bool one = true;
      if (n == 1) {
        // Eight pixels at a time: those outside the glyph against the first.
        for (int row = 0; row < 8 && one; ++row) {
          const std::uint64_t outside = ~kBytesOf[g[static_cast<std::size_t>(row)]];
          if (outside == 0) continue;
          std::uint64_t v = 0;
          std::memcpy(&v, origin + row * kPageWidthPx, 8);
          v &= 0x0F0F0F0F0F0F0F0Full;
          if (paper < 0) paper = static_cast<int>(v >> (8 * (std::countr_zero(outside) / 8))) & 15;
          one = ((v ^ (static_cast<std::uint64_t>(paper) * 0x0101010101010101ull)) & outside) == 0;
        }
      }
      for (int row = 0; row < 8 && one && n != 1; ++row) {
        const unsigned bits = g[static_cast<std::size_t>(row)];
        for (int a = 0; a < n && one; ++a) {
          const std::uint8_t* p = origin + (row * n + a) * kPageWidthPx;
          for (int col = 0; col < 8; ++col) {
            if (bits & (0x80u >> col)) continue;
            for (int b = 0; b < n; ++b) {
              const int v = p[col * n + b] & 15;
              if (paper < 0) paper = v;
              one = one && v == paper;
            }
          }
        }
      }
      std::uint8_t fill = static_cast<std::uint8_t>(std::max(paper, 0));
      if (!one) {
        std::array<int, 16> count{};
        for (int row = 0; row < 8; ++row) {
          const unsigned bits = g[static_cast<std::size_t>(row)];
          for (int a = 0; a < n; ++a) {
            const std::uint8_t* p = origin + (row * n + a) * kPageWidthPx;
            for (int col = 0; col < 8; ++col) {
              if (bits & (0x80u >> col)) continue;
              for (int b = 0; b < n; ++b) ++count[p[col * n + b] & 15];
            }
          }
        }
        fill = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
      }
      for (int row = 0; row < 8; ++row) {
        const unsigned bits = g[static_cast<std::size_t>(row)];
        if (bits == 0) continue;
        if (n == 1) {
          // The glyph row's pixels in one word.
          std::uint8_t* p = origin + row * kPageWidthPx;
          const std::uint64_t set = kBytesOf[bits];
          std::uint64_t v = 0;
          std::memcpy(&v, p, 8);
          v = (v & ~set) | (fill * 0x0101010101010101ull & set);
          std::memcpy(p, &v, 8);
          continue;
        }
        for (int a = 0; a < n; ++a) {
          std::uint8_t* p = origin + (row * n + a) * kPageWidthPx;
          for (int col = 0; col < 8; ++col) {
            if (!(bits & (0x80u >> col))) continue;
            for (int b = 0; b < n; ++b) p[col * n + b] = fill;
          }
        }
      }
    }
  }
}

void RestoreRuns(std::vector<std::uint8_t>& page, const std::uint8_t* pixels, const std::vector<pc::TextRun>& runs,
                 const std::vector<std::size_t>& which) {
  if (page.size() < static_cast<std::size_t>(kPageWidthPx * kPageHeightPx)) return;
  for (const std::size_t k : which) {
    if (k >= runs.size()) continue;
    const pc::TextRun& run = runs[k];
    const int x0 = std::max(run.x, 0), x1 = std::min(run.x + run.Width(), kPageWidthPx);
    const int y0 = std::max(run.top, 0), y1 = std::min(run.top + run.Height(), kPageHeightPx);
    for (int y = y0; y < y1 && x0 < x1; ++y) {
      const auto at = static_cast<std::size_t>(y * kPageWidthPx + x0);
      std::memcpy(&page[at], pixels + at, static_cast<std::size_t>(x1 - x0));
    }
  }
}

}  // namespace host
