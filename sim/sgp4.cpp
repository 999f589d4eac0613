/*
 * Computes a satellite's position and velocity at a time from a set of mean elements by the SGP4
 * model. The constructor checks the elements and has Init derive every constant that does not
 * depend on time, with InitDeepSpace adding the Sun's, the Moon's and the resonance terms for long
 * periods. Evaluate then takes a time through secular drift and drag, resonance, lunar-solar
 * periodics, Kepler's equation and short-period terms, in that order, each stage working on the
 * last one's elements. After construction only the stored resonance steps change. Evaluate reports
 * a fault as a value, while At throws it.
 */
#include "sim/sgp4.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace sim {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kTwoThirds = 2.0 / 3.0;

// WGS-72, as the model defines its Earth. Lengths in Earth radii and time in
// minutes inside the model; ke is sqrt(mu) in those units.
constexpr double kRadius = 6378.135;   // km
constexpr double kMuWgs72 = 398600.8;  // km^3/s^2
// The square root of R^3 / mu is about 806.8 s, so ke comes to about 0.07437. It is const and not
// constexpr because of the call to std::sqrt.
const double kKe = 60.0 / std::sqrt(kRadius * kRadius * kRadius / kMuWgs72);
constexpr double kJ2Wgs72 = 0.001082616;
constexpr double kJ3Wgs72 = -0.00000253881;
constexpr double kJ4Wgs72 = -0.00000165597;
constexpr double kJ3OverJ2 = kJ3Wgs72 / kJ2Wgs72;
// The Earth's rotation, rad/min, as the resonance terms take it.
constexpr double kEarthTurn = 4.37526908801129966e-3;
// The smallest 1 + cos i the long-period terms divide by.
constexpr double kSmallDivisor = 1.5e-12;

// The Sun's and the Moon's mean motions and orbits' eccentricities.
constexpr double kSunMotion = 1.19459e-5, kSunEcc = 0.01675;
constexpr double kMoonMotion = 1.5835218e-4, kMoonEcc = 0.05490;

// The reference's fmod: the remainder with the sign of x.
double Mod2Pi(double x) { return std::fmod(x, kTwoPi); }

// Greenwich mean sidereal angle (1982) at a UT1 Julian date, as the model
// takes it for its epoch.
double SiderealAngle1982(double jdut1) {
  // Julian centuries from 2000 January 1, 12h. At that instant tut1 is 0 and only the constant
  // 67310.54841 s is left, which makes 280.46 degrees.
  const double tut1 = (jdut1 - 2451545.0) / 36525.0;
  double seconds =
      -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 + (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;
  // The sum is in seconds of time. A full turn is 86400 of them, so 240 make one degree.
  double angle = Mod2Pi(seconds * (kPi / 180.0) / 240.0);
  // The remainder keeps its argument's sign, so a negative sum needs one more turn to land in 0 to
  // 2 pi.
  if (angle < 0) angle += kTwoPi;
  return angle;
}

// The lunar-solar periodic coefficients of one body (the Sun or the Moon).
struct BodyPeriodics {
  // The digit tells which factor a coefficient meets in ApplyLunarSolar: 2 goes with f2, 3 with f3
  // and 4 with the sine of the body's anomaly.
  double e2 = 0, e3 = 0, i2 = 0, i3 = 0, l2 = 0, l3 = 0, l4 = 0;
  double gh2 = 0, gh3 = 0, gh4 = 0, h2 = 0, h3 = 0;
};

// The geometry of one perturbing body against the orbit: the s and z terms.
struct BodyGeometry {
  // s1 to s4 carry the body's constant over the satellite's mean motion. The others are
  // dimensionless and come from the angles and the eccentricity.
  double s1, s2, s3, s4, s5, s6, s7;
  double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

// The orbit's angles at epoch that the geometry depends on.
struct OrbitAngles {
  double e, eSq, betaSq, rootBeta;  // eccentricity, e^2, 1 - e^2, sqrt(1 - e^2)
  double sinI, cosI, sinW, cosW;    // inclination, argument of perigee
  double meanMotion;
};

// The body's orbit given by cos/sin of its argument of perigee g, its
// inclination and node h against the Earth's equator; c its constant.
BodyGeometry Geometry(const OrbitAngles& o, double cosg, double sing, double cosi, double sini, double cosh,
                      double sinh, double c) {
  // cosh and sinh are here the cosine and sine of the node h, not the hyperbolic functions. The a
  // terms bring the body's axes into the satellite's orbital plane, and the x terms then turn them
  // by the argument of perigee.
  const double a1 = cosg * cosh + sing * cosi * sinh;
  const double a3 = -sing * cosh + cosg * cosi * sinh;
  const double a7 = -cosg * sinh + sing * cosi * cosh;
  const double a8 = sing * sini;
  const double a9 = sing * sinh + cosg * cosi * cosh;
  const double a10 = cosg * sini;
  const double a2 = o.cosI * a7 + o.sinI * a8;
  const double a4 = o.cosI * a9 + o.sinI * a10;
  const double a5 = -o.sinI * a7 + o.cosI * a8;
  const double a6 = -o.sinI * a9 + o.cosI * a10;

  const double x1 = a1 * o.cosW + a2 * o.sinW;
  const double x2 = a3 * o.cosW + a4 * o.sinW;
  const double x3 = -a1 * o.sinW + a2 * o.cosW;
  const double x4 = -a3 * o.sinW + a4 * o.cosW;
  const double x5 = a5 * o.sinW;
  const double x6 = a6 * o.sinW;
  const double x7 = a5 * o.cosW;
  const double x8 = a6 * o.cosW;

  BodyGeometry g{};
  const double eSq = o.eSq;
  // z31 to z33 must come first, because z1 to z3 are built on them twice, here and further down.
  g.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
  g.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
  g.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
  g.z1 = 3.0 * (a1 * a1 + a2 * a2) + g.z31 * eSq;
  g.z2 = 6.0 * (a1 * a3 + a2 * a4) + g.z32 * eSq;
  g.z3 = 3.0 * (a3 * a3 + a4 * a4) + g.z33 * eSq;
  g.z11 = -6.0 * a1 * a5 + eSq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
  g.z12 = -6.0 * (a1 * a6 + a3 * a5) + eSq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
  g.z13 = -6.0 * a3 * a6 + eSq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
  g.z21 = 6.0 * a2 * a5 + eSq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
  g.z22 = 6.0 * (a4 * a5 + a2 * a6) + eSq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
  g.z23 = 6.0 * a4 * a6 + eSq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
  // Finishes z1 to z3 from their first values: doubling and adding the rest makes z1 = 6 (a1^2 +
  // a2^2) + z31 (1 + e^2). These lines therefore can't be merged into the earlier ones without
  // redoing the algebra.
  g.z1 = g.z1 + g.z1 + o.betaSq * g.z31;
  g.z2 = g.z2 + g.z2 + o.betaSq * g.z32;
  g.z3 = g.z3 + g.z3 + o.betaSq * g.z33;
  // s3 leads because the three after it are scaled from it. Dividing by the mean motion makes
  // slower, higher orbits feel the body more. s1 vanishes for a circular orbit, and with it the
  // body's pull on the eccentricity.
  g.s3 = c * (1.0 / o.meanMotion);
  g.s2 = -0.5 * g.s3 / o.rootBeta;
  g.s4 = g.s3 * o.rootBeta;
  g.s1 = -15.0 * o.e * g.s4;
  g.s5 = x1 * x3 + x2 * x4;
  g.s6 = x2 * x3 + x1 * x4;
  g.s7 = x2 * x4 - x1 * x3;
  return g;
}

// Folds the geometry into coefficients fixed at epoch, so that later only the body's anomaly has
// to follow the time. l4 and gh4 carry the body's own eccentricity and would be zero for a body on
// a circular orbit.
BodyPeriodics Periodics(const BodyGeometry& g, double bodyEcc, double eSq) {
  BodyPeriodics p;
  p.e2 = 2.0 * g.s1 * g.s6;
  p.e3 = 2.0 * g.s1 * g.s7;
  p.i2 = 2.0 * g.s2 * g.z12;
  p.i3 = 2.0 * g.s2 * (g.z13 - g.z11);
  p.l2 = -2.0 * g.s3 * g.z2;
  p.l3 = -2.0 * g.s3 * (g.z3 - g.z1);
  p.l4 = -2.0 * g.s3 * (-21.0 - 9.0 * eSq) * bodyEcc;
  p.gh2 = 2.0 * g.s4 * g.z32;
  p.gh3 = 2.0 * g.s4 * (g.z33 - g.z31);
  p.gh4 = -18.0 * g.s4 * bodyEcc;
  p.h2 = -2.0 * g.s2 * g.z22;
  p.h3 = -2.0 * g.s2 * (g.z23 - g.z21);
  return p;
}

// The secular rates that a body's attraction gives e, i, M, the perigee's
// angle and the node (the latter two before dividing by sin i).
struct BodyRates {
  double e, i, m, gh, h;
};
// The node's rate is handed back undivided, so that InitDeepSpace can drop it near the equator
// before it divides by sin i.
BodyRates Rates(const BodyGeometry& g, double bodyMotion, double eSq) {
  return {g.s1 * bodyMotion * g.s5, g.s2 * bodyMotion * (g.z11 + g.z13),
          -bodyMotion * g.s3 * (g.z1 + g.z3 - 14.0 - 6.0 * eSq), g.s4 * bodyMotion * (g.z31 + g.z33 - 6.0),
          -bodyMotion * g.s2 * (g.z21 + g.z23)};
}

// The resonance of the orbit with the Earth's turning.
enum class Resonance { None = 0, OneDay = 1, HalfDay = 2 };

}  // namespace

// Everything derived from one element set, in radians, minutes and Earth radii. Init has to run
// before Evaluate: until then the mean motion is 0, and Evaluate answers with the MeanMotion
// fault.
struct Sgp4::Model {
  // Elements at epoch, the mean motion without Kozai's correction.
  double no = 0, ecco = 0, inclo = 0, nodeo = 0, argpo = 0, mo = 0, bstar = 0;
  // The Greenwich sidereal angle at epoch, from which the resonance terms measure longitude over
  // the turning Earth.
  double gsto = 0;
  // Near-Earth secular and drag terms.
  bool simpleDrag = false;  // perigee below 220 km, or deep space: the higher drag terms left out
  double mdot = 0, argpdot = 0, nodedot = 0, nodecf = 0;
  double cc1 = 0, cc4 = 0, cc5 = 0, d2 = 0, d3 = 0, d4 = 0;
  // Multipliers of t^2 to t^5 in the mean longitude's drag term. Those past t2cof stay 0 when
  // simpleDrag is set, as d2 to d4 do.
  double t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0;
  double eta = 0, delmo = 0, sinmao = 0, omgcof = 0, xmcof = 0;
  // Short- and long-period terms.
  double con41 = 0, x1mth2 = 0, x7thm1 = 0, xlcof = 0, aycof = 0;

  // Deep space.
  bool deep = false;
  BodyPeriodics sun, moon;
  double sunMeanAnomaly0 = 0, moonMeanAnomaly0 = 0;  // at epoch
  double dedt = 0, didt = 0, dmdt = 0, dnodt = 0, domdt = 0;
  Resonance resonance = Resonance::None;
  double del1 = 0, del2 = 0, del3 = 0;
  // These ten serve the half-day resonance; del1 to del3 above serve the one-day one. The unused
  // group stays 0.
  double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0, d4422 = 0, d5220 = 0, d5232 = 0, d5421 = 0, d5433 = 0;
  // xlamo is the resonance's longitude at epoch. xfact is the part of its rate that comes on top
  // of the current mean motion.
  double xfact = 0, xlamo = 0;

  void Init(const Sgp4Elements& el);
  void InitDeepSpace(double epoch, double sinio, double cosio, double xpidot, double eccsq);
  Outcome Evaluate(double t) const;

  // The lunar-solar periodic changes at t to e, i, node, perigee and M.
  void ApplyLunarSolar(double t, double& ep, double& inclp, double& nodep, double& argpp, double& mp) const;
  // The resonance terms integrated from epoch to t: the mean motion and
  // mean anomaly there.
  void IntegrateResonance(double t, double nodem, double argpm, double& nm, double& mm) const;
  // The rates of the resonance's mean motion and longitude at a step.
  void ResonanceRates(double atime, double xli, double xni, double& xndt, double& xldot, double& xnddt) const;
  // The resonance's longitude and mean motion at each step of 720 minutes
  // after and before the epoch, as far as they have been needed.
  struct ResonancePoint {
    // The longitude in radians and the mean motion in rad/min.
    double xli, xni;
  };
  // Entry k belongs to k steps from the epoch, entry 0 being the epoch itself. They are mutable
  // because Evaluate, a const method, extends them; threads sharing one model must therefore take
  // turns.
  mutable std::vector<ResonancePoint> ahead, behind;
};

// The order matters throughout: the corrected mean motion gives the semi-major axis, that gives
// the drag constants and secular rates, and InitDeepSpace needs all of these.
void Sgp4::Model::Init(const Sgp4Elements& el) {
  ecco = el.eccentricity;
  inclo = el.inclination;
  nodeo = el.raan;
  argpo = el.argPerigee;
  mo = el.meanAnomaly;
  bstar = el.bstar;

  // Kozai's mean motion to Brouwer's.
  const double eccsq = ecco * ecco;
  const double omeosq = 1.0 - eccsq;
  const double rteosq = std::sqrt(omeosq);
  const double cosio = std::cos(inclo);
  const double cosio2 = cosio * cosio;
  // Kepler's third law, a = (ke / n)^(2/3): 15.5 revolutions a day are 0.06763 rad/min and give
  // about 1.065 Earth radii, some 417 km above the surface. The next lines correct this once for
  // J2.
  const double ak = std::pow(kKe / el.meanMotion, kTwoThirds);
  const double d1 = 0.75 * kJ2Wgs72 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
  double del = d1 / (ak * ak);
  const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
  del = d1 / (adel * adel);
  no = el.meanMotion / (1.0 + del);

  const double ao = std::pow(kKe / no, kTwoThirds);
  const double sinio = std::sin(inclo);
  const double po = ao * omeosq;
  const double con42 = 1.0 - 5.0 * cosio2;
  // This comes to 3 cos^2 i - 1, the form in which Evaluate works it out again for deep space.
  con41 = -con42 - cosio2 - cosio2;
  const double posq = po * po;
  const double rp = ao * (1.0 - ecco);
  // epoch1950 counts days so that 1.0 is 1950 January 1, 0h, which is Julian date 2433282.5.
  gsto = SiderealAngle1982(el.epoch1950 + 2433281.5);

  // The atmosphere's density above perigee: s and (q0 - s)^4.
  double sfour = 78.0 / kRadius + 1.0;
  const double q0ms = (120.0 - 78.0) / kRadius;
  double qzms24 = q0ms * q0ms * q0ms * q0ms;
  simpleDrag = rp < 220.0 / kRadius + 1.0;
  const double perigee = (rp - 1.0) * kRadius;
  if (perigee < 156.0) {
    // With the perigee under 156 km, s follows it down, and under 98 km it stays at 20 km. A
    // perigee of 140 km gives s = 62 km and q0 - s = 58 km. Here sfour is in kilometres; the last
    // line of the block makes it a distance from the Earth's centre in radii, like its default.
    sfour = perigee < 98.0 ? 20.0 : perigee - 78.0;
    const double q = (120.0 - sfour) / kRadius;
    qzms24 = q * q * q * q;
    sfour = sfour / kRadius + 1.0;
  }
  const double pinvsq = 1.0 / posq;
  const double tsi = 1.0 / (ao - sfour);
  eta = ao * ecco * tsi;
  const double etasq = eta * eta;
  const double eeta = ecco * eta;
  // eta passes 1 when the perigee radius falls below sfour. The absolute value then keeps the 3.5
  // power below from turning into a NaN.
  const double psisq = std::fabs(1.0 - etasq);
  const double coef = qzms24 * std::pow(tsi, 4.0);
  const double coef1 = coef / std::pow(psisq, 3.5);
  const double cc2 = coef1 * no *
                     (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                      0.375 * kJ2Wgs72 * tsi / psisq * con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
  cc1 = bstar * cc2;
  // This divides by the eccentricity, so at 1e-4 and below the term is dropped; xmcof does the
  // same for the same reason.
  const double cc3 = ecco > 1.0e-4 ? -2.0 * coef * tsi * kJ3OverJ2 * no * sinio / ecco : 0.0;
  x1mth2 = 1.0 - cosio2;
  cc4 = 2.0 * no * coef1 * ao * omeosq *
        (eta * (2.0 + 0.5 * etasq) + ecco * (0.5 + 2.0 * etasq) -
         kJ2Wgs72 * tsi / (ao * psisq) *
             (-3.0 * con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
              0.75 * x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * argpo)));
  cc5 = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);

  // Secular rates of M, the perigee and the node from J2 and J4.
  const double cosio4 = cosio2 * cosio2;
  const double temp1 = 1.5 * kJ2Wgs72 * pinvsq * no;
  const double temp2 = 0.5 * temp1 * kJ2Wgs72 * pinvsq;
  const double temp3 = -0.46875 * kJ4Wgs72 * pinvsq * pinvsq * no;
  mdot = no + 0.5 * temp1 * rteosq * con41 + 0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
  argpdot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
            temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
  // To first order the node drifts westward on a prograde orbit, where cos i is positive, and
  // eastward on a retrograde one. nodedot adds the smaller J2 squared and J4 parts.
  const double xhdot1 = -temp1 * cosio;
  nodedot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
  const double xpidot = argpdot + nodedot;
  omgcof = bstar * cc3 * std::cos(argpo);
  xmcof = ecco > 1.0e-4 ? -kTwoThirds * coef * bstar / eeta : 0.0;
  nodecf = 3.5 * omeosq * xhdot1 * cc1;
  t2cof = 1.5 * cc1;
  xlcof = -0.25 * kJ3OverJ2 * sinio * (3.0 + 5.0 * cosio) /
          (std::fabs(cosio + 1.0) > kSmallDivisor ? 1.0 + cosio : kSmallDivisor);
  aycof = -0.5 * kJ3OverJ2 * sinio;
  const double delmotemp = 1.0 + eta * std::cos(mo);
  // delmo and sinmao are the epoch values of terms that Evaluate works out again at t. Subtracting
  // them there makes these drag corrections start from zero at the epoch.
  delmo = delmotemp * delmotemp * delmotemp;
  sinmao = std::sin(mo);
  x7thm1 = 7.0 * cosio2 - 1.0;

  // A period of 225 minutes is 6.4 revolutions a day. simpleDrag has to be set before the test
  // below, since it governs both the coefficients here and their use in Evaluate.
  if (kTwoPi / no >= 225.0) {
    deep = true;
    simpleDrag = true;
    InitDeepSpace(el.epoch1950, sinio, cosio, xpidot, eccsq);
  }
  if (!simpleDrag) {
    const double cc1sq = cc1 * cc1;
    // Each coefficient builds on those before it, so the order is fixed. d2 to d4 act on the
    // semi-major axis, and t3cof to t5cof on the mean longitude.
    d2 = 4.0 * ao * tsi * cc1sq;
    const double temp = d2 * tsi * cc1 / 3.0;
    d3 = (17.0 * ao + sfour) * temp;
    d4 = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * cc1;
    t3cof = d2 + 2.0 * cc1sq;
    t4cof = 0.25 * (3.0 * d3 + cc1 * (12.0 * d2 + 10.0 * cc1sq));
    t5cof = 0.2 * (3.0 * d4 + 12.0 * cc1 * d3 + 6.0 * d2 * d2 + 15.0 * cc1sq * (2.0 * d2 + cc1sq));
  }
}

void Sgp4::Model::InitDeepSpace(double epoch, double sinio, double cosio, double xpidot, double eccsq) {
  // The Moon's orbit at epoch: its node, inclination and perigee against
  // the Earth's equator.
  const double day = epoch + 18261.5;
  // day is the Julian date less 2415020. The Moon's node moves backwards and makes a full turn in
  // 2 pi / 9.2422029e-4 = 6798 days, about 18.6 years.
  const double xnodce = Mod2Pi(4.5236020 - 9.2422029e-4 * day);
  const double stem = std::sin(xnodce), ctem = std::cos(xnodce);
  const double zcosil = 0.91375164 - 0.03568096 * ctem;
  // The cosine stays between about 0.878 and 0.949, an inclination of some 18.3 to 28.6 degrees,
  // so this sine can't reach zero and may be divided by below.
  const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
  const double zsinhl = 0.089683511 * stem / zsinil;
  // The positive root is right because the sine stays under 0.29 in size, which keeps this node
  // within a quarter turn of zero.
  const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
  const double gam = 5.8351514 + 0.0019443680 * day;
  double zx = 0.39785416 * stem / zsinil;
  const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
  zx = gam + std::atan2(zx, zy) - xnodce;
  const double zcosgl = std::cos(zx), zsingl = std::sin(zx);

  OrbitAngles o;
  o.e = ecco;
  o.eSq = ecco * ecco;
  o.betaSq = 1.0 - o.eSq;
  o.rootBeta = std::sqrt(o.betaSq);
  o.sinI = sinio;
  o.cosI = cosio;
  o.sinW = std::sin(argpo);
  o.cosW = std::cos(argpo);
  o.meanMotion = no;
  const double snodm = std::sin(nodeo), cnodm = std::cos(nodeo);

  // The Sun's orbit: the ecliptic's inclination, the Sun's perigee.
  const BodyGeometry s = Geometry(o, 0.1945905, -0.98088458, 0.91744867, 0.39785416, cnodm, snodm, 2.9864797e-6);
  // The two node arguments are the cosine and sine of the satellite's node less the Moon's. The
  // Sun's call passes the satellite's node alone, as the ecliptic's own node lies at zero.
  const BodyGeometry m = Geometry(o, zcosgl, zsingl, zcosil, zsinil, zcoshl * cnodm + zsinhl * snodm,
                                  snodm * zcoshl - cnodm * zsinhl, 4.7968065e-7);
  sun = Periodics(s, kSunEcc, o.eSq);
  moon = Periodics(m, kMoonEcc, o.eSq);
  moonMeanAnomaly0 = Mod2Pi(4.7199672 + 0.22997150 * day - gam);
  sunMeanAnomaly0 = Mod2Pi(6.2565837 + 0.017201977 * day);

  // Secular rates from the Sun and the Moon.
  const BodyRates rs = Rates(s, kSunMotion, o.eSq);
  const BodyRates rm = Rates(m, kMoonMotion, o.eSq);
  // 5.2359877e-2 rad is 3 degrees. So close to the equator the node is poorly defined and a
  // division by sin i would inflate its rate, so both bodies' node rates are set to zero.
  const bool nearEquatorial = inclo < 5.2359877e-2 || inclo > kPi - 5.2359877e-2;
  double shs = nearEquatorial ? 0.0 : rs.h;
  if (sinio != 0.0) shs /= sinio;
  const double sgs = rs.gh - cosio * shs;
  const double shll = nearEquatorial ? 0.0 : rm.h;
  dedt = rs.e + rm.e;
  didt = rs.i + rm.i;
  dmdt = rs.m + rm.m;
  domdt = sgs + rm.gh;
  dnodt = shs;
  // The Moon's share gets the same treatment as the Sun's above: divided by sin i for the node,
  // and cos i times that taken off the perigee's rate. A sine of exactly zero skips the division.
  if (sinio != 0.0) {
    domdt -= cosio / sinio * shll;
    dnodt += shll / sinio;
  }

  // Resonance: one-day orbits (period near 24 h) and eccentric half-day ones.
  const double nm = no, em = ecco;
  // In periods, the first band lies between 1200 and 1800 minutes and the second is about 680 to
  // 761 minutes. The bands don't overlap, so the order of the tests doesn't matter. A half-day
  // orbit with an eccentricity under 0.5 gets no resonance terms.
  if (0.0034906585 < nm && nm < 0.0052359877) resonance = Resonance::OneDay;
  if (8.26e-3 <= nm && nm <= 9.24e-3 && em >= 0.5) resonance = Resonance::HalfDay;
  if (resonance == Resonance::None) return;
  const double theta = Mod2Pi(gsto);
  // The inverse of the semi-major axis, by Kepler's third law turned over. Each further factor of
  // it below belongs to the next higher degree of the Earth's field.
  const double aonv = std::pow(nm / kKe, kTwoThirds);
  const double cosim = cosio, sinim = sinio;
  if (resonance == Resonance::HalfDay) {
    const double cosisq = cosim * cosim;
    const double e = ecco, esq = eccsq, eoc = e * esq;
    // The g terms depend on the eccentricity alone and the f terms on the inclination alone. The
    // polynomials change at e = 0.65, 0.7 and 0.715; 0.65 and 0.715 themselves belong to the lower
    // piece, 0.7 to the upper.
    const double g201 = -0.306 - (e - 0.64) * 0.440;
    double g211, g310, g322, g410, g422, g520, g521, g532, g533;
    if (e <= 0.65) {
      g211 = 3.616 - 13.2470 * e + 16.2900 * esq;
      g310 = -19.302 + 117.3900 * e - 228.4190 * esq + 156.5910 * eoc;
      g322 = -18.9068 + 109.7927 * e - 214.6334 * esq + 146.5816 * eoc;
      g410 = -41.122 + 242.6940 * e - 471.0940 * esq + 313.9530 * eoc;
      g422 = -146.407 + 841.8800 * e - 1629.014 * esq + 1083.4350 * eoc;
      g520 = -532.114 + 3017.977 * e - 5740.032 * esq + 3708.2760 * eoc;
    } else {
      g211 = -72.099 + 331.819 * e - 508.738 * esq + 266.724 * eoc;
      g310 = -346.844 + 1582.851 * e - 2415.925 * esq + 1246.113 * eoc;
      g322 = -342.585 + 1554.908 * e - 2366.899 * esq + 1215.972 * eoc;
      g410 = -1052.797 + 4758.686 * e - 7193.992 * esq + 3651.957 * eoc;
      g422 = -3581.690 + 16178.110 * e - 24462.770 * esq + 12422.520 * eoc;
      g520 =
          e > 0.715 ? -5149.66 + 29936.92 * e - 54087.36 * esq + 31324.56 * eoc : 1464.74 - 4664.75 * e + 3763.64 * esq;
    }
    if (e < 0.7) {
      g533 = -919.22770 + 4988.6100 * e - 9064.7700 * esq + 5542.21 * eoc;
      g521 = -822.71072 + 4568.6173 * e - 8491.4146 * esq + 5337.524 * eoc;
      g532 = -853.66600 + 4690.2500 * e - 8624.7700 * esq + 5341.4 * eoc;
    } else {
      g533 = -37995.780 + 161616.52 * e - 229838.20 * esq + 109377.94 * eoc;
      g521 = -51752.104 + 218913.95 * e - 309468.16 * esq + 146349.42 * eoc;
      g532 = -40023.880 + 170470.89 * e - 242699.48 * esq + 115605.82 * eoc;
    }
    const double sini2 = sinim * sinim;
    const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
    const double f221 = 1.5 * sini2;
    const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
    const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
    const double f441 = 35.0 * sini2 * f220;
    const double f442 = 39.3750 * sini2 * sini2;
    const double f522 = 9.84375 * sinim *
                        (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) + 0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
    const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                 6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
    const double f542 = 29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
    const double f543 = 29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));
    const double xno2 = nm * nm;
    const double ainv2 = aonv * aonv;
    // temp1 starts at 3 n^2 / a^2 and gains one factor of 1/a per group, so the groups must stay
    // in this order.
    double temp1 = 3.0 * xno2 * ainv2;
    double temp = temp1 * 1.7891679e-6;  // root22
    d2201 = temp * f220 * g201;
    d2211 = temp * f221 * g211;
    temp1 = temp1 * aonv;
    temp = temp1 * 3.7393792e-7;  // root32
    d3210 = temp * f321 * g310;
    d3222 = temp * f322 * g322;
    temp1 = temp1 * aonv;
    temp = 2.0 * temp1 * 7.3636953e-9;  // root44
    d4410 = temp * f441 * g410;
    d4422 = temp * f442 * g422;
    temp1 = temp1 * aonv;
    temp = temp1 * 1.1428639e-7;  // root52
    d5220 = temp * f522 * g520;
    d5232 = temp * f523 * g532;
    temp = 2.0 * temp1 * 2.1765803e-9;  // root54
    d5421 = temp * f542 * g521;
    d5433 = temp * f543 * g533;
    // The longitude is M + 2 node - 2 theta. The perigee is not part of it and enters the half-day
    // terms separately in ResonanceRates.
    xlamo = Mod2Pi(mo + nodeo + nodeo - theta - theta);
    // The full rate of that longitude less the mean motion at epoch. Adding the current mean
    // motion, as ResonanceRates does, gives the rate back and lets it follow the resonance.
    xfact = mdot + dmdt + 2.0 * (nodedot + dnodt - kEarthTurn) - no;
  } else {
    const double esq = o.eSq;
    const double g200 = 1.0 + esq * (-2.5 + 0.8125 * esq);
    const double g310 = 1.0 + 2.0 * esq;
    const double g300 = 1.0 + esq * (-6.0 + 6.60937 * esq);
    const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
    const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
    double f330 = 1.0 + cosim;
    f330 = 1.875 * f330 * f330 * f330;
    const double base = 3.0 * nm * nm * aonv * aonv;
    del2 = 2.0 * base * f220 * g200 * 1.7891679e-6;         // q22
    del3 = 3.0 * base * f330 * g300 * 2.2123015e-7 * aonv;  // q33
    del1 = base * f311 * g310 * 2.1460748e-6 * aonv;        // q31
    // For one-day orbits the longitude is the satellite's mean longitude over the turning Earth,
    // which hardly moves on a geostationary orbit. IntegrateResonance must undo exactly this sum
    // to get M back.
    xlamo = Mod2Pi(mo + nodeo + argpo - theta);
    xfact = mdot + xpidot - kEarthTurn + dmdt + domdt + dnodt - no;
  }
}

void Sgp4::Model::ApplyLunarSolar(double t, double& ep, double& inclp, double& nodep, double& argpp, double& mp) const {
  struct Sum {
    double e, i, l, gh, h;
  };
  auto body = [](const BodyPeriodics& p, double anomaly, double ecc) {
    // The body's true anomaly to first order in its eccentricity.
    const double zf = anomaly + 2.0 * ecc * std::sin(anomaly);
    const double sinzf = std::sin(zf);
    // f2 equals -cos(2 zf) / 4 and f3 equals -sin(2 zf) / 4, so these terms run through two cycles
    // for each revolution of the body.
    const double f2 = 0.5 * sinzf * sinzf - 0.25;
    const double f3 = -0.5 * sinzf * std::cos(zf);
    return Sum{p.e2 * f2 + p.e3 * f3, p.i2 * f2 + p.i3 * f3, p.l2 * f2 + p.l3 * f3 + p.l4 * sinzf,
               p.gh2 * f2 + p.gh3 * f3 + p.gh4 * sinzf, p.h2 * f2 + p.h3 * f3};
  };
  const Sum s = body(sun, sunMeanAnomaly0 + kSunMotion * t, kSunEcc);
  const Sum m = body(moon, moonMeanAnomaly0 + kMoonMotion * t, kMoonEcc);
  const double pe = s.e + m.e, pinc = s.i + m.i, pl = s.l + m.l;
  double pgh = s.gh + m.gh, ph = s.h + m.h;
  // The inclination is changed first because its sine, its cosine and the choice of branch below
  // all use the perturbed value.
  inclp += pinc;
  ep += pe;
  const double sinip = std::sin(inclp), cosip = std::cos(inclp);
  // At inclinations of 0.2 rad and more the terms apply to the elements
  // directly; below, to the node's vector (Lyddane's modification), which
  // stays well defined near the equator.
  if (inclp >= 0.2) {
    // ph is still sin i times the node's change, hence the division. The perigee gives up cos i
    // times that change to make up for the moved node.
    ph /= sinip;
    pgh -= cosip * ph;
    argpp += pgh;
    nodep += ph;
    mp += pl;
  } else {
    const double sinop = std::sin(nodep), cosop = std::cos(nodep);
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp += dalf;
    betdp += dbet;
    nodep = Mod2Pi(nodep);
    // The longitude the three angles must still add up to. It is taken with the old node, and the
    // perigee is solved from it once the node has moved.
    const double xls = mp + argpp + pl + pgh + (cosip - pinc * sinip) * nodep;
    const double xnoh = nodep;
    nodep = std::atan2(alfdp, betdp);
    // atan2 answers within half a turn of zero, while the old node may be near 2 pi. An old node
    // of 3.2 and a result of -3.08 become 3.203; without this the perigee below would jump by
    // about a turn times cos i.
    if (std::fabs(xnoh - nodep) > kPi) nodep += nodep < xnoh ? kTwoPi : -kTwoPi;
    mp += pl;
    argpp = xls - mp - cosip * nodep;
  }
}

void Sgp4::Model::ResonanceRates(double atime, double xli, double xni, double& xndt, double& xldot,
                                 double& xnddt) const {
  constexpr double fasx2 = 0.13130908, fasx4 = 2.8843198, fasx6 = 0.37448087;
  constexpr double g22 = 5.7686396, g32 = 0.95240898, g44 = 1.8014998, g52 = 1.0508330, g54 = 4.4108898;
  if (resonance == Resonance::OneDay) {
    xndt = del1 * std::sin(xli - fasx2) + del2 * std::sin(2.0 * (xli - fasx4)) + del3 * std::sin(3.0 * (xli - fasx6));
    xldot = xni + xfact;
    // The derivative of xndt by the longitude, so a sine of two or three times the longitude
    // brings a factor of 2 or 3.
    xnddt = del1 * std::cos(xli - fasx2) + 2.0 * del2 * std::cos(2.0 * (xli - fasx4)) +
            3.0 * del3 * std::cos(3.0 * (xli - fasx6));
    // The chain rule makes it a rate in time, so xldot has to be known by now.
    xnddt *= xldot;
  } else {
    // The perigee is taken from its near-Earth rate alone, without the Sun's and Moon's domdt. The
    // second derivative below holds it still over a step.
    const double xomi = argpo + argpdot * atime;
    const double x2omi = xomi + xomi;
    const double x2li = xli + xli;
    xndt = d2201 * std::sin(x2omi + xli - g22) + d2211 * std::sin(xli - g22) + d3210 * std::sin(xomi + xli - g32) +
           d3222 * std::sin(-xomi + xli - g32) + d4410 * std::sin(x2omi + x2li - g44) + d4422 * std::sin(x2li - g44) +
           d5220 * std::sin(xomi + xli - g52) + d5232 * std::sin(-xomi + xli - g52) +
           d5421 * std::sin(xomi + x2li - g54) + d5433 * std::sin(-xomi + x2li - g54);
    xldot = xni + xfact;
    xnddt = d2201 * std::cos(x2omi + xli - g22) + d2211 * std::cos(xli - g22) + d3210 * std::cos(xomi + xli - g32) +
            d3222 * std::cos(-xomi + xli - g32) + d5220 * std::cos(xomi + xli - g52) +
            d5232 * std::cos(-xomi + xli - g52) +
            2.0 * (d4410 * std::cos(x2omi + x2li - g44) + d4422 * std::cos(x2li - g44) +
                   d5421 * std::cos(xomi + x2li - g54) + d5433 * std::cos(-xomi + x2li - g54));
    xnddt *= xldot;
  }
}

void Sgp4::Model::IntegrateResonance(double t, double nodem, double argpm, double& nm, double& mm) const {
  constexpr double step = 720.0, step2 = 259200.0;  // minutes; step^2 / 2
  const double theta = Mod2Pi(gsto + t * kEarthTurn);
  // Euler-Maclaurin steps of 720 minutes from epoch toward t, then a
  // Taylor polynomial over the rest. The states at the steps are kept, so
  // that a time far from the epoch costs its steps once; each is the same
  // whatever the order of the calls.
  const double delt = t > 0.0 ? step : -step;
  std::vector<ResonancePoint>& grid = t > 0.0 ? ahead : behind;
  // Both directions start from the same point, the epoch.
  if (grid.empty()) grid.push_back({xlamo, no});
  // The two loops after this settle k as the smallest count that leaves less than a full step,
  // whatever the rounding of the division. For t = -2000 that is k = 2, with atime = -1440 and ft
  // = -560 below.
  double k = std::floor(std::fabs(t) / step);
  while (k > 0 && std::fabs(t - k * delt) < step) --k;
  while (std::fabs(t - k * delt) >= step) ++k;
  double xndt = 0, xldot = 0, xnddt = 0;
  while (grid.size() <= static_cast<std::size_t>(k)) {
    // p refers into the vector, so the new point is computed in full before push_back may move the
    // storage. p must not be read after that.
    const ResonancePoint& p = grid.back();
    ResonanceRates(static_cast<double>(grid.size() - 1) * delt, p.xli, p.xni, xndt, xldot, xnddt);
    grid.push_back({p.xli + xldot * delt + xndt * step2, p.xni + xndt * delt + xnddt * step2});
  }
  const double atime = k * delt;
  const ResonancePoint& p = grid[static_cast<std::size_t>(k)];
  ResonanceRates(atime, p.xli, p.xni, xndt, xldot, xnddt);
  const double ft = t - atime;
  // The rest is under one step long, so the polynomial never reaches past the distance the stored
  // steps themselves cover.
  nm = p.xni + xndt * ft + xnddt * ft * ft * 0.5;
  const double xl = p.xli + xldot * ft + xndt * ft * ft * 0.5;
  // Takes the node, perigee and sidereal angle at t out of the longitude again, the reverse of the
  // way xlamo was formed for each kind of resonance.
  mm = resonance == Resonance::OneDay ? xl - nodem - argpm + theta : xl - 2.0 * nodem + 2.0 * theta;
}

Sgp4::Outcome Sgp4::Model::Evaluate(double t) const {
  // Written as a negated test so that a NaN is refused too. 1e9 minutes are about 1901 years.
  if (!(std::fabs(t) <= 1e9)) return {Sgp4Fault::OutOfReach, std::nullopt};
  // Secular gravity and drag.
  const double xmdf = mo + mdot * t;
  const double argpdf = argpo + argpdot * t;
  const double nodedf = nodeo + nodedot * t;
  double argpm = argpdf, mm = xmdf;
  const double t2 = t * t;
  double nodem = nodedf + nodecf * t2;
  // Three drag effects are gathered here: tempa scales the semi-major axis by its square, tempe is
  // taken off the eccentricity, and templ times the mean motion is added to the mean anomaly.
  double tempa = 1.0 - cc1 * t;
  double tempe = bstar * cc4 * t;
  double templ = t2cof * t2;
  if (!simpleDrag) {
    const double delomg = omgcof * t;
    const double delmtemp = 1.0 + eta * std::cos(xmdf);
    const double delm = xmcof * (delmtemp * delmtemp * delmtemp - delmo);
    const double temp = delomg + delm;
    // What the mean anomaly gains the perigee loses, so their sum, the place along the orbit, is
    // not changed by this correction.
    mm = xmdf + temp;
    argpm = argpdf - temp;
    const double t3 = t2 * t, t4 = t3 * t;
    tempa = tempa - d2 * t2 - d3 * t3 - d4 * t4;
    tempe = tempe + bstar * cc5 * (std::sin(mm) - sinmao);
    templ = templ + t3cof * t3 + t4 * (t4cof + t * t5cof);
  }
  double nm = no, em = ecco, inclm = inclo;
  if (deep) {
    em += dedt * t;
    inclm += didt * t;
    argpm += domdt * t;
    nodem += dnodt * t;
    mm += dmdt * t;
    // This comes after the secular changes because it needs the node and perigee at t. It replaces
    // nm and mm outright, so the mean anomaly built up so far is not used for a resonant orbit.
    if (resonance != Resonance::None) IntegrateResonance(t, nodem, argpm, nm, mm);
  }
  if (nm <= 0.0) return {Sgp4Fault::MeanMotion, std::nullopt};
  const double am = std::pow(kKe / nm, kTwoThirds) * tempa * tempa;
  // The mean motion is taken again from the semi-major axis, so that the two agree after drag has
  // altered the latter.
  nm = kKe / std::pow(am, 1.5);
  em -= tempe;
  // Drag can carry a nearly circular orbit slightly below zero. Down to -0.001 that is accepted
  // and raised to 1e-6, so -0.0004 goes on while -0.002 is a fault.
  if (em >= 1.0 || em < -0.001) return {Sgp4Fault::MeanEccentricity, std::nullopt};
  if (em < 1.0e-6) em = 1.0e-6;
  mm += no * templ;
  double xlm = mm + argpm + nodem;
  nodem = Mod2Pi(nodem);
  argpm = Mod2Pi(argpm);
  xlm = Mod2Pi(xlm);
  mm = Mod2Pi(xlm - argpm - nodem);

  // Lunar-solar periodics.
  double ep = em, xincp = inclm, argpp = argpm, nodep = nodem, mp = mm;
  double sinip = std::sin(inclm), cosip = std::cos(inclm);
  // Local copies, because the deep-space branch needs these at the perturbed inclination and the
  // model itself must keep its epoch values. A near-Earth orbit uses them as Init left them.
  double xlcofNow = xlcof, aycofNow = aycof, con41Now = con41, x1mth2Now = x1mth2, x7thm1Now = x7thm1;
  if (deep) {
    ApplyLunarSolar(t, ep, xincp, nodep, argpp, mp);
    if (xincp < 0.0) {
      // A negative inclination is the same plane seen from the opposite node, so half a turn goes
      // onto the node and comes off the perigee.
      xincp = -xincp;
      nodep += kPi;
      argpp -= kPi;
    }
    if (ep < 0.0 || ep > 1.0) return {Sgp4Fault::PerturbedEccentricity, std::nullopt};
    sinip = std::sin(xincp);
    cosip = std::cos(xincp);
    aycofNow = -0.5 * kJ3OverJ2 * sinip;
    xlcofNow = -0.25 * kJ3OverJ2 * sinip * (3.0 + 5.0 * cosip) /
               (std::fabs(cosip + 1.0) > kSmallDivisor ? 1.0 + cosip : kSmallDivisor);
    const double cosisq = cosip * cosip;
    con41Now = 3.0 * cosisq - 1.0;
    x1mth2Now = 1.0 - cosisq;
    x7thm1Now = 7.0 * cosisq - 1.0;
  }

  // Long-period terms, then Kepler's equation in the equinoctial form.
  const double axnl = ep * std::cos(argpp);
  double temp = 1.0 / (am * (1.0 - ep * ep));
  // axnl and aynl are e cos w and e sin w, which stay well defined when the orbit is nearly
  // circular. The J3 long-period term enters only the second.
  const double aynl = ep * std::sin(argpp) + temp * aycofNow;
  const double xl = mp + argpp + nodep + temp * xlcofNow * axnl;
  const double u = Mod2Pi(xl - nodep);
  double eo1 = u, sineo1 = 0, coseo1 = 0;
  // Any value of 1e-12 or more would do here; it only lets the loop begin.
  double tem5 = 9999.9;
  for (int k = 1; std::fabs(tem5) >= 1.0e-12 && k <= 10; ++k) {
    sineo1 = std::sin(eo1);
    coseo1 = std::cos(eo1);
    // Newton's method: tem5 is first the slope and then the step. A step is held to 0.95 rad so
    // that high eccentricities can't throw it far off. After ten rounds the latest value is used,
    // converged or not.
    tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
    tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
    if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
    eo1 += tem5;
  }

  // Short-period terms and the state.
  const double ecose = axnl * coseo1 + aynl * sineo1;
  const double esine = axnl * sineo1 - aynl * coseo1;
  const double el2 = axnl * axnl + aynl * aynl;
  const double pl = am * (1.0 - el2);
  // pl is negative when el2 is above 1. Returning here keeps negative numbers out of the two
  // square roots below.
  if (pl < 0.0) return {Sgp4Fault::SemiLatusRectum, std::nullopt};
  const double rl = am * (1.0 - ecose);
  const double rdotl = std::sqrt(am) * esine / rl;
  const double rvdotl = std::sqrt(pl) / rl;
  const double betal = std::sqrt(1.0 - el2);
  temp = esine / (1.0 + betal);
  // The sine and cosine of the argument of latitude, taken straight from the eccentric longitude
  // without the true anomaly or the perigee on their own.
  const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
  const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
  double su = std::atan2(sinu, cosu);
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1.0 - 2.0 * sinu * sinu;
  temp = 1.0 / pl;
  const double temp1 = 0.5 * kJ2Wgs72 * temp;
  const double temp2 = temp1 * temp;
  const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41Now) + 0.5 * temp1 * x1mth2Now * cos2u;
  su -= 0.25 * temp2 * x7thm1Now * sin2u;
  const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
  const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
  // nm / ke puts the J2 corrections into the model's own unit of velocity, the one rdotl and
  // rvdotl are already in.
  const double mvt = rdotl - nm * temp1 * x1mth2Now * sin2u / kKe;
  const double rvdot = rvdotl + nm * temp1 * (x1mth2Now * cos2u + 1.5 * con41Now) / kKe;
  // mrt is the distance from the Earth's centre in radii, after the short-period terms, so under 1
  // means below the surface.
  if (mrt < 1.0) return {Sgp4Fault::Decayed, std::nullopt};

  const double sinsu = std::sin(su), cossu = std::cos(su);
  const double snod = std::sin(xnode), cnod = std::cos(xnode);
  const double sini = std::sin(xinc), cosi = std::cos(xinc);
  const double xmx = -snod * cosi, xmy = cnod * cosi;
  // uvec points from the Earth's centre to the satellite. vvec lies in the orbital plane a quarter
  // turn ahead of it, so the velocity is a radial part along uvec and a transverse part along
  // vvec.
  const Vec3 uvec{xmx * sinsu + cnod * cossu, xmy * sinsu + snod * cossu, sini * sinsu};
  const Vec3 vvec{xmx * cossu - cnod * sinsu, xmy * cossu - snod * sinsu, sini * cossu};
  // The model's unit of velocity in km/s, the circular speed at one Earth radius, about 7.905.
  const double vkmpersec = kRadius * kKe / 60.0;
  const double mr = mrt * kRadius;
  State s;
  s.r = {mr * uvec.x, mr * uvec.y, mr * uvec.z};
  s.v = {(mvt * uvec.x + rvdot * vvec.x) * vkmpersec, (mvt * uvec.y + rvdot * vvec.y) * vkmpersec,
         (mvt * uvec.z + rvdot * vvec.z) * vkmpersec};
  return {Sgp4Fault::None, s};
}

Sgp4Error::Sgp4Error(Sgp4Fault fault, double minutes)
    : PropagationError([&] {
        char buf[64];
        std::snprintf(buf, sizeof buf, " at %.6g min from the epoch", minutes);
        return "SGP4: " + Sgp4FaultText(fault) + buf;
      }()),
      fault_(fault) {}

std::string Sgp4FaultText(Sgp4Fault fault) {
  switch (fault) {
    case Sgp4Fault::None:
      return "no fault";
    case Sgp4Fault::MeanEccentricity:
      return "the mean eccentricity left 0 <= e < 1 (the orbit has decayed)";
    case Sgp4Fault::MeanMotion:
      return "the mean motion is no longer positive";
    case Sgp4Fault::PerturbedEccentricity:
      return "the perturbed eccentricity left 0 <= e <= 1";
    case Sgp4Fault::SemiLatusRectum:
      return "the semi-latus rectum is negative";
    case Sgp4Fault::Decayed:
      return "the satellite has decayed (it is below the Earth's surface)";
    case Sgp4Fault::OutOfReach:
      return "the time is more than 1900 years from the epoch";
  }
  // Reached only by a value outside the cases above. With no default label, a compiler that checks
  // switches can point out a new fault that still lacks its text.
  return "unknown fault";
}

Sgp4Elements ModelElementsOf(const ElementSet& set) {
  constexpr double deg = kPi / 180.0;
  Sgp4Elements el;
  el.epoch1950 = set.EpochDays1950();
  el.bstar = set.bstar;
  el.eccentricity = set.eccentricity;
  el.inclination = set.inclinationDeg * deg;
  el.raan = set.raanDeg * deg;
  el.argPerigee = set.argPerigeeDeg * deg;
  el.meanAnomaly = set.meanAnomalyDeg * deg;
  // Revolutions a day to rad/min: 1440 / (2 pi) is about 229.18, so 15.5 becomes 0.06763.
  el.meanMotion = set.meanMotion / (1440.0 / kTwoPi);
  return el;
}

Sgp4::Sgp4(const Sgp4Elements& elements) : elements_(elements) {
  // Both tests are negated so that a NaN fails them. Init divides by the mean motion and by 1 -
  // e^2, so it must not run on values these refuse.
  if (!(elements.meanMotion > 0)) throw GeometryError("SGP4: the mean motion must be positive");
  if (!(elements.eccentricity >= 0 && elements.eccentricity < 1))
    throw GeometryError("SGP4: the eccentricity must be at least 0 and below 1");
  auto model = std::make_shared<Model>();
  model->Init(elements);
  model_ = std::move(model);
}

Sgp4::Sgp4(const ElementSet& set) : Sgp4(ModelElementsOf(set)) {}

Sgp4::Outcome Sgp4::Evaluate(double minutes) const { return model_->Evaluate(minutes); }

State Sgp4::At(double minutes) const {
  Outcome o = model_->Evaluate(minutes);
  // teme is filled exactly when the fault is None, so this test has to come before it is read.
  if (o.fault != Sgp4Fault::None) throw Sgp4Error(o.fault, minutes);
  return *o.teme;
}

bool Sgp4::DeepSpace() const { return model_->deep; }

}  // namespace sim
