// The Sun as the satellite and the student see it: its place in the TEME
// frame at a time, and whether a satellite is in sunlight, in the Earth's
// penumbra or in its umbra (a conical shadow).
//
// Times are UTC seconds from 2000-01-01 12:00:00 UTC, counting days of
// 86400 s (leap seconds are not counted in this scale).
#pragma once

#include <string_view>

#include "sim/mechanics.h"
#include "sim/vec3.h"

namespace sim {

// The time scale of the satellite pieces.
double UtcSecondsOf(const UtcTime& t);
UtcTime UtcTimeOf(double utcSeconds);
// The Julian date (UTC) of a time in that scale.
double JulianDateOf(double utcSeconds);
// An element set's epoch (days since 1949-12-31 0h UTC) in that scale.
double UtcSecondsOfEpoch1950(double epoch1950);

// The Sun's geocentric position in TEME at a time, km (the Earth's
// heliocentric ephemeris of ERFA, turned to the true equator and mean
// equinox of date by the IAU 1976/1980 precession and nutation).
Vec3 SunPositionTeme(double utcSeconds);

enum class Illumination { Sunlit, Penumbra, Umbra };
std::string_view IlluminationName(Illumination i);  // "sunlit", "penumbra", "umbra"

// A satellite at r (km, geocentric) with the Sun at sun (km, the same
// frame): whether the Earth's disk hides the Sun's disk wholly, partly or
// not at all, as seen from the satellite.
Illumination IlluminationOf(const Vec3& r, const Vec3& sun);

}  // namespace sim
