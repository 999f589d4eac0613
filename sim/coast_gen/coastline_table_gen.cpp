// Build step: turns the World Vector Shoreline file of the Debian package
// xtide-coastline (wvs1.dat, public domain) into the compiled-in coastline
// table of the ground-track map, simplified to what a 640 x 350 map can
// show, so that the running program never reads the data from disk.
//
//   coastline_table_gen INPUT.dat OUTPUT.cpp
//
// The file is a sequence of 64-byte records, numbered from 1. Record 1 is a
// header; records 2 to 128 hold a bit map of the 1-degree cells (most
// significant bit first), cell c = (lat + 90) x 360 + (lon + 180) for the
// cell whose south-west corner is (lat, lon), set where the cell holds
// shoreline. A cell's data begin in record c + 129 (the records of empty
// cells carry the overflow of others). Each record has 60 data bytes, then
// one byte that is 0 where the data go on, else one more than the bytes
// used, then the big-endian number of the record that goes on (0: none).
//
// The data are big-endian 16-bit words; a word 0 is padding. An item is a
// header word, two coordinate words and as many packed words as bits 6 to
// 14 of the header count. A header with bit 15 clear starts a polyline at
// (lat, lon) arc seconds from the cell's south-west corner; one with bit 15
// set moves on by a signed (dlat, dlon) in arc seconds (its low six bits
// name the quadrant). Each packed word moves on by (high byte - 128, low
// byte - 128) arc seconds. Points may lie a little beyond their own cell,
// where the polyline meets its continuation in the next cell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRecord = 64, kRecordData = 60, kFirstCellRecord = 129;
constexpr int kCells = 180 * 360;

// The map the table is simplified for: 640 x 350 pixels for the whole
// Earth. Douglas-Peucker keeps every point that lies farther than
// kTolerance pixels from the simplified line, and closed outlines smaller
// than kSmallest pixels across (islets, lakes) are left out.
constexpr double kMapWidth = 640, kMapHeight = 350;
constexpr double kTolerance = 0.5, kSmallest = 1.5;

struct ArcPoint {
  std::int32_t lat, lon;  // arc seconds north and east
  bool operator==(const ArcPoint&) const = default;
  auto operator<=>(const ArcPoint&) const = default;
};
using Polyline = std::vector<ArcPoint>;

bool Fail(const std::string& why) {
  std::cerr << "coastline_table_gen: " << why << "\n";
  return false;
}

int Word(const std::vector<unsigned char>& bytes, std::size_t i) { return bytes[i] << 8 | bytes[i + 1]; }

// The bytes of cell c, following its records.
bool CellBytes(const std::vector<unsigned char>& file, int cell, std::vector<unsigned char>& out) {
  const std::size_t records = file.size() / kRecord;
  std::size_t record = kFirstCellRecord + static_cast<std::size_t>(cell);
  out.clear();
  for (std::size_t hops = 0; record != 0; ++hops) {
    if (record > records || hops > records) return Fail("record chain of cell " + std::to_string(cell) + " broken");
    const unsigned char* r = file.data() + (record - 1) * kRecord;
    const std::size_t used = r[kRecordData] == 0 ? kRecordData : r[kRecordData] - 1u;
    if (used > kRecordData) return Fail("record " + std::to_string(record) + " overfull");
    out.insert(out.end(), r, r + used);
    record = static_cast<std::size_t>(r[61] << 16 | r[62] << 8 | r[63]);
  }
  return true;
}

bool DecodeCell(const std::vector<unsigned char>& bytes, int cell, std::vector<Polyline>& lines) {
  const std::int32_t lat0 = (cell / 360 - 90) * 3600, lon0 = (cell % 360 - 180) * 3600;
  const std::size_t words = bytes.size() / 2;
  Polyline* line = nullptr;
  for (std::size_t i = 0; i < words;) {
    const int head = Word(bytes, 2 * i);
    if (head == 0) {
      ++i;
      continue;
    }
    const std::size_t packed = static_cast<std::size_t>(head >> 6 & 0x1FF);
    if (i + 3 + packed > words) return Fail("cell " + std::to_string(cell) + " ends inside an item");
    const int a = Word(bytes, 2 * i + 2), b = Word(bytes, 2 * i + 4);
    if (!(head & 0x8000)) {
      lines.emplace_back();
      line = &lines.back();
      line->push_back({lat0 + a, lon0 + b});
    } else {
      if (line == nullptr) return Fail("cell " + std::to_string(cell) + " moves on before it starts");
      const ArcPoint p = line->back();
      line->push_back({p.lat + static_cast<std::int16_t>(a), p.lon + static_cast<std::int16_t>(b)});
    }
    for (std::size_t k = 0; k < packed; ++k) {
      const int w = Word(bytes, 2 * (i + 3 + k));
      const ArcPoint p = line->back();
      line->push_back({p.lat + (w >> 8) - 128, p.lon + (w & 0xFF) - 128});
    }
    i += 3 + packed;
  }
  return true;
}

bool ReadShoreline(const std::string& path, std::vector<Polyline>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open " + path + " (package xtide-coastline)");
  const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
  if (file.size() % kRecord != 0 || file.size() < (kFirstCellRecord - 1 + kCells) * kRecord)
    return Fail(path + " is no World Vector Shoreline file");
  std::vector<unsigned char> bytes;
  for (int cell = 0; cell < kCells; ++cell) {
    const unsigned char map = file[kRecord + static_cast<std::size_t>(cell / 8)];
    if (!(map >> (7 - cell % 8) & 1)) continue;
    if (!CellBytes(file, cell, bytes) || !DecodeCell(bytes, cell, lines)) return false;
  }
  std::erase_if(lines, [](const Polyline& l) { return l.size() < 2; });
  return !lines.empty() || Fail(path + " holds no shoreline");
}

// Joins the pieces that meet end to end (a coast's pieces in neighbouring
// cells, which may run either way), so that the simplification sees whole
// coasts. Where more than two pieces meet, they are paired in turn.
std::vector<Polyline> Join(std::vector<Polyline> pieces) {
  // End e of piece i is 2i + e (e = 0 its first point, 1 its last).
  const std::size_t none = SIZE_MAX;
  std::vector<std::size_t> partner(2 * pieces.size(), none);
  std::map<ArcPoint, std::size_t> waiting;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].front() == pieces[i].back()) continue;  // already a ring
    for (std::size_t e = 0; e < 2; ++e) {
      const ArcPoint p = e == 0 ? pieces[i].front() : pieces[i].back();
      const auto [it, fresh] = waiting.emplace(p, 2 * i + e);
      if (fresh) continue;
      partner[it->second] = 2 * i + e;
      partner[2 * i + e] = it->second;
      waiting.erase(it);
    }
  }
  std::vector<Polyline> joined;
  std::vector<bool> done(pieces.size(), false);
  // Follows the chain that leaves piece i at its end opposite to `in`.
  auto walk = [&](std::size_t i, std::size_t in) {
    Polyline line;
    while (!done[i]) {
      done[i] = true;
      Polyline& piece = pieces[i];
      if (in == 1) std::reverse(piece.begin(), piece.end());
      line.insert(line.end(), piece.begin() + (line.empty() ? 0 : 1), piece.end());
      const std::size_t out = partner[2 * i + (1 - in)];
      if (out == none) break;
      i = out / 2;
      in = out % 2;
    }
    joined.push_back(std::move(line));
  };
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (std::size_t e = 0; e < 2; ++e)
      if (!done[i] && partner[2 * i + e] == none) walk(i, e);
  for (std::size_t i = 0; i < pieces.size(); ++i)  // rings, of one piece or of several
    if (!done[i]) walk(i, 0);
  return joined;
}

struct MapXY {
  double x, y;
};
MapXY OnMap(ArcPoint p) { return {p.lon / 3600.0 * kMapWidth / 360, p.lat / 3600.0 * kMapHeight / 180}; }

double DistanceToSegment(MapXY p, MapXY a, MapXY b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Douglas-Peucker between points first and last (kept), marking the kept.
void Simplify(const std::vector<MapXY>& xy, std::size_t first, std::size_t last, std::vector<bool>& keep) {
  std::vector<std::pair<std::size_t, std::size_t>> todo{{first, last}};
  while (!todo.empty()) {
    const auto [a, b] = todo.back();
    todo.pop_back();
    double far = 0;
    std::size_t at = a;
    for (std::size_t k = a + 1; k < b; ++k) {
      const double d = DistanceToSegment(xy[k], xy[a], xy[b]);
      if (d > far) far = d, at = k;
    }
    if (far <= kTolerance) continue;
    keep[at] = true;
    todo.emplace_back(a, at);
    todo.emplace_back(at, b);
  }
}

Polyline Simplified(const Polyline& line) {
  std::vector<MapXY> xy;
  std::transform(line.begin(), line.end(), std::back_inserter(xy), OnMap);
  std::vector<bool> keep(line.size(), false);
  const std::size_t last = line.size() - 1;
  keep[0] = keep[last] = true;
  if (line.front() == line.back()) {
    // A ring: split it at the point farthest from its start.
    std::size_t at = 0;
    double far = 0;
    for (std::size_t k = 1; k < last; ++k) {
      const double d = std::hypot(xy[k].x - xy[0].x, xy[k].y - xy[0].y);
      if (d > far) far = d, at = k;
    }
    keep[at] = true;
    Simplify(xy, 0, at, keep);
    Simplify(xy, at, last, keep);
  } else {
    Simplify(xy, 0, last, keep);
  }
  Polyline out;
  for (std::size_t k = 0; k <= last; ++k)
    if (keep[k]) out.push_back(line[k]);
  return out;
}

bool TooSmall(const Polyline& line) {
  if (line.front() != line.back()) return false;
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (ArcPoint p : line) {
    const MapXY q = OnMap(p);
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return std::max(x1 - x0, y1 - y0) < kSmallest;
}

// Hundredths of a degree, kept within the map.
int Hundredths(std::int32_t arcSeconds, int limit) {
  return std::clamp(static_cast<int>(std::lround(arcSeconds / 36.0)), -limit, limit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: coastline_table_gen INPUT.dat OUTPUT.cpp\n";
    return 2;
  }
  std::vector<Polyline> pieces;
  if (!ReadShoreline(argv[1], pieces)) return 1;
  std::size_t source = 0;
  for (const Polyline& l : pieces) source += l.size();
  std::vector<Polyline> lines;
  for (const Polyline& l : Join(std::move(pieces))) {
    if (TooSmall(l)) continue;
    Polyline s = Simplified(l);
    // Consecutive points that round to the same hundredths add nothing.
    s.erase(std::unique(s.begin(), s.end(),
                        [](ArcPoint a, ArcPoint b) {
                          return Hundredths(a.lat, 9000) == Hundredths(b.lat, 9000) &&
                                 Hundredths(a.lon, 18000) == Hundredths(b.lon, 18000);
                        }),
            s.end());
    if (s.size() >= 2) lines.push_back(std::move(s));
  }

  std::ostringstream out;
  std::size_t points = 0;
  for (const Polyline& l : lines) points += l.size();
  out << "// Generated at build time by coastline_table_gen from " << argv[1] << ".\n"
      << "// Do not edit.\n//\n"
      << "// World Vector Shoreline, National Geophysical Data Center (NGDC), a U.S.\n"
      << "// Government work in the public domain; " << source << " points simplified\n"
      << "// to " << points << " in " << lines.size() << " polylines for a 640 x 350 map.\n"
      << "#include \"sim/coastline.h\"\n\nnamespace sim {\nnamespace {\n\n"
      << "constexpr CoastPoint kPoints[] = {\n";
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t first = 0;
  for (const Polyline& l : lines) {
    spans.emplace_back(first, l.size());
    first += l.size();
    int column = 0;
    for (ArcPoint p : l) {
      out << (column == 0 ? "   " : "") << " {" << Hundredths(p.lon, 18000) << ", " << Hundredths(p.lat, 9000) << "},";
      if (++column == 8) out << "\n", column = 0;
    }
    if (column != 0) out << "\n";
  }
  out << "};\n\nconstexpr std::span<const CoastPoint> kLines[] = {\n";
  for (auto [at, n] : spans) out << "    {kPoints + " << at << ", " << n << "},\n";
  out << "};\n\n}  // namespace\n\n"
      << "std::span<const std::span<const CoastPoint>> Coastlines() { return kLines; }\n\n}  // namespace sim\n";

  const std::string text = out.str();
  std::ofstream file(argv[2], std::ios::binary);
  file << text;
  if (!file) {
    std::cerr << "coastline_table_gen: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "coastline_table_gen: " << source << " shoreline points, " << points << " kept in " << lines.size()
            << " polylines (" << points * 4 << " bytes)\n";
  return 0;
}
