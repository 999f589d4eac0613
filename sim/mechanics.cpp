#include "sim/mechanics.h"

#include <erfa.h>

#include <algorithm>
#include <array>
#include <boost/numeric/odeint.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace sim {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
// The J2 integration gives up after this many steps (some 15 s of work).
constexpr std::uint64_t kMaxSteps = 50'000'000;

// The angle from a to b seen from the side that normal points to, in
// [0, 2 pi); accurate near 0 and pi, where an arc cosine is not.
double AngleAbout(const Vec3& a, const Vec3& b, const Vec3& normal) {
  return Wrap2Pi(std::atan2(Dot(Cross(a, b), normal), Dot(a, b)));
}

// Stumpff functions C(z) and S(z) of the universal-variable formulation.
void Stumpff(double z, double& c, double& s) {
  if (std::abs(z) < 0.1) {
    // Series: C = sum (-z)^k / (2k+2)!, S = sum (-z)^k / (2k+3)!.
    double tc = 0.5, ts = 1.0 / 6.0;
    c = 0;
    s = 0;
    for (int k = 0; k < 12; ++k) {
      c += tc;
      s += ts;
      tc *= -z / ((2.0 * k + 3) * (2.0 * k + 4));
      ts *= -z / ((2.0 * k + 4) * (2.0 * k + 5));
    }
  } else if (z > 0) {
    const double q = std::sqrt(z);
    c = (1 - std::cos(q)) / z;
    s = (q - std::sin(q)) / (z * q);
  } else {
    const double q = std::sqrt(-z);
    c = (std::cosh(q) - 1) / -z;
    s = (std::sinh(q) - q) / (-z * q);
  }
}

}  // namespace

double Wrap2Pi(double x) {
  double w = std::fmod(x, kTwoPi);
  if (w < 0) w += kTwoPi;
  if (w >= kTwoPi) w = 0;  // -tiny + 2 pi rounds to 2 pi
  return w;
}

double SemiLatusRectum(double a, double e) {
  if (!(e >= 0)) throw GeometryError("e must not be negative");
  if (e == 1) throw GeometryError("a parabola (e = 1) has no finite a: give p");
  if (e < 1 && !(a > 0)) throw GeometryError("a must be positive for e < 1");
  if (e > 1 && !(a < 0)) throw GeometryError("a must be negative for e > 1");
  return a * (1 - e * e);
}

Orbit OrbitFromState(const State& s) {
  const double r = Norm(s.r), v = Norm(s.v);
  if (!(r > 0)) throw GeometryError("r must not be zero");
  Orbit o;
  o.h = Cross(s.r, s.v);
  const double h = Norm(o.h);
  if (!(h > 1e-12 * r * std::max(v, 1e-300)) || h == 0) throw GeometryError("v must not be parallel to r");
  o.n = Vec3{-o.h.y, o.h.x, 0};
  o.eVec = (Cross(s.v, o.h) / kMu) - s.r / r;
  const double e = Norm(o.eVec);
  Elements& el = o.el;
  el.p = h * h / kMu;
  el.e = e;
  el.i = std::atan2(std::hypot(o.h.x, o.h.y), o.h.z);
  o.circular = e < kCircularLimit;
  o.equatorial = std::hypot(o.h.x, o.h.y) < kEquatorialLimit * h;
  const Vec3 hHat = o.h / h;
  if (o.equatorial) el.i = o.h.z > 0 ? 0.0 : kPi;
  // In an equatorial orbit the node is taken on the I axis; the angles
  // are then counted about h from I.
  const Vec3 node = o.equatorial ? Vec3{1, 0, 0} : o.n / Norm(o.n);
  el.raan = o.equatorial ? 0.0 : Wrap2Pi(std::atan2(o.n.y, o.n.x));
  if (o.circular) {
    el.argp = 0;
    el.nu = AngleAbout(node, s.r, hHat);
  } else {
    el.argp = AngleAbout(node, o.eVec, hHat);
    el.nu = AngleAbout(o.eVec, s.r, hHat);
  }
  o.u = Wrap2Pi(el.argp + el.nu);
  o.trueLongitude = Wrap2Pi(el.raan + el.argp + el.nu);
  o.energy = v * v / 2 - kMu / r;
  // Within rounding of e = 1 the orbit is taken as the parabola it is.
  const bool parabolic = std::abs(1 - e) < 1e-15;
  const bool closed = e < 1 && !parabolic;
  o.a = parabolic ? kInf : el.p / (1 - e * e);
  o.period = closed ? kTwoPi * std::sqrt(o.a * o.a * o.a / kMu) : kInf;
  o.rPerigee = el.p / (1 + e);
  o.rApogee = closed ? el.p / (1 - e) : kInf;
  o.flightPathAngle = std::atan2(Dot(s.r, s.v) / r, h / r);
  return o;
}

State StateFromElements(const Elements& el) {
  if (!(el.p > 0)) throw GeometryError("p must be positive");
  if (!(el.e >= 0)) throw GeometryError("e must not be negative");
  const double cnu = std::cos(el.nu), snu = std::sin(el.nu);
  const double denom = 1 + el.e * cnu;
  if (!(denom > 1e-12)) throw GeometryError("the true anomaly lies beyond the asymptote of the trajectory");
  const double r = el.p / denom;
  const double k = std::sqrt(kMu / el.p);
  // Perifocal frame, then rotations by -argp about the third axis, -i about
  // the first and -raan about the third.
  const double rp[2] = {r * cnu, r * snu};
  const double vp[2] = {-k * snu, k * (el.e + cnu)};
  const double cO = std::cos(el.raan), sO = std::sin(el.raan);
  const double cw = std::cos(el.argp), sw = std::sin(el.argp);
  const double ci = std::cos(el.i), si = std::sin(el.i);
  const Vec3 P{cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
  const Vec3 Q{-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
  return {P * rp[0] + Q * rp[1], P * vp[0] + Q * vp[1]};
}

double SolveKepler(double meanAnomaly, double e) {
  if (!(e >= 0 && e < 1)) throw GeometryError("Kepler's equation needs 0 <= e < 1");
  if (!std::isfinite(meanAnomaly)) throw GeometryError("the mean anomaly must be finite");
  // Reduce to [-pi, pi]; f(E) = E - e sin E - M rises monotonically from
  // f(-pi) <= 0 to f(pi) >= 0, so Newton's steps are kept inside a bracket
  // that bisection shrinks whenever a step would leave it.
  const double turns = std::round(meanAnomaly / kTwoPi);
  const double m = meanAnomaly - turns * kTwoPi;
  double lo = -kPi, hi = kPi;
  double E =
      e < 0.8 ? m + e * std::sin(m) : (m >= 0 ? std::min(kPi, std::cbrt(6 * m)) : std::max(-kPi, -std::cbrt(-6 * m)));
  if (e >= 0.8 && std::abs(m) > 1) E = m + e * (m > 0 ? 1 : -1) * 0.85;
  for (int k = 0; k < 200; ++k) {
    const double f = E - e * std::sin(E) - m;
    if (f == 0) break;
    if (f < 0)
      lo = E;
    else
      hi = E;
    const double fp = 1 - e * std::cos(E);
    const double fpp = e * std::sin(E);
    // Halley's step, which copes with the flat start near perigee at high e.
    double next = E - 2 * f * fp / (2 * fp * fp - f * fpp);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::abs(next - E) <= 4e-16 * std::max(1.0, std::abs(E))) {
      E = next;
      break;
    }
    E = next;
  }
  return E + turns * kTwoPi;
}

Anomalies AnomaliesFromTrue(double nu, double e) {
  Anomalies a;
  if (e < 1) {
    const double E = std::atan2(std::sqrt(1 - e * e) * std::sin(nu), e + std::cos(nu));
    a.eccentric = Wrap2Pi(E);
    a.mean = Wrap2Pi(E - e * std::sin(E));
  } else if (e == 1) {
    const double half = (Wrap2Pi(nu + kPi) - kPi) / 2;
    a.eccentric = std::tan(half);
    a.mean = a.eccentric + a.eccentric * a.eccentric * a.eccentric / 3;
  } else {
    const double nuS = Wrap2Pi(nu + kPi) - kPi;  // (-pi, pi]
    const double F = 2 * std::atanh(std::sqrt((e - 1) / (e + 1)) * std::tan(nuS / 2));
    a.eccentric = F;
    a.mean = e * std::sinh(F) - F;
  }
  return a;
}

State PropagateTwoBody(const State& s, double dt) {
  if (!std::isfinite(dt)) throw PropagationError("the time step is not finite");
  const double r0 = Norm(s.r), v0 = Norm(s.v);
  if (!(r0 > 0)) throw GeometryError("r must not be zero");
  if (dt == 0) return s;
  const double sqrtMu = std::sqrt(kMu);
  const double alpha = 2 / r0 - v0 * v0 / kMu;  // 1 / a
  const double sigma0 = Dot(s.r, s.v) / sqrtMu;
  // Whole periods of an ellipse change nothing: keep |dt| <= P / 2 so that
  // the universal anomaly stays within one turn.
  if (alpha > 1e-14) {
    const double period = kTwoPi / (std::sqrt(kMu) * std::pow(alpha, 1.5));
    // Beyond some 1e12 turns the rounding of the period alone moves the
    // satellite by more than a thousandth of a radian.
    if (std::abs(dt) > 1e12 * period) throw PropagationError("the time is too long: the position is lost in rounding");
    dt -= std::round(dt / period) * period;
    if (dt == 0) return s;
  }
  auto F = [&](double x, double& rOut) {
    double c, sS;
    const double z = alpha * x * x;
    Stumpff(z, c, sS);
    rOut = sigma0 * x * (1 - z * sS) + (1 - alpha * r0) * x * x * c + r0;
    return sigma0 * x * x * c + (1 - alpha * r0) * x * x * x * sS + r0 * x - sqrtMu * dt;
  };
  // F rises monotonically with x (its derivative is r > 0): bracket the root.
  double lo, hi, rr;
  if (alpha > 1e-14) {
    const double span = kTwoPi / std::sqrt(alpha);
    lo = -span;
    hi = span;
  } else {
    lo = hi = 0;
    double step = sqrtMu * std::abs(dt) / r0;
    if (!(step > 0)) step = 1;
    for (int k = 0; k < 2000; ++k) {
      const double x = dt > 0 ? step : -step;
      const double f = F(x, rr);
      if (dt > 0) {
        if (f > 0 || !std::isfinite(f)) {
          hi = x;
          break;
        }
        lo = x;
      } else {
        if (f < 0 || !std::isfinite(f)) {
          lo = x;
          break;
        }
        hi = x;
      }
      step *= 2;
    }
  }
  double x = alpha > 1e-14 ? sqrtMu * dt * alpha : 0.5 * (lo + hi);
  if (!(x > lo && x < hi)) x = 0.5 * (lo + hi);
  double r = r0;
  for (int k = 0; k < 400; ++k) {
    const double f = F(x, r);
    if (f == 0) break;
    if (f < 0 || !std::isfinite(f)) {
      if (f < 0)
        lo = x;
      else
        hi = x;
    } else {
      hi = x;
    }
    double next = x - f / r;
    if (!std::isfinite(f) || !(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::abs(next - x) <= 1e-15 * std::max(1.0, std::abs(x))) {
      x = next;
      break;
    }
    x = next;
    if (hi - lo <= 1e-16 * std::max(1.0, std::abs(x))) break;
  }
  double c, sS;
  const double z = alpha * x * x;
  Stumpff(z, c, sS);
  F(x, r);
  const double f = 1 - x * x / r0 * c;
  const double g = dt - x * x * x / sqrtMu * sS;
  const Vec3 rv = s.r * f + s.v * g;
  const double rn = Norm(rv);
  const double fdot = sqrtMu / (rn * r0) * x * (z * sS - 1);
  const double gdot = 1 - x * x / rn * c;
  const State out{rv, s.r * fdot + s.v * gdot};
  for (double q : {out.r.x, out.r.y, out.r.z, out.v.x, out.v.y, out.v.z})
    if (!std::isfinite(q)) throw PropagationError("the position after this time is beyond the range of numbers");
  return out;
}

Vec3 J2Acceleration(const Vec3& r) {
  const double r2 = Dot(r, r);
  const double rn = std::sqrt(r2);
  const double k = -kMu / (r2 * rn);
  const double z2 = r.z * r.z / r2;
  const double j = -1.5 * kJ2 * kMu * kEarthRadius * kEarthRadius / (r2 * r2 * rn);
  return {r.x * (k + j * (1 - 5 * z2)), r.y * (k + j * (1 - 5 * z2)), r.z * (k + j * (3 - 5 * z2))};
}

namespace odeint = boost::numeric::odeint;
using OdeState = std::array<double, 6>;

struct J2Propagator::Impl {
  using Stepper = odeint::runge_kutta_dopri5<OdeState>;
  using Dense = odeint::dense_output_runge_kutta<odeint::controlled_runge_kutta<Stepper>>;
  Dense dense;
  double direction = 0;
  std::uint64_t steps = 0;
  OdeState start{};
  Impl(double relTol, double absTol) : dense(odeint::make_dense_output(absTol, relTol, Stepper())) {}
  static void Rhs(const OdeState& y, OdeState& dy, double) {
    const Vec3 a = J2Acceleration({y[0], y[1], y[2]});
    dy = {y[3], y[4], y[5], a.x, a.y, a.z};
  }
};

J2Propagator::J2Propagator(const State& s, double relTol, double absTol)
    : impl_(std::make_unique<Impl>(relTol, absTol)) {
  impl_->start = {s.r.x, s.r.y, s.r.z, s.v.x, s.v.y, s.v.z};
}

J2Propagator::~J2Propagator() = default;

std::uint64_t J2Propagator::Steps() const { return impl_->steps; }

State J2Propagator::At(double t) {
  Impl& m = *impl_;
  if (!std::isfinite(t)) throw PropagationError("the time is not finite");
  auto toState = [](const OdeState& y) { return State{{y[0], y[1], y[2]}, {y[3], y[4], y[5]}}; };
  if (t == 0 && m.direction == 0) return toState(m.start);
  if (m.direction == 0) {
    m.direction = t > 0 ? 1 : -1;
    // A first step of about a thousandth of the orbit's time scale.
    const Vec3 r{m.start[0], m.start[1], m.start[2]};
    const double scale = std::sqrt(std::pow(Norm(r), 3) / kMu);
    m.dense.initialize(m.start, 0.0, m.direction * std::max(1e-3, scale * 1e-3));
  }
  if ((t - m.dense.current_time()) * m.direction > 0) {
    const double r0 = Norm(Vec3{m.start[0], m.start[1], m.start[2]});
    while ((t - m.dense.current_time()) * m.direction > 0) {
      const double before = m.dense.current_time();
      m.dense.do_step(Impl::Rhs);
      ++m.steps;
      const double taken = std::abs(m.dense.current_time() - before);
      const OdeState& y = m.dense.current_state();
      const double rn = std::hypot(y[0], y[1], y[2]);
      bool finite = true;
      for (double c : y) finite = finite && std::isfinite(c);
      if (!finite || !(rn > 1e-6 * r0) || taken < 1e-10 * std::max(1.0, std::abs(before))) {
        throw PropagationError("the J2 integration cannot meet its tolerance");
      }
      if (m.steps > kMaxSteps)
        throw PropagationError("the J2 integration cannot meet its tolerance within 50,000,000 steps");
    }
  }
  const double lo = std::min(m.dense.previous_time(), m.dense.current_time());
  const double hi = std::max(m.dense.previous_time(), m.dense.current_time());
  if (t < lo - 1e-9 * std::max(1.0, std::abs(t)) || t > hi + 1e-9 * std::max(1.0, std::abs(t)))
    throw PropagationError("the J2 propagator was asked for a time it has passed");
  OdeState y{};
  m.dense.calc_state(t, y);
  return toState(y);
}

SecularRates SecularJ2Rates(double a, double e, double i) {
  const double n = std::sqrt(kMu / (a * a * a));
  const double p = a * (1 - e * e);
  const double k = 1.5 * n * kJ2 * (kEarthRadius / p) * (kEarthRadius / p);
  const double si = std::sin(i);
  return {-k * std::cos(i), k * (2 - 2.5 * si * si)};
}

std::optional<double> SunSynchronousInclination(double a, double e) {
  const double n = std::sqrt(kMu / (a * a * a));
  const double p = a * (1 - e * e);
  const double k = 1.5 * n * kJ2 * (kEarthRadius / p) * (kEarthRadius / p);
  const double c = -kSunMeanMotion / k;
  if (c < -1 || c > 1) return std::nullopt;
  return std::acos(c);
}

namespace {

constexpr double kDeg = kPi / 180;

Elements Ellipse(double a, double e, double iDeg, double raanDeg = 0, double argpDeg = 0, double nuDeg = 0) {
  return {a * (1 - e * e), e, iDeg * kDeg, raanDeg * kDeg, argpDeg * kDeg, nuDeg * kDeg};
}

std::array<Preset, 6> MakePresets() {
  const double sunSyncA = kEarthRadius + 700;
  const double sunSyncI = SunSynchronousInclination(sunSyncA, 0.001).value_or(0);
  const double rp = kEarthRadius + 250, ra = kEarthRadius + 35786;
  return {{
      {"Space Station", Ellipse(kEarthRadius + 420, 0, 51.6)},
      {"Geostationary", Ellipse(42164.17, 0, 0)},
      {"Transfer Orbit", Ellipse((rp + ra) / 2, (ra - rp) / (ra + rp), 28.5)},
      {"Critical 12-Hour", Ellipse(26600, 0.74, 63.4, 0, 270)},
      {"Sun-Synchronous", {sunSyncA * (1 - 0.001 * 0.001), 0.001, sunSyncI, 0, 0, 0}},
      {"Lessons' Ellipse", Ellipse(20000, 0.5, 0)},
  }};
}

}  // namespace

std::span<const Preset> Presets() {
  static const std::array<Preset, 6> presets = MakePresets();
  return presets;
}

std::optional<UtcTime> ParseUtc(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  UtcTime t;
  int fields[5] = {};
  const char seps[5] = {'-', '-', ' ', ':', ':'};
  std::size_t pos = 0;
  for (int k = 0; k < 5; ++k) {
    const auto* begin = text.data() + pos;
    const auto* end = text.data() + text.size();
    auto res = std::from_chars(begin, end, fields[k]);
    if (res.ec != std::errc() || res.ptr == begin) return std::nullopt;
    pos = static_cast<std::size_t>(res.ptr - text.data());
    if (k < 4) {
      if (pos >= text.size()) return std::nullopt;
      const char c = text[pos];
      if (!(c == seps[k] || (k == 2 && c == 'T'))) return std::nullopt;
      ++pos;
    }
  }
  double sec = 0;
  if (pos < text.size()) {
    if (text[pos] != ':') return std::nullopt;
    ++pos;
    const auto* begin = text.data() + pos;
    auto res = std::from_chars(begin, text.data() + text.size(), sec);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  }
  t.year = fields[0];
  t.month = fields[1];
  t.day = fields[2];
  t.hour = fields[3];
  t.minute = fields[4];
  t.second = sec;
  double d1, d2;
  if (t.year < 1900 || t.year > 2200 || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
      !(t.second >= 0 && t.second < 60))
    return std::nullopt;
  if (eraCal2jd(t.year, t.month, t.day, &d1, &d2) != 0) return std::nullopt;
  // eraCal2jd accepts day 31 of any month: check the day against the month.
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.day > kDays[t.month - 1] || (t.month == 2 && t.day == 29 && !leap)) return std::nullopt;
  return t;
}

std::string FormatUtc(const UtcTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                static_cast<int>(t.second));
  return buf;
}

UtcTime NowUtc() {
  const auto now = std::chrono::system_clock::now();
  const auto days = std::chrono::floor<std::chrono::days>(now);
  const std::chrono::year_month_day ymd{days};
  const std::chrono::hh_mm_ss hms{std::chrono::floor<std::chrono::seconds>(now - days)};
  UtcTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int>(hms.hours().count());
  t.minute = static_cast<int>(hms.minutes().count());
  t.second = static_cast<double>(hms.seconds().count());
  return t;
}

double GreenwichSiderealAngle(const UtcTime& t) {
  double u1 = 0, u2 = 0;
  if (eraDtf2d("UTC", t.year, t.month, t.day, t.hour, t.minute, t.second, &u1, &u2) < 0) return 0;
  double a1 = u1, a2 = u2, t1 = u1, t2 = u2;
  if (eraUtctai(u1, u2, &a1, &a2) >= 0) eraTaitt(a1, a2, &t1, &t2);
  return Wrap2Pi(eraGmst06(u1, u2, t1, t2));
}

GroundPoint GroundPointOf(const Vec3& r, double t, double theta0) {
  const double lon = Wrap2Pi(std::atan2(r.y, r.x) - theta0 - kEarthRotation * t);
  return {lon > kPi ? lon - kTwoPi : lon, std::atan2(r.z, std::hypot(r.x, r.y))};
}

}  // namespace sim
