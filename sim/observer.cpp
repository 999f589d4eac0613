#include "sim/observer.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/sun.h"

namespace sim {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kTimeTolerance = 1e-3;                   // s
constexpr double kDarkSun = -6 * std::numbers::pi / 180;  // civil twilight's end
constexpr double kLightStep = 10;                         // s between checks of the satellite's sunlight in a pass
constexpr double kSunStep = 60;                           // s for which one place of the Sun serves

// The station's east, north and up directions in the Earth-fixed frame.
struct Horizon {
  Vec3 position, east, north, up;
};
Horizon HorizonOf(const Geodetic& g) {
  const double sl = std::sin(g.latitude), cl = std::cos(g.latitude);
  const double so = std::sin(g.longitude), co = std::cos(g.longitude);
  return {EarthFixedOf(g), {-so, co, 0}, {-sl * co, -sl * so, cl}, {cl * co, cl * so, sl}};
}

LookAngles Look(const Horizon& h, const Vec3& earthFixed) {
  const Vec3 rho = earthFixed - h.position;
  const double e = Dot(rho, h.east), n = Dot(rho, h.north), u = Dot(rho, h.up);
  LookAngles a;
  a.azimuth = std::atan2(e, n);
  if (a.azimuth < 0) a.azimuth += kTwoPi;
  a.elevation = std::atan2(u, std::hypot(e, n));
  a.range = Norm(rho);
  return a;
}

// A crossing of f through zero between a (f < 0 on the side of `below`)
// and b, by bisection.
template <class F>
double Crossing(const F& f, double a, double b) {
  const bool riseAtB = f(b) >= 0;
  while (b - a > kTimeTolerance) {
    const double m = 0.5 * (a + b);
    ((f(m) >= 0) == riseAtB ? b : a) = m;
  }
  return 0.5 * (a + b);
}

// The maximum of f in [a, b] where f has one peak, by golden sections.
template <class F>
double Peak(const F& f, double a, double b) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double x1 = b - g * (b - a), x2 = a + g * (b - a);
  double f1 = f(x1), f2 = f(x2);
  while (b - a > kTimeTolerance) {
    if (f1 < f2) {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + g * (b - a);
      f2 = f(x2);
    } else {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - g * (b - a);
      f1 = f(x1);
    }
  }
  return 0.5 * (a + b);
}

}  // namespace

Geodetic GeodeticOf(const Vec3& earthFixed) {
  double xyz[3] = {earthFixed.x * 1000, earthFixed.y * 1000, earthFixed.z * 1000};
  double lon = 0, lat = 0, height = 0;
  eraGc2gd(ERFA_WGS84, xyz, &lon, &lat, &height);
  return {lat, lon, height / 1000};
}

Vec3 EarthFixedOf(const Geodetic& place) {
  double xyz[3] = {0, 0, 0};
  eraGd2gc(ERFA_WGS84, place.longitude, place.latitude, place.altitude * 1000, xyz);
  return {xyz[0] / 1000, xyz[1] / 1000, xyz[2] / 1000};
}

double MeanSiderealAngle(double utcSeconds) { return eraGmst82(2451545.0, utcSeconds / 86400.0); }

Vec3 TemeToEarthFixed(const Vec3& teme, double utcSeconds) {
  const double theta = MeanSiderealAngle(utcSeconds);
  const double c = std::cos(theta), s = std::sin(theta);
  return {c * teme.x + s * teme.y, -s * teme.x + c * teme.y, teme.z};
}

LookAngles LookFrom(const Geodetic& station, const Vec3& temePosition, double utcSeconds) {
  return Look(HorizonOf(station), TemeToEarthFixed(temePosition, utcSeconds));
}

double SunElevation(const Geodetic& station, double utcSeconds) {
  return LookFrom(station, SunPositionTeme(utcSeconds), utcSeconds).elevation;
}

std::vector<Pass> FindPasses(const TemePath& path, const Geodetic& station, const PassSearch& search) {
  std::vector<Pass> passes;
  if (!(search.to > search.from) || !(search.step > 0)) return passes;
  const Horizon h = HorizonOf(station);
  auto above = [&](double t) { return Look(h, TemeToEarthFixed(path(t), t)).elevation - search.minElevation; };

  // The pass between rise and set: its highest point from the samples and
  // a golden-section search about the best, then its sunlight.
  double sunAt = -1e300;
  Vec3 sun;
  auto finish = [&](double aos, double los) {
    Pass p;
    p.aos = aos;
    p.los = los;
    double best = aos, bestValue = above(aos);
    for (double t = aos + search.step; t < los; t += search.step) {
      const double v = above(t);
      if (v > bestValue) {
        best = t;
        bestValue = v;
      }
    }
    if (above(los) > bestValue) best = los;
    p.max = Peak(above, std::max(aos, best - search.step), std::min(los, best + search.step));
    p.maxElevation = above(p.max) + search.minElevation;
    for (double t = aos;; t = std::min(los, t + kLightStep)) {
      // The Sun moves 0.04 degrees in 10 minutes: taken anew each minute.
      if (!(std::abs(t - sunAt) < kSunStep)) {
        sun = SunPositionTeme(t);
        sunAt = t;
      }
      if (IlluminationOf(path(t), sun) == Illumination::Sunlit) {
        p.sunlit = true;
        if (Look(h, TemeToEarthFixed(sun, t)).elevation < kDarkSun) p.visible = true;
      }
      if (p.visible || t >= los) break;
    }
    passes.push_back(p);
  };

  double t0 = search.from, f0 = above(t0);
  double prevT = t0, prevF = f0;  // the sample before t0, for peaks below the line
  bool up = f0 >= 0;
  double aos = t0;
  while (t0 < search.to) {
    const double t1 = std::min(search.to, t0 + search.step);
    const double f1 = above(t1);
    if (!up && f1 >= 0) {
      aos = Crossing(above, t0, t1);
      up = true;
    } else if (up && f1 < 0) {
      finish(aos, Crossing(above, t0, t1));
      up = false;
    } else if (!up && f0 > prevF && f0 > f1 && prevT < t0) {
      // A peak between samples that all lie below: a short, low pass
      // whose top may still clear the least elevation.
      const double top = Peak(above, prevT, t1);
      if (above(top) >= 0) finish(Crossing(above, prevT, top), Crossing(above, top, t1));
    }
    prevT = t0;
    prevF = f0;
    t0 = t1;
    f0 = f1;
  }
  if (up) finish(aos, search.to);
  return passes;
}

}  // namespace sim
