// The built-in coastline against places whose position is known: capes and
// straits lie on it, the middle of an ocean or a continent lies far from it.
#include "sim/coastline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>

#include "tests/support/table.h"

namespace {

struct Place {
  const char* name;
  double lat, lon;  // degrees north, east
  double km = 25;   // how near the coastline it must lie (on it) or not (far)
  std::string Input() const { return name; }
};

constexpr double kKmPerDegree = 6371.0 * std::numbers::pi / 180;

// Kilometres from the place to the nearest coastline segment, measured on a
// plane tangent at the place (good to a few per cent over the distances
// that matter here).
double KmToCoast(const Place& place) {
  const double kx = kKmPerDegree * std::cos(place.lat * std::numbers::pi / 180), ky = kKmPerDegree;
  double best = std::numeric_limits<double>::infinity();
  for (const auto& line : sim::Coastlines()) {
    for (std::size_t k = 1; k < line.size(); ++k) {
      // Relative to the place, the segment's first point brought within
      // half a turn of it (a segment itself never spans that far).
      double alon = line[k - 1].lon * sim::kCoastUnit - place.lon;
      alon -= 360 * std::round(alon / 360);
      const double blon = alon + (line[k].lon - line[k - 1].lon) * sim::kCoastUnit;
      const double ax = alon * kx, ay = (line[k - 1].lat * sim::kCoastUnit - place.lat) * ky;
      const double bx = blon * kx, by = (line[k].lat * sim::kCoastUnit - place.lat) * ky;
      const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
    }
  }
  return best;
}

TEST(Coastline, KnownCoastalPointsLieOnIt) {
  // Within 25 km: the simplification keeps the line within a fraction of a
  // pixel of a 640 x 350 map of the Earth (a pixel there is about 60 km).
  // Cape Horn's island, a few km across, is below a pixel and left out: the
  // nearest shore drawn is Tierra del Fuego's, a pixel away.
  const Place kCoastal[] = {
      {"Cape of Good Hope", -34.357, 18.474},
      {"Cape Agulhas", -34.833, 20.003},
      {"Europa Point, Gibraltar", 36.109, -5.345},
      {"Cape Horn", -55.977, -67.272, 60},
      {"Cape Sable, Florida", 25.118, -81.086},
      {"Dondra Head, Sri Lanka", 5.921, 80.589},
      {"South East Cape, Tasmania", -43.643, 146.826},
      {"Cape York", -10.687, 142.531},
      {"Cape Morris Jesup, Greenland", 83.662, -33.373},
      {"North Cape, Norway", 71.170, 25.783},
      {"Cabo da Roca", 38.781, -9.499},
      {"Cape Guardafui", 11.830, 51.283},
      {"Cape Comorin", 8.078, 77.551},
      {"Cape Prince of Wales, Alaska", 65.640, -168.087},
      {"Cape Chelyuskin", 77.720, 104.250},
      {"Ras Hafun", 10.420, 51.400},
  };
  testing_support::ForEachCase(kCoastal, [](const Place& p) { EXPECT_LT(KmToCoast(p), p.km); });
}

TEST(Coastline, OpenSeaAndInlandLieFarFromIt) {
  const Place kFar[] = {
      {"mid-Atlantic", 30.0, -40.0, 500},          {"equatorial Pacific", 0.0, -140.0, 500},
      {"southern Indian Ocean", -30.0, 80.0, 500}, {"Sahara (Chad)", 18.0, 19.0, 500},
      {"Central Asia", 45.0, 85.0, 500},           {"Amazonia", -5.0, -62.0, 500},
      {"Australian interior", -25.0, 133.0, 500},  {"Canadian prairie", 52.0, -105.0, 500},
  };
  testing_support::ForEachCase(kFar, [](const Place& p) { EXPECT_GT(KmToCoast(p), p.km); });
}

TEST(Coastline, StaysOnTheMapAndNeverCrossesItsEdge) {
  std::size_t points = 0;
  for (const auto& line : sim::Coastlines()) {
    ASSERT_GE(line.size(), 2u);
    points += line.size();
    for (std::size_t k = 0; k < line.size(); ++k) {
      EXPECT_LE(std::abs(line[k].lon * sim::kCoastUnit), 180.0);
      EXPECT_LE(std::abs(line[k].lat * sim::kCoastUnit), 90.0);
      // A jump across the whole map would draw a line over it.
      if (k > 0) {
        EXPECT_LT(std::abs(line[k].lon - line[k - 1].lon) * sim::kCoastUnit, 30.0);
      }
    }
  }
  // Whole continents, not a sketch of a few points each, nor the source's
  // millions.
  EXPECT_GT(points, 2000u);
  EXPECT_LT(points, 20000u);
}

}  // namespace
