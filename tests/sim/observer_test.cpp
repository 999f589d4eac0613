// The station: WGS-84 geodetic coordinates, the sidereal angle, look
// angles, and every pass of a day against an independent search written
// here from the textbook formulas (sampled each second, crossings
// interpolated).
#include "sim/observer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sim/sgp4.h"
#include "sim/sun.h"
#include "sim/tle.h"

namespace {

// Multiplying by this turns degrees into the radians that sim takes; dividing turns them back, as
// the elevation check in the day-long comparison does.
constexpr double kDeg = std::numbers::pi / 180;

// Lengths are kilometres and angles radians. The equator must give the ellipsoid's semi-major axis
// and the pole its semi-minor axis, 6378.137 * (1 - 1/298.257223563) = 6356.7523142; a point over
// Vienna then has to survive the trip to Earth-fixed and back.
TEST(Observer, GeodeticOnWgs84) {
  const sim::Vec3 equator = sim::EarthFixedOf({0, 0, 0});
  EXPECT_NEAR(equator.x, 6378.137, 1e-9);
  const sim::Vec3 pole = sim::EarthFixedOf({90 * kDeg, 0, 0});
  EXPECT_NEAR(pole.z, 6356.7523142, 1e-6);
  const sim::Geodetic vienna{48.2 * kDeg, 16.37 * kDeg, 0.2};
  const sim::Geodetic back = sim::GeodeticOf(sim::EarthFixedOf(vienna));
  EXPECT_NEAR(back.latitude, vienna.latitude, 1e-12);
  EXPECT_NEAR(back.longitude, vienna.longitude, 1e-12);
  EXPECT_NEAR(back.altitude, vienna.altitude, 1e-9);
  // 1000 km along the normal to the ellipsoid is 1000 km higher.
  const double sl = std::sin(vienna.latitude), cl = std::cos(vienna.latitude);
  // Geodetic latitude is the angle of the ellipsoid's normal, not of the line from the Earth's
  // centre. Moving along this vector therefore leaves latitude and longitude alone and adds only
  // height: 0.2 + 1000 = 1000.2.
  const sim::Vec3 up{cl * std::cos(vienna.longitude), cl * std::sin(vienna.longitude), sl};
  const sim::Geodetic high = sim::GeodeticOf(sim::EarthFixedOf(vienna) + up * 1000.0);
  EXPECT_NEAR(high.altitude, 1000.2, 1e-9);
  EXPECT_NEAR(high.latitude, vienna.latitude, 1e-12);
}

TEST(Observer, SiderealAngleAtJ2000) {
  // GMST at 2000-01-01 12:00 UT1 is 18.697374558 h.
  EXPECT_NEAR(sim::MeanSiderealAngle(0), 18.697374558 * 15 * kDeg, 1e-8);
  // TEME's x axis is under longitude -GMST.
  const sim::Vec3 f = sim::TemeToEarthFixed({7000, 0, 0}, 0);
  // atan2 answers between -pi and pi. The sidereal angle here is about 280.46 degrees, so the
  // expected value needs a whole turn added: -280.46 + 360 = 79.54 degrees.
  EXPECT_NEAR(std::atan2(f.y, f.x), -sim::MeanSiderealAngle(0) + 2 * std::numbers::pi, 1e-12);
}

TEST(Observer, LookAngles) {
  const sim::Geodetic station{40 * kDeg, -105 * kDeg, 1.6};
  const double t = 12345.0;
  // A point in the Earth-fixed frame, turned back into TEME.
  auto teme = [&](const sim::Vec3& f) {
    // This undoes the Earth-fixed rotation with sim's own angle, so an error in the angle would
    // cancel out. The test thus checks the geometry of the look angles alone; the angle has its
    // own test above.
    const double th = sim::MeanSiderealAngle(t);
    return sim::Vec3{std::cos(th) * f.x - std::sin(th) * f.y, std::sin(th) * f.x + std::cos(th) * f.y, f.z};
  };
  const sim::Vec3 s = sim::EarthFixedOf(station);
  // The same latitude and longitude at 501.6 km is exactly 500 km above a station at 1.6 km.
  // Azimuth has no meaning at the zenith and is not checked.
  const sim::Vec3 overhead = sim::EarthFixedOf({station.latitude, station.longitude, 501.6});
  sim::LookAngles a = sim::LookFrom(station, teme(overhead), t);
  EXPECT_NEAR(a.elevation, 90 * kDeg, 1e-9);
  EXPECT_NEAR(a.range, 500, 1e-6);
  // Due north and east on the horizon plane.
  const double sl = std::sin(station.latitude), cl = std::cos(station.latitude);
  const double so = std::sin(station.longitude), co = std::cos(station.longitude);
  // Unit vectors of the station's local frame in Earth-fixed axes. Equal steps north and up must
  // give azimuth 0 and elevation 45 degrees; 1000 km east and 10 km down keeps azimuth 90 while
  // the elevation drops to about -0.6 degrees.
  const sim::Vec3 north{-sl * co, -sl * so, cl}, east{-so, co, 0}, up{cl * co, cl * so, sl};
  a = sim::LookFrom(station, teme(s + north * 1000.0 + up * 1000.0), t);
  EXPECT_NEAR(a.azimuth, 0, 1e-9);
  EXPECT_NEAR(a.elevation, 45 * kDeg, 1e-9);
  a = sim::LookFrom(station, teme(s + east * 1000.0 - up * 10.0), t);
  EXPECT_NEAR(a.azimuth, 90 * kDeg, 1e-9);
  EXPECT_LT(a.elevation, 0);
}

// --- The independent search --------------------------------------------

// The 1982 sidereal angle, written out.
double Gmst(double utc) {
  // utc counts seconds from 2000-01-01 12:00, and tu is the same time in Julian centuries. At zero
  // the polynomial leaves 67310.54841 s, which is the 18.697374558 h tested above.
  const double tu = utc / 86400.0 / 36525.0;
  const double sec = 67310.54841 + (876600.0 * 3600 + 8640184.812866) * tu + 0.093104 * tu * tu - 6.2e-6 * tu * tu * tu;
  // A full turn is 86400 seconds of time, so 240 of them make one degree. fmod keeps the sign of
  // its argument, which does no harm because the angle only goes into sine and cosine.
  return std::fmod(sec / 240.0 * kDeg, 2 * std::numbers::pi);
}

// A counterpart to sim::Geodetic with its own conversion, so that the search does not lean on
// sim::EarthFixedOf. Angles are in radians, the height in kilometres.
struct Station {
  double lat, lon, h;
  sim::Vec3 Position() const {
    const double a = 6378.137, f = 1 / 298.257223563, e2 = f * (2 - f);
    // n is the distance along the normal from the surface to the polar axis. The normal misses the
    // Earth's centre except at the equator and the poles, hence the factor 1 - e2 in z; at the
    // pole it brings z down to the semi-minor axis.
    const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    return {(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
            (n * (1 - e2) + h) * std::sin(lat)};
  }
};

// Turns the satellite into the Earth-fixed frame, takes the vector from the station, and gets the
// elevation from its share along the ellipsoid's normal. The result is in radians and negative
// below the horizon.
double Elevation(const Station& st, const sim::Vec3& teme, double utc) {
  const double g = Gmst(utc);
  const sim::Vec3 f{std::cos(g) * teme.x + std::sin(g) * teme.y, -std::sin(g) * teme.x + std::cos(g) * teme.y, teme.z};
  const sim::Vec3 rho = f - st.Position();
  const sim::Vec3 up{std::cos(st.lat) * std::cos(st.lon), std::cos(st.lat) * std::sin(st.lon), std::sin(st.lat)};
  return std::asin(sim::Dot(rho, up) / sim::Norm(rho));
}

// Times are on the same scale as utc. maxEl is the full elevation in radians, not the height above
// the search's minimum.
struct Found {
  double aos, max, los, maxEl;
};

// Steps through the window by seconds and records a pass when it sets. One still up at the end is
// not recorded, so a window compared with FindPasses should end between passes.
std::vector<Found> SearchBySeconds(const sim::Sgp4& model, double epoch, const Station& st, double from, double to,
                                   double minEl) {
  std::vector<Found> found;
  // Taking minEl off makes rise and set plain changes of sign. The model wants minutes from its
  // epoch, hence the division by 60.
  auto el = [&](double t) { return Elevation(st, model.At((t - epoch) / 60.0).r, t) - minEl; };
  double prev = el(from);
  bool up = prev >= 0;
  // A satellite already up at the start keeps this record, so its aos is the window's start. The
  // -1 lies below the elevations tested while it is up, so the first such sample replaces it.
  Found f{from, from, 0, -1};
  for (double t = from + 1; t <= to; t += 1) {
    const double e = el(t);
    // Straight-line interpolation between the last two samples. With prev = -0.001 and e = 0.003
    // the fraction is 0.25, which puts the rise at t - 0.75.
    if (!up && e >= 0) f = {t - 1 + prev / (prev - e), t, 0, -1};
    if (up && e < 0) {
      f.los = t - 1 + prev / (prev - e);
      found.push_back(f);
    }
    // The flag changes only after both crossing tests, since they need the state of the previous
    // second.
    up = e >= 0;
    if (up && e + minEl > f.maxEl) {
      f.maxEl = e + minEl;
      f.max = t;
    }
    prev = e;
  }
  // The highest point: a parabola through the best second and its neighbours.
  for (Found& p : found) {
    const double a = el(p.max - 1), b = el(p.max), c = el(p.max + 1);
    // The vertex of the parabola, in seconds from the middle sample. Samples 1, 3, 2 give 0.5 * -1
    // / -3, about 0.17 towards the higher neighbour.
    const double shift = 0.5 * (a - c) / (a - 2 * b + c);
    p.max += shift;
    p.maxEl = el(p.max) + minEl;
  }
  return found;
}

const char* kSet =
    "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n";

TEST(Observer, EveryPassOfADayAgreesWithAnIndependentSearch) {
  const sim::ElementSet set = sim::ReadElementSets(kSet).at(0);
  const sim::Sgp4 model(set);
  const double epoch = sim::UtcSecondsOfEpoch1950(set.EpochDays1950());
  const Station st{48.2 * kDeg, 16.37 * kDeg, 0.2};
  const sim::Geodetic station{st.lat, st.lon, st.h};
  // With 0 a pass runs from horizon to horizon; with 10 degrees both searches must shift the rise
  // and set to the raised limit.
  for (double minDeg : {0.0, 10.0}) {
    sim::PassSearch search;
    search.from = epoch + 3600;
    search.to = search.from + 86400;
    search.minElevation = minDeg * kDeg;
    const auto passes = sim::FindPasses([&](double t) { return model.At((t - epoch) / 60.0).r; }, station, search);
    const auto want = SearchBySeconds(model, epoch, st, search.from, search.to, minDeg * kDeg);
    // Without a minimum count, two empty lists would agree. The equal sizes are asserted next
    // because the loop indexes both lists.
    ASSERT_GE(want.size(), 3u) << minDeg;
    ASSERT_EQ(passes.size(), want.size()) << minDeg;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_NEAR(passes[k].aos, want[k].aos, 1.0) << minDeg << " pass " << k;
      EXPECT_NEAR(passes[k].los, want[k].los, 1.0) << minDeg << " pass " << k;
      EXPECT_NEAR(passes[k].max, want[k].max, 1.0) << minDeg << " pass " << k;
      EXPECT_NEAR(passes[k].maxElevation / kDeg, want[k].maxEl / kDeg, 0.05) << minDeg << " pass " << k;
      EXPECT_LT(passes[k].aos, passes[k].max);
      EXPECT_LT(passes[k].max, passes[k].los);
    }
  }
}

TEST(Observer, PassVisibilityNeedsSunlitSatelliteAndDarkStation) {
  const sim::ElementSet set = sim::ReadElementSets(kSet).at(0);
  const sim::Sgp4 model(set);
  const double epoch = sim::UtcSecondsOfEpoch1950(set.EpochDays1950());
  const sim::Geodetic station{48.2 * kDeg, 16.37 * kDeg, 0.2};
  sim::PassSearch search;
  search.from = epoch;
  search.to = epoch + 3 * 86400;
  auto path = [&](double t) { return model.At((t - epoch) / 60.0).r; };
  const auto passes = sim::FindPasses(path, station, search);
  int visible = 0, dayOrShadow = 0;
  for (const sim::Pass& p : passes) {
    // Each second of the pass, from the pieces themselves.
    bool sunlit = false, seen = false;
    for (double t = p.aos; t <= p.los; t += 1) {
      const bool lit = sim::IlluminationOf(path(t), sim::SunPositionTeme(t)) == sim::Illumination::Sunlit;
      sunlit = sunlit || lit;
      // Both conditions must hold in the same second. A satellite lit early in the pass, under a
      // sky that darkens only after it enters the shadow, does not count as seen.
      seen = seen || (lit && sim::SunElevation(station, t) < -6 * kDeg);
    }
    EXPECT_EQ(p.sunlit, sunlit);
    EXPECT_EQ(p.visible, seen);
    visible += p.visible;
    dayOrShadow += !p.visible;
  }
  // A sun-synchronous orbit in June over Vienna: some passes are seen at
  // dusk or dawn, the others are in daylight or in the shadow.
  EXPECT_GT(visible, 0);
  // Both kinds must occur, or the comparison of p.visible above would have been tried with one
  // answer only.
  EXPECT_GT(dayOrShadow, 0);
}

TEST(Observer, PassUnderWayAtTheStartStartsThere) {
  const sim::ElementSet set = sim::ReadElementSets(kSet).at(0);
  const sim::Sgp4 model(set);
  const double epoch = sim::UtcSecondsOfEpoch1950(set.EpochDays1950());
  const sim::Geodetic station{48.2 * kDeg, 16.37 * kDeg, 0.2};
  auto path = [&](double t) { return model.At((t - epoch) / 60.0).r; };
  sim::PassSearch search;
  search.from = epoch;
  search.to = epoch + 86400;
  const auto passes = sim::FindPasses(path, station, search);
  ASSERT_FALSE(passes.empty());
  const sim::Pass& p = passes.front();
  // The window runs from the highest point to one second later, so it lies wholly inside the pass.
  // Neither end is a crossing, and the pass must be cut to the window's limits exactly, without
  // interpolation.
  search.from = p.max;
  search.to = p.max + 1;
  const auto cut = sim::FindPasses(path, station, search);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].aos, p.max);
  EXPECT_EQ(cut[0].los, p.max + 1);
}

}  // namespace
