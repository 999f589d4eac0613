// The orbit being defined on the Define screen and the rules by which an
// edited figure changes it: the state vectors are what is kept; an edited
// element is applied to the elements derived from them and the state
// computed again, an edited component of r or v changes the state itself.
// Pure: no screen here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/mechanics.h"
#include "sim/observer.h"
#include "sim/tle.h"

namespace sim {

enum class Field {
  SemiMajorAxis,
  PerigeeAltitude,
  ApogeeAltitude,
  Eccentricity,
  Inclination,
  Raan,
  Argp,
  TrueAnomaly,
  Rx,
  Ry,
  Rz,
  Vx,
  Vy,
  Vz,
  Epoch,
};
inline constexpr int kFieldCount = 15;

struct OrbitDefinition {
  State s;
  UtcTime epoch;
  std::string name;
  bool j2 = false;          // the Run starts with J2 on
  std::vector<Burn> burns;  // planned, in time order (s after the epoch)
  // The student's place, where one is given: the ground track marks it
  // and the Run's status looks at the satellite from it.
  std::optional<Geodetic> station;
  // A real satellite's element set, flown by SGP4 from the epoch (which
  // is then the time it was chosen, s the model's state then): J2 and
  // burns do not apply. setFile is the file it was read from, as named.
  std::optional<ElementSet> set;
  std::string setFile;
  int setNumber = 0;  // the set's catalogue number, kept with setFile
};

// An element set more than this many days from the time it is flown at
// gets a warning: its predictions drift by kilometres a day by then.
inline constexpr double kStaleSetDays = 14;

// Flies the set from the epoch: the model's state then, the set's name,
// no J2, no burns. The model's fault where it can give no state then
// (def is as before).
std::optional<std::string> FlySet(OrbitDefinition& def, const ElementSet& set, const std::string& file,
                                  const UtcTime& epoch);
// Days from the set's own epoch to the definition's (0 without a set).
double SetAgeDays(const OrbitDefinition& def);
// The name the screens give a set: its own, or "Satellite" and its number.
std::string SetName(const ElementSet& set);

// The space station preset at the given epoch.
OrbitDefinition DefaultDefinition(const UtcTime& epoch);
void ApplyPreset(OrbitDefinition& def, const Preset& preset);
// The space station's orbit with the two burns of a Hohmann transfer to
// geostationary radius planned.
void ApplyHohmannPreset(OrbitDefinition& def);

// Whether every figure of the orbit of s can be computed and shown: numbers
// near the ends of the range of doubles give an r and v whose h, p or
// energy overflow or vanish, and the elements then give no state back.
bool Computable(const State& s);

// The longest text of a number field: longer numbers get an exponent.
inline constexpr std::size_t kFieldTextWidth = 13;

// A figure as the screens show it, in at most width characters: no "-0"
// (a rounding error below the last digit shown is no sign), a number too
// long for its width with an exponent and as many digits as fit, "inf" for
// an infinite one.
std::string FormatFigure(const char* format, double value, std::size_t width = kFieldTextWidth);
// An angle (rad) in degrees within [0, 360) to four decimals: what would
// round up to 360.0000 is 0.0000.
std::string FormatAngle(double rad, std::size_t width = kFieldTextWidth);
// A vector's components, each in width characters right-aligned: those
// below the rounding of the largest (1e-12 of the length) are 0.
std::string FormatVector(const Vec3& v, int width = 15);

// The field's value as the screen shows it (and as editing starts).
std::string FieldText(const OrbitDefinition& def, Field field);

// A number as a field takes it: blanks around it and a leading '+' allowed,
// nothing else; nothing for text that is no finite number.
std::optional<double> ParseFieldNumber(std::string_view text);

// Applies an edited text. Nothing when the definition changed (or the text
// was the shown one, which changes nothing); otherwise the reason it was
// refused, and def is as before.
std::optional<std::string> ApplyField(OrbitDefinition& def, Field field, std::string_view text);

}  // namespace sim
