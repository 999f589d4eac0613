// The World Vector Shoreline as the build reads it (the file wvs1.dat of
// the Debian package xtide-coastline, public domain), and the steps that
// make a map's coastline of it: joining its pieces and simplifying them.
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
// where the polyline meets its continuation in the next cell, and a coast's
// pieces in neighbouring cells may run either way.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim::shoreline {

inline constexpr std::size_t kRecord = 64, kRecordData = 60, kFirstCellRecord = 129;
inline constexpr int kCells = 180 * 360;

struct ArcPoint {
  std::int32_t lat, lon;  // arc seconds north and east
  bool operator==(const ArcPoint&) const = default;
  auto operator<=>(const ArcPoint&) const = default;
};
using Polyline = std::vector<ArcPoint>;

// The polylines of a whole file (those of one point left out); false, with
// the reason, where the file is not one or is damaged.
bool Decode(const std::vector<unsigned char>& file, std::vector<Polyline>& lines, std::string& why);

// Joins the pieces that meet end to end, turning them where they run the
// other way, so that a coast is one polyline. Where more than two pieces
// meet at a point, they are paired in turn.
std::vector<Polyline> Join(std::vector<Polyline> pieces);

// The map a coastline is made for: the whole Earth, equirectangular, in
// pixels of this size.
struct MapSize {
  double width, height;
};

// Douglas-Peucker: keeps the points that lie farther than `tolerance` map
// pixels from the simplified line (a closed polyline stays closed).
Polyline Simplified(const Polyline& line, MapSize map, double tolerance);

// A closed polyline less than `pixels` across on the map (an islet, a lake).
bool SmallRing(const Polyline& line, MapSize map, double pixels);

}  // namespace sim::shoreline
