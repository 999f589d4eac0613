#include "tutor/pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "pc/graphics.h"
#include "pc/graphics_font.h"
#include "tutor/graphics_setup.h"

namespace tutor {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// A small painter for the built-in pictures: pixels, lines, fills and the
// 8 x 8 letters, all clipped to the picture.
class Canvas {
 public:
  Canvas(int width, int height, std::uint8_t background)
      : pic_{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), background)} {}

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < pic_.width && y < pic_.height; }
  void Set(int x, int y, std::uint8_t c) {
    if (Inside(x, y)) pic_.pixels[static_cast<std::size_t>(y * pic_.width + x)] = c;
  }
  std::uint8_t Get(int x, int y) const { return Inside(x, y) ? pic_.At(x, y) : 0; }

  void Line(int x1, int y1, int x2, int y2, std::uint8_t c) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Set(x1, y1, c);
      if (x1 == x2 && y1 == y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
      }
    }
  }
  // A line two pixels wide: the second run beside the first, on the side
  // away from the line's steeper direction.
  void WideLine(int x1, int y1, int x2, int y2, std::uint8_t c) {
    Line(x1, y1, x2, y2, c);
    if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
      Line(x1, y1 + 1, x2, y2 + 1, c);
    } else {
      Line(x1 + 1, y1, x2 + 1, y2, c);
    }
  }

  // Fills the convex or concave polygon by its even-odd rule at pixel centres.
  void FillPolygon(std::span<const std::array<double, 2>> pts, std::uint8_t c) {
    for (int y = 0; y < pic_.height; ++y) {
      const double yc = y + 0.5;
      std::vector<double> xs;
      for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        if ((a[1] <= yc) != (b[1] <= yc)) xs.push_back(a[0] + (yc - a[1]) * (b[0] - a[0]) / (b[1] - a[1]));
      }
      std::sort(xs.begin(), xs.end());
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x + 0.5 < xs[i + 1]; ++x) Set(x, y, c);
      }
    }
  }

  // A filled triangle, for arrow heads.
  void FillTriangle(double x1, double y1, double x2, double y2, double x3, double y3, std::uint8_t c) {
    const std::array<std::array<double, 2>, 3> pts = {{{x1, y1}, {x2, y2}, {x3, y3}}};
    FillPolygon(pts, c);
  }

  // A solid arrow head with its tip at (x, y) pointing along (dx, dy).
  void ArrowTip(double x, double y, double dx, double dy, double length, double half_width, std::uint8_t c) {
    const double n = std::hypot(dx, dy);
    dx /= n;
    dy /= n;
    const double bx = x - dx * length, by = y - dy * length;
    FillTriangle(x + 0.5, y + 0.5, bx - dy * half_width + 0.5, by + dx * half_width + 0.5, bx + dy * half_width + 0.5,
                 by - dx * half_width + 0.5, c);
  }

  // A letter of the 8 x 8 font with the top-left of its cell at (x, y).
  void Letter(int x, int y, std::uint8_t ch, std::uint8_t c) {
    const pc::Glyph8x8& g = pc::BitmapFont8x8()[ch];
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        if (g[static_cast<std::size_t>(row)] & (0x80 >> bit)) Set(x + bit, y + row, c);
      }
    }
  }

  IndexedPicture Take() { return std::move(pic_); }

 private:
  IndexedPicture pic_;
};

// A deterministic generator for the scattered stars.
struct Lcg {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  }
};

// Light from the upper left, a little in front of the picture.
constexpr double kLightX = -0.55, kLightY = -0.5, kLightZ = 0.67;

// A shaded sphere seen face on: calls paint(x, y, nx, ny, nz) for every
// pixel of the disc, with the surface normal there.
template <typename Paint>
void ForSphere(double cx, double cy, double rx, double ry, Paint paint) {
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      const double d = nx * nx + ny * ny;
      if (d > 1.0) continue;
      paint(x, y, nx, ny, std::sqrt(1.0 - d));
    }
  }
}

double Lit(double nx, double ny, double nz) { return nx * kLightX + ny * kLightY + nz * kLightZ; }

// Land on the Earth's face: a few soft blobs on the sphere, their edges
// roughened, in the coordinates of the turned globe.
bool IsLand(double nx, double ny, double nz) {
  // Turn the globe a little so the continents sit off centre.
  const double a = 0.35;
  const double x = nx * std::cos(a) + nz * std::sin(a);
  const double z = -nx * std::sin(a) + nz * std::cos(a);
  const double y = ny;
  struct Blob {
    double x, y, z, r;
  };
  static const Blob blobs[] = {
      {-0.35, -0.45, 0.82, 0.42},                             // a northern continent
      {-0.05, 0.25, 0.96, 0.30},                              // its southern neighbour
      {0.10, 0.55, 0.83, 0.22},   {0.62, -0.30, 0.72, 0.30},  // across the ocean
      {0.70, 0.20, 0.68, 0.18},
  };
  double f = 0;
  for (const Blob& b : blobs) {
    const double d2 = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y) + (z - b.z) * (z - b.z);
    f += std::exp(-d2 / (b.r * b.r));
  }
  f += 0.12 * std::sin(17 * x + 3 * y) * std::sin(13 * y - 5 * z);
  return f > 0.55;
}

}  // namespace

IndexedPicture PaintLogo() {
  Canvas cv(kLogoWidth, kLogoHeight, 1);

  // Stars, most of them faint.
  Lcg rng{20251};
  for (int i = 0; i < 90; ++i) {
    const int x = static_cast<int>(rng.Next() % kLogoWidth);
    const int y = static_cast<int>(rng.Next() % kLogoHeight);
    const std::uint32_t kind = rng.Next() % 10;
    cv.Set(x, y, kind < 6 ? 7 : kind < 8 ? 9 : 15);
  }
  // A few brighter stars with small rays.
  for (const auto& s : {std::array<int, 2>{22, 18}, {150, 92}, {14, 178}, {118, 190}, {96, 14}}) {
    cv.Set(s[0], s[1], 15);
    cv.Set(s[0] - 1, s[1], 7);
    cv.Set(s[0] + 1, s[1], 7);
    cv.Set(s[0], s[1] - 1, 7);
    cv.Set(s[0], s[1] + 1, 7);
  }

  // The orbit: an ellipse seen obliquely, its far side passing behind the
  // Earth, its near side in front.
  const double ecx = 90, ecy = 126, A = 78, B = 27, phi = -22 * kDeg;
  const double earth_x = ecx - 0.40 * A * std::cos(phi), earth_y = ecy - 0.40 * A * std::sin(phi);
  const double erx = 38, ery = 38 * 0.775;
  auto orbit_point = [&](double t) {
    const double u = A * std::cos(t), v = B * std::sin(t);
    return std::array<double, 2>{ecx + u * std::cos(phi) - v * std::sin(phi),
                                 ecy + u * std::sin(phi) + v * std::cos(phi)};
  };
  auto draw_orbit = [&](bool near_side) {
    for (int i = 0; i < 1440; ++i) {
      const double t = i * 2 * std::numbers::pi / 1440;
      if ((std::sin(t) > 0) != near_side) continue;
      const auto p = orbit_point(t);
      cv.Set(static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1])), 14);
    }
  };
  // A second, eccentric orbit in dots, the Earth at its focus.
  {
    const double a2 = 52, e2 = 0.55, b2 = a2 * std::sqrt(1 - e2 * e2), rot = 235 * kDeg;
    for (int i = 0; i < 720; i += 6) {
      const double t = i * std::numbers::pi / 360;
      const double u = a2 * (std::cos(t) - e2), v = b2 * std::sin(t);
      const double x = earth_x + u * std::cos(rot) - v * std::sin(rot) * 0.775;
      const double y = earth_y + u * std::sin(rot) * 0.775 + v * std::cos(rot);
      cv.Set(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 11);
    }
  }
  draw_orbit(false);

  // The Earth: oceans and land lit from the upper left, a white polar cap,
  // the night side shaded into the blue of space.
  ForSphere(earth_x, earth_y, erx, ery, [&](int x, int y, double nx, double ny, double nz) {
    const double light = Lit(nx, ny, nz);
    std::uint8_t c;
    if (ny < -0.86 + 0.08 * std::sin(9 * nx)) {
      c = 15;
    } else if (IsLand(nx, ny, nz)) {
      c = light > 0.55 ? 10 : 2;
    } else {
      c = light > 0.82 ? 11 : 3;
    }
    if (light < 0.12 && ((x + y) & 1)) c = 1;
    if (light < -0.12) c = 1;
    cv.Set(x, y, c);
  });
  // A thin atmosphere all round the limb, so the night side keeps its edge.
  ForSphere(earth_x, earth_y, erx + 1.5, ery + 1.2, [&](int x, int y, double nx, double ny, double) {
    if (nx * nx + ny * ny > 0.88 && cv.Get(x, y) == 1) cv.Set(x, y, 9);
  });

  draw_orbit(true);
  // Direction of motion on the near side.
  {
    const double t = 0.70 * std::numbers::pi;
    const auto p = orbit_point(t), q = orbit_point(t - 0.05);
    cv.ArrowTip(p[0], p[1], q[0] - p[0], q[1] - p[1], 8, 4, 14);
  }

  // The satellite on the near side: a body with two solar panels and a
  // small dish.
  {
    const auto p = orbit_point(0.30 * std::numbers::pi);
    const int sx = static_cast<int>(p[0]), sy = static_cast<int>(p[1]);
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) cv.Set(sx + dx, sy + dy, dy < 0 ? 15 : 7);
    cv.Set(sx + 3, sy + 3, 8);
    cv.Set(sx - 3, sy + 3, 8);
    for (int side : {-1, 1}) {
      cv.Line(sx + side * 4, sy, sx + side * 6, sy, 7);
      const int x0 = side < 0 ? sx - 17 : sx + 7;
      for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = 0; dx <= 10; ++dx) {
          const bool grid = dx == 0 || dx == 10 || dy == -3 || dy == 3 || dx == 5;
          cv.Set(x0 + dx, sy + dy, grid ? 7 : (dy < 0 ? 11 : 3));
        }
      }
    }
    cv.Line(sx, sy - 4, sx, sy - 6, 7);
    cv.Line(sx - 2, sy - 7, sx + 2, sy - 7, 15);
  }

  // The Moon, high on the right, with a few craters.
  ForSphere(130, 34, 17, 17 * 0.775, [&](int x, int y, double nx, double ny, double nz) {
    const double light = Lit(nx, ny, nz);
    std::uint8_t c = light > 0.75 ? 15 : 7;
    for (const auto& cr :
         {std::array<double, 3>{-0.3, -0.2, 0.22}, {0.25, 0.3, 0.18}, {0.1, -0.5, 0.14}, {-0.45, 0.35, 0.12}}) {
      if ((nx - cr[0]) * (nx - cr[0]) + (ny - cr[1]) * (ny - cr[1]) < cr[2] * cr[2]) c = 8;
    }
    if (light < 0.15 && ((x + y) & 1)) c = 8;
    if (light < -0.1) c = 8;
    cv.Set(x, y, c);
  });

  return cv.Take();
}

IndexedPicture PaintAxes() {
  Canvas cv(kAxesWidth, kAxesHeight, 7);

  // The equatorial plane.
  const std::array<std::array<double, 2>, 4> plane = {{{2.5, 95.5}, {123.5, 5.5}, {294.5, 52.5}, {204.5, 172.5}}};
  cv.FillPolygon(plane, 8);
  cv.Line(2, 95, 123, 5, 15);
  cv.Line(123, 5, 294, 52, 15);
  cv.Line(294, 52, 204, 172, 15);
  cv.Line(204, 172, 2, 95, 15);

  // The northern hemisphere standing on the plane, seen from above at the
  // angle whose sine is base / dome: a pixel shows the sphere's front point
  // when that point lies above the equator, which gives the dome over the
  // front half of the base ellipse. Lit from the upper left.
  const double cx = 156.5, cy = 75.5, rx = 64, dome = 52, base = 32;
  const double sin_view = base / dome, cos_view = std::sqrt(1 - sin_view * sin_view);
  for (int y = 0; y < kAxesHeight; ++y) {
    for (int x = 0; x < kAxesWidth; ++x) {
      const double u = (x + 0.5 - cx) / rx, w = (cy - y - 0.5) / dome;
      const double d2 = 1.0 - u * u - w * w;
      if (d2 < 0) continue;
      const double d = std::sqrt(d2);
      if (w * cos_view + d * sin_view < 0) continue;  // below the equator
      const double light = Lit(u, -w, d);
      std::uint8_t c = light > 0.90 ? 11 : 3;
      if (light > 0.84 && light <= 0.90 && ((x + y) & 1)) c = 11;
      if (light < -0.02 && ((x + y) & 1)) c = 1;
      cv.Set(x, y, c);
    }
  }
  // The outline: the dome's edge and the front half of the equator.
  for (int i = 0; i <= 1440; ++i) {
    const double t = i * std::numbers::pi / 1440;
    const int x = static_cast<int>(std::floor(cx + (rx - 0.01) * std::cos(t)));
    cv.Set(x, static_cast<int>(std::floor(cy - (dome - 0.01) * std::sin(t))), 1);
    cv.Set(x, static_cast<int>(std::floor(cy + (base - 0.01) * std::sin(t))), 1);
  }

  // The Earth's rotation: a white arc across the front of the dome, from
  // left to right, with its arrow head.
  {
    const double ax = 156, ay = 56, arx = 46, ary = 13;
    double px = 0, py = 0;
    for (int i = 0; i <= 200; ++i) {
      const double t = (160.0 - i * 140.0 / 200.0) * kDeg;
      const int x = static_cast<int>(std::lround(ax + arx * std::cos(t)));
      const int y = static_cast<int>(std::lround(ay + ary * std::sin(t)));
      cv.Set(x, y, 15);
      cv.Set(x, y + 1, 15);
      px = ax + arx * std::cos(t);
      py = ay + ary * std::sin(t);
    }
    const double t = 20 * kDeg;
    cv.ArrowTip(px + 4, py - 2.5, arx * std::sin(t), -ary * std::cos(t), 8, 4, 15);
  }

  // The axes with their letters, drawn over the plane.
  cv.WideLine(155, 22, 155, 16, 9);
  cv.ArrowTip(155.5, 10, 0, -1, 6, 3.5, 9);
  cv.WideLine(124, 101, 88, 138, 12);
  cv.ArrowTip(83, 143, -1, 1, 7, 3.5, 12);
  cv.WideLine(211, 89, 262, 111, 10);
  cv.ArrowTip(269, 114, 2.3, 1, 7, 3.5, 10);
  for (const PictureLetter& l : AxesLetters()) cv.Letter(l.x, l.y, static_cast<std::uint8_t>(l.letter), l.colour);

  return cv.Take();
}

const std::vector<std::uint8_t>& LogoPicture() {
  static const std::vector<std::uint8_t> image = [] {
    const IndexedPicture p = PaintLogo();
    return pc::GraphicsAdapter::MakeImage(p.width, p.height, p.pixels);
  }();
  return image;
}

const std::array<PictureLetter, 3>& AxesLetters() {
  static constexpr std::array<PictureLetter, 3> kLetters = {{{152, 2, 'K', 1}, {79, 146, 'I', 4}, {265, 117, 'J', 2}}};
  return kLetters;
}

void PutAxesPicture(int x, int y) {
  pc::GraphicsAdapter& g = Graphics();
  g.PutImage(x, y, AxesPicture(), pc::PutOp::Copy);
  for (const PictureLetter& l : AxesLetters()) {
    const auto code = static_cast<std::uint8_t>(l.letter);
    g.PutGlyph(x + l.x, y + l.y, pc::BitmapFont8x8()[code], l.colour, static_cast<char32_t>(code));
  }
}

const std::vector<std::uint8_t>& AxesPicture() {
  static const std::vector<std::uint8_t> image = [] {
    const IndexedPicture p = PaintAxes();
    return pc::GraphicsAdapter::MakeImage(p.width, p.height, p.pixels);
  }();
  return image;
}

const OrbitPoints& OrbitPointTable() {
  static const OrbitPoints table = [] {
    OrbitPoints t{};
    for (int k = 0; k < kOrbitPoints; ++k) {
      const double c = std::cos(k * kDeg), s = std::sin(k * kDeg);
      const double r = 1.0 / (1.0 + 0.5 * c);
      t.x[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(Nearest(r * (41.45 * c + 55.06 * s)));
      t.y[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(Nearest(r * (-39.35 * c + 46.65 * s)));
    }
    return t;
  }();
  return table;
}

}  // namespace tutor
