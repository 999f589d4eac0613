/*
 * Edits an orbit through text. The orbit lives in the definition as one state vector, and elements
 * are derived from it each time a figure is shown or changed. An edit goes from text to a number,
 * then into a copy of the state or of the elements, back to a state, through a range check, and
 * only then into the definition. A refused edit returns a message and leaves the definition as it
 * was; an empty optional means success. A satellite's element set takes another path: SGP4
 * computes the state for the wanted time, and the set is kept so that a new epoch can fly it
 * again.
 */
#include "sim/definition.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "sim/sgp4.h"
#include "sim/sun.h"

namespace sim {
namespace {

// Radians in one degree: multiply typed angles by it, divide by it for display.
constexpr double kDeg = std::numbers::pi / 180;

// Strips spaces only, not tabs. The result points into the caller's text, so that text must
// outlive it.
std::string_view Trim(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

std::optional<double> ParseReal(std::string_view text) {
  std::string_view t = Trim(text);
  // from_chars takes no leading plus sign, so one is removed here.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be used up, so "12km" is refused, as is "1e999" for its range. from_chars
  // also reads "inf" and "nan", which the last test turns away.
  if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> ParseFieldNumber(std::string_view text) { return ParseReal(text); }

std::string FormatFigure(const char* format, double value, std::size_t width) {
  if (std::isnan(value)) return "none";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0) value = 0;  // no "-0"
  char buf[64];
  // Text longer than 63 characters is cut by buf. For a width below 63 the cut text is still too
  // long, so the loop below rewrites it from the value.
  std::snprintf(buf, sizeof buf, format, value);
  std::string text = buf;
  text.erase(0, text.find_first_not_of(' '));  // the caller aligns
  // A rounding error below the last digit shown is no sign: "-0.000" is 0.
  auto unsign = [](std::string& t) {
    const std::size_t digits = t.find_first_of("123456789");
    const std::size_t exponent = t.find_first_of("eE");
    // Only digits before the exponent count: "-1e-05" keeps its sign because the 1 comes before
    // the e.
    if (t.starts_with('-') && (digits == std::string::npos || (exponent != std::string::npos && digits > exponent)))
      t.erase(0, 1);
  };
  unsign(text);
  // A number too long for its width in full is shown with an exponent,
  // with as many digits as fit.
  for (int digits = 6; text.size() > width && digits >= 1; --digits) {
    // With width 10, 123456789.123 first becomes "1.23457e+08", 11 characters, then "1.2346e+08",
    // which fits. If even one digit is too wide, the result is longer than width.
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    text = buf;
    unsign(text);
  }
  return text;
}

std::string FormatAngle(double rad, std::size_t width) {
  std::string text = FormatFigure("%.4f", Wrap2Pi(rad) / kDeg, width);
  // An angle just below a full turn, such as 359.99996, rounds up to 360.0000 after the wrap.
  if (text == "360.0000") text = "0.0000";
  return text;
}

std::string FormatVector(const Vec3& v, int width) {
  // Components below this share of the length are rounding residue and are shown as 0; for a
  // length of 7000 the limit is 7e-9.
  const double noise = 1e-12 * Norm(v);
  std::string out;
  for (double c : {v.x, v.y, v.z}) {
    std::string t = FormatFigure("%.6g", std::abs(c) < noise ? 0.0 : c, static_cast<std::size_t>(width));
    if (!out.empty()) out += ' ';
    // The min keeps the unsigned subtraction from wrapping when the text is longer than its
    // column.
    out += std::string(static_cast<std::size_t>(width) - std::min(t.size(), static_cast<std::size_t>(width)), ' ') + t;
  }
  return out;
}

// Tells whether a state can be stored and shown: finite components, finite derived figures,
// positive p and perigee radius. The apogee and a are not tested, because open orbits may have
// them infinite.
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

// Replaces the orbit and drops burns and element set, but leaves the epoch alone.
void ApplyPreset(OrbitDefinition& def, const Preset& preset) {
  def.s = StateFromElements(preset.el);
  def.name = std::string(preset.name);
  def.burns.clear();
  def.set.reset();
  def.setFile.clear();
  def.setNumber = 0;
}

void ApplyHohmannPreset(OrbitDefinition& def) {
  ApplyPreset(def, Presets()[0]);
  // Burns and name come after ApplyPreset, which clears the one and sets the other. The target
  // radius is the second preset's p, which equals its radius when e is 0.
  const auto burns = HohmannBurns(Norm(def.s.r), Presets()[1].el.p);
  def.burns.assign(burns.begin(), burns.end());
  def.name = "Hohmann to GEO Radius";
}

std::string FieldText(const OrbitDefinition& def, Field field) {
  // def.s must already describe an orbit, since a GeometryError from here is not caught.
  const Orbit o = OrbitFromState(def.s);
  switch (field) {
    case Field::SemiMajorAxis:
      return FormatFigure("%.3f", o.a);
    case Field::PerigeeAltitude:
      return FormatFigure("%.3f", o.rPerigee - kEarthRadius);
    case Field::ApogeeAltitude:
      return std::isfinite(o.rApogee) ? FormatFigure("%.3f", o.rApogee - kEarthRadius) : "none";
    case Field::Eccentricity:
      return FormatFigure("%.7f", o.el.e);
    case Field::Inclination:
      return FormatFigure("%.4f", o.el.i / kDeg);
    case Field::Raan:
      return FormatAngle(o.el.raan);
    case Field::Argp:
      return FormatAngle(o.el.argp);
    case Field::TrueAnomaly:
      return FormatAngle(o.el.nu);
    case Field::Rx:
      return FormatFigure("%.3f", def.s.r.x);
    case Field::Ry:
      return FormatFigure("%.3f", def.s.r.y);
    case Field::Rz:
      return FormatFigure("%.3f", def.s.r.z);
    case Field::Vx:
      return FormatFigure("%.6f", def.s.v.x);
    case Field::Vy:
      return FormatFigure("%.6f", def.s.v.y);
    case Field::Vz:
      return FormatFigure("%.6f", def.s.v.z);
    case Field::Epoch:
      return FormatUtc(def.epoch);
  }
  return "";
}

std::optional<std::string> ApplyField(OrbitDefinition& def, Field field, std::string_view text) {
  // Text left as displayed changes nothing. Parsing it would replace the state by its rounded
  // figure and drop the burns and the set.
  if (Trim(text) == Trim(FieldText(def, field))) return std::nullopt;
  if (field == Field::Epoch) {
    const auto t = ParseUtc(text);
    if (!t) return "Not a Date and Time (YYYY-MM-DD HH:MM:SS)";
    // A set flown goes on being flown, from the new time.
    if (def.set) {
      // FlySet takes references and writes these same members of def, so it is given copies.
      const ElementSet set = *def.set;
      const std::string file = def.setFile;
      return FlySet(def, set, file, *t);
    }
    def.epoch = *t;
    return std::nullopt;
  }
  const auto value = ParseReal(text);
  if (!value) return "Not a Number";
  const double x = *value;
  State s = def.s;
  const Orbit o = OrbitFromState(def.s);
  Elements el = o.el;
  // A finite apogee marks an ellipse or circle; parabolas and hyperbolas have none.
  const bool closed = std::isfinite(o.rApogee);
  try {
    switch (field) {
      case Field::Rx:
      case Field::Ry:
      case Field::Rz:
      case Field::Vx:
      case Field::Vy:
      case Field::Vz: {
        // The order must match the enum's run from Rx to Vz, as the field's offset from Rx is the
        // index.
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
        // e is kept. For a hyperbola both factors are negative and p comes out positive: a =
        // -20000 with e = 1.5 gives 25000.
        el.p = x * (1 - el.e * el.e);
        s = StateFromElements(el);
        break;
      case Field::PerigeeAltitude: {
        const double rp = kEarthRadius + x;
        if (!(rp > 0)) return "The Perigee Radius Must Be Positive";
        if (closed) {
          // The apogee stays where it is.
          if (rp > o.rApogee) return "Perigee Above Apogee";
          // With an apogee radius of 42000 and a new perigee radius of 7000, e is 35000/49000 =
          // 0.714286 and p is 12000.
          el.e = (o.rApogee - rp) / (o.rApogee + rp);
          el.p = rp * (1 + el.e);
        } else {
          // With no apogee to hold, e is kept and the orbit only changes size.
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
          // With a = 10000 and e = 0.5, p is 7500.
          el.p = o.a * (1 - x * x);
        } else {
          // Also used when an open orbit is closed again, as it has no usable a to keep. A perigee
          // radius of 7000 and e = 1.2 give p = 15400.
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
        // Only the state is stored, and without a node it cannot hold this angle apart from the
        // perigee's direction.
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
        // Typed angles need no range check here, since FormatAngle wraps them for display.
        el.nu = x * kDeg;
        s = StateFromElements(el);
        break;
      case Field::Epoch:
        break;
    }
  } catch (const GeometryError& e) {
    std::string why = e.what();
    // toupper is undefined for negative char values, hence the cast to unsigned char.
    if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    return why;
  }
  // The last refusal; def is written only below this point.
  if (!Computable(s)) return "Out of Range: Too Large or Too Small to Compute";
  def.s = s;
  def.name = "Your Orbit";
  def.burns.clear();
  // A changed figure is the student's own orbit: no set's model flies it.
  def.set.reset();
  def.setFile.clear();
  def.setNumber = 0;
  return std::nullopt;
}

std::string SetName(const ElementSet& set) {
  return set.name.empty() ? "Satellite " + std::to_string(set.catalogNumber) : set.name;
}

std::optional<std::string> FlySet(OrbitDefinition& def, const ElementSet& set, const std::string& file,
                                  const UtcTime& epoch) {
  const Sgp4 model(set);
  // Minutes from the set's own epoch, the time SGP4 counts in; negative for an earlier time. Half
  // a day later gives 720.
  const double minutes = (UtcSecondsOf(epoch) - UtcSecondsOfEpoch1950(set.EpochDays1950())) / 60;
  const Sgp4::Outcome at = model.Evaluate(minutes);
  if (at.fault != Sgp4Fault::None) return "SGP4: " + Sgp4FaultText(at.fault);
  // teme is read only after the fault test above has passed.
  if (!Computable(*at.teme)) return "SGP4 Gives No Orbit to Show at That Time";
  def.s = *at.teme;
  def.epoch = epoch;
  def.name = SetName(set).substr(0, 36);
  def.j2 = false;
  def.burns.clear();
  def.set = set;
  def.setFile = file;
  def.setNumber = set.catalogNumber;
  return std::nullopt;
}

// Days from the set's epoch to the definition's, negative if the set is newer, and 0 when no set
// is flown. A difference of 129600 seconds gives 1.5.
double SetAgeDays(const OrbitDefinition& def) {
  if (!def.set) return 0;
  return (UtcSecondsOf(def.epoch) - UtcSecondsOfEpoch1950(def.set->EpochDays1950())) / 86400;
}

}  // namespace sim
