/*
 * Draws lines, curves, fills, images and text into pages that hold one colour index per byte. A
 * drawing call first asks Ready whether graphics are open, adds the viewport origin, takes its
 * limits from ClipBox, sets pixels through Plot or directly, and ends with Changed, which moves
 * the generation counters on. Touched bands are stamped with the generation that Changed is about
 * to set, so the drawing has to come before it. Bitmap characters that lie wholly inside the clip
 * box are also kept as text runs; TextRuns returns those whose pixels still stand, and uses the
 * stamps to skip runs that nothing has touched. InitGraph must succeed before drawing has an
 * effect, and GraphResult hands out the stored result once.
 */
#include "pc/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

constexpr std::uint8_t kGraphicsMode = 0x10;
constexpr int kPixels = GraphicsAdapter::kWidth * GraphicsAdapter::kHeight;
// Radii beyond this are taken as bad input and draw nothing.
constexpr int kMaxRadius = 32767;

// Indexed by LineStyle. Bit 15 belongs to the first pixel of a line and the pattern repeats after
// 16 steps. UserBit has no entry here; LinePattern answers it from user_line_pattern_.
constexpr std::array<std::uint16_t, 4> kLinePatterns = {
    0xFFFF,  // solid
    0xCCCC,  // dotted: 2 on, 2 off
    0xFC78,  // centre line: long dash, short dash
    0xF8F8,  // dashed: 5 on, 3 off
};

// 8 x 8 fill patterns, top row first, bit 7 leftmost; aligned to the screen.
constexpr std::array<std::array<std::uint8_t, 8>, 12> kFillPatterns = {{
    {0, 0, 0, 0, 0, 0, 0, 0},                          // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // slashes
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // back slashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // light back slashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
}};

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Nearest(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

const BgiDriver& BuiltInEgaVgaDriver() {
  static constexpr BgiDriver kDriver{"EGAVGA"};
  return kDriver;
}

// The font is built at the first call, so the address of the stroke font does not depend on the
// order in which globals of different files are initialised.
const BgiFont& BuiltInGothicFont() {
  static const BgiFont kFont{"GOTH", &GothicStrokeFont()};
  return kFont;
}

GraphicsAdapter::GraphicsAdapter(Machine& machine) : machine_(machine) {
  for (auto& page : pages_) page.assign(kPixels, 0);
  // One stamp for each band of each row, holding the page generation of the last drawing there.
  // Zero means not drawn on yet.
  for (auto& drawn : drawn_) drawn.assign(static_cast<std::size_t>(kHeight * kBands), 0);
}

// The stamp is one ahead of the page's generation because the caller raises the generation
// afterwards. Raising it first would leave stamps newer than the page, and runs would be checked
// again for nothing.
void GraphicsAdapter::DrawnAll(int page) {
  std::fill(drawn_[page].begin(), drawn_[page].end(), page_generation_[page] + 1);
}

// --- Set-up -------------------------------------------------------------

int GraphicsAdapter::RegisterBGIdriver(const BgiDriver& driver) {
  // Drivers are told apart by name alone. A refusal is reported twice, as the return value and
  // through Fail.
  if (driver.name != BuiltInEgaVgaDriver().name) {
    Fail(grInvalidDriver);
    return grInvalidDriver;
  }
  driver_registered_ = true;
  return kEgaDriver;
}

int GraphicsAdapter::RegisterBGIfont(const BgiFont& font) {
  if (font.name != "GOTH" || font.strokes == nullptr || font.strokes->glyphCount <= 0) {
    Fail(grInvalidFont);
    return grInvalidFont;
  }
  // Only the pointer is kept, so the stroke data must outlive its use by this adapter. Registering
  // again replaces the font for text drawn from then on.
  gothic_ = font.strokes;
  return static_cast<int>(FontId::Gothic);
}

// The checks run in order and the first failure wins, since each later one asks for grOk. On
// failure driver receives the error code, and a graphics session already open stays as it was.
// kDetect overwrites whatever mode the caller passed.
void GraphicsAdapter::InitGraph(int& driver, int& mode, std::string_view /*path*/) {
  int status = grOk;
  if (machine_.adapter() == Adapter::Cga) {
    status = grNotDetected;
  } else if (driver == kDetect) {
    driver = kEgaDriver;
    mode = kEgaHiMode;
  }
  if (status == grOk && driver != kEgaDriver) status = grInvalidDriver;
  // Nothing is read from disk: an unregistered driver is a missing file.
  if (status == grOk && !driver_registered_) status = grFileNotFound;
  if (status == grOk && mode != kEgaHiMode) status = grInvalidMode;
  if (status != grOk) {
    Fail(status);
    driver = status;
    return;
  }
  // Recorded only when coming from outside graphics; a second InitGraph would otherwise store the
  // graphics mode as the one CloseGraph returns to.
  if (!open_) mode_before_ = machine_.VideoMode();
  machine_.SetMode(kGraphicsMode);  // also resets the palette registers
  for (int p = 0; p < kPages; ++p) {
    std::fill(pages_[p].begin(), pages_[p].end(), std::uint8_t{0});
    runs_[p].clear();
    fine_[p].clear();
    runs_changed_[p] = true;
    // Must stay ahead of the increment below, so that the stamps equal the new page generation.
    DrawnAll(p);
    ++page_generation_[p];
  }
  ++generation_;
  open_ = true;
  result_ = grOk;
  ResetSettings();
}

// Driver and font registrations are not touched, so they outlast another InitGraph. The stroke
// scale goes back to 1/1, the same as Gothic at size 4.
void GraphicsAdapter::ResetSettings() {
  active_ = 0;
  visual_ = 0;
  colour_ = kMaxColour;
  bk_colour_ = 0;
  view_ = {0, 0, kWidth - 1, kHeight - 1, true};
  line_style_ = LineStyle::Solid;
  user_line_pattern_ = 0xFFFF;
  thickness_ = kNormWidth;
  fill_pattern_ = FillPattern::Solid;
  fill_colour_ = kMaxColour;
  user_fill_ = kFillPatterns[1];
  h_just_ = HorizJust::Left;
  v_just_ = VertJust::Top;
  font_ = FontId::Default;
  char_size_ = 1;
  user_mult_x_ = user_div_x_ = user_mult_y_ = user_div_y_ = 1;
}

// The pages keep their pixels; it is the next InitGraph that clears them. Closing twice reports
// grNoInitGraph and leaves the video mode alone.
void GraphicsAdapter::CloseGraph() {
  if (!open_) {
    Fail(grNoInitGraph);
    return;
  }
  open_ = false;
  machine_.SetMode(mode_before_);
  ++generation_;
}

// Reading clears the result, so a caller that needs the code twice has to keep it.
int GraphicsAdapter::GraphResult() {
  const int r = result_;
  result_ = grOk;
  return r;
}

std::string GraphicsAdapter::GraphErrorMsg(int code) {
  switch (code) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "Graphics not initialized (use InitGraph)";
    case grNotDetected:
      return "Graphics hardware not detected";
    case grFileNotFound:
      return "Device driver file not found";
    case grInvalidDriver:
      return "Invalid device driver file";
    case grNoLoadMem:
      return "Not enough memory to load driver";
    case grNoScanMem:
      return "Out of memory in scan fill";
    case grNoFloodMem:
      return "Out of memory in flood fill";
    case grFontNotFound:
      return "Font file not found";
    case grNoFontMem:
      return "Not enough memory to load font";
    case grInvalidMode:
      return "Invalid graphics mode for selected driver";
    case grError:
      return "Graphics error";
    case grIOerror:
      return "Graphics I/O error";
    case grInvalidFont:
      return "Invalid font file";
    case grInvalidFontNum:
      return "Invalid font number";
    default:
      return "Graphics error #" + std::to_string(code);
  }
}

// Not a plain query: when graphics are closed it also records grNoInitGraph, so callers just
// return.
bool GraphicsAdapter::Ready() {
  if (!open_) Fail(grNoInitGraph);
  return open_;
}

// generation_ moves for anything that can alter the picture, while page_generation_ moves for the
// active page's content only. Plot stamped its bands with the value the page generation takes
// here.
void GraphicsAdapter::Changed() {
  ++generation_;
  ++page_generation_[active_];
}

// --- Pages and colours ------------------------------------------------------

void GraphicsAdapter::SetActivePage(int page) {
  if (!Ready()) return;
  if (page < 0 || page >= kPages) return Fail(grError);
  active_ = page;
}

void GraphicsAdapter::SetVisualPage(int page) {
  if (!Ready()) return;
  if (page < 0 || page >= kPages) return Fail(grError);
  // Showing the page already shown is no change. Neither page's own generation moves, as no pixel
  // or run is altered.
  if (visual_ != page) ++generation_;
  visual_ = page;
}

void GraphicsAdapter::SetBkColor(int colour) {
  if (!Ready()) return;
  bk_colour_ = colour & kMaxColour;
  // The background is changed through palette register 0 alone. Pixels of index 0 stay as they are
  // in the pages and just look different, which is why only generation_ moves.
  machine_.SetPaletteRegister(0, kDefaultPalette[static_cast<std::size_t>(bk_colour_)]);
  ++generation_;
}

void GraphicsAdapter::SetColor(int colour) {
  if (!Ready()) return;
  colour_ = colour & kMaxColour;
}

// Answers with the palette register's value rather than the pixel's index, so two indices can give
// the same result. Points off the screen give 0.
std::uint8_t GraphicsAdapter::ShownColourValue(int page, int x, int y) const {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
  return machine_.PaletteRegister(pages_[page & 1][static_cast<std::size_t>(y * kWidth + x)]);
}

// --- Viewport ---------------------------------------------------------------

void GraphicsAdapter::SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  if (!Ready()) return;
  // A refused viewport leaves the old one in force. Since accepted ones lie wholly on the screen,
  // ClipBox can hand out the rectangle as it is.
  if (x1 < 0 || y1 < 0 || x2 >= kWidth || y2 >= kHeight || x1 > x2 || y1 > y2) return Fail(grError);
  view_ = {x1, y1, x2, y2, clip};
}

// With clipping off the limit is the whole page, not nothing: the pixel writers index the page
// relying on this box.
GraphicsAdapter::Clip GraphicsAdapter::ClipBox() const {
  if (view_.clip) return {view_.x1, view_.y1, view_.x2, view_.y2};
  return {0, 0, kWidth - 1, kHeight - 1};
}

// Clears the viewport's rectangle whether or not clipping is on, and to index 0 whatever the fill
// settings are.
void GraphicsAdapter::ClearViewPort() {
  if (!Ready()) return;
  std::uint8_t* page = Page();
  for (int y = view_.y1; y <= view_.y2; ++y) {
    // Band by band, marked drawn on only where something was there.
    for (int x = view_.x1; x <= view_.x2;) {
      // One past the last pixel of the band that holds x, or of the viewport if that ends sooner.
      const int end = std::min(view_.x2 + 1, (x / kBandWidthPx + 1) * kBandWidthPx);
      std::uint8_t* from = page + y * kWidth + x;
      if (std::any_of(from, from + (end - x), [](std::uint8_t v) { return v != 0; })) {
        std::fill(from, from + (end - x), std::uint8_t{0});
        Drawn(x, end - 1, y);
      }
      x = end;
    }
  }
  // The pixels of these runs are gone, so the runs are dropped at once instead of failing a check
  // later. Fine areas that touch the rectangle go too.
  DropRunsIn(view_.x1, view_.y1, view_.x2, view_.y2);
  Changed();
}

// Works on the whole active page, regardless of the viewport, which stays set.
void GraphicsAdapter::ClearDevice() {
  if (!Ready()) return;
  std::fill(pages_[active_].begin(), pages_[active_].end(), std::uint8_t{0});
  runs_[active_].clear();
  fine_[active_].clear();
  runs_changed_[static_cast<std::size_t>(active_)] = true;
  DrawnAll(active_);
  Changed();
}

// --- Pixels and lines ---------------------------------------------------------

inline void GraphicsAdapter::Plot(int sx, int sy, int colour, const Clip& clip) {
  // The sole bounds check before the page is indexed, so the box passed in must lie within the
  // page, as the one from ClipBox does.
  if (sx < clip.x1 || sx > clip.x2 || sy < clip.y1 || sy > clip.y2) return;
  std::uint8_t& pixel = pages_[active_][static_cast<std::size_t>(sy * kWidth + sx)];
  // A pixel given the colour it has changes nothing a presenter must see.
  if (pixel == colour) return;
  pixel = static_cast<std::uint8_t>(colour);
  // One ahead of the current generation, the value Changed will give the page. One stamp covers
  // kBandWidthPx pixels of a row.
  drawn_[active_][static_cast<std::size_t>(sy * kBands + sx / kBandWidthPx)] = page_generation_[active_] + 1;
}

void GraphicsAdapter::PutPixel(int x, int y, int colour) {
  if (!Ready()) return;
  Plot(view_.x1 + x, view_.y1 + y, colour & kMaxColour, ClipBox());
  // Called even if the pixel was clipped or already had the colour. The generation then moves on,
  // but no band is stamped, so kept runs are not compared again.
  Changed();
}

void GraphicsAdapter::PutGlyph(int x, int top, const Glyph8x8& glyph, int colour, char32_t shown_as) {
  if (!Ready()) return;
  const Clip clip = ClipBox();
  const int sx = view_.x1 + x, sy = view_.y1 + top;
  colour &= kMaxColour;
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      // Clear bits are not painted, so whatever lies behind the glyph shows through.
      if (glyph[static_cast<std::size_t>(row)] & (0x80 >> col)) Plot(sx + col, sy + row, colour, clip);
    }
  }
  // A glyph cut by the clip box is drawn but not kept as text. With clip.x2 at 639, sx = 632 is
  // kept (632 + 7 = 639) and 633 is not.
  if (sx >= clip.x1 && sx + 7 <= clip.x2 && sy >= clip.y1 && sy + 7 <= clip.y2) {
    TextRun run;
    run.x = sx;
    run.top = sy;
    run.colour = static_cast<std::uint8_t>(colour);
    run.chars.push_back({glyph, 0, shown_as});
    // KeepRun reads the page around the strokes, so it has to follow the plotting.
    KeepRun(std::move(run));
  }
  Changed();
}

// Limited by the page, not by the clip box, and usable while graphics are closed. The 0 for points
// outside is what GetImage stores there.
int GraphicsAdapter::GetPixel(int x, int y) const {
  const int sx = view_.x1 + x, sy = view_.y1 + y;
  if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) return 0;
  return pages_[active_][static_cast<std::size_t>(sy * kWidth + sx)];
}

void GraphicsAdapter::SetLineStyle(LineStyle style, std::uint16_t pattern, int thickness) {
  if (!Ready()) return;
  const int s = static_cast<int>(style);
  if (s < 0 || s > static_cast<int>(LineStyle::UserBit) || (thickness != kNormWidth && thickness != kThickWidth))
    return Fail(grError);
  line_style_ = style;
  // With the other styles the pattern argument is ignored and the earlier user pattern survives.
  if (style == LineStyle::UserBit) user_line_pattern_ = pattern;
  thickness_ = thickness;
}

std::uint16_t GraphicsAdapter::LinePattern() const {
  if (line_style_ == LineStyle::UserBit) return user_line_pattern_;
  return kLinePatterns[static_cast<std::size_t>(line_style_)];
}

// Steps along the longer axis; the other coordinate is the nearest pixel to
// the exact line, so both end points are exact. Only the steps that can reach
// the clip box are visited, which keeps far-off coordinates cheap; the
// pattern still counts from the first point.
void GraphicsAdapter::DrawLine(int x1, int y1, int x2, int y2, std::uint16_t pattern, int thickness, int colour,
                               const Clip& clip) {
  // Widened before subtracting: two int coordinates far apart can differ by more than an int
  // holds.
  const std::int64_t dx = static_cast<std::int64_t>(x2) - x1;
  const std::int64_t dy = static_cast<std::int64_t>(y2) - y1;
  const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool x_major = adx >= ady;
  const std::int64_t n = x_major ? adx : ady;      // steps
  const std::int64_t minor = x_major ? ady : adx;  // total change of the other axis
  const int major_sign = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int minor_sign = (x_major ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t start = x_major ? x1 : y1;
  const std::int64_t lo = x_major ? clip.x1 : clip.y1, hi = x_major ? clip.x2 : clip.y2;
  // The steps at which the longer axis enters and leaves the clip box. From x = -100 to 700 with a
  // box of 0 to 639, first is 100 and last is 739 of 800 steps. When the line misses the box on
  // this axis, first exceeds last and the loop does not run.
  std::int64_t first = major_sign > 0 ? lo - start : start - hi;
  std::int64_t last = major_sign > 0 ? hi - start : start - lo;
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, n);
  for (std::int64_t i = first; i <= last; ++i) {
    // i counts from the line's first point even if early steps were skipped, so clipping does not
    // shift the dashes.
    if (((pattern >> (15 - (i & 15))) & 1) == 0) continue;
    // Rounds i * minor / n to the nearest whole number, halves up. For n = 4 and minor = 2 the
    // offsets are 0, 1, 1, 2, 2. A single point has n = 0 and would divide by zero without the
    // test.
    const std::int64_t off = n == 0 ? 0 : (2 * i * minor + n) / (2 * n);
    const std::int64_t a = start + major_sign * i;
    const std::int64_t b = (x_major ? y1 : x1) + minor_sign * off;
    const int px = static_cast<int>(x_major ? a : b), py = static_cast<int>(x_major ? b : a);
    // The range of i covers the longer axis only; Plot still cuts the other one.
    Plot(px, py, colour, clip);
    if (thickness == kThickWidth) {
      // The two extra pixels lie across the line's direction, which makes a thick line three
      // pixels wide on its shorter axis.
      if (x_major) {
        Plot(px, py - 1, colour, clip);
        Plot(px, py + 1, colour, clip);
      } else {
        Plot(px - 1, py, colour, clip);
        Plot(px + 1, py, colour, clip);
      }
    }
  }
}

void GraphicsAdapter::Line(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  DrawLine(view_.x1 + x1, view_.y1 + y1, view_.x1 + x2, view_.y1 + y2, LinePattern(), thickness_, colour_, ClipBox());
  Changed();
}

void GraphicsAdapter::Rectangle(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  // Corners may come in any order. They are sorted so that reach widens the horizontal sides
  // outwards.
  const int l = view_.x1 + std::min(x1, x2), r = view_.x1 + std::max(x1, x2);
  const int t = view_.y1 + std::min(y1, y2), b = view_.y1 + std::max(y1, y2);
  const Clip clip = ClipBox();
  const std::uint16_t pattern = LinePattern();
  // Thick sides reach one pixel further so that the corners are closed.
  const int reach = thickness_ == kThickWidth ? 1 : 0;
  // The sides run clockwise from the top left, and each starts the line pattern afresh at its own
  // first point.
  DrawLine(l - reach, t, r + reach, t, pattern, thickness_, colour_, clip);
  DrawLine(r, t, r, b, pattern, thickness_, colour_, clip);
  DrawLine(r + reach, b, l - reach, b, pattern, thickness_, colour_, clip);
  DrawLine(l, b, l, t, pattern, thickness_, colour_, clip);
  Changed();
}

// --- Curves -----------------------------------------------------------------

// Visits the first quadrant of an ellipse with the given radii from (0, ry)
// to (rx, 0) by the midpoint rule (integer arithmetic, decisions scaled by 4).
// visit(dx, dy, x_major): x_major tells whether the curve runs more
// horizontally than vertically there.
template <typename Visit>
void GraphicsAdapter::EllipseQuadrant(int rx, int ry, Visit visit) {
  // With ry = 0 the loops below would visit (0, 0) alone, so the flat ellipse is walked here as a
  // row of pixels.
  if (ry == 0) {
    for (int dx = 0; dx <= rx; ++dx) visit(dx, 0, true);
    return;
  }
  // Radii up to kMaxRadius keep 4 * a2 * b2 at about 4.6e18, inside the signed 64-bit range of
  // about 9.2e18. Raising that limit would overflow the decisions below.
  const std::int64_t a2 = static_cast<std::int64_t>(rx) * rx;
  const std::int64_t b2 = static_cast<std::int64_t>(ry) * ry;
  std::int64_t x = 0, y = ry;
  // Four times the ellipse equation at (1, ry - 1/2), the midpoint between the two candidates for
  // the second pixel. A negative value means that the midpoint is inside the curve, so y stays.
  std::int64_t d = 4 * b2 - 4 * a2 * ry + a2;
  // Runs while the curve is flatter than 45 degrees, with one visit per x. Radii 2 and 2 give (0,
  // 2) and (1, 2) here, then (2, 1) and (2, 0) in the second loop.
  while (b2 * x < a2 * y) {
    visit(static_cast<int>(x), static_cast<int>(y), true);
    if (d < 0) {
      d += 4 * b2 * (2 * x + 3);
    } else {
      d += 4 * b2 * (2 * x + 3) - 8 * a2 * (y - 1);
      --y;
    }
    ++x;
  }
  // The decision is set up anew for steps in y, at the midpoint (x + 1/2, y - 1), again times
  // four.
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  // One visit per y down to 0. As the first loop lowers y by at most one a step, no row from ry to
  // 0 is left out, and FillEllipse relies on that.
  while (y >= 0) {
    visit(static_cast<int>(x), static_cast<int>(y), false);
    if (d > 0) {
      d += 4 * a2 * (3 - 2 * y);
    } else {
      d += 8 * b2 * (x + 1) + 4 * a2 * (3 - 2 * y);
      ++x;
    }
    --y;
  }
}

void GraphicsAdapter::DrawEllipse(int x, int y, int start_angle, int end_angle, int rx, int ry) {
  if (rx < 0 || ry < 0 || rx > kMaxRadius || ry > kMaxRadius) return Fail(grError);
  const int cx = view_.x1 + x, cy = view_.y1 + y;
  const Clip clip = ClipBox();
  // Tested before the angles are reduced: a sweep of 360 would become 0 below and leave a single
  // point.
  const bool full = static_cast<std::int64_t>(end_angle) - start_angle >= 360;
  // The second fmod brings negative angles into range: -90 becomes 270. In the same way an arc
  // from 270 to 45 has a difference of -225 and a sweep of 135.
  const double start = std::fmod(std::fmod(static_cast<double>(start_angle), 360.0) + 360.0, 360.0);
  const double sweep = std::fmod(std::fmod(static_cast<double>(end_angle) - start_angle, 360.0) + 360.0, 360.0);
  const bool thick = thickness_ == kThickWidth;
  // An arc point's angle is the angle of the point on the circle that the
  // ellipse is a stretched copy of, so arcs of aspect-corrected circles keep
  // the angles seen on the screen.
  auto on_arc = [&](int px, int up) {
    if (full) return true;
    // Multiplying by the other radius undoes the stretch: with radii 100 and 50 the point (71, 35)
    // gives atan2(3500, 3550), about 45 degrees. With a zero radius the products would lose the
    // direction, so the plain point is used.
    const double t = rx > 0 && ry > 0 ? std::atan2(static_cast<double>(up) * rx, static_cast<double>(px) * ry)
                                      : std::atan2(static_cast<double>(up), static_cast<double>(px));
    double deg = t * 180.0 / 3.14159265358979323846;
    if (deg < 0) deg += 360.0;
    // Measured onwards from the start, so arcs across 0 need no special case. With start 270 and
    // sweep 135, a point at 10 degrees is 100 along and drawn; one at 60 is 150 along and left
    // out.
    double from_start = deg - start;
    if (from_start < 0) from_start += 360.0;
    // The small allowance keeps an end point that floating-point rounding pushed just past the
    // sweep.
    return from_start <= sweep + 1e-9;
  };
  auto put = [&](int px, int up, bool x_major) {
    if (!on_arc(px, up)) return;
    // Angles run counter-clockwise with up positive, while screen rows grow downwards.
    const int sx = cx + px, sy = cy - up;
    Plot(sx, sy, colour_, clip);
    if (thick) {
      if (x_major) {
        Plot(sx, sy - 1, colour_, clip);
        Plot(sx, sy + 1, colour_, clip);
      } else {
        Plot(sx - 1, sy, colour_, clip);
        Plot(sx + 1, sy, colour_, clip);
      }
    }
  };
  EllipseQuadrant(rx, ry, [&](int dx, int dy, bool x_major) {
    // The quadrant is mirrored into the other three. Points on an axis are their own mirror
    // images, so the tests keep them from being put twice.
    put(dx, dy, x_major);
    if (dx != 0) put(-dx, dy, x_major);
    if (dy != 0) put(dx, -dy, x_major);
    if (dx != 0 && dy != 0) put(-dx, -dy, x_major);
  });
}

void GraphicsAdapter::Ellipse(int x, int y, int start_angle, int end_angle, int x_radius, int y_radius) {
  if (!Ready()) return;
  DrawEllipse(x, y, start_angle, end_angle, x_radius, y_radius);
  Changed();
}

void GraphicsAdapter::Arc(int x, int y, int start_angle, int end_angle, int radius) {
  if (!Ready()) return;
  // The radius is checked before it is scaled, while the product is still known to be of modest
  // size.
  if (radius < 0 || radius > kMaxRadius) return Fail(grError);
  // The vertical radius is scaled by the aspect ratio and truncated, whereas Ellipse takes both
  // radii as given.
  DrawEllipse(x, y, start_angle, end_angle, radius, radius * kXAspect / kYAspect);
  Changed();
}

// A sweep of 360 counts as full in DrawEllipse, so no angles are worked out.
void GraphicsAdapter::Circle(int x, int y, int radius) { Arc(x, y, 0, 360, radius); }

// --- Fills ------------------------------------------------------------------

void GraphicsAdapter::SetFillStyle(FillPattern pattern, int colour) {
  if (!Ready()) return;
  const int p = static_cast<int>(pattern);
  if (p < 0 || p > static_cast<int>(FillPattern::User)) return Fail(grError);
  fill_pattern_ = pattern;
  fill_colour_ = colour & kMaxColour;
}

void GraphicsAdapter::SetFillPattern(const std::array<std::uint8_t, 8>& pattern, int colour) {
  if (!Ready()) return;
  user_fill_ = pattern;
  // The user pattern takes effect at once, without a call to SetFillStyle.
  fill_pattern_ = FillPattern::User;
  fill_colour_ = colour & kMaxColour;
}

bool GraphicsAdapter::FillBit(int sx, int sy) const {
  const auto& rows =
      fill_pattern_ == FillPattern::User ? user_fill_ : kFillPatterns[static_cast<std::size_t>(fill_pattern_)];
  // Row sy & 7, bit 7 - (sx & 7). At (12, 3) this is row 3 and mask 0x80 >> 4 = 0x08, which is set
  // in the light slashes. Because the pattern hangs on screen coordinates, neighbouring fills join
  // without a seam.
  return (rows[static_cast<std::size_t>(sy & 7)] & (0x80 >> (sx & 7))) != 0;
}

inline void GraphicsAdapter::FillPixel(int sx, int sy, const Clip& clip) {
  // Clear pattern bits paint index 0, so a fill covers what was there and is not transparent.
  Plot(sx, sy, FillBit(sx, sy) ? fill_colour_ : 0, clip);
}

void GraphicsAdapter::DrawSpan(int sx1, int sx2, int sy, const Clip& clip) {
  if (sy < clip.y1 || sy > clip.y2) return;
  // Cut to the box before the loop, so a span reaching far off the screen costs no more than its
  // visible part. One that misses the box leaves sx1 above sx2 and draws nothing.
  sx1 = std::max(sx1, clip.x1);
  sx2 = std::min(sx2, clip.x2);
  for (int x = sx1; x <= sx2; ++x) FillPixel(x, sy, clip);
}

// Scan-line fill of the 4-connected area around the seed that holds no
// pixel of the border colour, inside the clip box. Which pixels belong to
// the area is decided by their colours before the fill, whatever the fill
// pattern paints.
void GraphicsAdapter::FloodFill(int x, int y, int border) {
  if (!Ready()) return;
  border &= kMaxColour;
  const Clip clip = ClipBox();
  const int sx = view_.x1 + x, sy = view_.y1 + y;
  // A seed outside the clip box, or on the border colour, fills nothing and is not reported as an
  // error.
  if (sx < clip.x1 || sx > clip.x2 || sy < clip.y1 || sy > clip.y2) return;
  const std::uint8_t* page = Page();
  if (page[sy * kWidth + sx] == border) return;
  // One mark per pixel, cleared for each fill. The marks are needed because a filled pixel may
  // have a colour that still looks open.
  flood_seen_.assign(kPixels, 0);
  flood_stack_.clear();
  auto open = [&](int px, int py) {
    const int i = py * kWidth + px;
    // The page is live and already partly painted, but a painted pixel is marked as seen and so is
    // not judged by its new colour. Callers must keep px and py inside the page.
    return flood_seen_[static_cast<std::size_t>(i)] == 0 && page[i] != border;
  };
  flood_stack_.push_back(sy * kWidth + sx);
  while (!flood_stack_.empty()) {
    const int at = flood_stack_.back();
    flood_stack_.pop_back();
    const int py = at / kWidth;
    int l = at % kWidth, r = l;
    // The stretch may have been filled from another seed since this one was pushed.
    if (!open(l, py)) continue;
    while (l > clip.x1 && open(l - 1, py)) --l;
    while (r < clip.x2 && open(r + 1, py)) ++r;
    for (int px = l; px <= r; ++px) {
      flood_seen_[static_cast<std::size_t>(py * kWidth + px)] = 1;
      FillPixel(px, py, clip);
    }
    for (int ny : {py - 1, py + 1}) {
      if (ny < clip.y1 || ny > clip.y2) continue;
      bool in_run = false;
      for (int px = l; px <= r; ++px) {
        const bool o = open(px, ny);
        // One seed for each open stretch of the neighbouring row: open pixels at 3, 4, 5 and 8
        // push 3 and 8. The seed is widened both ways when popped, so the area can reach past l
        // and r.
        if (o && !in_run) flood_stack_.push_back(ny * kWidth + px);
        in_run = o;
      }
    }
  }
  Changed();
}

void GraphicsAdapter::FillEllipse(int x, int y, int x_radius, int y_radius) {
  if (!Ready()) return;
  if (x_radius < 0 || y_radius < 0 || x_radius > kMaxRadius || y_radius > kMaxRadius) return Fail(grError);
  // Half-width by distance from the centre row. The flat part of the curve visits a row several
  // times, and the largest dx is kept so that the span meets the outline.
  std::vector<int> widest(static_cast<std::size_t>(y_radius) + 1, 0);
  EllipseQuadrant(x_radius, y_radius, [&](int dx, int dy, bool) {
    widest[static_cast<std::size_t>(dy)] = std::max(widest[static_cast<std::size_t>(dy)], dx);
  });
  const Clip clip = ClipBox();
  const int cx = view_.x1 + x, cy = view_.y1 + y;
  for (int dy = 0; dy <= y_radius; ++dy) {
    const int w = widest[static_cast<std::size_t>(dy)];
    DrawSpan(cx - w, cx + w, cy - dy, clip);
    // The centre row is its own mirror image and is filled once.
    if (dy != 0) DrawSpan(cx - w, cx + w, cy + dy, clip);
  }
  // The outline goes over the fill, in the drawing colour and at the current thickness but without
  // the line pattern.
  DrawEllipse(x, y, 0, 360, x_radius, y_radius);
  Changed();
}

// --- Images -----------------------------------------------------------------

std::size_t GraphicsAdapter::ImageSizeFor(int width, int height) {
  if (width < 1 || height < 1) return 0;
  // Four header bytes, then four bit planes per row, each padded to whole bytes. A 10 x 3 image
  // takes 4 + 3 * 4 * 2 = 28 bytes.
  return 4 + static_cast<std::size_t>(height) * 4 * ((static_cast<std::size_t>(width) + 7) / 8);
}

std::size_t GraphicsAdapter::ImageSize(int x1, int y1, int x2, int y2) const {
  // Both corners belong to the image and may come in any order, hence the absolute difference plus
  // one.
  return ImageSizeFor(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
}

std::vector<std::uint8_t> GraphicsAdapter::MakeImage(int width, int height, std::span<const std::uint8_t> indices) {
  // Too few indices, or a size beyond the screen, give an empty vector; surplus indices are
  // ignored.
  if (width < 1 || height < 1 || width > kWidth || height > kHeight ||
      indices.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  std::vector<std::uint8_t> image(ImageSizeFor(width, height), 0);
  // Width and height are stored less one, low byte first: 640 is 639 = 0x027F, stored as 7F 02.
  // PutImage adds the one back.
  image[0] = static_cast<std::uint8_t>((width - 1) & 0xFF);
  image[1] = static_cast<std::uint8_t>((width - 1) >> 8);
  image[2] = static_cast<std::uint8_t>((height - 1) & 0xFF);
  image[3] = static_cast<std::uint8_t>((height - 1) >> 8);
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Bit p of the colour goes to plane p, so colour 5 sets planes 0 and 2. With two bytes per
      // plane row, x = 10, y = 1, plane 2 is byte 4 + (1 * 4 + 2) * 2 + 1 = 17, mask 0x20.
      const std::uint8_t c =
          indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
      for (int p = 0; p < 4; ++p)
        if (c & (1 << p))
          image[4 + (static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(p)) * row_bytes +
                static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
  return image;
}

std::vector<std::uint8_t> GraphicsAdapter::GetImage(int x1, int y1, int x2, int y2) const {
  const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  const std::int64_t w = static_cast<std::int64_t>(r) - l + 1, h = static_cast<std::int64_t>(b) - t + 1;
  // Refused before the buffer is allocated, so wild corners cannot ask for a huge one.
  if (w > kWidth || h > kHeight) return {};
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      indices[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(GetPixel(l + x, t + y));
  return MakeImage(static_cast<int>(w), static_cast<int>(h), indices);
}

void GraphicsAdapter::PutImage(int x, int y, std::span<const std::uint8_t> image, PutOp op) {
  if (!Ready()) return;
  // The header must be there before the size can be read from it. The check below then covers the
  // plane reads for the whole image, including the parts that are clipped.
  if (image.size() < 4) return Fail(grError);
  const int w = (image[0] | (image[1] << 8)) + 1;
  const int h = (image[2] | (image[3] << 8)) + 1;
  if (image.size() < ImageSizeFor(w, h)) return Fail(grError);
  const std::size_t row_bytes = (static_cast<std::size_t>(w) + 7) / 8;
  const Clip clip = ClipBox();
  std::uint8_t* page = Page();
  for (int j = 0; j < h; ++j) {
    const int sy = view_.y1 + y + j;
    // An image reaching over the edge is cut row by row and pixel by pixel, not refused.
    if (sy < clip.y1 || sy > clip.y2) continue;
    const int sx1 = std::max(clip.x1, view_.x1 + x), sx2 = std::min(clip.x2, view_.x1 + x + w - 1);
    // The visible part of the row is marked as drawn on whether or not pixels change. This costs
    // kept runs an extra comparison at most.
    if (sx1 <= sx2) Drawn(sx1, sx2, sy);
    for (int i = 0; i < w; ++i) {
      const int sx = view_.x1 + x + i;
      if (sx < clip.x1 || sx > clip.x2) continue;
      int c = 0;
      for (int p = 0; p < 4; ++p)
        if (image[4 + (static_cast<std::size_t>(j) * 4 + static_cast<std::size_t>(p)) * row_bytes +
                  static_cast<std::size_t>(i) / 8] &
            (0x80 >> (i & 7)))
          c |= 1 << p;
      std::uint8_t& d = page[sy * kWidth + sx];
      switch (op) {
        case PutOp::Copy:
          d = static_cast<std::uint8_t>(c);
          break;
        case PutOp::Xor:
          // Putting the same image twice in the same place restores what was there, provided
          // nothing was drawn in between.
          d = static_cast<std::uint8_t>(d ^ c);
          break;
        case PutOp::Or:
          d = static_cast<std::uint8_t>(d | c);
          break;
        case PutOp::And:
          d = static_cast<std::uint8_t>(d & c);
          break;
        case PutOp::Not:
          // Without the mask the inverted upper bits would make the index larger than the palette
          // allows.
          d = static_cast<std::uint8_t>(~c & kMaxColour);
          break;
      }
    }
  }
  Changed();
}

// --- Text -------------------------------------------------------------------

void GraphicsAdapter::SetTextJustify(HorizJust horizontal, VertJust vertical) {
  if (!Ready()) return;
  const int h = static_cast<int>(horizontal), v = static_cast<int>(vertical);
  // Both values are checked before either is stored, so a bad call changes neither.
  if (h < 0 || h > 2 || v < 0 || v > 2) return Fail(grError);
  h_just_ = horizontal;
  v_just_ = vertical;
}

void GraphicsAdapter::SetTextStyle(FontId font, TextDirection direction, int size) {
  if (!Ready()) return;
  const int f = static_cast<int>(font);
  // Numbers outside 0 to 10 are bad font numbers. Those inside the range that cannot be had report
  // grFontNotFound instead.
  if (f < 0 || f > 10) return Fail(grInvalidFontNum);
  // Only horizontal text is offered.
  if (direction != TextDirection::Horizontal || size < 0 || size > 10) return Fail(grError);
  if (font == FontId::Gothic) {
    if (gothic_ == nullptr) return Fail(grFontNotFound);
    // Size n scales the strokes by n/4, so 4 is their natural size. Size 0 leaves the factors of
    // SetUserCharSize in force.
    if (size > 0) {
      user_mult_x_ = user_mult_y_ = size;
      user_div_x_ = user_div_y_ = 4;
    }
  } else if (font != FontId::Default) {
    return Fail(grFontNotFound);  // no font file can be loaded here
  } else {
    char_size_ = std::max(size, 1);
  }
  font_ = font;
}

void GraphicsAdapter::SetUserCharSize(int mult_x, int div_x, int mult_y, int div_y) {
  if (!Ready()) return;
  // The divisors are used as they are in StrokeScaleX and StrokeScaleY, so zero has to be kept out
  // here.
  if (mult_x <= 0 || div_x <= 0 || mult_y <= 0 || div_y <= 0) return Fail(grError);
  user_mult_x_ = mult_x;
  user_div_x_ = div_x;
  user_mult_y_ = mult_y;
  user_div_y_ = div_y;
}

double GraphicsAdapter::StrokeScaleX() const { return static_cast<double>(user_mult_x_) / user_div_x_; }
double GraphicsAdapter::StrokeScaleY() const { return static_cast<double>(user_mult_y_) / user_div_y_; }

// Sums the advances in font units, unscaled. Characters the font lacks add nothing, as
// DrawStrokeText skips them too. The caller must have made sure that gothic_ is set.
double GraphicsAdapter::StrokeWidthUnits(std::string_view text) const {
  double units = 0;
  for (char ch : text)
    if (const StrokeGlyph* g = gothic_->Find(static_cast<std::uint8_t>(ch))) units += g->right - g->left;
  return units;
}

int GraphicsAdapter::TextWidth(std::string_view text) const {
  if (font_ == FontId::Gothic && gothic_ != nullptr) return Nearest(StrokeWidthUnits(text) * StrokeScaleX());
  // Each byte of the text is one cell: "ABC" at size 2 is 8 * 2 * 3 = 48 pixels wide.
  return 8 * char_size_ * static_cast<int>(text.size());
}

int GraphicsAdapter::TextHeight(std::string_view /*text*/) const {
  if (font_ == FontId::Gothic && gothic_ != nullptr)
    return Nearest((gothic_->baseline - gothic_->capTop) * StrokeScaleY());
  return 8 * char_size_;
}

// --- Text runs --------------------------------------------------------------

namespace {

// Per glyph row, a byte 0xFF for each pixel the row sets, the leftmost
// pixel (bit 7) in the lowest byte, as eight pixels read from memory.
constexpr std::array<std::uint64_t, 256> kGlyphRowBytes = [] {
  // Row bits 0xA0 set pixels 0 and 2, which gives 0xFF00FF: the lowest byte for the leftmost pixel
  // and the third byte for pixel 2.
  std::array<std::uint64_t, 256> bytes{};
  for (unsigned bits = 0; bits < 256; ++bits)
    for (unsigned col = 0; col < 8; ++col)
      if ((bits & (0x80u >> col)) != 0) bytes[bits] |= std::uint64_t{0xFF} << (8 * col);
  return bytes;
}();

}  // namespace

// A run is intact while the pixels its glyphs set still have its colour. Pixels between the
// strokes are not looked at, so changing those does not end it. The run must lie wholly on the
// page, since nothing here checks bounds.
bool GraphicsAdapter::RunIntact(const TextRun& run, const std::vector<std::uint8_t>& page) {
  const int n = run.scale;
  // The byte order of the mask table matches memory only on little-endian machines; others, and
  // enlarged text, take the loops further down.
  if (n == 1 && std::endian::native == std::endian::little) {
    // Eight pixels at a time: each set pixel of a glyph row must be in the
    // run's colour.
    const std::uint64_t colour = std::uint64_t{run.colour} * 0x0101010101010101ull;
    for (std::size_t i = 0; i < run.chars.size(); ++i) {
      const Glyph8x8& g = run.chars[i].glyph;
      const std::uint8_t* at = &page[static_cast<std::size_t>(run.top * kWidth + run.x + static_cast<int>(i) * 8)];
      for (int row = 0; row < 8; ++row) {
        std::uint64_t pixels = 0;
        // Copied because the address need not be aligned for a 64-bit read.
        std::memcpy(&pixels, at + row * kWidth, 8);
        // The exclusive or leaves zero bytes where the colour matches, and the mask drops the
        // pixels the glyph does not set.
        if (((pixels ^ colour) & kGlyphRowBytes[g[static_cast<std::size_t>(row)]]) != 0) return false;
      }
    }
    return true;
  }
  for (std::size_t i = 0; i < run.chars.size(); ++i) {
    const Glyph8x8& g = run.chars[i].glyph;
    const int gx = run.x + static_cast<int>(i) * 8 * n;
    for (int row = 0; row < 8; ++row) {
      const auto bits = g[static_cast<std::size_t>(row)];
      if (bits == 0) continue;
      for (int a = 0; a < n; ++a) {
        // Enlarged text shows each glyph bit as a square of n x n pixels, and all of them must
        // have the colour.
        const std::uint8_t* line = &page[static_cast<std::size_t>((run.top + row * n + a) * kWidth + gx)];
        for (int col = 0; col < 8; ++col) {
          if ((bits & (0x80 >> col)) == 0) continue;
          for (int b = 0; b < n; ++b)
            if (line[col * n + b] != run.colour) return false;
        }
      }
    }
  }
  return true;
}

void GraphicsAdapter::KeepRun(TextRun run) {
  if (run.chars.empty()) return;
  auto& runs = runs_[active_];
  // The same text drawn again in the same place is the run already kept.
  for (const KeptRun& kept : runs) {
    const TextRun& r = kept.run;
    // The kept run retains its id, so redrawn text does not look new. If it had been drawn over in
    // between, the stamps left by repainting it make TextRuns compare it again.
    if (r.x == run.x && r.top == run.top && r.scale == run.scale && r.colour == run.colour &&
        r.chars.size() == run.chars.size() &&
        std::equal(r.chars.begin(), r.chars.end(), run.chars.begin(), [](const TextRunChar& p, const TextRunChar& q) {
          return p.glyph == q.glyph && p.code == q.code && p.unicode == q.unicode;
        }))
      return;
  }
  // Text drawn in the colour of what lies around it erases; it shows no
  // characters.
  std::array<int, 16> around{};
  const int n = run.scale;
  const std::uint8_t* page = pages_[active_].data();
  for (std::size_t i = 0; i < run.chars.size(); ++i) {
    const Glyph8x8& g = run.chars[i].glyph;
    const int gx = run.x + static_cast<int>(i) * 8 * n;
    for (int row = 0; row < 8 * n; ++row)
      for (int col = 0; col < 8 * n; ++col)
        if ((g[static_cast<std::size_t>(row / n)] & (0x80 >> (col / n))) == 0)
          ++around[page[(run.top + row) * kWidth + gx + col] & kMaxColour];
  }
  const auto paper = static_cast<int>(std::max_element(around.begin(), around.end()) - around.begin());
  // Palette values are compared, not indices, because two indices may show the same colour. Glyphs
  // that set all their pixels leave nothing to count, and such a run is kept.
  if (around[static_cast<std::size_t>(paper)] > 0 &&
      machine_.PaletteRegister(paper) == machine_.PaletteRegister(run.colour))
    return;
  // Runs drawn over are of no more use; forgetting them keeps the list short.
  constexpr std::size_t kPruneAt = 512;
  if (runs.size() >= kPruneAt) {
    std::erase_if(runs, [&](const KeptRun& r) { return !RunIntact(r.run, pages_[active_]); });
    // If all are still intact the oldest makes way, so the list does not grow past kPruneAt.
    if (runs.size() >= kPruneAt) runs.erase(runs.begin());
  }
  // Ids come from a growing counter, so a new run does not take over the id of a dropped one.
  runs.push_back({std::move(run), ++last_run_id_});
  runs_changed_[static_cast<std::size_t>(active_)] = true;
}

void GraphicsAdapter::DeclareFineArea(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  const Clip clip = ClipBox();
  // The corners are put in order, moved by the viewport origin and cut to the clip box. An area
  // wholly outside comes out with its edges crossed and is ignored.
  PageRect area{std::max(view_.x1 + std::min(x1, x2), clip.x1), std::max(view_.y1 + std::min(y1, y2), clip.y1),
                std::min(view_.x1 + std::max(x1, x2), clip.x2), std::min(view_.y1 + std::max(y1, y2), clip.y2)};
  if (area.x1 > area.x2 || area.y1 > area.y2) return;
  auto& areas = fine_[active_];
  // Declaring the same area again leaves the generation alone, so a caller may repeat it without
  // making the page look changed.
  if (std::find(areas.begin(), areas.end(), area) != areas.end()) return;
  // A page holds a few; drawing that declares one a frame keeps it short.
  constexpr std::size_t kMostAreas = 16;
  // The oldest area goes first once the list is full.
  if (areas.size() == kMostAreas) areas.erase(areas.begin());
  areas.push_back(area);
  Changed();
}

void GraphicsAdapter::DropRunsIn(int x1, int y1, int x2, int y2) {
  // Both rectangles include their edges: an area ending at x = 7 touches one starting at 7 but not
  // one starting at 8.
  std::erase_if(fine_[active_],
                [&](const PageRect& a) { return a.x1 <= x2 && a.x2 >= x1 && a.y1 <= y2 && a.y2 >= y1; });
  // A run goes as a whole even if a single one of its characters is touched. The list is flagged
  // as changed only if something was really removed.
  if (std::erase_if(runs_[active_], [&](const KeptRun& k) {
        const TextRun& r = k.run;
        return r.x <= x2 && r.x + r.Width() - 1 >= x1 && r.top <= y2 && r.top + r.Height() - 1 >= y1;
      }) > 0)
    runs_changed_[static_cast<std::size_t>(active_)] = true;
}

// Looks at whole bands, so drawing beside the run can also give true. That costs one needless
// RunIntact, whereas a missed change would leave stale text standing.
bool GraphicsAdapter::RunDrawnOnSince(int page, const TextRun& run, std::uint64_t since) const {
  const int b0 = std::clamp(run.x, 0, kWidth - 1) / kBandWidthPx;
  const int b1 = std::clamp(run.x + run.Width() - 1, 0, kWidth - 1) / kBandWidthPx;
  const int y0 = std::clamp(run.top, 0, kHeight - 1), y1 = std::clamp(run.top + run.Height() - 1, 0, kHeight - 1);
  const std::uint64_t* drawn = drawn_[static_cast<std::size_t>(page)].data();
  for (int y = y0; y <= y1; ++y)
    for (int b = b0; b <= b1; ++b)
      if (drawn[y * kBands + b] > since) return true;
  return false;
}

const std::vector<TextRun>& GraphicsAdapter::TextRuns(int page) const {
  const int p = page & 1;
  const auto i = static_cast<std::size_t>(p);
  // While the page's generation stands still the earlier answer is returned as it is. The returned
  // reference is to a cache which a later call may rewrite, so callers should not hold it across
  // drawing.
  if (intact_generation_[i] != page_generation_[i]) {
    // Only the runs drawn on since they were looked at are looked at again.
    bool same = !runs_changed_[i];
    for (const KeptRun& k : runs_[i]) {
      // checked is the page generation at the last comparison, and 0 means not compared yet.
      // Without a newer stamp the earlier verdict still holds.
      if (k.checked != 0 && !RunDrawnOnSince(p, k.run, k.checked)) continue;
      const bool intact = RunIntact(k.run, pages_[i]);
      // The list has to be rebuilt when a run is new or its verdict flipped, in either direction:
      // text drawn over and then redrawn becomes intact again.
      if (k.checked == 0 || intact != k.intact) same = false;
      k.intact = intact;
      k.checked = page_generation_[i];
    }
    if (!same) {
      // Copied over the runs held before, whose characters' room serves
      // again.
      // Runs are never changed once kept: one already in its place stays.
      auto& intact = intact_runs_[i];
      auto& ids = intact_ids_[i];
      std::size_t n = 0;
      for (const KeptRun& k : runs_[i]) {
        if (!k.intact) continue;
        if (n < intact.size()) {
          // Equal ids mean equal runs, so copying is saved for places whose run differs.
          if (ids[n] != k.id) {
            intact[n] = k.run;
            ids[n] = k.id;
          }
        } else {
          intact.push_back(k.run);
          ids.push_back(k.id);
        }
        ++n;
      }
      // Cuts off what is left of a longer earlier list, keeping the runs and their ids the same
      // length.
      intact.resize(n);
      ids.resize(n);
    }
    runs_changed_[i] = false;
    intact_generation_[i] = page_generation_[i];
  }
  return intact_runs_[i];
}

const std::vector<std::uint64_t>& GraphicsAdapter::TextRunIds(int page) const {
  // Called for its refresh of the cache, so that each id stands at the index of its run in
  // TextRuns.
  TextRuns(page);
  return intact_ids_[static_cast<std::size_t>(page & 1)];
}

void GraphicsAdapter::DrawBitmapText(int left, int top, std::string_view text, const Clip& clip) {
  const auto& font = BitmapFont8x8();
  const int n = char_size_;
  // Characters wholly inside the clip box are kept as runs; one cut by it
  // ends a run.
  TextRun run;
  auto keep = [&] {
    // Runs as soon as a cut character follows, and after the last one. By then the pixels of the
    // collected characters are on the page, where KeepRun needs them.
    if (!run.chars.empty()) KeepRun(std::move(run));
    run = TextRun{};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph8x8& g = font[static_cast<std::uint8_t>(text[i])];
    const int gx = left + static_cast<int>(i) * 8 * n;
    // Checked for each character, so text reaching over both edges still keeps its visible middle
    // as a run.
    const bool whole = gx >= clip.x1 && gx + 8 * n - 1 <= clip.x2 && top >= clip.y1 && top + 8 * n - 1 <= clip.y2;
    if (whole) {
      if (run.chars.empty()) {
        run.x = gx;
        run.top = top;
        run.scale = n;
        run.colour = static_cast<std::uint8_t>(colour_);
      }
      run.chars.push_back({g, static_cast<std::uint8_t>(text[i]), 0});
    } else {
      keep();
    }
    // Past the right edge nothing more can show. The run was closed just above, since such a
    // character is not whole.
    if (gx > clip.x2) break;
    // Wholly left of the box: nothing to plot, but later characters may still come into view.
    if (gx + 8 * n <= clip.x1) continue;
    for (int row = 0; row < 8; ++row) {
      if (g[static_cast<std::size_t>(row)] == 0) continue;
      for (int col = 0; col < 8; ++col) {
        if ((g[static_cast<std::size_t>(row)] & (0x80 >> col)) == 0) continue;
        for (int a = 0; a < n; ++a)
          for (int b = 0; b < n; ++b) Plot(gx + col * n + b, top + row * n + a, colour_, clip);
      }
    }
  }
  keep();
}

// The pen moves in font units, and scaling and rounding are done per point, so rounding errors do
// not add up along the text. Needs gothic_ to be set.
void GraphicsAdapter::DrawStrokeText(double left, double baseline, std::string_view text, const Clip& clip) {
  const double kx = StrokeScaleX(), ky = StrokeScaleY();
  double pen = 0;
  for (char ch : text) {
    const StrokeGlyph* g = gothic_->Find(static_cast<std::uint8_t>(ch));
    if (g == nullptr) continue;
    bool down = false;
    int px = 0, py = 0;
    for (std::size_t k = 0; k < g->count; ++k) {
      const StrokePoint& p = gothic_->points[g->first + k];
      // The marker lifts the pen and is not a point itself; the next point starts a new stroke.
      if (p.x == kPenUp) {
        down = false;
        continue;
      }
      const int x = Nearest(left + (pen + p.x - g->left) * kx);
      const int y = Nearest(baseline + (p.y - gothic_->baseline) * ky);
      // Strokes are always solid and of normal width, whatever SetLineStyle chose. The first point
      // of a stroke is plotted alone, so a stroke of one point shows as a dot.
      if (down)
        DrawLine(px, py, x, y, 0xFFFF, kNormWidth, colour_, clip);
      else
        Plot(x, y, colour_, clip);
      px = x;
      py = y;
      down = true;
    }
    pen += g->right - g->left;
  }
}

void GraphicsAdapter::OutTextXY(int x, int y, std::string_view text) {
  if (!Ready()) return;
  const int sx = view_.x1 + x, sy = view_.y1 + y;
  const Clip clip = ClipBox();
  if (font_ == FontId::Gothic && gothic_ != nullptr) {
    const double w = StrokeWidthUnits(text) * StrokeScaleX();
    const double h = (gothic_->baseline - gothic_->capTop) * StrokeScaleY();
    // Position is worked out in floating point and rounded only at each stroke point, unlike the
    // whole pixels of the bitmap font below.
    const double left = h_just_ == HorizJust::Left ? sx : h_just_ == HorizJust::Centre ? sx - w / 2 : sx - w;
    // DrawStrokeText wants the baseline, so top-justified text is moved down by its height, while
    // bottom-justified text stands on sy itself.
    const double base = v_just_ == VertJust::Bottom ? sy : v_just_ == VertJust::Centre ? sy + h / 2 : sy + h;
    DrawStrokeText(left, base, text, clip);
  } else {
    const int w = TextWidth(text), h = 8 * char_size_;
    // The plus one puts the last pixel column on sx: text 24 wide at sx = 100 starts at 77 and
    // ends at 100. Bottom justification does the same for rows.
    const int left = h_just_ == HorizJust::Left ? sx : h_just_ == HorizJust::Centre ? sx - w / 2 : sx - w + 1;
    const int top = v_just_ == VertJust::Top ? sy : v_just_ == VertJust::Centre ? sy - h / 2 : sy - h + 1;
    DrawBitmapText(left, top, text, clip);
  }
  Changed();
}

}  // namespace pc
