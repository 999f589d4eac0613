// What the ground track draws besides the track: the day and night halves
// of the Earth, a station's mark and the circle on the ground within which
// the satellite stands above the horizon. On a sphere of the Earth's
// equatorial radius, in the ground track's longitudes and latitudes.
#pragma once

#include <vector>

#include "sim/mechanics.h"

namespace sim {

// The point with the Sun overhead at a UTC time (sim/sun.h's scale).
GroundPoint SubsolarPoint(double utcSeconds);
// Whether the Sun stands above the horizon at p.
bool InDaylight(const GroundPoint& p, const GroundPoint& subsolar);

// The Earth-central angle from the point under a satellite at distance r
// (km from the centre) to the ground where it is at 0 degrees elevation:
// acos(R / r); 0 for r at or below the surface.
double VisibilityRadius(double r);
// That circle as `points` ground points around the sub-satellite point,
// starting due north and going east.
std::vector<GroundPoint> VisibilityCircle(const GroundPoint& under, double r, int points = 72);

// The Earth-central angle between two ground points.
double CentralAngle(const GroundPoint& a, const GroundPoint& b);

}  // namespace sim
