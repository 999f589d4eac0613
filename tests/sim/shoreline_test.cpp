// The build's reading of the World Vector Shoreline, on small files made
// here: records chained across the record of an empty cell, both kinds of
// item with their packed words, and the damage a file can have; then the
// joining and simplifying that make a map's coastline.
#include "sim/coast_gen/shoreline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/table.h"

namespace {

namespace sl = sim::shoreline;
using sl::ArcPoint;
using sl::Polyline;

// A file with every cell empty, to which cells are added.
class FakeShoreline {
 public:
  FakeShoreline() : bytes_((sl::kFirstCellRecord - 1 + sl::kCells) * sl::kRecord, 0) {}

  // Marks cell c as holding the words, written from the cell's own record on
  // into the records `overflow` names.
  void Cell(int c, const std::vector<std::uint16_t>& words, const std::vector<std::size_t>& overflow = {}) {
    bytes_[sl::kRecord + static_cast<std::size_t>(c / 8)] |= static_cast<unsigned char>(0x80 >> (c % 8));
    std::vector<unsigned char> data;
    for (std::uint16_t w : words) {
      data.push_back(static_cast<unsigned char>(w >> 8));
      data.push_back(static_cast<unsigned char>(w & 0xFF));
    }
    std::size_t record = sl::kFirstCellRecord + static_cast<std::size_t>(c), at = 0;
    for (std::size_t next = 0;; ++next) {
      unsigned char* r = &bytes_[(record - 1) * sl::kRecord];
      const std::size_t n = std::min(sl::kRecordData, data.size() - at);
      std::copy(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n), r);
      at += n;
      if (at == data.size()) {
        r[sl::kRecordData] = static_cast<unsigned char>(n + 1);
        return;
      }
      record = overflow.at(next);
      Link(record, r);
    }
  }
  // Points the record at byte offset `r` on to record `to`.
  static void Link(std::size_t to, unsigned char* r) {
    r[sl::kRecordData] = 0;
    r[61] = static_cast<unsigned char>(to >> 16);
    r[62] = static_cast<unsigned char>(to >> 8);
    r[63] = static_cast<unsigned char>(to);
  }
  std::vector<unsigned char>& bytes() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

constexpr int CellOf(int lat, int lon) { return (lat + 90) * 360 + lon + 180; }

TEST(Shoreline, DecodesBothItemsAndFollowsTheRecords) {
  FakeShoreline f;
  std::vector<std::uint16_t> words(20, 0);  // padding, so that the items run into a second record
  const std::vector<std::uint16_t> items = {0x0081, 100,    200,    0x857D,
                                            0x8A80,  // start (100", 200") and two packed moves: (+5, -3), (+10, 0)
                                            0x8064, 300,    400,    0x7F7F,  // on by (+300, +400), then packed (-1, -1)
                                            0x0000,                          // padding
                                            0x0001, 3600,   0,  // a second polyline, at the cell's north-west corner,
                                            0x801B, 0xFFDC, 0xFFB8,  // on by (-36, -72): into the cell to the west
                                            0x0001, 5,      5};      // a single point: no line
  words.insert(words.end(), items.begin(), items.end());
  f.Cell(CellOf(10, 20), words, {sl::kFirstCellRecord});  // overflow into cell 0's record
  std::vector<Polyline> lines;
  std::string why;
  ASSERT_TRUE(sl::Decode(f.bytes(), lines, why)) << why;
  const std::int32_t lat0 = 10 * 3600, lon0 = 20 * 3600;
  const std::vector<Polyline> expected = {
      {{lat0 + 100, lon0 + 200},
       {lat0 + 105, lon0 + 197},
       {lat0 + 115, lon0 + 197},
       {lat0 + 415, lon0 + 597},
       {lat0 + 414, lon0 + 596}},
      {{lat0 + 3600, lon0}, {lat0 + 3564, lon0 - 72}},
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), expected[i].size()) << "polyline " << i;
    for (std::size_t k = 0; k < lines[i].size(); ++k) {
      EXPECT_EQ(lines[i][k].lat, expected[i][k].lat) << "polyline " << i << " point " << k;
      EXPECT_EQ(lines[i][k].lon, expected[i][k].lon) << "polyline " << i << " point " << k;
    }
  }
}

TEST(Shoreline, RefusesADamagedFile) {
  struct Damage {
    const char* what;
    void (*make)(FakeShoreline&);
    const char* says;
    std::string Input() const { return what; }
  };
  const Damage kDamage[] = {
      {"records chained beyond the file",
       [](FakeShoreline& f) {
         f.Cell(CellOf(0, 0), {0x0001, 1, 1, 0x8024, 2, 2});
         FakeShoreline::Link(999999, &f.bytes()[(sl::kFirstCellRecord + CellOf(0, 0) - 1) * sl::kRecord]);
       },
       "lead nowhere"},
      {"records chained in a circle",
       [](FakeShoreline& f) {
         const std::size_t own = sl::kFirstCellRecord + CellOf(0, 0);
         f.Cell(CellOf(0, 0), {0x0001, 1, 1});
         FakeShoreline::Link(own, &f.bytes()[(own - 1) * sl::kRecord]);
       },
       "lead nowhere"},
      {"a record that claims more than 60 bytes",
       [](FakeShoreline& f) {
         f.Cell(CellOf(0, 0), {0x0001, 1, 1});
         f.bytes()[(sl::kFirstCellRecord + CellOf(0, 0) - 1) * sl::kRecord + sl::kRecordData] = 62;
       },
       "claims more"},
      {"packed words beyond the cell's data",
       [](FakeShoreline& f) {
         f.Cell(CellOf(0, 0), {0x00C1, 1, 1, 0x8080});
       },
       "ends inside an item"},
      {"a move before any start",
       [](FakeShoreline& f) {
         f.Cell(CellOf(0, 0), {0x8024, 1, 1});
       },
       "moves on before it starts"},
      {"too short to hold the cells", [](FakeShoreline& f) { f.bytes().resize(f.bytes().size() - sl::kRecord); },
       "not a World Vector Shoreline file"},
  };
  testing_support::ForEachCase(kDamage, [](const Damage& d) {
    FakeShoreline f;
    d.make(f);
    std::vector<Polyline> lines;
    std::string why;
    EXPECT_FALSE(sl::Decode(f.bytes(), lines, why));
    EXPECT_NE(why.find(d.says), std::string::npos) << why;
  });
}

TEST(Shoreline, JoinsPiecesThatMeetWhicheverWayTheyRun) {
  const std::vector<Polyline> pieces = {
      {{0, 0}, {0, 10}},        {{0, 20}, {0, 10}},                // runs the other way
      {{0, 20}, {0, 30}},       {{5, 0}, {5, 5}},                  // two pieces that make a ring
      {{5, 5}, {9, 9}, {5, 0}}, {{7, 7}, {7, 8}, {8, 8}, {7, 7}},  // a ring already
  };
  const std::vector<Polyline> joined = sl::Join(pieces);
  ASSERT_EQ(joined.size(), 3u);
  std::vector<Polyline> expected = {
      {{0, 0}, {0, 10}, {0, 20}, {0, 30}},
      {{5, 0}, {5, 5}, {9, 9}, {5, 0}},
      {{7, 7}, {7, 8}, {8, 8}, {7, 7}},
  };
  for (const Polyline& e : expected) {
    Polyline back(e.rbegin(), e.rend());
    EXPECT_TRUE(std::find(joined.begin(), joined.end(), e) != joined.end() ||
                std::find(joined.begin(), joined.end(), back) != joined.end())
        << "a polyline of " << e.size() << " points from (" << e[0].lat << ", " << e[0].lon << ")";
  }
}

TEST(Shoreline, SimplifiesToAFractionOfAPixel) {
  // 1 pixel of a 640 x 350 map: 2025" of longitude, about 1851" of latitude.
  const sl::MapSize map{640, 350};
  // Wiggles of a tenth of a pixel along a straight coast go; a cape of two
  // pixels keeps its tip.
  const Polyline straight = {{0, 0}, {185, 2025}, {-185, 4050}, {185, 6075}, {0, 8100}};
  EXPECT_EQ(sl::Simplified(straight, map, 0.5), (Polyline{{0, 0}, {0, 8100}}));
  const Polyline cape = {{0, 0}, {0, 2025}, {3702, 4050}, {0, 6075}, {0, 8100}};
  const Polyline kept = sl::Simplified(cape, map, 0.5);
  EXPECT_NE(std::find(kept.begin(), kept.end(), ArcPoint{3702, 4050}), kept.end());
  EXPECT_EQ(kept.front(), cape.front());
  EXPECT_EQ(kept.back(), cape.back());

  // A ring stays a closed ring of a few points.
  Polyline ring;
  for (int k = 0; k < 360; k += 5) {
    const double a = k * std::numbers::pi / 180;
    ring.push_back({static_cast<std::int32_t>(18510 * std::sin(a)), static_cast<std::int32_t>(20250 * std::cos(a))});
  }
  ring.push_back(ring.front());
  const Polyline small = sl::Simplified(ring, map, 0.5);
  EXPECT_EQ(small.front(), small.back());
  EXPECT_GE(small.size(), 5u);
  EXPECT_LT(small.size(), ring.size() / 2);
}

TEST(Shoreline, SmallRingsAreThoseUnderTheSize) {
  const sl::MapSize map{640, 350};
  const Polyline islet = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}};   // about half a pixel
  const Polyline island = {{0, 0}, {6000, 0}, {6000, 6000}, {0, 0}};  // about three pixels
  const Polyline coast = {{0, 0}, {1000, 0}, {1000, 1000}};           // open: a piece of a coast
  EXPECT_TRUE(sl::SmallRing(islet, map, 1.5));
  EXPECT_FALSE(sl::SmallRing(island, map, 1.5));
  EXPECT_FALSE(sl::SmallRing(coast, map, 1.5));
}

}  // namespace
