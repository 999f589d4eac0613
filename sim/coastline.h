// A low-resolution outline of the Earth's coastlines for the ground-track
// map: a few closed or open polylines of whole-degree points, traced for
// this program at a few degrees' spacing (it is no copy of a data set and
// belongs to the program).
#pragma once

#include <cstdint>
#include <span>

namespace sim {

struct CoastPoint {
  std::int16_t lon, lat;  // degrees east, degrees north
};

// Each polyline is drawn point to point; a closed one repeats its first point.
std::span<const std::span<const CoastPoint>> Coastlines();

}  // namespace sim
