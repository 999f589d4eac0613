// The conversions and propagators against computations written here from
// the equations of motion alone: a fixed-step Runge-Kutta integration of
// two-body (and J2) motion, and bisection for Kepler's equation.
#include "sim/mechanics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using sim::Elements;
using sim::State;
using sim::Vec3;

constexpr double kPi = std::numbers::pi;
// Multiplying by kDeg turns degrees into radians and dividing by it turns radians into degrees;
// sim takes and returns radians.
constexpr double kDeg = kPi / 180;

// d(r, v)/dt for point-mass gravity, and with the J2 term written out from
// the potential U = -mu/r (1 - J2 (R/r)^2 (3 sin^2(phi) - 1) / 2).
Vec3 TestAcceleration(const Vec3& r, bool j2) {
  const double rn = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // r / rn is the outward unit vector, so r * (-mu / rn^3) is a pull of size mu / rn^2 towards the
  // centre.
  Vec3 a = r * (-sim::kMu / (rn * rn * rn));
  if (j2) {
    // f and s come from differentiating the J2 part of U. On the equator s is 0, so x and y get
    // the factor -1 and the pull grows; over a pole s is 5, so z gets the factor +2 and the pull
    // weakens.
    const double f = 1.5 * sim::kJ2 * sim::kMu * sim::kEarthRadius * sim::kEarthRadius / std::pow(rn, 5);
    const double s = 5 * r.z * r.z / (rn * rn);
    a += Vec3{f * r.x * (s - 1), f * r.y * (s - 1), f * r.z * (s - 3)};
  }
  return a;
}

// Classical fourth-order Runge-Kutta with a fixed step.
State Rk4(State s, double dt, double step, bool j2 = false) {
  // Rounding up keeps each step no longer than asked, and h carries the sign of dt, so a negative
  // dt integrates backwards. With dt = 0 there are no steps and s comes back unchanged.
  const int n = static_cast<int>(std::ceil(std::abs(dt) / step));
  const double h = dt / n;
  for (int k = 0; k < n; ++k) {
    // The derivative of r is the velocity at that stage, so position and velocity slopes are taken
    // in pairs. Each pair needs the one before it, and s must keep its old value until all four
    // are known.
    const Vec3 k1r = s.v, k1v = TestAcceleration(s.r, j2);
    const Vec3 k2r = s.v + k1v * (h / 2), k2v = TestAcceleration(s.r + k1r * (h / 2), j2);
    const Vec3 k3r = s.v + k2v * (h / 2), k3v = TestAcceleration(s.r + k2r * (h / 2), j2);
    const Vec3 k4r = s.v + k3v * h, k4v = TestAcceleration(s.r + k3r * h, j2);
    s.r += (k1r + k2r * 2 + k3r * 2 + k4r) * (h / 6);
    s.v += (k1v + k2v * 2 + k3v * 2 + k4v) * (h / 6);
  }
  return s;
}

double Distance(const Vec3& a, const Vec3& b) { return sim::Norm(a - b); }
// remainder folds the difference into -pi to pi, so 359.9 and 0.1 degrees come out 0.2 apart and
// whole turns do not count.
double AngleDiff(double a, double b) { return std::abs(std::remainder(a - b, 2 * kPi)); }

// One row of the orbit table, kept in degrees and with a rather than p so that it reads easily. No
// row can describe a parabola, whose a is infinite; the parabola test builds its Elements
// directly.
struct OrbitCase {
  std::string name;
  double a;  // km; negative for a hyperbola
  double e, iDeg, raanDeg, argpDeg, nuDeg;
  // p = a (1 - e^2) is positive for hyperbolas too, as both factors are negative: -20000 * (1 -
  // 2.25) = 25000 km.
  Elements El() const { return {a * (1 - e * e), e, iDeg * kDeg, raanDeg * kDeg, argpDeg * kDeg, nuDeg * kDeg}; }
};
// GoogleTest finds this function by argument-dependent lookup and prints the case's name instead
// of the bytes of the struct.
void PrintTo(const OrbitCase& c, std::ostream* os) { *os << c.name; }

// Circular, elliptic up to e = 0.99, equatorial, polar, retrograde and
// hyperbolic, each with angles that exercise all quadrants.
const std::vector<OrbitCase> kOrbits = {
    {"leo_circular_inclined", 6778.137, 0, 51.6, 30, 0, 75},
    {"leo_elliptic", 7200, 0.02, 28.5, 200, 95, 310},
    {"polar", 7078, 0.001, 90, 120, 250, 10},
    {"retrograde_sun_sync", 7078, 0.001, 98.2, 350, 80, 190},
    {"retrograde_steep", 9000, 0.3, 150, 45, 135, 225},
    {"equatorial_elliptic", 12000, 0.4, 0, 0, 300, 60},
    {"equatorial_retrograde_elliptic", 12000, 0.4, 180, 0, 40, 120},
    {"circular_equatorial", 42164.17, 0, 0, 0, 0, 123},
    {"circular_equatorial_retrograde", 20000, 0, 180, 0, 0, 250},
    {"molniya", 26600, 0.74, 63.4, 80, 270, 30},
    {"transfer", 24396.137, 0.7306, 28.5, 10, 0, 180},
    {"high_eccentric", 700000, 0.99, 40, 60, 100, 3},
    {"hyperbolic", -20000, 1.5, 30, 70, 20, 40},
    {"hyperbolic_fast", -8000, 3.0, 120, 200, 300, 330},
};

class OrbitTable : public ::testing::TestWithParam<OrbitCase> {};

// Angles come back as given only because the table already follows the conventions checked further
// down: rows with e = 0 have argp 0, and equatorial rows have raan 0. A new row that breaks them
// would fail here although it is a valid orbit.
TEST_P(OrbitTable, ElementsToStateToElementsRoundTrip) {
  const OrbitCase& c = GetParam();
  const Elements el = c.El();
  const sim::Orbit o = sim::OrbitFromState(sim::StateFromElements(el));
  EXPECT_NEAR(o.el.p / el.p, 1, 1e-9);
  EXPECT_NEAR(o.el.e, el.e, 1e-9);
  EXPECT_LT(AngleDiff(o.el.i, el.i), 1e-9);
  EXPECT_LT(AngleDiff(o.el.raan, el.raan), 1e-9);
  EXPECT_LT(AngleDiff(o.el.argp, el.argp), 1e-9);
  EXPECT_LT(AngleDiff(o.el.nu, el.nu), 1e-9);
  if (c.e < 1) {
    EXPECT_NEAR(o.a / c.a, 1, 1e-9);
  } else {
    EXPECT_TRUE(std::isinf(o.period));
  }
}

// Comparing vectors instead of angles makes this hold whichever set of angles the conversion picks
// for a circular or equatorial orbit.
TEST_P(OrbitTable, StateToElementsToStateRoundTrip) {
  const State s = sim::StateFromElements(GetParam().El());
  const State back = sim::StateFromElements(sim::OrbitFromState(s).el);
  EXPECT_LT(Distance(back.r, s.r) / sim::Norm(s.r), 1e-9);
  EXPECT_LT(Distance(back.v, s.v) / sim::Norm(s.v), 1e-9);
}

// The state agrees with the equations that define the elements: the
// energy fixes a, h is perpendicular to the plane at inclination i.
TEST_P(OrbitTable, StateHasTheOrbitsEnergyAndMomentum) {
  const OrbitCase& c = GetParam();
  const State s = sim::StateFromElements(c.El());
  // The energy per unit mass is v^2 / 2 - mu / r, and must equal -mu / (2a). For a hyperbola a is
  // negative and the energy positive, so the ratio is still 1.
  const double energy = sim::Dot(s.v, s.v) / 2 - sim::kMu / sim::Norm(s.r);
  EXPECT_NEAR(energy / (-sim::kMu / (2 * c.a)), 1, 1e-12);
  const Vec3 h = sim::Cross(s.r, s.v);
  EXPECT_NEAR(std::acos(h.z / sim::Norm(h)), c.iDeg * kDeg, 1e-9);
  // The conic equation r = p / (1 + e cos nu), with a tolerance scaled to the size of the orbit.
  EXPECT_NEAR(sim::Norm(s.r), c.a * (1 - c.e * c.e) / (1 + c.e * std::cos(c.nuDeg * kDeg)), 1e-9 * std::abs(c.a));
}

// One day of two-body motion within 1 m of the fine integration for low
// orbits, and within 1 m per 10,000 km of radius for high ones; forwards
// and backwards.
TEST_P(OrbitTable, TwoBodyPropagationMatchesFineIntegration) {
  const OrbitCase& c = GetParam();
  const State s = sim::StateFromElements(c.El());
  for (double dt : {86400.0, -86400.0, 5000.0}) {
    // a (1 - e) is the perigee radius, and the absolute values are needed only for hyperbolas,
    // where both factors are negative.
    const double rmin = std::abs(c.a) * std::abs(1 - c.e);
    // The reference step is at most 2 s, and shorter where the state would otherwise move more
    // than 0.2 % of the perigee radius in one step. The 6778 km circle at about 7.67 km/s gets
    // roughly 1.77 s; the geostationary row would get 27 s and is held to 2 s.
    const State ref = Rk4(s, dt, std::min(2.0, 0.002 * rmin / sim::Norm(s.v)));
    const State got = sim::PropagateTwoBody(s, dt);
    // In km: 0.001 is the 1 m floor, and at 42164 km the allowance is about 4.2 m. The velocity
    // check below takes a thousandth of it, so 1 m goes with 1 mm/s.
    const double allowed_km = 1e-3 * std::max(1.0, sim::Norm(ref.r) / 10000);
    EXPECT_LT(Distance(got.r, ref.r), allowed_km) << "dt " << dt;
    EXPECT_LT(Distance(got.v, ref.v), allowed_km / 1000) << "dt " << dt;
  }
}

// The lambda makes each row's name part of the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Orbits, OrbitTable, ::testing::ValuesIn(kOrbits),
                         [](const ::testing::TestParamInfo<OrbitCase>& p) { return p.param.name; });

TEST(TwoBody, ParabolaPropagatesAndKeepsItsEnergy) {
  // The members are p, e, i, raan, argp and nu. Here p is given directly, as a parabola has no
  // finite a to derive it from; p = 10000 with e = 1 puts the perigee at 5000 km.
  const Elements el{10000, 1, 0.5, 1, 2, 0.3};
  const State s = sim::StateFromElements(el);
  const State got = sim::PropagateTwoBody(s, 20000);
  const State ref = Rk4(s, 20000, 0.5);
  EXPECT_LT(Distance(got.r, ref.r), 1e-3);
  const double energy = sim::Dot(got.v, got.v) / 2 - sim::kMu / sim::Norm(got.r);
  // A parabola's energy is zero, so the tolerance has to be absolute; a ratio as in the table test
  // would divide by zero.
  EXPECT_NEAR(energy, 0, 1e-9);
  EXPECT_TRUE(std::isinf(sim::OrbitFromState(s).a));
}

TEST(TwoBody, ManyPeriodsComeBackToTheStart) {
  // Tests pick rows of kOrbits by index, here leo_elliptic, so reordering the table changes which
  // orbits they run. An error in the period shows up a thousandfold in the position after 1000
  // revolutions.
  const State s = sim::StateFromElements(kOrbits[1].El());
  const double period = sim::OrbitFromState(s).period;
  const State back = sim::PropagateTwoBody(s, 1000 * period);
  EXPECT_LT(Distance(back.r, s.r), 1e-4);
}

// Conventions for circular and equatorial orbits.
TEST(Conventions, CircularInclinedHasZeroArgpAndNuIsArgumentOfLatitude) {
  const sim::Orbit o = sim::OrbitFromState(sim::StateFromElements({7000, 0, 0.9, 1.0, 0, 2.0}));
  EXPECT_TRUE(o.circular);
  // Exact equality is meant: a circle has no perigee to measure from, so argp has to be set to
  // zero, not merely come out small.
  EXPECT_EQ(o.el.argp, 0);
  EXPECT_NEAR(o.el.nu, 2.0, 1e-12);
  EXPECT_NEAR(o.u, 2.0, 1e-12);
}

TEST(Conventions, EquatorialEllipseHasZeroRaanAndArgpIsLongitudeOfPerigee) {
  // Perigee 100 degrees from I in the equatorial plane, prograde.
  const State s = sim::StateFromElements({9000, 0.3, 0, 0, 100 * kDeg, 0});
  // With nu = 0 the state is at perigee, so the direction of r is the direction of the perigee
  // itself.
  EXPECT_NEAR(std::atan2(s.r.y, s.r.x), 100 * kDeg, 1e-12);
  const sim::Orbit o = sim::OrbitFromState(s);
  EXPECT_TRUE(o.equatorial);
  EXPECT_EQ(o.el.raan, 0);
  EXPECT_NEAR(o.el.argp, 100 * kDeg, 1e-12);
}

TEST(Conventions, CircularEquatorialNuIsTrueLongitude) {
  // The state is built by hand from the circular speed and a velocity at right angles to r, so
  // only OrbitFromState is under test. At 200 degrees the result must also lie in 0 to 2 pi, as
  // -160 would fail.
  const double r = 42164.17, v = std::sqrt(sim::kMu / r);
  const double lon = 200 * kDeg;
  const sim::Orbit o =
      sim::OrbitFromState({{r * std::cos(lon), r * std::sin(lon), 0}, {-v * std::sin(lon), v * std::cos(lon), 0}});
  EXPECT_TRUE(o.circular && o.equatorial);
  EXPECT_EQ(o.el.raan, 0);
  EXPECT_EQ(o.el.argp, 0);
  EXPECT_NEAR(o.el.nu, lon, 1e-12);
  EXPECT_NEAR(o.trueLongitude, lon, 1e-12);
  EXPECT_EQ(o.el.i, 0);
}

TEST(Conventions, RetrogradeEquatorialHasInclination180) {
  const double r = 8000, v = std::sqrt(sim::kMu / r);
  // At +x and moving towards -y, h points along -z, so cos i is -1 and i must be exactly pi.
  const sim::Orbit o = sim::OrbitFromState({{r, 0, 0}, {0, -v, 0}});
  EXPECT_EQ(o.el.i, kPi);
  EXPECT_EQ(o.el.raan, 0);
}

TEST(Conversions, RejectBadGeometry) {
  // The three states have a zero position, a velocity along r and a zero velocity. In each r x v
  // is zero, so no orbital plane exists.
  EXPECT_THROW(sim::OrbitFromState({{0, 0, 0}, {1, 0, 0}}), sim::GeometryError);
  EXPECT_THROW(sim::OrbitFromState({{7000, 0, 0}, {3, 0, 0}}), sim::GeometryError);
  EXPECT_THROW(sim::OrbitFromState({{7000, 0, 0}, {0, 0, 0}}), sim::GeometryError);
  // Beyond the asymptote of a hyperbola with e = 2 (|nu| < 120 degrees).
  EXPECT_THROW(sim::StateFromElements({10000, 2, 0, 0, 0, 150 * kDeg}), sim::GeometryError);
  // The sign of a must fit e: positive below 1, negative above. At e = 1 a finite a is refused as
  // well, since a (1 - e^2) would give p = 0. The accepted case is -7000 * (1 - 4) = 21000.
  EXPECT_THROW(sim::SemiLatusRectum(-7000, 0.5), sim::GeometryError);
  EXPECT_THROW(sim::SemiLatusRectum(7000, 1.5), sim::GeometryError);
  EXPECT_THROW(sim::SemiLatusRectum(7000, 1), sim::GeometryError);
  EXPECT_DOUBLE_EQ(sim::SemiLatusRectum(-7000, 2), 21000);
}

// Bisection on the monotonic E - e sin E - M, as the reference.
double KeplerByBisection(double m, double e) {
  // The root satisfies E - M = e sin E, which lies between -e and e, so this interval holds it
  // with a margin of 1 on both sides.
  double lo = m - 1.0 - e, hi = m + 1.0 + e;
  // For e below 1 the function rises with E, so a negative value at mid means the root is above
  // and lo moves up; otherwise hi moves down. 200 halvings take the interval well below the
  // spacing of doubles.
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    (mid - e * std::sin(mid) - m < 0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(Kepler, ConvergesForEveryEccentricityAndMeanAnomaly) {
  const double es[] = {0, 1e-6, 0.1, 0.5, 0.8, 0.9, 0.97, 0.99, 0.999, 0.9999, 0.999999};
  std::vector<double> ms = {0,   1e-15, 1e-12, 1e-9,       1e-6, 1e-4,       1e-3, 0.01, 0.1, 0.5,
                            1,   2,     3,     kPi - 1e-9, kPi,  kPi + 1e-9, 4,    5,    6,   2 * kPi - 1e-6,
                            100, 1e6,   -1e-6, -0.5,       -3,   -50};
  // Adds 201 means from -7 to 7 in steps of 0.07, which runs past a full turn on both sides of
  // zero.
  for (int k = 0; k <= 200; ++k) ms.push_back(-7 + 14.0 * k / 200);
  for (double e : es) {
    for (double m : ms) {
      const double E = sim::SolveKepler(m, e);
      // The residual is held near rounding error, scaled by M where M is large: at M = 1e6 the
      // allowance is 4e-9.
      EXPECT_NEAR(E - e * std::sin(E), m, 4e-15 * std::max(1.0, std::abs(m))) << "e " << e << " M " << m;
      // E itself gets a looser bound because the equation is nearly flat around E = 0 when e is
      // close to 1. At e = 0.999999 the slope 1 - e cos E is only 1e-6 there, so an error in the
      // residual grows a millionfold in E.
      EXPECT_NEAR(E, KeplerByBisection(m, e), 1e-9) << "e " << e << " M " << m;
    }
  }
}

TEST(Kepler, AnomaliesAgreeWithTheSolver) {
  for (double e : {0.0, 0.3, 0.9, 0.999}) {
    for (double nuDeg : {0.0, 1.0, 45.0, 179.0, 181.0, 300.0}) {
      const sim::Anomalies a = sim::AnomaliesFromTrue(nuDeg * kDeg, e);
      EXPECT_LT(AngleDiff(sim::SolveKepler(a.mean, e), a.eccentric), 1e-9) << e << " " << nuDeg;
    }
  }
}

TEST(Kepler, RefusesOpenOrbits) {
  // The solver accepts 0 <= e < 1; the two calls lie at and below the ends of that range.
  EXPECT_THROW(sim::SolveKepler(1, 1), sim::GeometryError);
  EXPECT_THROW(sim::SolveKepler(1, -0.1), sim::GeometryError);
}

// J2 at the program's tolerance within 10 m of a tight integration of the
// same equations over one day.
TEST(J2, OneDayMatchesTightIntegration) {
  for (const OrbitCase& c : {kOrbits[0], kOrbits[3], kOrbits[1]}) {
    const State s = sim::StateFromElements(c.El());
    // No tolerances are passed, so the propagator's defaults are what the 10 m bound measures.
    sim::J2Propagator prop(s);
    const State got = prop.At(86400);
    const State ref = Rk4(s, 86400, 1.0, true);
    EXPECT_LT(Distance(got.r, ref.r), 0.010) << c.name;
    // And J2 really changes the orbit: kilometres apart from two-body motion.
    EXPECT_GT(Distance(got.r, sim::PropagateTwoBody(s, 86400).r), 1.0) << c.name;
  }
}

TEST(J2, BackwardsReturnsToTheStart) {
  const State s = sim::StateFromElements(kOrbits[2].El());
  sim::J2Propagator fwd(s);
  const State end = fwd.At(20000);
  // The way back uses a second propagator started from the end state, because one that has reached
  // 20000 s would refuse earlier times. The bound of 1e-5 km is 1 cm.
  sim::J2Propagator back(end);
  EXPECT_LT(Distance(back.At(-20000).r, s.r), 1e-5);
}

TEST(J2, PassedTimeIsRefused) {
  sim::J2Propagator prop(sim::StateFromElements(kOrbits[0].El()));
  prop.At(10000);
  // A propagator that has reached 10000 s will not go back to 10 s, which is why the drift
  // samplers below ask for their times in rising order.
  EXPECT_THROW(prop.At(10), sim::PropagationError);
}

TEST(J2, ThroughTheCentreFailsWithPropagationError) {
  // Straight down at the centre: the integrator cannot keep its tolerance.
  sim::J2Propagator prop({{7000, 0, 0}, {-1e-9, 1e-9, 0}}, 1e-12, 1e-12);
  // A fall from rest at 7000 km reaches the centre after about 1030 s, so 1e5 s is far beyond the
  // point where the step size collapses.
  EXPECT_THROW(prop.At(1e5), sim::PropagationError);
}

// Ten days of J2 motion sampled every 300 s: the least-squares slope of an
// angle (unwrapped) and the mean elements, the time averages of the
// osculating a, e and i, which the secular formulas are written for.
struct Drift {
  // The measured slope in radians per second, to be set against the matching member of formula,
  // which is in the same unit.
  double rate = 0;
  sim::SecularRates formula;
};
// The angle to follow is passed in as a function of the osculating orbit, returning radians. One
// propagator serves all 2881 samples, and running sums replace a stored series.
template <typename Angle>
Drift MeanRate(const Elements& el, Angle angle) {
  sim::J2Propagator prop(sim::StateFromElements(el));
  double sumT = 0, sumY = 0, sumTT = 0, sumTY = 0, prev = 0, offset = 0, sumA = 0, sumE = 0, sumI = 0;
  int n = 0;
  for (double t = 0; t <= 10 * 86400; t += 300) {
    const sim::Orbit o = sim::OrbitFromState(prop.At(t));
    double y = angle(o);
    // Undoes the jump where the angle passes 2 pi. With prev = 6.27 and y = 0.01 the difference is
    // -6.26, so offset grows by 2 pi and y becomes 6.293. This relies on the true angle moving
    // less than half a turn between samples.
    if (n > 0 && y + offset - prev > kPi) offset -= 2 * kPi;
    if (n > 0 && y + offset - prev < -kPi) offset += 2 * kPi;
    y += offset;
    prev = y;
    sumT += t;
    sumY += y;
    sumTT += t * t;
    sumTY += t * y;
    sumA += o.a;
    sumE += o.el.e;
    sumI += o.el.i;
    ++n;
  }
  // The least-squares slope of y against t. A constant added to y cancels out, so the turn on
  // which the unwrapping starts does not matter.
  return {(n * sumTY - sumT * sumY) / (n * sumTT - sumT * sumT), sim::SecularJ2Rates(sumA / n, sumE / n, sumI / n)};
}

// The argument of perigee of the eccentricity vector averaged over each
// revolution (components along the node and 90 degrees ahead of it in the
// orbital plane), sampled every minute over ten days, and its slope.
Drift MeanPerigeeRate(const Elements& el) {
  sim::J2Propagator prop(sim::StateFromElements(el));
  const double step = 60;
  std::vector<double> ex, ey, a, e, inc;
  for (double t = 0; t <= 10 * 86400; t += step) {
    const sim::Orbit o = sim::OrbitFromState(prop.At(t));
    // Averaging components instead of the angle lets the short-period swings cancel as vectors,
    // with no trouble where argp jumps from 2 pi to 0.
    ex.push_back(o.el.e * std::cos(o.el.argp));
    ey.push_back(o.el.e * std::sin(o.el.argp));
    a.push_back(o.a);
    e.push_back(o.el.e);
    inc.push_back(o.el.i);
  }
  const double period = 2 * kPi * std::sqrt(std::pow(a[0], 3) / sim::kMu);
  // The number of samples nearest to one revolution: a period of 5927 s at 60 s a sample gives 99.
  const auto window = static_cast<std::size_t>(std::lround(period / step));
  double sumT = 0, sumY = 0, sumTT = 0, sumTY = 0, prev = 0, offset = 0;
  int n = 0;
  // Windows overlap, each starting a quarter of a revolution after the last, and stop before one
  // would be incomplete, as part of a revolution would leave short-period terms in the mean. The
  // window must hold at least 4 samples, or the stride is 0 and the loop never ends.
  for (std::size_t k = 0; k + window <= ex.size(); k += window / 4) {
    double mx = 0, my = 0;
    for (std::size_t j = k; j < k + window; ++j) {
      mx += ex[j];
      my += ey[j];
    }
    // The time of the window's middle sample: for k = 0 and a window of 99 it is 49 * 60 = 2940 s.
    const double t = (static_cast<double>(k) + static_cast<double>(window - 1) / 2) * step;
    // The sums are not divided by the window length, because atan2 depends only on their ratio.
    // Its result jumps between pi and -pi, which the next two lines undo as in MeanRate.
    double y = std::atan2(my, mx);
    if (n > 0 && y + offset - prev > kPi) offset -= 2 * kPi;
    if (n > 0 && y + offset - prev < -kPi) offset += 2 * kPi;
    y += offset;
    prev = y;
    sumT += t;
    sumY += y;
    sumTT += t * t;
    sumTY += t * y;
    ++n;
  }
  auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
  };
  return {(n * sumTY - sumT * sumY) / (n * sumTT - sumT * sumT), sim::SecularJ2Rates(mean(a), mean(e), mean(inc))};
}

// The result refers into the table behind sim::Presets() and is not a copy. An unknown name
// throws, which fails the calling test at once.
const Elements& PresetNamed(std::string_view name) {
  for (const sim::Preset& p : sim::Presets())
    if (p.name == name) return p.el;
  throw std::runtime_error("no preset");
}

TEST(J2, SunSynchronousNodeTurnsWithTheSun) {
  const Elements& el = PresetNamed("Sun-Synchronous");
  EXPECT_NEAR(el.i / kDeg, 98.19, 0.05);
  const double a = el.p / (1 - el.e * el.e);
  // So tight a bound needs the preset's inclination at full precision; one rounded to 98.19
  // degrees would miss it.
  EXPECT_NEAR(sim::SecularJ2Rates(a, el.e, el.i).raan / sim::kSunMeanMotion, 1, 1e-12);
  const Drift raan = MeanRate(el, [](const sim::Orbit& o) { return o.el.raan; });
  EXPECT_NEAR(raan.rate / raan.formula.raan, 1, 0.01);
  // About 0.9856 degrees a day, eastward.
  EXPECT_NEAR(raan.rate * 86400 / kDeg, 0.9856, 0.02);
  // In this nearly circular orbit the short-period terms of the
  // eccentricity vector are as large as e itself, so the osculating perigee
  // jumps about; its mean over each revolution turns at the secular rate.
  const Drift argp = MeanPerigeeRate(el);
  EXPECT_NEAR(argp.rate / argp.formula.argp, 1, 0.01);
}

TEST(J2, CriticalInclinationKeepsPerigeeAndTurnsTheNode) {
  const Elements& el = PresetNamed("Critical 12-Hour");
  const Drift raan = MeanRate(el, [](const sim::Orbit& o) { return o.el.raan; });
  EXPECT_NEAR(raan.rate / raan.formula.raan, 1, 0.01);
  const Drift argp = MeanRate(el, [](const sim::Orbit& o) { return o.el.argp; });
  // Converts radians per second to degrees per day. The perigee rate is compared by difference,
  // because 5 cos^2 i - 1 is close to zero near 63.4 degrees and a ratio of two tiny rates would
  // mean nothing.
  const double perDay = 86400 / kDeg;
  EXPECT_NEAR(argp.rate * perDay, argp.formula.argp * perDay, 0.01);
  EXPECT_LT(std::abs(argp.formula.argp * perDay), 0.01);
}

TEST(J2, EccentricOrbitTurnsItsPerigee) {
  // At 28.5 degrees the perigee advances fast: the formula's rate within 1 %.
  const Drift argp = MeanRate(kOrbits[1].El(), [](const sim::Orbit& o) { return o.el.argp; });
  // The formula gives about 9.3 degrees a day for this orbit. The check also makes sure that the
  // ratio below does not divide by a rate near zero.
  EXPECT_GT(argp.formula.argp * 86400 / kDeg, 5);
  EXPECT_NEAR(argp.rate / argp.formula.argp, 1, 0.01);
}

TEST(Presets, AreTheNamedOrbits) {
  // The exact count means that adding or removing a preset has to be matched here.
  ASSERT_EQ(sim::Presets().size(), 6u);
  const Elements& iss = PresetNamed("Space Station");
  EXPECT_NEAR(iss.p, sim::kEarthRadius + 420, 1e-9);
  EXPECT_NEAR(iss.i / kDeg, 51.6, 1e-12);
  const Elements& geo = PresetNamed("Geostationary");
  const sim::Orbit o = sim::OrbitFromState(sim::StateFromElements(geo));
  EXPECT_NEAR(o.period, 86164.09, 0.5);  // one sidereal day
  const Elements& gto = PresetNamed("Transfer Orbit");
  // p / (1 + e) is the perigee radius and p / (1 - e) the apogee radius; subtracting the Earth's
  // radius leaves altitudes in km.
  EXPECT_NEAR(gto.p / (1 + gto.e) - sim::kEarthRadius, 250, 1e-6);
  EXPECT_NEAR(gto.p / (1 - gto.e) - sim::kEarthRadius, 35786, 1e-6);
  const Elements& crit = PresetNamed("Critical 12-Hour");
  // The allowance of 0.05 h is 3 minutes, wide enough for half a sidereal day (11.967 h) as well
  // as an even 12 h.
  EXPECT_NEAR(sim::OrbitFromState(sim::StateFromElements(crit)).period / 3600, 12, 0.05);
}

TEST(Epoch, ParsesAndRefusesDates) {
  const auto t = sim::ParseUtc("2026-12-20 08:52:49");
  ASSERT_TRUE(t);
  EXPECT_EQ(sim::FormatUtc(*t), "2026-12-20 08:52:49");
  // A T may stand between date and time, and the seconds may be left out.
  EXPECT_TRUE(sim::ParseUtc("2024-02-29T00:00"));
  // The refusals cover 29 February in a common year, a month and a day out of range, hour 24,
  // second 60 (so no leap seconds), a missing time and trailing text.
  for (const char* bad : {"", "2025-02-29 00:00", "2026-13-01 00:00", "2026-04-31 00:00", "2026-01-01 24:00",
                          "2026-01-01", "x", "2026-01-01 00:00:60", "2026-01-01 00:00:1x"})
    EXPECT_FALSE(sim::ParseUtc(bad)) << bad;
}

TEST(Epoch, SiderealAngleAtJ2000) {
  // GMST at 2000-01-01 12:00 UT1 is 280.46 degrees; UTC differs by < 1 s.
  const double theta = sim::GreenwichSiderealAngle({2000, 1, 1, 12, 0, 0});
  EXPECT_NEAR(theta / kDeg, 280.4606, 0.01);
  // One solar day later the Earth has turned about 0.9856 degrees further.
  const double next = sim::GreenwichSiderealAngle({2000, 1, 2, 12, 0, 0});
  // In a solar day the Earth turns about 360.9856 degrees; remainder drops the full turn, whether
  // or not the function has already done so.
  EXPECT_NEAR(std::remainder(next - theta, 2 * kPi) / kDeg, 0.9856, 0.001);
}

TEST(Epoch, GroundPointTurnsWestward) {
  const Vec3 r{7000, 0, 0};
  EXPECT_NEAR(sim::GroundPointOf(r, 0, 0).longitude, 0, 1e-12);
  // The point stays fixed in inertial space while the Earth turns about 15 degrees eastward in the
  // hour, so its longitude falls below zero.
  EXPECT_LT(sim::GroundPointOf(r, 3600, 0).longitude, 0);
  EXPECT_NEAR(sim::GroundPointOf({0, 0, 7000}, 0, 1).latitude, kPi / 2, 1e-12);
}

// --- Hyperbolas over long times ------------------------------------------

// The hyperbolic Kepler equation M = e sinh F - F solved here by Newton's
// method from F = asinh(M / e), in the orbit's own perifocal frame.
struct HyperbolaCase {
  // The perigee radius rp is in km, the starting true anomaly in degrees and dt in seconds.
  double e, rp, nuDeg, dt;
};
// The suite below gives its cases no names, so this text is what identifies a failing one.
void PrintTo(const HyperbolaCase& c, std::ostream* os) {
  *os << "e " << c.e << " rp " << c.rp << " nu " << c.nuDeg << " dt " << c.dt;
}

// Returns the position with x towards perigee and z along h. That matches the inertial frame only
// when i, raan and argp are zero, as the test sets them.
Vec3 HyperbolaAt(double e, double rp, double nu0, double dt) {
  const double a = rp / (1 - e);  // negative
  const double n = std::sqrt(sim::kMu / -(a * a * a));
  // The half-angle relation between true and hyperbolic anomaly. It holds for nu inside the
  // asymptotes, and nu0 = 0 gives F0 = 0.
  const double F0 = 2 * std::atanh(std::sqrt((e - 1) / (e + 1)) * std::tan(nu0 / 2));
  const double M = e * std::sinh(F0) - F0 + n * dt;
  // The starting guess drops F from the equation, which is close for large M, where e sinh F
  // dwarfs F. The slope e cosh F - 1 is at least e - 1, so Newton's division is never by zero.
  double F = std::asinh(M / e);
  for (int k = 0; k < 200; ++k) {
    const double step = (e * std::sinh(F) - F - M) / (e * std::cosh(F) - 1);
    F -= step;
    if (std::abs(step) <= 1e-15 * std::max(1.0, std::abs(F))) break;
  }
  // At F = 0 this gives x = -a (e - 1) = rp and y = 0, the perigee: for a = -3350 and e = 3, x is
  // 6700 km.
  return {-a * (e - std::cosh(F)), -a * std::sqrt(e * e - 1) * std::sinh(F), 0};
}

class Hyperbolas : public ::testing::TestWithParam<HyperbolaCase> {};

TEST_P(Hyperbolas, AgreeWithKeplersEquationOverLongTimes) {
  const HyperbolaCase& c = GetParam();
  // p = rp (1 + e), here for rp = 6700 and e = 3 equal to 26800 km.
  const Elements el{c.rp * (1 + c.e), c.e, 0, 0, 0, c.nuDeg * kDeg};
  const State s0 = sim::StateFromElements(el);
  const State s = sim::PropagateTwoBody(s0, c.dt);
  const Vec3 want = HyperbolaAt(c.e, c.rp, c.nuDeg * kDeg, c.dt);
  EXPECT_LE(sim::Norm(s.r - want) / sim::Norm(want), 1e-6) << sim::Norm(s.r) << " against " << sim::Norm(want);
  // The energy stays the orbit's.
  const double energy0 = sim::Dot(s0.v, s0.v) / 2 - sim::kMu / sim::Norm(s0.r);
  EXPECT_NEAR((sim::Dot(s.v, s.v) / 2 - sim::kMu / sim::Norm(s.r)) / energy0, 1, 1e-6);
}

std::vector<HyperbolaCase> HyperbolaTable() {
  std::vector<HyperbolaCase> cases;
  // The asymptotes lie at acos(-1/e), closest in at about 90.6 degrees for e = 100, so a start at
  // -60 degrees is valid for each e. Those cases are inbound and pass perigee on the way.
  for (double e : {1.2, 2.0, 3.0, 10.0, 100.0})
    for (double dt : {86400.0, 30 * 86400.0, 365.25 * 86400, 3652.5 * 86400})
      for (double nu : {0.0, -60.0}) cases.push_back({e, 6700, nu, dt});
  // The issue's own: a -3350, e 3 over 30 days (and backwards).
  cases.push_back({3, 6700, 0, -30 * 86400.0});
  cases.push_back({1.2, 42000, 30, 3652.5 * 86400});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, Hyperbolas, ::testing::ValuesIn(HyperbolaTable()));

TEST(TwoBody, TheIssuesHyperbolaAfterThirtyDays) {
  // a = -3350, e = 3, i 30, raan 10, argp 20, nu 0 over 30 days: 2.83e7 km.
  const State s0 = sim::StateFromElements({sim::SemiLatusRectum(-3350, 3), 3, 30 * kDeg, 10 * kDeg, 20 * kDeg, 0});
  // The distance can be checked by hand: the speed far out is sqrt(mu / 3350), about 10.91 km/s,
  // and over 2592000 s that makes about 2.83e7 km.
  EXPECT_NEAR(sim::Norm(sim::PropagateTwoBody(s0, 2592000).r) / 2.83e7, 1, 0.005);
}

// --- Absurd numbers and nearly radial orbits ---------------------------------

TEST(Conversions, NumbersBeyondRangeAreRefusedNotNaN) {
  for (const State& s :
       {State{{4.9e-324, 0, 0}, {0, 7, 0}}, State{{7000, 0, 0}, {0, 1e200, 0}}, State{{1e200, 0, 0}, {0, 1e200, 0}}}) {
    try {
      sim::OrbitFromState(s);
      ADD_FAILURE() << s.r.x << " " << s.v.y << " gave an orbit";
    } catch (const sim::GeometryError& e) {
      // The text is checked so that a GeometryError for another reason, such as a radial orbit,
      // does not pass. Rewording that message means changing this line too.
      EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
    }
  }
}

TEST(Conversions, NearlyRadialOrbitHasTheEnergysA) {
  // Here h is only 7e-8 km^2/s, and e differs from 1 by far less than a double can show, so a
  // cannot come from p / (1 - e^2). The energy still gives it: 24.5 - 56.94 = -32.44, and a = mu /
  // 64.89, about 6143 km.
  const sim::Orbit o = sim::OrbitFromState({{7000, 0, 0}, {7, 1e-11, 0}});
  const double a = -sim::kMu / (2 * (49.0 / 2 - sim::kMu / 7000));
  EXPECT_NEAR(o.a, a, 1e-6 * a);
  EXPECT_NEAR(o.a, 6143.10, 0.01);
  EXPECT_TRUE(std::isfinite(o.period));
  // The apogee radius is a (1 + e), which is 2a when e is practically 1.
  EXPECT_NEAR(o.rApogee, 2 * a, 1e-3);
}

// --- Time figures ---------------------------------------------------------

class TimeFigures : public ::testing::TestWithParam<OrbitCase> {};

TEST_P(TimeFigures, PerigeeAndApogeeComeWhenPredicted) {
  const Elements el = GetParam().El();
  const State s0 = sim::StateFromElements(el);
  const sim::Orbit o = sim::OrbitFromState(s0);
  const sim::TimeFigures t = sim::TimeFiguresOf(s0);
  EXPECT_NEAR(t.meanMotion, std::sqrt(sim::kMu / (o.a * o.a * o.a)), 1e-15);
  // On an ellipse the time since perigee counts from the last passage, so it stays in 0 to one
  // period and adds up to the period with toPerigee.
  EXPECT_GE(t.sincePerigee, 0);
  EXPECT_LT(t.sincePerigee, o.period);
  EXPECT_NEAR(t.toPerigee, o.period - t.sincePerigee, 1e-9 * o.period);
  auto nuAfter = [&](double dt) { return sim::OrbitFromState(sim::PropagateTwoBody(s0, dt)).el.nu; };
  const double atPerigee = nuAfter(t.toPerigee), atApogee = nuAfter(t.toApogee);
  // nu just before perigee reads close to 2 pi, so the distance from zero is taken on whichever
  // side is nearer.
  EXPECT_NEAR(std::min(atPerigee, 2 * kPi - atPerigee), 0, 1e-6);
  EXPECT_NEAR(atApogee, kPi, 1e-6);
  EXPECT_NEAR(std::min(nuAfter(-t.sincePerigee), 2 * kPi - nuAfter(-t.sincePerigee)), 0, 1e-6);
  // The angle in radians that the Earth turns in one period: 5400 s would give 0.394, or about
  // 22.6 degrees.
  EXPECT_NEAR(t.groundShift, o.period * 7.292115e-5, 1e-9);
}

// The ellipses of the table that have a perigee.
std::vector<OrbitCase> Ellipses() {
  std::vector<OrbitCase> out;
  for (const OrbitCase& c : kOrbits)
    if (c.e > 1e-6 && c.e < 1) out.push_back(c);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Orbits, TimeFigures, ::testing::ValuesIn(Ellipses()));

TEST(TimeFigures, OpenOrbitsCountFromPerigee) {
  const State s0 = sim::StateFromElements({14000, 2, 0, 0, 0, -90 * kDeg});
  const sim::TimeFigures t = sim::TimeFiguresOf(s0);
  // Starting at nu = -90 degrees the perigee is still ahead. An open orbit has no period to add,
  // so the time since perigee is negative here.
  ASSERT_LT(t.sincePerigee, 0);
  const double nu = sim::OrbitFromState(sim::PropagateTwoBody(s0, t.toPerigee)).el.nu;
  EXPECT_NEAR(std::min(nu, 2 * kPi - nu), 0, 1e-6);
  EXPECT_FALSE(std::isfinite(t.toApogee));
}

TEST(J2, RatesAreTheSecularFormulas) {
  for (const OrbitCase& c : kOrbits) {
    const Elements el = c.El();
    if (!(el.e < 1)) continue;
    const double a = el.p / (1 - el.e * el.e);
    const double n = std::sqrt(sim::kMu / (a * a * a));
    // The common factor n J2 (R / p)^2 uses p, not a. The node then moves westward below 90
    // degrees of inclination and eastward above it, and the perigee rate changes sign where 5
    // cos^2 i = 1.
    const double k = n * sim::kJ2 * std::pow(sim::kEarthRadius / el.p, 2);
    const sim::SecularRates r = sim::SecularJ2Rates(a, el.e, el.i);
    EXPECT_NEAR(r.raan, -1.5 * k * std::cos(el.i), 1e-15) << c.name;
    EXPECT_NEAR(r.argp, 0.75 * k * (5 * std::pow(std::cos(el.i), 2) - 1), 1e-15) << c.name;
  }
}

// --- Burns ------------------------------------------------------------------

TEST(Burns, HohmannTransferEndsOnTheTargetCircle) {
  const double r1 = sim::kEarthRadius + 420, r2 = 42164.17;
  const State s0 = sim::StateFromElements({r1, 0, 51.6 * kDeg, 0, 0, 0});
  const auto burns = sim::HohmannBurns(r1, r2);
  State s = sim::ApplyBurn(s0, burns[0].dv);
  // The coast lasts from one burn to the other, half a period of the transfer ellipse and about
  // 5.3 hours here, so the second burn falls at apogee, on the target radius.
  s = sim::PropagateTwoBody(s, burns[1].t - burns[0].t);
  EXPECT_NEAR(sim::Norm(s.r), r2, 1e-6 * r2);
  s = sim::ApplyBurn(s, burns[1].dv);
  const sim::Orbit o = sim::OrbitFromState(s);
  EXPECT_NEAR(o.a / r2, 1, 1e-6);
  EXPECT_LT(o.el.e, 1e-6);
  EXPECT_NEAR(o.el.i, 51.6 * kDeg, 1e-12);
}

TEST(Burns, NormalBurnAtTheNodeTurnsThePlane) {
  // At the ascending node a burn along h turns v about r by atan(dv / v).
  for (double iDeg : {0.0, 28.5, 51.6}) {
    const State s0 = sim::StateFromElements({7000, 0, iDeg * kDeg, 0, 0, 0});
    const double v = sim::Norm(s0.v), dv = 1.2;
    // A burn's components are along the velocity, along h and radially outward. With v about 7.55
    // km/s, 1.2 km/s along h turns the plane by about 9.04 degrees, all of it into inclination
    // because the burn is at the node.
    const sim::Orbit o = sim::OrbitFromState(sim::ApplyBurn(s0, {0, dv, 0}));
    EXPECT_NEAR(o.el.i / kDeg, iDeg + std::atan(dv / v) / kDeg, 1e-9) << iDeg;
    // Prograde and radial burns keep the plane.
    const sim::Orbit p = sim::OrbitFromState(sim::ApplyBurn(s0, {0.3, 0, 0.4}));
    EXPECT_NEAR(p.el.i / kDeg, iDeg, 1e-9);
  }
}

TEST(Burns, RadialIsOutwardOnACircle) {
  const State s0 = sim::StateFromElements({7000, 0, 0.3, 0.2, 0, 1.0});
  const State s = sim::ApplyBurn(s0, {0, 0, 0.5});
  // Projecting the change of velocity on the unit vector of r isolates its outward part, which
  // must be the whole 0.5 km/s with its sign.
  EXPECT_NEAR(sim::Dot(s.v - s0.v, s0.r / sim::Norm(s0.r)), 0.5, 1e-12);
}

}  // namespace
