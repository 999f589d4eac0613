/*
 * Opens and closes the graphics pages of the tutorial and supplies the small shapes its figures
 * are built from. Screens are composed on page 1 and made visible when complete, so the user
 * doesn't see them being built. OpenLessonFrame and CloseLessonFrame form a pair around a lesson,
 * the first saving text rows that the second restores. The shapes take angles counter-clockwise
 * and subtract the vertical part, because screen y grows downwards.
 */
#include "tutor/graphics_setup.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "tutor/pictures.h"
#include "ui/exit.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace tutor {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr std::size_t kMaxTitle = 30;

// The maker's heading, in the Gothic font beside the logo.
constexpr std::array<std::string_view, 3> kHeading = {"The Deziv", "Orbit Mechanics", "Workshop"};

// The credits block in the 8 x 8 font: four lines, then the address.
struct CreditLine {
  int y;
  std::string_view text;
};
constexpr std::array<CreditLine, 9> kCredits = {{
    {240, "A Tutorial on the Fundamentals of Orbits"},
    {250, "Ellipses - Coordinate Systems - Vectors - Orbital Elements"},
    {260, "with the Deziv Graphic Orbit Simulation"},
    {280, "Hit Any Key to Continue..."},
    {295, "Questions and Comments are Welcome at:"},
    {305, "The Deziv Orbit Mechanics Workshop"},
    {315, "Building 7, Room 101"},
    {325, "1 Perigee Way"},
    {335, "Apogee Springs 00000"},
}};

}  // namespace

int Nearest(double v) { return static_cast<int>(std::round(v)); }

void WaitForAnyKey() { ui::ReadKey(); }

void ShowTitleScreen(std::string_view title) {
  title = title.substr(0, std::min(title.size(), kMaxTitle));
  if (!OpenGraphics()) return;
  pc::GraphicsAdapter& g = Graphics();
  g.SetActivePage(1);
  g.SetBkColor(ui::page_role::TitleBackground);
  g.ClearDevice();
  // A negative result means the font could not be registered, and the program ends with code 1
  // instead of drawing the heading without it.
  if (g.RegisterBGIfont(pc::BuiltInGothicFont()) < 0) ui::Halt(1);

  g.SetColor(ui::page_role::Frame);
  g.Rectangle(0, 0, 639, 349);
  g.Rectangle(1, 1, 638, 348);
  g.PutImage(10, 2, LogoPicture(), pc::PutOp::Copy);

  g.SetTextStyle(pc::FontId::Gothic, pc::TextDirection::Horizontal, 4);
  g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Centre);
  for (std::size_t i = 0; i < kHeading.size(); ++i) g.OutTextXY(400, 30 + 30 * static_cast<int>(i), kHeading[i]);
  // The numbers are two ratios, width and height: 1/2 shrinks this one line, and 1/1 below
  // restores the size for the title.
  g.SetUserCharSize(1, 2, 1, 2);
  g.OutTextXY(400, 120, "- presents -");
  g.SetUserCharSize(1, 1, 1, 1);
  g.OutTextXY(400, 150, title);

  g.SetColor(ui::page_role::Credits);
  g.SetTextStyle(pc::FontId::Default, pc::TextDirection::Horizontal, 1);
  for (const CreditLine& line : kCredits) g.OutTextXY(320, line.y, line.text);

  g.SetVisualPage(1);
  WaitForAnyKey();
  g.SetActivePage(0);
  g.SetVisualPage(0);
  g.CloseGraph();
}

bool OpenLessonFrame() {
  // Saved before graphics replaces the text screen. The matching restore is either in the failure
  // branch below or in CloseLessonFrame.
  ui::SaveRows(1, 5);
  if (!OpenGraphics()) {
    ui::RestoreRows(1);
    return false;
  }
  pc::GraphicsAdapter& g = Graphics();
  g.SetActivePage(1);
  g.ClearDevice();
  g.SetColor(ui::page_role::Frame);
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kThickWidth);
  g.Rectangle(0, 0, 639, 349);
  g.Line(2, 200, 637, 200);
  g.SetFillStyle(pc::FillPattern::Solid, ui::page_role::FigurePanel);
  // The fill spreads until it meets the frame colour, so the outline and the dividing line must be
  // drawn first and without gaps. The start points (3, 3) and (3, 203) lie just clear of the thick
  // lines, one in each panel.
  g.FloodFill(3, 3, ui::page_role::Frame);
  g.SetFillStyle(pc::FillPattern::Solid, ui::page_role::TextPanel);
  g.FloodFill(3, 203, ui::page_role::Frame);
  // Back to thin lines, since the figures drawn later rely on the normal width.
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
  g.SetVisualPage(1);
  return true;
}

void CloseLessonFrame() {
  pc::GraphicsAdapter& g = Graphics();
  g.SetVisualPage(0);
  g.CloseGraph();
  ui::SetPaletteRegister(7, 62);
  ui::SelectTextPage(0);
  ui::ClearWindow();
  // Comes after the clearing, which would otherwise wipe the restored rows.
  ui::RestoreRows(1);
}

void DrawRay(int x, int y, int length, double angle) {
  const double t = angle * kDeg;
  Graphics().Line(x, y, x + Nearest(std::cos(t) * length), y - Nearest(std::sin(t) * length));
}

void DrawArrowHead(int x, int y, double angle) {
  // The first barb points 135 degrees from the arrow's direction. Swapping and negating its
  // offsets turns it another 90 degrees, to 225, so the two lie evenly about the shaft. For angle
  // 0, dx = -3 and dy = 3, and the barbs end at (x - 3, y - 3) and (x - 3, y + 3).
  const double t = (angle + 135) * kDeg;
  const int dx = Nearest(std::cos(t) * 4), dy = Nearest(std::sin(t) * 4);
  pc::GraphicsAdapter& g = Graphics();
  g.Line(x, y, x + dx, y - dy);
  g.Line(x, y, x - dy, y - dx);
}

void PlotCrossMark(int x, int y, int colour) {
  pc::GraphicsAdapter& g = Graphics();
  g.PutPixel(x, y, colour);
  g.PutPixel(x - 1, y, colour);
  g.PutPixel(x + 1, y, colour);
  g.PutPixel(x, y - 1, colour);
  g.PutPixel(x, y + 1, colour);
}

void PlotSquareMark(int x, int y, int colour) {
  pc::GraphicsAdapter& g = Graphics();
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) g.PutPixel(x + dx, y + dy, colour);
}

void PlotNuGlyph(int x, int y, int colour) {
  // The glyph's pixels one by one, as the adapter's glyph operation plots
  // them (bit 0 of a row is its leftmost pixel here, bit 7 there), so that
  // a terminal without pictures can show the letter itself.
  pc::Glyph8x8 glyph{};
  for (int d = 0; d < 8; ++d) {
    for (int i = 0; i < 8; ++i) {
      if (NuGlyph[static_cast<std::size_t>(d)] & (1u << i))
        glyph[static_cast<std::size_t>(d)] |= static_cast<std::uint8_t>(0x80 >> i);
    }
  }
  Graphics().PutGlyph(x, y - 7, glyph, colour, U'\u03BD');
}

}  // namespace tutor
