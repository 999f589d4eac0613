// The student's place on the Earth and what a satellite looks like from it:
// geodetic coordinates on the WGS-84 ellipsoid, the Earth-fixed frame
// reached from TEME by the Greenwich mean sidereal angle (UT1 taken as
// UTC, no polar motion), a station's azimuth, elevation and range of a
// satellite, and the search for passes over the station.
//
// Times are UTC seconds of the scale of sim/sun.h; angles in radians.
#pragma once

#include <functional>
#include <vector>

#include "sim/vec3.h"

namespace sim {

struct Geodetic {
  double latitude = 0;   // rad, geodetic
  double longitude = 0;  // rad, east positive, (-pi, pi]
  double altitude = 0;   // km above the ellipsoid
};

// Earth-fixed (km) to geodetic and back, on WGS-84.
Geodetic GeodeticOf(const Vec3& earthFixed);
Vec3 EarthFixedOf(const Geodetic& place);

// The Greenwich mean sidereal angle (IAU 1982) at a UTC time, UT1 = UTC.
double MeanSiderealAngle(double utcSeconds);
// A TEME position at a time in the Earth-fixed frame.
Vec3 TemeToEarthFixed(const Vec3& teme, double utcSeconds);

struct LookAngles {
  double azimuth = 0;    // from north through east, [0, 2 pi)
  double elevation = 0;  // above the plane normal to the ellipsoid at the station, no refraction
  double range = 0;      // km
};
LookAngles LookFrom(const Geodetic& station, const Vec3& temePosition, double utcSeconds);
// The Sun's elevation at the station.
double SunElevation(const Geodetic& station, double utcSeconds);

// A pass over the station: from rising above the least elevation (AOS) to
// setting below it (LOS). A pass already under way at the start of the
// search starts there, one still under way at its end ends there.
struct Pass {
  double aos = 0, max = 0, los = 0;  // UTC seconds
  double maxElevation = 0;           // rad
  bool sunlit = false;               // the satellite is in full sunlight at some moment of the pass
  bool visible = false;              // ... while the station's Sun is below -6 degrees
};

// The satellite's TEME position at a UTC time; may throw (a fault of the
// model), which ends the search.
using TemePath = std::function<Vec3(double utcSeconds)>;

struct PassSearch {
  double from = 0, to = 0;  // UTC seconds
  double minElevation = 0;  // rad
  double step = 30;         // s between samples of the elevation
};
// The passes that start before `to` and end after `from`, in order of time;
// crossings and the highest point to within a millisecond.
std::vector<Pass> FindPasses(const TemePath& path, const Geodetic& station, const PassSearch& search);

}  // namespace sim
