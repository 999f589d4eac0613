// Orbit mechanics of the simulation, with no input or output: the classical
// elements and the state vectors of the geocentric equatorial frame and the
// conversions between them, Kepler's equation, two-body propagation by
// universal variables (ellipses, parabolas and hyperbolas alike), J2
// propagation by an error-controlled integrator, the secular J2 rates, the
// presets, and the Earth's rotation angle at an epoch.
//
// Units: km, s, km/s; angles in radians unless a name says degrees.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/vec3.h"

namespace sim {

// The Earth.
inline constexpr double kMu = 398600.4418;              // km^3/s^2
inline constexpr double kEarthRadius = 6378.137;        // km, equatorial
inline constexpr double kJ2 = 1.08262668e-3;            // second zonal harmonic
inline constexpr double kEarthRotation = 7.2921150e-5;  // rad/s, sidereal
// Below these an orbit counts as circular (e) or equatorial (sin i).
inline constexpr double kCircularLimit = 1e-9;
inline constexpr double kEquatorialLimit = 1e-9;

struct State {
  Vec3 r;  // km
  Vec3 v;  // km/s
};

// The classical elements. p rather than a, so that the parabola (a
// infinite) needs no special case.
struct Elements {
  double p = 0;     // semi-latus rectum, km
  double e = 0;     // eccentricity
  double i = 0;     // inclination, [0, pi]
  double raan = 0;  // right ascension of the ascending node, [0, 2 pi)
  double argp = 0;  // argument of perigee, [0, 2 pi)
  double nu = 0;    // true anomaly, [0, 2 pi)
};

// Everything the conversion from a state finds, with the conventions for
// circular and equatorial orbits applied to the elements:
//   circular inclined    argp = 0, nu is the argument of latitude;
//   elliptic equatorial  raan = 0, argp is the longitude of perigee;
//   circular equatorial  raan = argp = 0, nu is the true longitude.
// (Longitudes of a retrograde equatorial orbit are counted in its own sense
// of motion, so that the elements give the state back.)
struct Orbit {
  Elements el;
  double a = 0;                      // negative for a hyperbola, infinite for a parabola
  double u = 0;                      // argument of latitude argp + nu, [0, 2 pi)
  double trueLongitude = 0;          // raan + argp + nu, [0, 2 pi)
  double period = 0;                 // s, infinite when e >= 1
  double energy = 0;                 // specific energy, km^2/s^2
  double rPerigee = 0, rApogee = 0;  // km; rApogee infinite when e >= 1
  double flightPathAngle = 0;        // angle of v above the local horizontal
  Vec3 h, n, eVec;
  bool circular = false, equatorial = false;
};

// Bad geometry given to a conversion: r = 0, v parallel to r, a negative p,
// a true anomaly beyond a hyperbola's asymptote.
struct GeometryError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};
// A propagation that cannot be carried out to its tolerance.
struct PropagationError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Orbit OrbitFromState(const State& s);
State StateFromElements(const Elements& el);
// p from a and e: a (1 - e^2); a must be negative for e > 1. Throws
// GeometryError for e = 1 (give p) and for a of the wrong sign.
double SemiLatusRectum(double a, double e);

// Angle x reduced to [0, 2 pi).
double Wrap2Pi(double x);

// Kepler's equation M = E - e sin E for 0 <= e < 1 and any M: E, with the
// same number of whole turns as M.
double SolveKepler(double meanAnomaly, double e);
// Eccentric (or hyperbolic, or parabolic D = tan(nu/2)) anomaly and mean
// anomaly for a true anomaly.
struct Anomalies {
  double eccentric = 0;  // E, F or D
  double mean = 0;       // M (for e >= 1 the hyperbolic or parabolic mean anomaly)
};
Anomalies AnomaliesFromTrue(double nu, double e);

// Two-body motion from s over dt seconds (negative runs backwards), by
// universal variables.
State PropagateTwoBody(const State& s, double dt);

// The acceleration of two-body motion plus the J2 term, km/s^2.
Vec3 J2Acceleration(const Vec3& r);

// Integrates two-body motion with J2 from s at time 0 (Dormand-Prince 5(4)
// with dense output), to be asked for states at times that increase (or,
// for a negative direction, decrease) from call to call.
class J2Propagator {
 public:
  // Tolerances on each component of r (km) and v (km/s).
  static constexpr double kRelativeTolerance = 1e-12;
  static constexpr double kAbsoluteTolerance = 1e-12;
  explicit J2Propagator(const State& s, double relTol = kRelativeTolerance, double absTol = kAbsoluteTolerance);
  ~J2Propagator();
  J2Propagator(const J2Propagator&) = delete;
  J2Propagator& operator=(const J2Propagator&) = delete;
  // The state at time t; throws PropagationError when the integrator
  // cannot meet its tolerance (or the orbit passes through the centre).
  State At(double t);
  // Steps taken so far.
  std::uint64_t Steps() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The secular rates of raan and argp under J2 for mean elements (rad/s).
struct SecularRates {
  double raan = 0, argp = 0;
};
SecularRates SecularJ2Rates(double a, double e, double i);
// The mean motion of the Sun along the ecliptic, rad/s, which a
// sun-synchronous orbit's node follows.
inline constexpr double kSunMeanMotion = 2 * 3.14159265358979323846 / (365.2421897 * 86400.0);
// The inclination (rad) that makes raan turn at kSunMeanMotion; nothing
// when no inclination does (orbit too high).
std::optional<double> SunSynchronousInclination(double a, double e);

// The figures of time of an orbit (s, rad/s, rad). For an ellipse the time
// since perigee lies in [0, period), the time to perigee is the period less
// it, the time to apogee lies in [0, period). An open orbit has a mean motion
// (hyperbolic or parabolic) and a signed time since perigee (negative before
// it); its other figures are not finite.
struct TimeFigures {
  double meanMotion = 0;
  double sincePerigee = 0, toPerigee = 0, toApogee = 0;
  double groundShift = 0;  // westward shift of the ground track per revolution
};
TimeFigures TimeFiguresOf(const State& s);

// A change of velocity along the orbit's local axes, km/s: prograde along
// v, normal along h = r x v, radial along v x h (outward on a circle).
struct DeltaV {
  double prograde = 0, normal = 0, radial = 0;
};
State ApplyBurn(const State& s, const DeltaV& dv);
// A burn planned at a time (s from the start).
struct Burn {
  double t = 0;
  DeltaV dv;
};
// The two prograde burns of a Hohmann transfer from a circular orbit of
// radius r1 (at time 0) to one of radius r2: the second at the apoapsis
// (or periapsis) of the transfer ellipse, half its period later.
std::array<Burn, 2> HohmannBurns(double r1, double r2);

struct Preset {
  std::string_view name;  // shown in the menu and the status
  Elements el;
};
// Space station, geostationary, transfer, critical inclination twelve-hour,
// sun-synchronous, the lessons' ellipse.
std::span<const Preset> Presets();

// A UTC date and time.
struct UtcTime {
  int year = 2000, month = 1, day = 1, hour = 12, minute = 0;
  double second = 0;
};
// "YYYY-MM-DD HH:MM:SS" (seconds optional, also with a T between); nothing
// for anything else or an impossible date.
std::optional<UtcTime> ParseUtc(std::string_view text);
std::string FormatUtc(const UtcTime& t);
UtcTime NowUtc();
// The Greenwich mean sidereal angle (rad, [0, 2 pi)) at a UTC time, by the
// IAU 2006 expression (ERFA), with UT1 taken as UTC and TT as TAI + 32.184 s.
double GreenwichSiderealAngle(const UtcTime& t);
// Geodetic-free ground point of r at t seconds after an epoch whose
// sidereal angle is theta0: longitude in (-pi, pi], geocentric latitude.
struct GroundPoint {
  double longitude = 0, latitude = 0;
};
GroundPoint GroundPointOf(const Vec3& r, double t, double theta0);

}  // namespace sim
