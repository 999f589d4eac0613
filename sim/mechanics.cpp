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
  // Numbers near the ends of the range of doubles give an h, v^2 or mu / r
  // that overflow (or an r that vanishes in them): no figure of such an
  // orbit could be trusted.
  if (!std::isfinite(r) || !std::isfinite(v) || !std::isfinite(h) || !std::isfinite(h * h) || !std::isfinite(v * v) ||
      !std::isfinite(kMu / r))
    throw GeometryError("out of range: too large or too small to compute");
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
  // a from the energy, which stays exact where p / (1 - e^2) does not (a
  // nearly radial orbit, e within rounding of 1). Where the energy is zero
  // within the rounding of its two terms, the orbit is the parabola it is.
  const bool parabolic = std::abs(o.energy) <= 1e-14 * (v * v / 2 + kMu / r);
  const bool closed = o.energy < 0 && !parabolic;
  o.a = parabolic ? kInf : -kMu / (2 * o.energy);
  o.period = closed ? kTwoPi * std::sqrt(o.a * o.a * o.a / kMu) : kInf;
  o.rPerigee = el.p / (1 + e);
  o.rApogee = closed ? 2 * o.a - o.rPerigee : kInf;
  o.flightPathAngle = std::atan2(Dot(s.r, s.v) / r, h / r);
  return o;
}

State StateFromElements(const Elements& el) {
  if (!(el.p > 0)) throw GeometryError("p must be positive");
  if (!(el.e >= 0)) throw GeometryError("e must not be negative");
  const double cnu = std::cos(el.nu), snu = std::sin(el.nu);
  const double denom = 1 + el.e * cnu;
  // (On an ellipse 1 + e cos nu >= 1 - e > 0 everywhere, and a parabola has
  // its asymptote at nu = pi itself; where the sum comes
  // near zero the orbit is nearly radial, not beyond an asymptote.)
  if (!(denom > (el.e <= 1 ? 0 : 1e-12)) || !std::isfinite(el.p / denom))
    throw GeometryError("the true anomaly lies beyond the asymptote of the trajectory");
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
  // (Any positive 1 / a is an ellipse: near a parabola its period is long,
  // but times beyond many of its turns are still lost in rounding.)
  const bool ellipse = alpha > 0;
  const double period = ellipse ? kTwoPi / (std::sqrt(kMu) * std::pow(alpha, 1.5)) : kInf;
  if (std::isfinite(period)) {
    // Beyond some 1e12 turns the rounding of the period alone moves the
    // satellite by more than a thousandth of a radian.
    if (std::abs(dt) > 1e12 * period) throw PropagationError("the time is too long: the position is lost in rounding");
    dt -= std::round(dt / period) * period;
    if (dt == 0) return s;
  }
  // Kepler's equation in the universal variable x: sqrt(mu) t = T(x), with
  // T(0) = 0 and T'(x) = r > 0. The root lies on the side of x that dt has;
  // u = |x| is found.
  const double sign = dt > 0 ? 1 : -1;
  const double target = sqrtMu * std::abs(dt);
  struct Terms {
    double t = 0, r = 0, scale = 0;  // sign * T, r, sum of |terms| of T
  };
  auto at = [&](double u) {
    const double x = sign * u;
    double c, sS;
    const double z = alpha * x * x;
    Stumpff(z, c, sS);
    const double a1 = sigma0 * x * x * c, a2 = (1 - alpha * r0) * x * x * x * sS, a3 = r0 * x;
    Terms out;
    out.t = sign * (a1 + a2 + a3);
    out.r = sigma0 * x * (1 - z * sS) + (1 - alpha * r0) * x * x * c + r0;
    out.scale = std::abs(a1) + std::abs(a2) + std::abs(a3);
    return out;
  };
  // The bracket: T rises at least as fast as the least distance times x,
  // and the least distance is the perigee's (or r0 before it is reached).
  const double h = Norm(Cross(s.r, s.v));
  const double rLeast = std::min(r0, h * h / kMu / (1 + std::sqrt(std::max(0.0, 1 - alpha * h * h / kMu))));
  double lo = 0, hi = rLeast > 0 ? target / rLeast : std::numeric_limits<double>::max();
  if (!std::isfinite(hi)) hi = std::numeric_limits<double>::max();
  if (ellipse) hi = std::min(hi, kTwoPi / std::sqrt(alpha));
  // Beyond a hyperbolic anomaly of some 750 the position overflows anyway.
  if (alpha < -1e-14) hi = std::min(hi, 750 / std::sqrt(-alpha));
  // A first guess: the ellipse's mean motion, the hyperbola's logarithmic
  // growth, or the parabola's cubic one.
  double u = 0;
  if (ellipse) {
    u = target * alpha;
  } else if (alpha < -1e-14) {
    const double a = 1 / alpha;
    const double arg =
        -2 * kMu * alpha * std::abs(dt) / (sign * Dot(s.r, s.v) + std::sqrt(-kMu * a) * (1 - r0 * alpha));
    u = arg > 0 ? std::sqrt(-a) * std::log(arg) : 0;
  } else {
    u = std::min(std::cbrt(6 * target), target / r0);
  }
  if (!(u > lo && u < hi)) u = hi < 1e300 ? 0.5 * (lo + hi) : std::min(target / r0, 1e6);
  // Newton's method, kept in the bracket: on T itself for an ellipse, on ln
  // T(x) = ln(sqrt(mu) |dt|) for an open orbit. Far out on a hyperbola T
  // grows exponentially, and Newton's steps on T shrink to about sqrt(|a|)
  // each; on its logarithm they go straight to the root.
  Terms tm;
  bool converged = false;
  for (int k = 0; k < 300 && !converged; ++k) {
    tm = at(u);
    const double residual = tm.t - target;
    if (residual == 0 || std::abs(residual) <= 1e-15 * tm.scale) {
      converged = true;
      break;
    }
    if (residual < 0) {
      lo = u;
    } else {
      hi = u;
    }
    double next = -1;
    if (ellipse) {
      next = u - residual / tm.r;
    } else if (tm.t > 0 && std::isfinite(tm.t)) {
      const double g = std::log(tm.t) - std::log(target);
      if (g == 0) {
        converged = true;
        break;
      }
      next = u - g * tm.t / tm.r;
    }
    if (!(next > lo && next < hi)) {
      // Bisection, by halves of the logarithm where the bracket is wide.
      next = lo > 0 && hi > 4 * lo ? std::sqrt(lo) * std::sqrt(hi) : 0.5 * (lo + hi);
    }
    if (std::abs(next - u) <= 1e-15 * u || next == lo || next == hi) {
      u = next;
      tm = at(u);
      converged = true;
      break;
    }
    u = next;
  }
  // A result is used only where Kepler's equation holds to its rounding.
  if (!converged || !(std::abs(tm.t - target) <= 1e-9 * std::max(target, tm.scale)))
    throw PropagationError("the position after this time is beyond computing (Kepler's equation does not converge)");
  const double x = sign * u;
  double c, sS;
  const double z = alpha * x * x;
  Stumpff(z, c, sS);
  const double f = 1 - x * x / r0 * c;
  // g = dt - x^3 S / sqrt(mu), written without the difference of two large
  // numbers that it is far out on a hyperbola.
  const double g = (sigma0 * x * x * c + r0 * x * (1 - z * sS)) / sqrtMu;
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

TimeFigures TimeFiguresOf(const State& s) {
  const Orbit o = OrbitFromState(s);
  TimeFigures t;
  const double e = o.el.e, r = Norm(s.r), rv = Dot(s.r, s.v);
  if (std::isfinite(o.period)) {
    t.meanMotion = kTwoPi / o.period;
    // The eccentric anomaly from r and r.v (e cos E = 1 - r / a, e sin E =
    // r.v / sqrt(mu a)), which holds on a nearly radial orbit as well; a
    // circular one counts from its reference direction.
    const double m = o.circular
                         ? AnomaliesFromTrue(o.el.nu, e).mean
                         : Wrap2Pi(std::atan2(rv / std::sqrt(kMu * o.a), 1 - r / o.a) - rv / std::sqrt(kMu * o.a));
    t.sincePerigee = m / t.meanMotion;
    if (t.sincePerigee >= o.period) t.sincePerigee = 0;
    t.toPerigee = o.period - t.sincePerigee;
    t.toApogee = Wrap2Pi(kPi - m) / t.meanMotion;
    if (t.toApogee >= o.period) t.toApogee = 0;
    t.groundShift = o.period * kEarthRotation;
    return t;
  }
  // Open: M = n t with n = sqrt(mu / |a|^3), or for the parabola
  // D + D^3 / 3 = 2 sqrt(mu / p^3) t.
  const bool parabola = !std::isfinite(o.a);
  t.meanMotion = parabola ? 2 * std::sqrt(kMu / (o.el.p * o.el.p * o.el.p)) : std::sqrt(kMu / -(o.a * o.a * o.a));
  double m = 0;
  if (parabola) {
    m = AnomaliesFromTrue(o.el.nu, 1.0).mean;
  } else {
    const double eSinhF = rv / std::sqrt(-kMu * o.a);  // and e cosh F = 1 - r / a
    m = eSinhF - std::asinh(eSinhF / e);
  }
  t.sincePerigee = m / t.meanMotion;
  t.toPerigee = -t.sincePerigee;
  t.toApogee = kInf;
  t.groundShift = kInf;
  return t;
}

State ApplyBurn(const State& s, const DeltaV& dv) {
  const Vec3 h = Cross(s.r, s.v);
  const double vn = Norm(s.v), hn = Norm(h);
  if (!(vn > 0) || !(hn > 0)) throw GeometryError("a burn needs an orbit: v must not be zero or parallel to r");
  const Vec3 along = s.v / vn, normal = h / hn, radial = Cross(along, normal);
  return {s.r, s.v + along * dv.prograde + normal * dv.normal + radial * dv.radial};
}

std::array<Burn, 2> HohmannBurns(double r1, double r2) {
  const double at = (r1 + r2) / 2;
  const double v1 = std::sqrt(kMu / r1), v2 = std::sqrt(kMu / r2);
  const double dv1 = v1 * (std::sqrt(2 * r2 / (r1 + r2)) - 1);
  const double dv2 = v2 * (1 - std::sqrt(2 * r1 / (r1 + r2)));
  return {{{0, {dv1, 0, 0}}, {kPi * std::sqrt(at * at * at / kMu), {dv2, 0, 0}}}};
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
