#include "sim/views.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "sim/coastline.h"
#include "sim/definition.h"
#include "sim/ground_map.h"

namespace sim {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
// Vertical pixels per horizontal pixel of the same length (the EGA pixel
// shape, as the platform's circles use it).
constexpr double kAspect = 0.775;

// The figure panel as a viewport, and its centre in viewport coordinates.
constexpr int kPanelLeft = 3, kPanelTop = 3, kPanelRight = kFigureRight - 3, kPanelBottom = 346;
constexpr int kPanelWidth = kPanelRight - kPanelLeft + 1, kPanelHeight = kPanelBottom - kPanelTop + 1;

// Colours, as the lessons use them.
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kGrey = 7, kDarkGrey = 8, kLightBlue = 9,
              kLightGreen = 10, kLightCyan = 11, kLightRed = 12, kMagenta = 13, kYellow = 14, kWhite = 15;

// The letter nu, eight rows from the top, bit 0 the leftmost pixel.
constexpr std::array<std::uint8_t, 8> kNu = {0x18, 0x30, 0x63, 0xC6, 0xCC, 0xD8, 0x70, 0x10};

int Nearest(double v) { return static_cast<int>(std::lround(v)); }

struct Point {
  double x, y;
};

void Line(pc::GraphicsAdapter& g, Point a, Point b) {
  // Far-off points (a hyperbola's arms) are brought in along the line so
  // that integer coordinates never overflow; the viewport clips the rest.
  constexpr double kFar = 20000;
  if (std::abs(a.x) > kFar || std::abs(a.y) > kFar || std::abs(b.x) > kFar || std::abs(b.y) > kFar) {
    const double m = std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y)});
    if (!std::isfinite(m)) return;
    const double k = kFar / m;
    if (std::abs(a.x) > kFar || std::abs(a.y) > kFar) a = {b.x + (a.x - b.x) * k, b.y + (a.y - b.y) * k};
    if (std::abs(b.x) > kFar || std::abs(b.y) > kFar) b = {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k};
  }
  g.Line(Nearest(a.x), Nearest(a.y), Nearest(b.x), Nearest(b.y));
}

// Arrow head with its tip at p, pointing along the screen direction (dx, dy).
void ArrowHead(pc::GraphicsAdapter& g, Point p, double dx, double dy) {
  const double len = std::hypot(dx, dy);
  if (!(len > 0)) return;
  const double ux = dx / len, uy = dy / len;
  for (double side : {-1.0, 1.0}) {
    const double c = std::cos(2.6), s = std::sin(2.6) * side;
    Line(g, p, {p.x + 7 * (ux * c - uy * s), p.y + 7 * (ux * s + uy * c)});
  }
}

void Square(pc::GraphicsAdapter& g, Point p, int half, int colour) {
  const int x = Nearest(p.x), y = Nearest(p.y);
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx) g.PutPixel(x + dx, y + dy, colour);
}

void Cross(pc::GraphicsAdapter& g, Point p, int colour) {
  const int x = Nearest(p.x), y = Nearest(p.y);
  for (int d = -3; d <= 3; ++d) {
    g.PutPixel(x + d, y, colour);
    g.PutPixel(x, y + d, colour);
  }
}

// Text in the 8 x 8 font, left and top justified, in the current colour.
void Label(pc::GraphicsAdapter& g, Point p, std::string_view text) { g.OutTextXY(Nearest(p.x), Nearest(p.y), text); }

// The letter plotted as a glyph (bit 7 leftmost there), so that a terminal
// without pictures shows it as the character itself.
void NuGlyph(pc::GraphicsAdapter& g, int x, int top, int colour) {
  pc::Glyph8x8 glyph{};
  for (std::size_t row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      if (kNu[row] & (1u << col)) glyph[row] = static_cast<std::uint8_t>(glyph[row] | (0x80u >> col));
  g.PutGlyph(x, top, glyph, colour, U'\u03BD');
}

void FillDisc(pc::GraphicsAdapter& g, Point c, double radiusPx, int colour) {
  g.SetColor(colour);
  g.SetFillStyle(pc::FillPattern::Solid, colour);
  const int rx = std::max(1, Nearest(radiusPx));
  g.FillEllipse(Nearest(c.x), Nearest(c.y), rx, std::max(1, Nearest(radiusPx * kAspect)));
}

// A filled rectangle, row by row.
void Bar(pc::GraphicsAdapter& g, int x1, int y1, int x2, int y2, int colour) {
  g.SetColor(colour);
  for (int y = y1; y <= y2; ++y) g.Line(x1, y, x2, y);
}

// The orbit plane's axes: P towards perigee (for a circular orbit the
// conventions' reference direction) and Q 90 degrees ahead.
struct Plane {
  Orbit o;
  Vec3 P, Q;
};

Plane PlaneOf(const State& s) {
  Plane pl;
  pl.o = OrbitFromState(s);
  Elements ref = pl.o.el;
  ref.nu = 0;
  const State atPerigee = StateFromElements(ref);
  pl.P = atPerigee.r / Norm(atPerigee.r);
  const Vec3 hHat = pl.o.h / Norm(pl.o.h);
  pl.Q = Cross(hHat, pl.P);
  return pl;
}

// True anomalies to draw: the whole ellipse, or the part of an open
// trajectory within rMax.
std::vector<double> OrbitAnomalies(const Orbit& o, double rMax) {
  std::vector<double> nus;
  const double e = o.el.e;
  if (e < 1) {
    for (int k = 0; k <= 180; ++k) nus.push_back(2 * kPi * k / 180);
    return nus;
  }
  // r = p / (1 + e cos nu) <= rMax  <=>  cos nu >= (p / rMax - 1) / e.
  const double c = std::clamp((o.el.p / rMax - 1) / e, -1.0, 1.0);
  const double limit = std::acos(c);
  for (int k = 0; k <= 120; ++k) nus.push_back(-limit + 2 * limit * k / 120);
  return nus;
}

double OpenOrbitReach(const Orbit& o, const State& s) {
  return std::max({2.5 * o.rPerigee, 1.2 * Norm(s.r), 2.5 * kEarthRadius});
}

// Points along the orbit of s in space: the whole ellipse, or the part of
// an open trajectory near the Earth.
std::vector<Vec3> ConicPoints(const State& s) {
  const Plane pl = PlaneOf(s);
  const Orbit& o = pl.o;
  const double rMax = std::isfinite(o.rApogee) ? o.rApogee : OpenOrbitReach(o, s);
  std::vector<Vec3> path;
  for (double nu : OrbitAnomalies(o, rMax)) {
    const double r = o.el.p / (1 + o.el.e * std::cos(nu));
    path.push_back((pl.P * std::cos(nu) + pl.Q * std::sin(nu)) * r);
  }
  return path;
}

// The orbit before the latest burn, dimmed: blue and dashed.
constexpr int kOldOrbit = kBlue;
// The path flown, in space.
constexpr int kTrail = 6;  // brown

// --- Geocentric equatorial view -----------------------------------------

struct Camera {
  Vec3 right, up, toward;
  double scale = 1;  // pixels per km, horizontally
  Point centre{kPanelWidth / 2.0, kPanelHeight / 2.0 + 8};
  Point At(const Vec3& v) const { return {centre.x + scale * Dot(v, right), centre.y - scale * kAspect * Dot(v, up)}; }
  // Behind the Earth's disc as seen from the camera.
  bool Hidden(const Vec3& v) const {
    if (Dot(v, toward) >= 0) return false;
    const double x = Dot(v, right), y = Dot(v, up);
    return x * x + y * y < kEarthRadius * kEarthRadius;
  }
};

Vec3 Toward(const CameraAngles& angles) {
  const double az = angles.azimuthDeg * kDeg, el = angles.elevationDeg * kDeg;
  return {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
}

Camera MakeCamera(const CameraAngles& angles) {
  // Seen from above the equator, between I and J, as in the lessons'
  // picture: I to the lower left, J to the right, K up.
  const double az = angles.azimuthDeg * kDeg, el = angles.elevationDeg * kDeg;
  Camera c;
  c.right = {-std::sin(az), std::cos(az), 0};
  c.up = {-std::sin(el) * std::cos(az), -std::sin(el) * std::sin(az), std::cos(el)};
  c.toward = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
  return c;
}

// A line in space, in pieces, leaving out what the Earth hides.
void SpaceLine(pc::GraphicsAdapter& g, const Camera& cam, const Vec3& a, const Vec3& b, int pieces = 24) {
  for (int k = 0; k < pieces; ++k) {
    const Vec3 p = a + (b - a) * (static_cast<double>(k) / pieces);
    const Vec3 q = a + (b - a) * (static_cast<double>(k + 1) / pieces);
    if (cam.Hidden((p + q) * 0.5)) continue;
    Line(g, cam.At(p), cam.At(q));
  }
}

// An arrow in space with its name beyond the tip, or (midway) beside the
// middle of the shaft, where the tip has something else beside it.
void SpaceArrow(pc::GraphicsAdapter& g, const Camera& cam, const Vec3& from, const Vec3& to, std::string_view name,
                int colour, bool midway = false) {
  g.SetColor(colour);
  SpaceLine(g, cam, from, to);
  const Point a = cam.At(from), b = cam.At(to);
  if (!cam.Hidden(to)) ArrowHead(g, b, b.x - a.x, b.y - a.y);
  const double len = std::max(1.0, std::hypot(b.x - a.x, b.y - a.y));
  if (midway) {
    const Point m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    if (!cam.Hidden((from + to) * 0.5))
      Label(g, {m.x - 10 * (b.y - a.y) / len - 3, m.y + 10 * (b.x - a.x) / len - 4}, name);
  } else if (!cam.Hidden(to)) {
    Label(g, {b.x + 8 * (b.x - a.x) / len - 3, b.y + 8 * (b.y - a.y) / len - 4}, name);
  }
}

void DrawGeocentric(pc::GraphicsAdapter& g, const Scene& sc) {
  const Plane pl = PlaneOf(sc.s);
  const Orbit& o = pl.o;
  const std::vector<Vec3> path = ConicPoints(sc.s);
  const std::vector<Vec3> oldPath = sc.before ? ConicPoints(*sc.before) : std::vector<Vec3>{};
  Camera cam = MakeCamera(sc.camera);
  // The equatorial plane reaches a little beyond the orbit's equatorial
  // extent, and at least well beyond the Earth.
  double reach = 1.7 * kEarthRadius;
  for (const Vec3& p : path) reach = std::max(reach, 1.1 * std::hypot(p.x, p.y));
  const std::array<Vec3, 4> corners = {
      Vec3{reach, reach, 0}, {-reach, reach, 0}, {-reach, -reach, 0}, {reach, -reach, 0}};
  double ex = 0, ey = 0;
  auto extend = [&](const Vec3& v) {
    ex = std::max(ex, std::abs(Dot(v, cam.right)));
    ey = std::max(ey, std::abs(Dot(v, cam.up)));
  };
  for (const Vec3& v : corners) extend(v);
  for (const Vec3& v : path) extend(v);
  for (const Vec3& v : oldPath) extend(v);
  extend(Vec3{0, 0, 2.3 * kEarthRadius});
  extend(sc.s.r);
  cam.scale = std::min((kPanelWidth / 2.0 - 14) / ex, (kPanelHeight / 2.0 - 22) / (kAspect * ey));

  // The equatorial plane in dark grey with a white edge.
  std::array<Point, 4> c;
  for (std::size_t k = 0; k < 4; ++k) c[k] = cam.At(corners[k]);
  g.SetColor(kWhite);
  for (std::size_t k = 0; k < 4; ++k) Line(g, c[k], c[(k + 1) % 4]);
  g.SetFillStyle(pc::FillPattern::Solid, kDarkGrey);
  g.FloodFill(Nearest(cam.centre.x), Nearest(cam.centre.y + 2), kWhite);

  // The orbit where it lies below the plane and on the far side, then the
  // Earth, then the rest of the orbit over both.
  auto drawPath = [&](bool front) {
    for (std::size_t k = 1; k < path.size(); ++k) {
      const Vec3 mid = (path[k - 1] + path[k]) * 0.5;
      const bool isFront = mid.z >= 0 || Dot(mid, cam.toward) > 0;
      if (isFront != front || cam.Hidden(mid)) continue;
      Line(g, cam.At(path[k - 1]), cam.At(path[k]));
    }
  };
  // Behind the plane or the Earth's far side: black and dotted.
  g.SetColor(kBlack);
  g.SetLineStyle(pc::LineStyle::Dotted, 0, pc::kNormWidth);
  drawPath(false);
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
  FillDisc(g, cam.centre, kEarthRadius * cam.scale, kCyan);
  // The equator on the Earth's near side.
  g.SetColor(kWhite);
  for (int k = 0; k < 72; ++k) {
    const double a0 = k * 5 * kDeg, a1 = (k + 1) * 5 * kDeg;
    const Vec3 p{kEarthRadius * std::cos(a0), kEarthRadius * std::sin(a0), 0};
    const Vec3 q{kEarthRadius * std::cos(a1), kEarthRadius * std::sin(a1), 0};
    if (Dot((p + q) * 0.5, cam.toward) > 0) Line(g, cam.At(p), cam.At(q));
  }
  // The orbit before the latest burn, dimmed, where the Earth leaves it
  // in sight.
  g.SetColor(kOldOrbit);
  g.SetLineStyle(pc::LineStyle::Dashed, 0, pc::kNormWidth);
  for (std::size_t k = 1; k < oldPath.size(); ++k)
    if (!cam.Hidden((oldPath[k - 1] + oldPath[k]) * 0.5)) Line(g, cam.At(oldPath[k - 1]), cam.At(oldPath[k]));
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
  g.SetColor(kWhite);
  drawPath(true);
  // The path flown so far, in three dimensions.
  g.SetColor(kTrail);
  for (std::size_t k = 1; k < sc.trail.size(); ++k)
    if (!cam.Hidden((sc.trail[k - 1] + sc.trail[k]) * 0.5)) Line(g, cam.At(sc.trail[k - 1]), cam.At(sc.trail[k]));
  if (sc.burnPoint && !cam.Hidden(*sc.burnPoint)) Cross(g, cam.At(*sc.burnPoint), kLightRed);

  // The axes from the Earth's surface outwards.
  const double axis = 2.1 * kEarthRadius;
  SpaceArrow(g, cam, {kEarthRadius, 0, 0}, {axis, 0, 0}, "I", kLightRed);
  SpaceArrow(g, cam, {0, kEarthRadius, 0}, {0, axis, 0}, "J", kLightGreen);
  SpaceArrow(g, cam, {0, 0, kEarthRadius}, {0, 0, axis}, "K", kLightBlue);

  const double rNow = Norm(sc.s.r);
  const double size = std::max(ex, ey);
  // The line of nodes, through the two crossings of the equator.
  if (!o.equatorial) {
    const Vec3 nHat = o.n / Norm(o.n);
    // The ascending node lies at nu = -argp (for a circular orbit nu
    // counts from the node itself).
    const double nuAsc = -o.el.argp;
    auto radiusAt = [&](double nu) {
      const double d = 1 + o.el.e * std::cos(nu);
      return d > 1e-6 ? std::min(o.el.p / d, 1.2 * size) : 1.2 * size;
    };
    const double ra = radiusAt(o.circular ? 0 : nuAsc), rd = radiusAt(o.circular ? kPi : nuAsc + kPi);
    g.SetColor(kGreen);
    SpaceLine(g, cam, nHat * (-rd), nHat * ra, 40);
    SpaceArrow(g, cam, nHat * (0.75 * ra), nHat * ra, "n", kGreen);
  }
  // h from the centre, perpendicular to the orbit.
  const Vec3 hHat = o.h / Norm(o.h);
  SpaceArrow(g, cam, hHat * kEarthRadius, hHat * (kEarthRadius + 0.35 * size), "h", kMagenta);
  // r from the centre to the satellite, v at the satellite.
  if (rNow > kEarthRadius) {
    SpaceArrow(g, cam, {0, 0, 0}, sc.s.r, "r", kYellow, true);
    const Vec3 vHat = sc.s.v / Norm(sc.s.v);
    SpaceArrow(g, cam, sc.s.r, sc.s.r + vHat * (0.3 * size), "v", kBlue);
  }
  if (!cam.Hidden(sc.s.r)) Square(g, cam.At(sc.s.r), 2, kRed);
}

// --- Orbital plane ---------------------------------------------------------

void DrawPerifocal(pc::GraphicsAdapter& g, const Scene& sc) {
  const Plane pl = PlaneOf(sc.s);
  const Orbit& o = pl.o;
  const double rMax = std::isfinite(o.rApogee) ? o.rApogee : OpenOrbitReach(o, sc.s);
  std::vector<Point> path;  // km in the plane: x to perigee, y 90 degrees ahead
  for (double nu : OrbitAnomalies(o, rMax)) {
    const double r = o.el.p / (1 + o.el.e * std::cos(nu));
    path.push_back({r * std::cos(nu), r * std::sin(nu)});
  }
  const Point sat{Dot(sc.s.r, pl.P), Dot(sc.s.r, pl.Q)};
  double x1 = -kEarthRadius, x2 = kEarthRadius, y1 = -kEarthRadius, y2 = kEarthRadius;
  for (const Point& p : path) {
    x1 = std::min(x1, p.x);
    x2 = std::max(x2, p.x);
    y1 = std::min(y1, p.y);
    y2 = std::max(y2, p.y);
  }
  const double scale = std::min((kPanelWidth - 60) / (x2 - x1), (kPanelHeight - 70) / (kAspect * (y2 - y1)));
  const Point centre{kPanelWidth / 2.0 - scale * (x1 + x2) / 2,
                     kPanelHeight / 2.0 + 6 + scale * kAspect * (y1 + y2) / 2};
  auto at = [&](Point p) { return Point{centre.x + scale * p.x, centre.y - scale * kAspect * p.y}; };

  // The line of apsides, dashed.
  g.SetColor(kDarkGrey);
  g.SetLineStyle(pc::LineStyle::Dashed, 0, pc::kNormWidth);
  Line(g, at({x1, 0}), at({x2, 0}));
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);

  // The sweep of r over the last twelfth of a period (for an open orbit,
  // over the time it takes to pass the perigee): equal times, equal areas.
  const double sweep = std::isfinite(o.period) ? o.period / 12 : 2 * o.rPerigee / Norm(sc.s.v);
  g.SetColor(kYellow);
  Point prev = at(sat);
  for (int k = 1; k <= 40; ++k) {
    const State back = PropagateTwoBody(sc.s, -sweep * k / 40);
    const Point p = at({Dot(back.r, pl.P), Dot(back.r, pl.Q)});
    Line(g, at({0, 0}), p);
    Line(g, prev, p);
    prev = p;
  }

  FillDisc(g, at({0, 0}), kEarthRadius * scale, kCyan);
  if (sc.before) {
    // The orbit before the latest burn, seen in this plane.
    const std::vector<Vec3> old = ConicPoints(*sc.before);
    g.SetColor(kOldOrbit);
    g.SetLineStyle(pc::LineStyle::Dashed, 0, pc::kNormWidth);
    auto flat = [&](const Vec3& v) { return at({Dot(v, pl.P), Dot(v, pl.Q)}); };
    for (std::size_t k = 1; k < old.size(); ++k) Line(g, flat(old[k - 1]), flat(old[k]));
    g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
  }
  g.SetColor(kWhite);
  for (std::size_t k = 1; k < path.size(); ++k) Line(g, at(path[k - 1]), at(path[k]));
  if (sc.burnPoint) Cross(g, at({Dot(*sc.burnPoint, pl.P), Dot(*sc.burnPoint, pl.Q)}), kLightRed);

  // Perigee and apogee, marked and named.
  g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Top);
  // A circular orbit has no perigee: nu counts from the ascending node, or
  // for an equatorial orbit from I.
  const std::string_view reference = !o.circular ? "Perigee" : o.equatorial ? "I" : "Node";
  const Point perigee = at({o.rPerigee, 0});
  Cross(g, perigee, kRed);
  g.SetColor(kBlack);
  const double labelWidth = 8.0 * static_cast<double>(reference.size()) + 6;
  Label(g, {perigee.x + labelWidth < kPanelWidth ? perigee.x + 6 : perigee.x - labelWidth, perigee.y + 6}, reference);
  if (std::isfinite(o.rApogee) && !o.circular) {
    const Point apogee = at({-o.rApogee, 0});
    Cross(g, apogee, kRed);
    g.SetColor(kBlack);
    Label(g, {std::max(2.0, apogee.x - 20), apogee.y + 6}, "Apogee");
  }
  // nu: an arc from the perigee direction to the satellite.
  const double nu = std::atan2(sat.y, sat.x);
  g.SetColor(kBlack);
  Point a0 = at({0, 0});
  // Outside the Earth where there is room, else on it, well inside r.
  const double satPx = std::hypot(at(sat).x - a0.x, (at(sat).y - a0.y) / kAspect);
  const double arcR = std::min(std::max(kEarthRadius * scale + 12, 22.0), std::max(16.0, 0.45 * satPx));
  Point last{a0.x + arcR, a0.y};
  const int steps = std::max(2, static_cast<int>(std::abs(nu) / (5 * kDeg)));
  for (int k = 1; k <= steps; ++k) {
    const double t = nu * k / steps;
    const Point p{a0.x + arcR * std::cos(t), a0.y - arcR * kAspect * std::sin(t)};
    Line(g, last, p);
    last = p;
  }
  NuGlyph(g, Nearest(a0.x + (arcR + 6) * std::cos(nu / 2)), Nearest(a0.y - (arcR + 8) * kAspect * std::sin(nu / 2)) - 4,
          kBlack);

  // r and v at the satellite.
  const Point s = at(sat);
  g.SetColor(kYellow);
  Line(g, a0, s);
  ArrowHead(g, s, s.x - a0.x, s.y - a0.y);
  g.SetColor(kBlack);
  Label(g, {(a0.x + s.x) / 2 + 4, (a0.y + s.y) / 2 - 10}, "r");
  const Point vdir{Dot(sc.s.v, pl.P), Dot(sc.s.v, pl.Q)};
  const double vlen = std::hypot(vdir.x, vdir.y);
  const Point vEnd{s.x + 50 * vdir.x / vlen, s.y - 50 * kAspect * vdir.y / vlen};
  g.SetColor(kBlue);
  Line(g, s, vEnd);
  ArrowHead(g, vEnd, vEnd.x - s.x, vEnd.y - s.y);
  Label(g, {vEnd.x + 4, vEnd.y - 10}, "v");
  Square(g, s, 2, kRed);
}

// --- Ground track ------------------------------------------------------------

constexpr int kMapLeft = 2, kMapWidth = 440, kMapHeight = 170;
constexpr int kMapTop = (kPanelHeight - kMapHeight) / 2 + 10;

Point MapPoint(double lonDeg, double latDeg) {
  return {kMapLeft + (lonDeg + 180) / 360 * kMapWidth, kMapTop + (90 - latDeg) / 180 * kMapHeight};
}

void TrackLine(pc::GraphicsAdapter& g, const GroundPoint& a, const GroundPoint& b) {
  const double lon0 = a.longitude / kDeg, lon1 = b.longitude / kDeg;
  if (std::abs(lon1 - lon0) > 180) return;  // across the map's edge
  Line(g, MapPoint(lon0, a.latitude / kDeg), MapPoint(lon1, b.latitude / kDeg));
}

// The night side, dark, column by column of the map: the part of each
// meridian where the Sun is below the horizon, under everything else.
void DrawNight(pc::GraphicsAdapter& g, const GroundPoint& sun) {
  g.SetColor(kBlack);
  const double tanDec = std::tan(sun.latitude);
  for (int x = kMapLeft + 1; x < kMapLeft + kMapWidth; ++x) {
    const double lon = ((x + 0.5 - kMapLeft) / kMapWidth * 360 - 180) * kDeg;
    const double c = std::cos(lon - sun.longitude);
    // Night where sin(lat) tan(dec) + cos(lat) cos(dlon) < 0: below the
    // terminator's latitude when the Sun is north, above it when south.
    double top = 90, bottom = -90;  // the night's extent in latitude, degrees
    if (std::abs(tanDec) < 1e-9) {
      if (c >= 0) continue;
    } else {
      const double edge = std::atan(-c / tanDec) / kDeg;
      if (tanDec > 0) {
        top = edge;
      } else {
        bottom = edge;
      }
    }
    const int y1 = std::max(kMapTop + 1, Nearest(MapPoint(0, top).y));
    const int y2 = std::min(kMapTop + kMapHeight - 1, Nearest(MapPoint(0, bottom).y));
    if (y1 <= y2) g.Line(x, y1, x, y2);
  }
}

// A closed ring of ground points, broken where it crosses the map's edge.
void GroundRing(pc::GraphicsAdapter& g, const std::vector<GroundPoint>& ring) {
  for (std::size_t k = 0; k < ring.size(); ++k) TrackLine(g, ring[k], ring[(k + 1) % ring.size()]);
}

void DrawGroundTrack(pc::GraphicsAdapter& g, const Scene& sc) {
  Bar(g, kMapLeft, kMapTop, kMapLeft + kMapWidth, kMapTop + kMapHeight, kBlue);
  // Inside its frame the map is fine line work: as symbols, dots.
  g.DeclareFineArea(kMapLeft + 1, kMapTop + 1, kMapLeft + kMapWidth - 1, kMapTop + kMapHeight - 1);
  DrawNight(g, SubsolarPoint(sc.epochUtc + sc.t));
  // The coastlines alone, in one colour: no grid crosses them, so that they
  // stay recognisable where the page is shown as symbols.
  g.SetColor(kLightGreen);
  for (const auto& coast : Coastlines())
    for (std::size_t k = 1; k < coast.size(); ++k)
      Line(g, MapPoint(coast[k - 1].lon * kCoastUnit, coast[k - 1].lat * kCoastUnit),
           MapPoint(coast[k].lon * kCoastUnit, coast[k].lat * kCoastUnit));
  g.SetColor(kGrey);
  g.Rectangle(kMapLeft, kMapTop, kMapLeft + kMapWidth, kMapTop + kMapHeight);

  // One revolution ahead (at most a day), dotted; the track so far, solid.
  const Orbit o = OrbitFromState(sc.s);
  const double ahead = std::min(std::isfinite(o.period) ? o.period : 6 * 3600.0, 86400.0);
  g.SetColor(kWhite);
  g.SetLineStyle(pc::LineStyle::Dotted, 0, pc::kNormWidth);
  GroundPoint prev = GroundPointOf(sc.s.r, sc.t, sc.theta0);
  for (int k = 1; k <= 120 && !sc.impact; ++k) {
    const double dt = ahead * k / 120;
    State s;
    try {
      s = sc.ahead ? sc.ahead(sc.t + dt) : PropagateTwoBody(sc.s, dt);
    } catch (const PropagationError&) {
      break;  // an orbit so open that the future lies beyond the range of numbers, or decayed
    }
    if (Norm(s.r) < kEarthRadius) break;
    const GroundPoint p = GroundPointOf(s.r, sc.t + dt, sc.theta0);
    TrackLine(g, prev, p);
    prev = p;
  }
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
  g.SetColor(kYellow);
  for (std::size_t k = 1; k < sc.track.size(); ++k) TrackLine(g, sc.track[k - 1], sc.track[k]);
  const GroundPoint now = GroundPointOf(sc.s.r, sc.t, sc.theta0);
  // Where the satellite stands above the horizon, around the point under it.
  g.SetColor(kLightCyan);
  if (!sc.impact) GroundRing(g, VisibilityCircle(now, Norm(sc.s.r)));
  if (sc.station) {
    const Point at = MapPoint(sc.station->station.longitude / kDeg, sc.station->station.latitude / kDeg);
    // A magenta cross, larger than the burn's, with a white centre.
    const int x = Nearest(at.x), y = Nearest(at.y);
    for (int d = -6; d <= 6; ++d) {
      g.PutPixel(x + d, y, kMagenta);
      g.PutPixel(x, y + d, kMagenta);
    }
    Square(g, at, 1, kWhite);
  }
  const Point p = MapPoint(now.longitude / kDeg, now.latitude / kDeg);
  Square(g, p, 2, kLightRed);

  g.SetColor(kBlack);
  g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Top);
  Label(g, {kMapLeft, kMapTop - 14}, "180W");
  Label(g, {kMapLeft + kMapWidth / 2 - 4, kMapTop - 14}, "0");
  Label(g, {kMapLeft + kMapWidth - 32, kMapTop - 14}, "180E");
  char buf[48];
  std::snprintf(buf, sizeof buf, "Lat %6.2f  Lon %7.2f", now.latitude / kDeg, now.longitude / kDeg);
  Label(g, {kMapLeft + 4, kMapTop + kMapHeight + 8}, buf);
}

// --- Status panel --------------------------------------------------------

// Text at column c, row r of the 8 x 14 grid (1-based), centred in its
// cell's height.
void GridText(pc::GraphicsAdapter& g, int column, int row, std::string_view text, int colour) {
  g.SetColor(colour);
  g.OutTextXY((column - 1) * 8, (row - 1) * 14 + 3, text);
}

// A value right-aligned in twelve columns, of which it takes at most
// eleven: a blank always parts it from its label.
std::string Value12(const std::string& text) {
  return std::string(12 - std::min<std::size_t>(text.size(), 12), ' ') + text;
}

void Figure(pc::GraphicsAdapter& g, int row, std::string_view name, const char* format, double value,
            std::string_view unit) {
  GridText(g, kStatusColumn, row, name, kLightCyan);
  GridText(g, kStatusColumn + 3, row, Value12(FormatFigure(format, value, 11)), kWhite);
  GridText(g, kStatusColumn + 16, row, unit, kLightCyan);
}

// The second page's figures: a label of up to ten columns, the value in
// the twelve after it.
void WideFigure(pc::GraphicsAdapter& g, int row, std::string_view label, const std::string& value) {
  GridText(g, kStatusColumn, row, label, kLightCyan);
  GridText(g, kStatusColumn + 10, row, Value12(value), kWhite);
}

// A time as h:mm:ss, with days before it where there are any.
std::string Clock(double s) {
  if (!std::isfinite(s)) return "none";
  const char* sign = s < 0 ? "-" : "";
  s = std::abs(s);
  if (s >= 1e5 * 86400) return FormatFigure("%.4g s", s, 11);
  const long t = std::lround(s);
  char buf[40];
  if (t >= 86400) {
    std::snprintf(buf, sizeof buf, "%s%ldd %02ld:%02ld", sign, t / 86400, t / 3600 % 24, t / 60 % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%s%02ld:%02ld:%02ld", sign, t / 3600, t / 60 % 60, t % 60);
  }
  return buf;
}

void DrawTimesAndRates(pc::GraphicsAdapter& g, const Scene& sc, const Orbit& o) {
  const TimeFigures t = TimeFiguresOf(sc.s);
  const bool closed = std::isfinite(o.period);
  const SecularRates rates = closed ? SecularJ2Rates(o.a, o.el.e, o.el.i) : SecularRates{};
  WideFigure(g, 5, "Revs", FormatFigure("%.3f", sc.revolutions, 11));
  WideFigure(g, 6, "n   deg/s", FormatFigure("%.6f", t.meanMotion / kDeg, 11));
  WideFigure(g, 7, "Since Peri", Clock(t.sincePerigee));
  WideFigure(g, 8, "To Perigee", Clock(t.toPerigee));
  WideFigure(g, 9, "To Apogee", Clock(t.toApogee));
  WideFigure(g, 10, "Shift  deg", closed ? FormatFigure("%.4f", t.groundShift / kDeg, 11) : "none");
  WideFigure(g, 11, "\xEA     deg", FormatAngle(o.el.raan, 11));
  WideFigure(g, 12, "\xEA' deg/d", closed ? FormatFigure("%.5f", rates.raan / kDeg * 86400, 11) : "none");
  WideFigure(g, 13, "w     deg", FormatAngle(o.el.argp, 11));
  WideFigure(g, 14, "w'  deg/d", closed ? FormatFigure("%.5f", rates.argp / kDeg * 86400, 11) : "none");
  GridText(g, kStatusColumn, 15, "(J2 rates; \xEA w osc.)", kLightCyan);
}

// An angle in degrees within [0, 360) as shown to four decimals: what would
// round up to 360.0000 is 0.
double Deg(double rad) {
  const double d = Wrap2Pi(rad) / kDeg;
  return d >= 360 - 0.00005 ? 0 : d;
}

// A UTC time as "MM-DD HH:MM:SS".
std::string DayAndTime(double utc) {
  const UtcTime u = UtcTimeOf(std::round(utc));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d-%02d %02d:%02d:%02d", u.month, u.day, u.hour, u.minute,
                static_cast<int>(u.second));
  return buf;
}

// The third page: the Sun on the satellite, and the satellite from the
// station with its next pass.
void DrawSky(pc::GraphicsAdapter& g, const Scene& sc) {
  const std::string_view light = IlluminationName(sc.light);
  GridText(g, kStatusColumn, 5, "Sun", kLightCyan);
  GridText(g, kStatusColumn + 4, 5, light, sc.light == Illumination::Sunlit ? kYellow : kWhite);
  if (!sc.station) {
    GridText(g, kStatusColumn, 7, "No Station: Give One", kLightCyan);
    GridText(g, kStatusColumn, 8, "by T, G on the Define", kLightCyan);
    GridText(g, kStatusColumn, 9, "Screen", kLightCyan);
    return;
  }
  const StationView& st = *sc.station;
  WideFigure(g, 6, "Az     deg", FormatFigure("%.2f", st.look.azimuth / kDeg, 11));
  WideFigure(g, 7, "El     deg", FormatFigure("%.2f", st.look.elevation / kDeg, 11));
  WideFigure(g, 8, "Range   km", FormatFigure("%.1f", st.look.range, 11));
  WideFigure(g, 9, "Sun El deg", FormatFigure("%.2f", st.sunElevation / kDeg, 11));
  const double now = sc.epochUtc + sc.t;
  if (!st.next) {
    GridText(g, kStatusColumn, 10, "No Pass Within a Day", kLightCyan);
    return;
  }
  const Pass& p = *st.next;
  GridText(g, kStatusColumn, 10, p.aos <= now ? "Pass Now (UTC)" : "Next Pass (UTC)", kYellow);
  GridText(g, kStatusColumn, 11, "AOS", kLightCyan);
  GridText(g, kStatusColumn + 4, 11, DayAndTime(p.aos), kWhite);
  GridText(g, kStatusColumn, 12, "Max", kLightCyan);
  GridText(g, kStatusColumn + 4, 12, DayAndTime(p.max), kWhite);
  GridText(g, kStatusColumn, 13, "LOS", kLightCyan);
  GridText(g, kStatusColumn + 4, 13, DayAndTime(p.los), kWhite);
  WideFigure(g, 14, "Max El deg", FormatFigure("%.1f", p.maxElevation / kDeg, 11));
  GridText(g, kStatusColumn, 15,
           p.visible  ? "VISIBLE: Sunlit, Dark"
           : p.sunlit ? "Sunlit, Sky Not Dark"
                      : "Not Sunlit",
           p.visible ? kYellow : kLightCyan);
}

void DrawStateAndElements(pc::GraphicsAdapter& g, const Scene& sc, const Orbit& o, double r);
void DrawRunState(pc::GraphicsAdapter& g, const Scene& sc);

void DrawStatus(pc::GraphicsAdapter& g, const Scene& sc) {
  g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Top);
  g.SetTextStyle(pc::FontId::Default, pc::TextDirection::Horizontal, 1);
  GridText(g, kStatusColumn, 1, ViewTitle(sc.view), kYellow);
  GridText(g, kStatusColumn, 2, sc.name.substr(0, 22), kLightCyan);
  static constexpr std::string_view kPageTitles[kStatusPages] = {"Page 1/3 (F: Times)", "Page 2/3 (F: Sky)",
                                                                 "Page 3/3 (F: State)"};
  GridText(g, kStatusColumn, 3, kPageTitles[std::clamp(sc.statusPage, 0, kStatusPages - 1)], kLightCyan);
  GridText(g, kStatusColumn, 4, "t", kLightCyan);
  GridText(g, kStatusColumn + 3, 4, FormatElapsed(sc.t), kWhite);
  const Orbit o = OrbitFromState(sc.s);
  const double r = Norm(sc.s.r);
  if (sc.statusPage == 1) {
    DrawTimesAndRates(g, sc, o);
  } else if (sc.statusPage == 2) {
    DrawSky(g, sc);
  } else {
    DrawStateAndElements(g, sc, o, r);
  }
  DrawRunState(g, sc);
}

void DrawStateAndElements(pc::GraphicsAdapter& g, const Scene& sc, const Orbit& o, double r) {
  Figure(g, 5, "r", "%12.3f", r, "km");
  Figure(g, 6, "v", "%12.5f", Norm(sc.s.v), "km/s");
  Figure(g, 7, "alt", "%12.3f", r - kEarthRadius, "km");
  Figure(g, 8, "", "%12.4f", Deg(o.el.nu), "deg");
  NuGlyph(g, (kStatusColumn - 1) * 8, 7 * 14 + 3, kLightCyan);
  const Anomalies an = AnomaliesFromTrue(o.el.nu, o.el.e);
  if (o.el.e < 1) {
    Figure(g, 9, "M", "%12.4f", Deg(an.mean), "deg");
    Figure(g, 10, "E", "%12.4f", Deg(an.eccentric), "deg");
  } else {
    Figure(g, 9, "M", "%12.5f", an.mean, "");
    Figure(g, 10, o.el.e == 1 ? "D" : "F", "%12.5f", an.eccentric, "");
  }
  Figure(g, 11, "\xEA", "%12.4f", Deg(o.el.raan), "deg");
  Figure(g, 12, "w", "%12.4f", Deg(o.el.argp), "deg");
  Figure(g, 13, "i", "%12.4f", o.el.i / kDeg, "deg");
  if (std::isfinite(o.a)) {
    Figure(g, 14, "a", "%12.3f", o.a, "km");
  } else {
    Figure(g, 14, "p", "%12.3f", o.el.p, "km");
  }
  Figure(g, 15, "e", "%12.6f", o.el.e, "");
}

void DrawRunState(pc::GraphicsAdapter& g, const Scene& sc) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "Warp %7.0f x", sc.warp);
  GridText(g, kStatusColumn, 17, buf, kWhite);
  GridText(g, kStatusColumn, 18, sc.paused ? "PAUSED" : "RUNNING", sc.paused ? kLightRed : kLightGreen);
  if (sc.sgp4) {
    GridText(g, kStatusColumn + 9, 18, "SGP4", kYellow);
  } else {
    GridText(g, kStatusColumn + 9, 18, sc.j2 ? "J2 on" : "J2 off", sc.j2 ? kYellow : kLightCyan);
  }
  if (sc.impact) GridText(g, kStatusColumn, 19, "*** IMPACT ***", kLightRed);
  if (sc.failure)
    GridText(g, kStatusColumn, 19,
             !sc.failureText.empty() ? sc.failureText
             : sc.j2                 ? "J2: TOLERANCE LOST"
                                     : "BEYOND COMPUTING",
             kLightRed);
  if (!sc.note.empty() && !sc.impact && !sc.failure) GridText(g, kStatusColumn, 19, sc.note, kLightRed);

  GridText(g, kStatusColumn, 20, "+ -  Faster/Slower", kLightCyan);
  GridText(g, kStatusColumn, 21, "Space Pause  S Step", kLightCyan);
  GridText(g, kStatusColumn, 22, "V View J J2 F Page", kLightCyan);
  GridText(g, kStatusColumn, 23, "B Burn <>[] C Camera", kLightCyan);
  GridText(g, kStatusColumn, 24, "Home  Define Orbit", kLightCyan);
}

}  // namespace

double Openness(const State& s, const CameraAngles& angles) {
  const Vec3 h = Cross(s.r, s.v);
  const double n = Norm(h);
  return n > 0 ? std::abs(Dot(h, Toward(angles))) / n : 0;
}

CameraAngles ChooseCamera(const State& s) {
  // The lessons' viewpoint first, then the others nearest to it.
  static constexpr CameraAngles kChoices[] = {{35, 20}, {35, 30}, {20, 20}, {50, 20}, {35, 40},
                                              {20, 30}, {50, 30}, {20, 40}, {50, 40}};
  constexpr double kOpenEnough = 0.2;
  CameraAngles best = kChoices[0];
  for (const CameraAngles& c : kChoices) {
    if (Openness(s, c) >= kOpenEnough) return c;
    if (Openness(s, c) > Openness(s, best)) best = c;
  }
  return best;
}

std::string_view ViewTitle(View view) {
  switch (view) {
    case View::Geocentric:
      return "GEOCENTRIC EQUATORIAL";
    case View::Perifocal:
      return "ORBITAL PLANE";
    case View::GroundTrack:
      return "GROUND TRACK";
  }
  return "";
}

std::string FormatElapsed(double seconds) {
  const char sign = seconds < 0 ? '-' : '+';
  double s = std::abs(seconds);
  if (s > 99999 * 86400.0) return std::string(1, sign) + "99999d+";
  const long total = static_cast<long>(std::floor(s));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%c%ldd %02ld:%02ld:%02ld", sign, total / 86400, total / 3600 % 24, total / 60 % 60,
                total % 60);
  return buf;
}

void DrawScene(pc::GraphicsAdapter& g, const Scene& sc) {
  g.SetViewPort(0, 0, 639, 349, true);
  g.SetBkColor(0);
  g.ClearViewPort();
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kThickWidth);
  g.SetColor(kYellow);
  g.Rectangle(0, 0, 639, 349);
  g.Line(kFigureRight, 2, kFigureRight, 347);
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
  Bar(g, kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, kGrey);
  Bar(g, kFigureRight + 2, 2, 637, 347, kBlue);
  DrawStatus(g, sc);

  g.SetViewPort(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, true);
  g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Top);
  switch (sc.view) {
    case View::Geocentric:
      DrawGeocentric(g, sc);
      break;
    case View::Perifocal:
      DrawPerifocal(g, sc);
      break;
    case View::GroundTrack:
      DrawGroundTrack(g, sc);
      break;
  }
  g.SetViewPort(0, 0, 639, 349, true);
}

}  // namespace sim
