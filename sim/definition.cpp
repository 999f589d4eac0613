#include "sim/definition.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace sim {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

std::string Format(const char* format, double value) {
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buf[48];
  std::snprintf(buf, sizeof buf, format, value);
  std::string text = buf;
  // A rounding error below the last digit shown is no sign: "-0.000" is 0.
  if (text.starts_with('-') && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  // A number too long for its field in full is shown with an exponent.
  if (text.size() > kFieldTextWidth) {
    std::snprintf(buf, sizeof buf, "%.6g", value);
    text = buf;
  }
  return text;
}

std::string_view Trim(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

std::optional<double> ParseReal(std::string_view text) {
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

bool Computable(const State& s) {
  for (double c : {s.r.x, s.r.y, s.r.z, s.v.x, s.v.y, s.v.z})
    if (!std::isfinite(c)) return false;
  try {
    const Orbit o = OrbitFromState(s);
    for (double x : {o.el.p, o.el.e, o.el.i, o.el.raan, o.el.argp, o.el.nu, o.u, o.energy, o.rPerigee, Norm(o.h),
                     Norm(o.n), Norm(o.eVec)})
      if (!std::isfinite(x)) return false;
    if (!(o.el.p > 0 && o.rPerigee > 0)) return false;
  } catch (const GeometryError&) {
    return false;
  }
  // The elements must give a state back in range; a nearly radial orbit,
  // whose true anomaly lies within rounding of the apoapsis of a line, gives
  // none at all and is still an orbit.
  try {
    const State back = StateFromElements(OrbitFromState(s).el);
    for (double c : {back.r.x, back.r.y, back.r.z, back.v.x, back.v.y, back.v.z})
      if (!std::isfinite(c)) return false;
  } catch (const GeometryError&) {
  }
  return true;
}

OrbitDefinition DefaultDefinition(const UtcTime& epoch) {
  OrbitDefinition def;
  def.epoch = epoch;
  ApplyPreset(def, Presets()[0]);
  return def;
}

void ApplyPreset(OrbitDefinition& def, const Preset& preset) {
  def.s = StateFromElements(preset.el);
  def.name = std::string(preset.name);
}

std::string FieldText(const OrbitDefinition& def, Field field) {
  const Orbit o = OrbitFromState(def.s);
  switch (field) {
    case Field::SemiMajorAxis:
      return Format("%.3f", o.a);
    case Field::PerigeeAltitude:
      return Format("%.3f", o.rPerigee - kEarthRadius);
    case Field::ApogeeAltitude:
      return std::isfinite(o.rApogee) ? Format("%.3f", o.rApogee - kEarthRadius) : "none";
    case Field::Eccentricity:
      return Format("%.7f", o.el.e);
    case Field::Inclination:
      return Format("%.4f", o.el.i / kDeg);
    case Field::Raan:
      return Format("%.4f", o.el.raan / kDeg);
    case Field::Argp:
      return Format("%.4f", o.el.argp / kDeg);
    case Field::TrueAnomaly:
      return Format("%.4f", o.el.nu / kDeg);
    case Field::Rx:
      return Format("%.3f", def.s.r.x);
    case Field::Ry:
      return Format("%.3f", def.s.r.y);
    case Field::Rz:
      return Format("%.3f", def.s.r.z);
    case Field::Vx:
      return Format("%.6f", def.s.v.x);
    case Field::Vy:
      return Format("%.6f", def.s.v.y);
    case Field::Vz:
      return Format("%.6f", def.s.v.z);
    case Field::Epoch:
      return FormatUtc(def.epoch);
  }
  return "";
}

std::optional<std::string> ApplyField(OrbitDefinition& def, Field field, std::string_view text) {
  if (Trim(text) == Trim(FieldText(def, field))) return std::nullopt;
  if (field == Field::Epoch) {
    const auto t = ParseUtc(text);
    if (!t) return "Not a Date and Time (YYYY-MM-DD HH:MM:SS)";
    def.epoch = *t;
    return std::nullopt;
  }
  const auto value = ParseReal(text);
  if (!value) return "Not a Number";
  const double x = *value;
  State s = def.s;
  const Orbit o = OrbitFromState(def.s);
  Elements el = o.el;
  const bool closed = std::isfinite(o.rApogee);
  try {
    switch (field) {
      case Field::Rx:
      case Field::Ry:
      case Field::Rz:
      case Field::Vx:
      case Field::Vy:
      case Field::Vz: {
        double* c[] = {&s.r.x, &s.r.y, &s.r.z, &s.v.x, &s.v.y, &s.v.z};
        *c[static_cast<int>(field) - static_cast<int>(Field::Rx)] = x;
        if (Norm(s.r) == 0) return "r Must Not Be Zero";
        OrbitFromState(s);  // refuses v parallel to r
        break;
      }
      case Field::SemiMajorAxis:
        if (closed && !(x > 0)) return "a Must Be Positive for e < 1";
        if (!closed && el.e > 1 && !(x < 0)) return "a Must Be Negative for a Hyperbola";
        if (!closed && el.e <= 1) return "A Parabola's a is Infinite: Change e or r and v";
        el.p = x * (1 - el.e * el.e);
        s = StateFromElements(el);
        break;
      case Field::PerigeeAltitude: {
        const double rp = kEarthRadius + x;
        if (!(rp > 0)) return "The Perigee Radius Must Be Positive";
        if (closed) {
          // The apogee stays where it is.
          if (rp > o.rApogee) return "Perigee Above Apogee";
          el.e = (o.rApogee - rp) / (o.rApogee + rp);
          el.p = rp * (1 + el.e);
        } else {
          el.p = rp * (1 + el.e);
        }
        s = StateFromElements(el);
        break;
      }
      case Field::ApogeeAltitude: {
        if (!closed) return "An Open Orbit Has No Apogee";
        const double ra = kEarthRadius + x;
        if (ra < o.rPerigee) return "Apogee Below Perigee";
        el.e = (ra - o.rPerigee) / (ra + o.rPerigee);
        // So far out that e rounds to 1, the ellipse would become a parabola.
        if (!(el.e < 1)) return "The Apogee Is Too High: Change e or r and v";
        el.p = o.rPerigee * (1 + el.e);
        s = StateFromElements(el);
        break;
      }
      case Field::Eccentricity:
        if (x < 0) return "e Must Not Be Negative";
        // An ellipse keeps its a; through e = 1 the perigee radius is kept.
        if (closed && x < 1) {
          el.p = o.a * (1 - x * x);
        } else {
          el.p = o.rPerigee * (1 + x);
        }
        el.e = x;
        s = StateFromElements(el);
        break;
      case Field::Inclination:
        if (x < 0 || x > 180) return "i Must Lie Within 0 and 180";
        el.i = x * kDeg;
        s = StateFromElements(el);
        break;
      case Field::Raan:
        if (o.equatorial) return "An Equatorial Orbit Has No Node: \xEA Stays 0 (Change w)";
        el.raan = x * kDeg;
        s = StateFromElements(el);
        break;
      case Field::Argp:
        if (o.circular) return "A Circular Orbit Has No Perigee: w Stays 0 (Change nu)";
        el.argp = x * kDeg;
        s = StateFromElements(el);
        break;
      case Field::TrueAnomaly:
        el.nu = x * kDeg;
        s = StateFromElements(el);
        break;
      case Field::Epoch:
        break;
    }
  } catch (const GeometryError& e) {
    std::string why = e.what();
    if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    return why;
  }
  if (!Computable(s)) return "Out of Range: Too Large or Too Small to Compute";
  def.s = s;
  def.name = "Your Orbit";
  return std::nullopt;
}

}  // namespace sim
