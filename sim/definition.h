// The orbit being defined on the Define screen and the rules by which an
// edited figure changes it: the state vectors are what is kept; an edited
// element is applied to the elements derived from them and the state
// computed again, an edited component of r or v changes the state itself.
// Pure: no screen here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/mechanics.h"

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
};

// The space station preset at the given epoch.
OrbitDefinition DefaultDefinition(const UtcTime& epoch);
void ApplyPreset(OrbitDefinition& def, const Preset& preset);

// Whether every figure of the orbit of s can be computed and shown: numbers
// near the ends of the range of doubles give an r and v whose h, p or
// energy overflow or vanish, and the elements then give no state back.
bool Computable(const State& s);

// The longest text of a number field: longer numbers get an exponent.
inline constexpr std::size_t kFieldTextWidth = 13;

// The field's value as the screen shows it (and as editing starts).
std::string FieldText(const OrbitDefinition& def, Field field);

// Applies an edited text. Nothing when the definition changed (or the text
// was the shown one, which changes nothing); otherwise the reason it was
// refused, and def is as before.
std::optional<std::string> ApplyField(OrbitDefinition& def, Field field, std::string_view text);

}  // namespace sim
