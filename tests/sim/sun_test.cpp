// The Sun's place against ERFA's Earth ephemeris and the almanac's
// equinox and solstice, and the conical shadow of the Earth.
#include "sim/sun.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180;

double Angle(const sim::Vec3& a, const sim::Vec3& b) { return std::atan2(sim::Norm(sim::Cross(a, b)), sim::Dot(a, b)); }

sim::UtcTime At(int y, int mo, int d, int h, int mi) {
  sim::UtcTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = 0;
  return t;
}

TEST(Sun, TimeScaleRoundTrips) {
  EXPECT_DOUBLE_EQ(sim::UtcSecondsOf(At(2000, 1, 1, 12, 0)), 0.0);
  EXPECT_DOUBLE_EQ(sim::UtcSecondsOf(At(2000, 1, 2, 0, 0)), 43200.0);
  const sim::UtcTime t = sim::UtcTimeOf(sim::UtcSecondsOf(At(2031, 2, 28, 23, 59)) + 59.5);
  EXPECT_EQ(t.year, 2031);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 28);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_DOUBLE_EQ(t.second, 59.5);
  EXPECT_DOUBLE_EQ(sim::UtcSecondsOfEpoch1950(2451545.0 - 2433281.5), 0.0);
}

// The Sun from ERFA's heliocentric Earth, turned into TEME by the IAU
// 2006/2000A precession-nutation and equation of the equinoxes, a model
// other than the one the program uses: the two agree to an arcsecond.
TEST(Sun, AgreesWithTheEarthEphemerisOfErfa) {
  for (int year = 1990; year <= 2040; year += 5) {
    for (int month = 1; month <= 12; month += 3) {
      const double t = sim::UtcSecondsOf(At(year, month, 7, 5, 30));
      const double jd = 2451545.0 + t / 86400.0;
      // TT - UTC is about a minute (57 s to 69 s over these years): taking
      // 69 s moves the Sun by well under 1".
      const double tt = jd + 69.0 / 86400.0;
      double pvh[2][3], pvb[2][3];
      eraEpv00(2451545.0, tt - 2451545.0, pvh, pvb);
      double gcrs[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]};
      double npb[3][3];
      eraPnm06a(2451545.0, tt - 2451545.0, npb);
      eraRz(eraEe06a(2451545.0, tt - 2451545.0), npb);
      double teme[3];
      eraRxp(npb, gcrs, teme);
      const sim::Vec3 want{teme[0] * 149597870.7, teme[1] * 149597870.7, teme[2] * 149597870.7};
      const sim::Vec3 got = sim::SunPositionTeme(t);
      EXPECT_LT(Angle(got, want), 1.0 / 3600 * kDeg) << year << "-" << month;
      EXPECT_NEAR(sim::Norm(got) / sim::Norm(want), 1.0, 1e-6) << year << "-" << month;
    }
  }
}

TEST(Sun, EquinoxAndSolsticeOf2024) {
  // The March equinox at 03:06 UTC on 20 March; the June solstice at 20:51
  // UTC on 20 June, when the declination is the true obliquity. The
  // almanac's instants are the apparent Sun's, 20" of aberration from the
  // geometric Sun given here.
  const sim::Vec3 march = sim::SunPositionTeme(sim::UtcSecondsOf(At(2024, 3, 20, 3, 6)));
  EXPECT_NEAR(std::asin(march.z / sim::Norm(march)) / kDeg, 0.0, 0.004);
  EXPECT_NEAR(std::atan2(march.y, march.x) / kDeg, 0.0, 0.01);
  const sim::Vec3 june = sim::SunPositionTeme(sim::UtcSecondsOf(At(2024, 6, 20, 20, 51)));
  EXPECT_NEAR(std::asin(june.z / sim::Norm(june)) / kDeg, 23.4387, 0.002);
  EXPECT_NEAR(std::atan2(june.y, june.x) / kDeg, 90.0, 0.01);
}

// Positions at 7000 km whose Earth centre stands at angle a from the Sun,
// seen from the satellite.
sim::Vec3 Seeing(const sim::Vec3& sun, double a) {
  const sim::Vec3 s = sun / sim::Norm(sun);
  const sim::Vec3 p = sim::Cross(s, {0, 0, 1}) / sim::Norm(sim::Cross(s, {0, 0, 1}));
  // -r / |r| = cos a s - sin a p
  return (s * -std::cos(a) + p * std::sin(a)) * 7000.0;
}

TEST(Sun, ConicalShadow) {
  const double t = sim::UtcSecondsOf(At(2024, 6, 20, 20, 51));
  const sim::Vec3 sun = sim::SunPositionTeme(t);
  const double earth = std::asin(6378.137 / 7000.0);
  const double disk = std::asin(696000.0 / sim::Norm(sun));
  struct Case {
    double angle;
    sim::Illumination want;
  } cases[] = {
      {0, sim::Illumination::Umbra},                      // behind the Earth, opposite the Sun
      {earth - 2 * disk, sim::Illumination::Umbra},       // the Sun just hidden
      {earth - 0.5 * disk, sim::Illumination::Penumbra},  // the Sun's disk cut by the limb
      {earth + 0.5 * disk, sim::Illumination::Penumbra},  //
      {earth + 2 * disk, sim::Illumination::Sunlit},      // just clear
      {std::numbers::pi / 2, sim::Illumination::Sunlit},  // over the terminator
      {std::numbers::pi, sim::Illumination::Sunlit},      // between the Earth and the Sun
  };
  for (const Case& c : cases)
    EXPECT_EQ(sim::IlluminationOf(Seeing(sun, c.angle), sun), c.want) << c.angle / kDeg << " deg";
  // A satellite at the antisolar point at the solstice is in the umbra; the
  // same point half a year later is in sunlight.
  const sim::Vec3 night = sun * (-7000.0 / sim::Norm(sun));
  EXPECT_EQ(sim::IlluminationOf(night, sun), sim::Illumination::Umbra);
  EXPECT_EQ(sim::IlluminationOf(night, sim::SunPositionTeme(t + 182.6 * 86400)), sim::Illumination::Sunlit);
  EXPECT_EQ(sim::IlluminationName(sim::Illumination::Penumbra), "penumbra");
}

}  // namespace
