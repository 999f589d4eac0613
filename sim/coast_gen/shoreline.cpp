/*
 * Reads a shoreline file into polylines of arc seconds and makes them fit for a small map. Decode
 * checks the size, then goes through the bit map cell by cell: CellBytes follows a cell's chain of
 * records into one byte buffer, and DecodeCell turns that buffer into polylines. Join then links
 * the pieces into whole coasts, and SmallRing and Simplified measure those in map pixels through
 * OnMap. Join has to come before these two, since a coast in pieces does not show whether it
 * closes into a ring.
 */
#include "sim/coast_gen/shoreline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

namespace sim::shoreline {
namespace {

int Word(const std::vector<unsigned char>& bytes, std::size_t i) { return bytes[i] << 8 | bytes[i + 1]; }

// The bytes of cell c, following its records.
bool CellBytes(const std::vector<unsigned char>& file, int cell, std::vector<unsigned char>& out, std::string& why) {
  const std::size_t records = file.size() / kRecord;
  std::size_t record = kFirstCellRecord + static_cast<std::size_t>(cell);
  out.clear();
  // A damaged chain may run in a circle and never reach record 0; counting the hops against the
  // number of records ends it.
  for (std::size_t hops = 0; record != 0; ++hops) {
    if (record > records || hops > records) {
      why = "the records of cell " + std::to_string(cell) + " lead nowhere";
      return false;
    }
    const unsigned char* r = file.data() + (record - 1) * kRecord;
    const std::size_t used = r[kRecordData] == 0 ? kRecordData : r[kRecordData] - 1u;
    if (used > kRecordData) {
      why = "record " + std::to_string(record) + " claims more than it holds";
      return false;
    }
    out.insert(out.end(), r, r + used);
    record = static_cast<std::size_t>(r[61] << 16 | r[62] << 8 | r[63]);
  }
  return true;
}

bool DecodeCell(const std::vector<unsigned char>& bytes, int cell, std::vector<Polyline>& lines, std::string& why) {
  // Cell 50000 is row 138 and column 320, so its south-west corner is 48 degrees north and 140
  // east.
  const std::int32_t lat0 = (cell / 360 - 90) * 3600, lon0 = (cell % 360 - 180) * 3600;
  const std::size_t words = bytes.size() / 2;
  // Points into lines, which may move its elements when it grows, so it is taken anew at each
  // emplace_back. Being null at the start of a cell, it also keeps a cell from going on with the
  // previous cell's polyline.
  Polyline* line = nullptr;
  for (std::size_t i = 0; i < words;) {
    const int head = Word(bytes, 2 * i);
    if (head == 0) {
      ++i;
      continue;
    }
    const std::size_t packed = static_cast<std::size_t>(head >> 6 & 0x1FF);
    if (i + 3 + packed > words) {
      why = "cell " + std::to_string(cell) + " ends inside an item";
      return false;
    }
    const int a = Word(bytes, 2 * i + 2), b = Word(bytes, 2 * i + 4);
    if (!(head & 0x8000)) {
      lines.emplace_back();
      line = &lines.back();
      line->push_back({lat0 + a, lon0 + b});
    } else {
      if (line == nullptr) {
        why = "cell " + std::to_string(cell) + " moves on before it starts";
        return false;
      }
      const ArcPoint p = line->back();
      line->push_back({p.lat + static_cast<std::int16_t>(a), p.lon + static_cast<std::int16_t>(b)});
    }
    for (std::size_t k = 0; k < packed; ++k) {
      const int w = Word(bytes, 2 * (i + 3 + k));
      const ArcPoint p = line->back();
      // 0x7F81 moves one arc second south and one east: 127 - 128 and 129 - 128.
      line->push_back({p.lat + (w >> 8) - 128, p.lon + (w & 0xFF) - 128});
    }
    i += 3 + packed;
  }
  return true;
}

struct MapXY {
  double x, y;
};
MapXY OnMap(ArcPoint p, MapSize map) { return {p.lon / 3600.0 * map.width / 360, p.lat / 3600.0 * map.height / 180}; }

double DistanceToSegment(MapXY p, MapXY a, MapXY b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // The nearest point may be an end of the segment, hence the clamp; a segment of no length counts
  // as the point a.
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Douglas-Peucker between points first and last (kept), marking the kept.
void Simplify(const std::vector<MapXY>& xy, std::size_t first, std::size_t last, double tolerance,
              std::vector<bool>& keep) {
  // A list of spans instead of recursion, so a long coast can not exhaust the stack. With a
  // tolerance of 0 or more, at lies strictly between a and b, so the spans shrink and the loop
  // ends.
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
    if (far <= tolerance) continue;
    keep[at] = true;
    todo.emplace_back(a, at);
    todo.emplace_back(at, b);
  }
}

}  // namespace

bool Decode(const std::vector<unsigned char>& file, std::vector<Polyline>& lines, std::string& why) {
  if (file.size() % kRecord != 0 || file.size() < (kFirstCellRecord - 1 + kCells) * kRecord) {
    why = "not a World Vector Shoreline file (its size is not that of one)";
    return false;
  }
  std::vector<unsigned char> bytes;
  for (int cell = 0; cell < kCells; ++cell) {
    const unsigned char map = file[kRecord + static_cast<std::size_t>(cell / 8)];
    if (!(map >> (7 - cell % 8) & 1)) continue;
    if (!CellBytes(file, cell, bytes, why) || !DecodeCell(bytes, cell, lines, why)) return false;
  }
  std::erase_if(lines, [](const Polyline& l) { return l.size() < 2; });
  return true;
}

std::vector<Polyline> Join(std::vector<Polyline> pieces) {
  // End e of piece i is 2i + e (e = 0 its first point, 1 its last).
  const std::size_t none = SIZE_MAX;
  std::vector<std::size_t> partner(2 * pieces.size(), none);
  std::map<ArcPoint, std::size_t> waiting;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].front() == pieces[i].back()) continue;  // already a ring
    for (std::size_t e = 0; e < 2; ++e) {
      const ArcPoint p = e == 0 ? pieces[i].front() : pieces[i].back();
      // The first end at a point waits; the second takes it as partner and frees the point, so a
      // third end there waits for a fourth.
      const auto [it, fresh] = waiting.emplace(p, 2 * i + e);
      if (fresh) continue;
      partner[it->second] = 2 * i + e;
      partner[2 * i + e] = it->second;
      waiting.erase(it);
    }
  }
  std::vector<Polyline> joined;
  std::vector<bool> done(pieces.size(), false);
  // Follows the chain that enters piece i at its end `in`.
  auto walk = [&](std::size_t i, std::size_t in) {
    Polyline line;
    while (!done[i]) {
      done[i] = true;
      Polyline& piece = pieces[i];
      if (in == 1) std::reverse(piece.begin(), piece.end());
      // The first point of a later piece equals the last one already in line, so it is left out.
      line.insert(line.end(), piece.begin() + (line.empty() ? 0 : 1), piece.end());
      // A piece entered at one end is left at the other; partner keeps the numbering from before
      // any reversal.
      const std::size_t out = partner[2 * i + (1 - in)];
      if (out == none) break;
      i = out / 2;
      in = out % 2;
    }
    joined.push_back(std::move(line));
  };
  // Chains with a free end go first and start from it; begun in the middle, such a chain would
  // come out as two lines. What is left over has a partner at both ends, so it is a ring and may
  // start anywhere.
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (std::size_t e = 0; e < 2; ++e)
      if (!done[i] && partner[2 * i + e] == none) walk(i, e);
  for (std::size_t i = 0; i < pieces.size(); ++i)  // rings, of one piece or of several
    if (!done[i]) walk(i, 0);
  return joined;
}

Polyline Simplified(const Polyline& line, MapSize map, double tolerance) {
  if (line.size() < 3) return line;
  std::vector<MapXY> xy;
  std::transform(line.begin(), line.end(), std::back_inserter(xy), [map](ArcPoint p) { return OnMap(p, map); });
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
    // The chord from a ring's first point to its last has no length; the split gives Simplify two
    // real ones.
    Simplify(xy, 0, at, tolerance, keep);
    Simplify(xy, at, last, tolerance, keep);
  } else {
    Simplify(xy, 0, last, tolerance, keep);
  }
  Polyline out;
  for (std::size_t k = 0; k <= last; ++k)
    if (keep[k]) out.push_back(line[k]);
  return out;
}

bool SmallRing(const Polyline& line, MapSize map, double pixels) {
  if (line.empty() || line.front() != line.back()) return false;
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  for (ArcPoint p : line) {
    const MapXY q = OnMap(p, map);
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return std::max(x1 - x0, y1 - y0) < pixels;
}

}  // namespace sim::shoreline
