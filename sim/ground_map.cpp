/*
 * Spherical geometry for the ground track, all angles in radians. Daylight is a central angle
 * under a quarter turn from the subsolar point; the visibility circle turns the satellite's
 * distance into an angular radius and walks the bearings around the point below it.
 */
#include "sim/ground_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/observer.h"
#include "sim/sun.h"

namespace sim {

GroundPoint SubsolarPoint(double utcSeconds) {
  const Vec3 sun = TemeToEarthFixed(SunPositionTeme(utcSeconds), utcSeconds);
  // Only ratios of the components matter, so the Sun's distance drops out.
  return {std::atan2(sun.y, sun.x), std::atan2(sun.z, std::hypot(sun.x, sun.y))};
}

double CentralAngle(const GroundPoint& a, const GroundPoint& b) {
  // The haversine form, exact for small angles too.
  const double dlat = std::sin((b.latitude - a.latitude) / 2), dlon = std::sin((b.longitude - a.longitude) / 2);
  const double h = dlat * dlat + std::cos(a.latitude) * std::cos(b.latitude) * dlon * dlon;
  // Rounding can lift h just above 1 for opposite points, where asin would give NaN.
  return 2 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

bool InDaylight(const GroundPoint& p, const GroundPoint& subsolar) {
  return CentralAngle(p, subsolar) < std::numbers::pi / 2;
}

// At r = 2 R this is acos(0.5), 60 degrees.
double VisibilityRadius(double r) { return r > kEarthRadius ? std::acos(kEarthRadius / r) : 0; }

std::vector<GroundPoint> VisibilityCircle(const GroundPoint& under, double r, int points) {
  const double radius = VisibilityRadius(r);
  const double sinLat = std::sin(under.latitude), cosLat = std::cos(under.latitude);
  std::vector<GroundPoint> circle;
  circle.reserve(static_cast<std::size_t>(std::max(points, 0)));
  for (int k = 0; k < points; ++k) {
    // The last bearing stops one step short of north, so the first point is not repeated.
    const double bearing = 2 * std::numbers::pi * k / points;
    // The point at that bearing and central angle on the sphere.
    const double lat =
        std::asin(std::clamp(sinLat * std::cos(radius) + cosLat * std::sin(radius) * std::cos(bearing), -1.0, 1.0));
    const double lon = under.longitude + std::atan2(std::sin(bearing) * std::sin(radius) * cosLat,
                                                    std::cos(radius) - sinLat * std::sin(lat));
    // Back into [-pi, pi]: 170 + 20 degrees becomes -170, so neighbouring points can lie on
    // opposite edges of the map.
    circle.push_back({std::remainder(lon, 2 * std::numbers::pi), lat});
  }
  return circle;
}

}  // namespace sim
