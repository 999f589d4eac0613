// The Earth's coastlines for the ground-track map: the World Vector
// Shoreline (public domain), converted and simplified for a 640 x 350 map
// when the program is built (sim/coast_gen), as polylines of points.
#pragma once

#include <cstdint>
#include <span>

namespace sim {

struct CoastPoint {
  std::int16_t lon, lat;  // hundredths of a degree east, north
};
inline constexpr double kCoastUnit = 0.01;  // degrees per CoastPoint unit

// Each polyline is drawn point to point; a closed one repeats its first
// point. None crosses the map's edge at 180 degrees.
std::span<const std::span<const CoastPoint>> Coastlines();

}  // namespace sim
