// Saved orbits: a definition (the state vectors or the elements, the epoch,
// the J2 switch, the planned burns and a name) as a small text file of
// "key = value" lines, and back. Pure: the caller reads and writes the
// file.
//
//   # orbit.exe saved orbit
//   format = orbit.exe-orbit 1
//   name = Space Station
//   epoch = 2026-06-01 12:00:00
//   j2 = off
//   r_km = 6798.137 0 0
//   v_km_s = 0 4.756 6.001
//   burn = 0,2.4,0,0          (seconds after the epoch, km/s along
//                              prograde, normal, radial; any number)
//
//   station = 52.2,0.12,20    (the student's place: geodetic latitude
//                              and east longitude in degrees, height in
//                              metres on WGS-84; optional)
//   tle_file = stations.txt   (a real satellite's element set flown by
//   tle_sat = 25544            SGP4: the file and the catalogue number;
//                              r_km and v_km_s are its state at the epoch)
//
// In place of r_km and v_km_s a file may give the elements: a_km (or
// p_km), e, i_deg, raan_deg, argp_deg, nu_deg. Lines starting with '#' and
// blank lines are comments; a key this version does not know is passed
// over, so that later versions can add some and this one still reads
// their files (and files written before station and tle_file were added
// load as they did). A file of a later format number is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "sim/definition.h"

namespace sim {

inline constexpr int kOrbitFormatVersion = 1;
// A saved orbit is a few hundred bytes; anything far larger is no saved
// orbit and is not read whole.
inline constexpr std::size_t kMaxOrbitFileSize = 64 * 1024;
// The file name extension the Define screen lists and adds.
inline constexpr std::string_view kOrbitFileExtension = ".orb";

// The file's text for the definition: the state vectors to the last bit.
std::string FormatOrbitFile(const OrbitDefinition& def);

// The definition in the text, or the reason it is no saved orbit (a
// sentence in the screens' title case, without a full stop).
std::variant<OrbitDefinition, std::string> ParseOrbitFile(std::string_view text);

// A file name made from an orbit's name: its first letters and digits (at
// most eight, lower case, "orbit" when there are none) and ".orb".
std::string OrbitFileName(std::string_view orbitName);

}  // namespace sim
