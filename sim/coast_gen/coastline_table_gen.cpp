// Build step: turns the World Vector Shoreline file of the Debian package
// xtide-coastline (wvs1.dat, public domain) into the compiled-in coastline
// table of the ground-track map, simplified to what a 640 x 350 map can
// show, so that the running program never reads the data from disk.
//
//   coastline_table_gen INPUT.dat OUTPUT.cpp
//
// The table holds hundredths of a degree (sim/coastline.h); the file's
// format is described in shoreline.h.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sim/coast_gen/shoreline.h"

namespace {

using sim::shoreline::ArcPoint;
using sim::shoreline::Polyline;

// Half a pixel of a 640 x 350 map of the Earth (about 0.28 degrees) is as
// near as the simplified line keeps to the shore; islets and lakes under
// 1.5 pixels across are left out.
constexpr sim::shoreline::MapSize kMap{640, 350};
constexpr double kTolerance = 0.5, kSmallest = 1.5;

// Hundredths of a degree, kept within the map.
int Hundredths(std::int32_t arcSeconds, int limit) {
  return std::clamp(static_cast<int>(std::lround(arcSeconds / 36.0)), -limit, limit);
}
int Lon(ArcPoint p) { return Hundredths(p.lon, 18000); }
int Lat(ArcPoint p) { return Hundredths(p.lat, 9000); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: coastline_table_gen INPUT.dat OUTPUT.cpp\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "coastline_table_gen: cannot open " << argv[1] << " (package xtide-coastline)\n";
    return 1;
  }
  const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
  std::vector<Polyline> pieces;
  std::string why;
  if (!sim::shoreline::Decode(file, pieces, why) || pieces.empty()) {
    std::cerr << "coastline_table_gen: " << argv[1] << ": " << (why.empty() ? "no shoreline in it" : why) << "\n";
    return 1;
  }
  std::size_t source = 0;
  for (const Polyline& l : pieces) source += l.size();
  std::vector<Polyline> lines;
  for (const Polyline& l : sim::shoreline::Join(std::move(pieces))) {
    if (sim::shoreline::SmallRing(l, kMap, kSmallest)) continue;
    Polyline s = sim::shoreline::Simplified(l, kMap, kTolerance);
    // Consecutive points that round to the same hundredths add nothing.
    s.erase(
        std::unique(s.begin(), s.end(), [](ArcPoint a, ArcPoint b) { return Lon(a) == Lon(b) && Lat(a) == Lat(b); }),
        s.end());
    if (s.size() >= 2) lines.push_back(std::move(s));
  }

  std::size_t points = 0;
  for (const Polyline& l : lines) points += l.size();
  std::ostringstream out;
  out << "// Generated at build time by coastline_table_gen from " << argv[1] << ".\n"
      << "// Do not edit.\n//\n"
      << "// World Vector Shoreline, National Geophysical Data Center (NGDC), a U.S.\n"
      << "// Government work in the public domain; " << source << " points simplified\n"
      << "// to " << points << " in " << lines.size() << " polylines for a 640 x 350 map.\n"
      << "#include \"sim/coastline.h\"\n\nnamespace sim {\nnamespace {\n\n"
      << "constexpr CoastPoint kPoints[] = {\n";
  std::size_t first = 0;
  std::ostringstream spans;
  for (const Polyline& l : lines) {
    spans << "    {kPoints + " << first << ", " << l.size() << "},\n";
    first += l.size();
    for (std::size_t k = 0; k < l.size(); ++k)
      out << (k % 8 == 0 ? "   " : "") << " {" << Lon(l[k]) << ", " << Lat(l[k]) << "},"
          << (k % 8 == 7 || k + 1 == l.size() ? "\n" : "");
  }
  out << "};\n\nconstexpr std::span<const CoastPoint> kLines[] = {\n"
      << spans.str() << "};\n\n}  // namespace\n\n"
      << "std::span<const std::span<const CoastPoint>> Coastlines() { return kLines; }\n\n}  // namespace sim\n";

  const std::string text = out.str();
  std::ofstream result(argv[2], std::ios::binary);
  result << text;
  if (!result) {
    std::cerr << "coastline_table_gen: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "coastline_table_gen: " << source << " shoreline points, " << points << " kept in " << lines.size()
            << " polylines (" << points * 4 << " bytes)\n";
  return 0;
}
