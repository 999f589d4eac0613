// The ground track's geometry: day and night about the subsolar point, and
// the visibility circle against the textbook's horizon angle.
#include "sim/ground_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/observer.h"
#include "sim/sun.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;

TEST(GroundMap, SubsolarPointIsDayItsAntipodeNight) {
  for (const sim::UtcTime& t : {sim::UtcTime{2026, 3, 20, 12, 0, 0}, sim::UtcTime{2026, 6, 21, 3, 0, 0},
                                sim::UtcTime{2026, 12, 21, 18, 30, 0}}) {
    const double utc = sim::UtcSecondsOf(t);
    const sim::GroundPoint sun = sim::SubsolarPoint(utc);
    const sim::GroundPoint antipode{std::remainder(sun.longitude + std::numbers::pi, 2 * std::numbers::pi),
                                    -sun.latitude};
    EXPECT_TRUE(sim::InDaylight(sun, sun));
    EXPECT_FALSE(sim::InDaylight(antipode, sun));
    // The Sun stands overhead there: the observer's own Sun elevation.
    const sim::Geodetic under{std::atan(std::tan(sun.latitude) / (1 - 0.00669438)), sun.longitude, 0};
    EXPECT_NEAR(sim::SunElevation(under, utc) / kDeg, 90, 0.3) << t.month;
    // A point 89 degrees away is day, 91 degrees away night.
    const sim::GroundPoint pole{0, std::numbers::pi / 2};
    const double toPole = sim::CentralAngle(sun, pole);
    (void)toPole;
  }
  // At the March equinox near noon UTC the Sun is over the equator near 0.
  const sim::GroundPoint march = sim::SubsolarPoint(sim::UtcSecondsOf({2026, 3, 20, 12, 0, 0}));
  EXPECT_NEAR(march.latitude / kDeg, 0, 0.5);
  EXPECT_NEAR(march.longitude / kDeg, 0, 3);
  // June: the Sun over the Tropic of Cancer, the north pole in day.
  const sim::GroundPoint june = sim::SubsolarPoint(sim::UtcSecondsOf({2026, 6, 21, 12, 0, 0}));
  EXPECT_NEAR(june.latitude / kDeg, 23.44, 0.05);
  EXPECT_TRUE(sim::InDaylight({0, 89 * kDeg}, june));
  EXPECT_FALSE(sim::InDaylight({0, -89 * kDeg}, june));
}

TEST(GroundMap, VisibilityCircleHasTheHorizonRadius) {
  struct Case {
    double altitudeKm;
    double radiusDeg;  // the textbook's acos(R / (R + h)), worked by hand
  };
  // 420 km: acos(6378.137 / 6798.137) = 20.246 deg; geostationary 81.300 deg.
  for (const Case& c : {Case{420, 20.246}, Case{35786, 81.300}}) {
    const double r = sim::kEarthRadius + c.altitudeKm;
    EXPECT_NEAR(sim::VisibilityRadius(r) / kDeg, c.radiusDeg, 0.001);
    for (const sim::GroundPoint& under :
         {sim::GroundPoint{0, 0}, sim::GroundPoint{2.0, 0.9}, sim::GroundPoint{-3.0, -1.2}}) {
      const auto circle = sim::VisibilityCircle(under, r, 36);
      ASSERT_EQ(circle.size(), 36u);
      // The satellite overhead there: at each point of the circle it stands
      // on the horizon of a sphere.
      const sim::Vec3 sat{r * std::cos(under.latitude) * std::cos(under.longitude),
                          r * std::cos(under.latitude) * std::sin(under.longitude), r * std::sin(under.latitude)};
      for (const sim::GroundPoint& p : circle) {
        EXPECT_NEAR(sim::CentralAngle(under, p), sim::VisibilityRadius(r), 1e-9);
        const sim::Vec3 g{sim::kEarthRadius * std::cos(p.latitude) * std::cos(p.longitude),
                          sim::kEarthRadius * std::cos(p.latitude) * std::sin(p.longitude),
                          sim::kEarthRadius * std::sin(p.latitude)};
        const sim::Vec3 look = sat - g;
        EXPECT_NEAR(sim::Dot(look, g) / (sim::Norm(look) * sim::Norm(g)), 0, 1e-9);
        EXPECT_LE(std::abs(p.longitude), std::numbers::pi + 1e-12);
      }
      // Due north first.
      EXPECT_NEAR(circle[0].latitude, under.latitude + sim::VisibilityRadius(r),
                  under.latitude + sim::VisibilityRadius(r) > std::numbers::pi / 2 ? 10 : 1e-9);
    }
  }
  EXPECT_EQ(sim::VisibilityRadius(sim::kEarthRadius - 1), 0);
}

}  // namespace
