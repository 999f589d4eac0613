#include "sim/sun.h"

#include <erfa.h>

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kAu = 149597870.7;         // km
constexpr double kSunRadius = 696000.0;     // km
constexpr double kShadowRadius = 6378.137;  // km, the Earth's equatorial radius

// TT as a two-part Julian date for a UTC time (TAI - UTC from ERFA's table
// of leap seconds, TT = TAI + 32.184 s).
void TerrestrialTime(double utcSeconds, double& tt1, double& tt2) {
  const double u1 = kJ2000, u2 = utcSeconds / 86400.0;
  double a1 = u1, a2 = u2;
  tt1 = u1;
  tt2 = u2;
  if (eraUtctai(u1, u2, &a1, &a2) >= 0) eraTaitt(a1, a2, &tt1, &tt2);
}

}  // namespace

double UtcSecondsOf(const UtcTime& t) {
  double d1 = 0, d2 = 0;
  eraCal2jd(t.year, t.month, t.day, &d1, &d2);
  return ((d1 - kJ2000) + d2) * 86400.0 + t.hour * 3600.0 + t.minute * 60.0 + t.second;
}

UtcTime UtcTimeOf(double utcSeconds) {
  // Whole milliseconds, so that a time just short of a second shows as it.
  const double ms = std::round(utcSeconds * 1000.0);
  const double dayMs = 86400000.0;
  // Days from J2000 0h (the scale starts at noon).
  const double fromMidnight = ms + dayMs / 2;
  const double days = std::floor(fromMidnight / dayMs);
  const double inDay = fromMidnight - days * dayMs;
  int y = 2000, m = 1, d = 1;
  double fd = 0;
  eraJd2cal(kJ2000 - 0.5, days, &y, &m, &d, &fd);
  UtcTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  t.hour = static_cast<int>(inDay / 3600000.0);
  t.minute = static_cast<int>((inDay - t.hour * 3600000.0) / 60000.0);
  t.second = (inDay - t.hour * 3600000.0 - t.minute * 60000.0) / 1000.0;
  return t;
}

double JulianDateOf(double utcSeconds) { return kJ2000 + utcSeconds / 86400.0; }

double UtcSecondsOfEpoch1950(double epoch1950) { return (epoch1950 + 2433281.5 - kJ2000) * 86400.0; }

Vec3 SunPositionTeme(double utcSeconds) {
  double tt1 = 0, tt2 = 0;
  TerrestrialTime(utcSeconds, tt1, tt2);
  double heliocentric[2][3], barycentric[2][3];
  // TDB differs from TT by under 2 ms: nothing at this accuracy.
  eraEpv00(tt1, tt2, heliocentric, barycentric);
  double sun[3] = {-heliocentric[0][0] * kAu, -heliocentric[0][1] * kAu, -heliocentric[0][2] * kAu};
  // Mean equator and equinox of J2000 to the true equator of date, then
  // about the pole by the equation of the equinoxes to the mean equinox.
  double m[3][3];
  eraPnm80(tt1, tt2, m);
  eraRz(eraEqeq94(tt1, tt2), m);
  double teme[3];
  eraRxp(m, sun, teme);
  return {teme[0], teme[1], teme[2]};
}

std::string_view IlluminationName(Illumination i) {
  switch (i) {
    case Illumination::Sunlit:
      return "sunlit";
    case Illumination::Penumbra:
      return "penumbra";
    case Illumination::Umbra:
      return "umbra";
  }
  return "sunlit";
}

Illumination IlluminationOf(const Vec3& r, const Vec3& sun) {
  // The apparent radii of the Sun's and the Earth's disks from the
  // satellite, and the angle between their centres.
  const Vec3 toSun = sun - r;
  const double dSun = Norm(toSun), dEarth = Norm(r);
  if (dEarth <= kShadowRadius) return Illumination::Umbra;
  const double sunRadius = std::asin(std::min(1.0, kSunRadius / dSun));
  const double earthRadius = std::asin(kShadowRadius / dEarth);
  const double cosSep = Dot(toSun, -r) / (dSun * dEarth);
  const double separation = std::acos(std::clamp(cosSep, -1.0, 1.0));
  if (separation >= sunRadius + earthRadius) return Illumination::Sunlit;
  if (earthRadius >= sunRadius && separation <= earthRadius - sunRadius) return Illumination::Umbra;
  return Illumination::Penumbra;
}

}  // namespace sim
