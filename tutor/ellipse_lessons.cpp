/*
 * Draws a dimensioned ellipse from a semi-major axis and an eccentricity, and runs the menu of
 * four lessons around it. RunEllipseLessons opens the frame, draws the fixed parts and dispatches
 * on the bar's hotkey. A lesson writes its text, lets a variation loop step one value and redraw
 * the figure, then erases the text by writing it again in the background colour. The drawing code
 * shares the adapter's colour, justification and viewport, so a routine sets what it needs before
 * it writes, and the figure code puts the full-screen viewport back when it ends.
 */
#include "tutor/ellipse_lessons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "pc/graphics.h"
#include "tutor/graphics_setup.h"
#include "ui/boxes.h"
#include "ui/graphics_bar.h"
#include "ui/screen.h"

namespace tutor {
namespace {

// Colours of the lesson screen.
constexpr int kWhite = 15, kCyan = 3, kLightGrey = 7, kBlue = 1, kRed = 4, kLightRed = 12, kLightCyan = 11,
              kYellow = 14;

// The figure's viewport on the screen, and the figure's centre in it.
constexpr int kFigureLeft = 2, kFigureTop = 2, kFigureRight = 320, kFigureBottom = 198;
constexpr int kCentreX = 160, kPlanetFocusX = 200, kCentreY = 100;
// The radii differ so that the disc looks round on non-square pixels: 45 * 7750 / 10000 is 34.9,
// or 35. The horizontal radius must stay below kRadiiLessonA, otherwise the ellipse would cut the
// planet at perigee.
constexpr int kPlanetRadiusX = 45, kPlanetRadiusY = 35;

// The ellipse bar: labels on text row 16, summary on row 15.
constexpr int kBarRow = 16, kSummaryRow = 15, kBarFirstColumn = 2;
// The yellow line between the bar and the lesson text.
constexpr int kBarLineY = 230;

// The standard figure, to which every lesson's values return.
constexpr int kStandardA = 98;
constexpr double kStandardE = 0.5;
constexpr int kRadiiLessonA = 50;

// x and y are full-screen pixels. Which edge of the text y refers to depends on the justification
// in force when the line is written.
struct TextLine {
  int x, y;
  std::string_view text;
};

// Superscripts and subscripts are lines of their own, 4 pixels above or below their base line.
// Leading and inner blanks put them beside the right letter, so an edit to a base line must be
// matched by the same shift in its partner.
constexpr TextLine kEquations[] = {
    {400, 60, "a  = c  + b"},   {400, 56, " 2    2    2"},    {400, 80, "e = c/a"}, {400, 100, "p = a*(1 - e )"},
    {400, 96, "            2"}, {400, 120, "r  = a*(1 - e)"}, {400, 124, " p"},     {400, 140, "r  = a*(1 + e)"},
    {400, 144, " a"},
};

// The explanations of the four lessons (x 16) and their prompt lines.
constexpr TextLine kSemiMajorAxisText[] = {
    {16, 248, "\"a\" is the Semi-Major Axis.  It sets the size of the ellipse.  It is"},
    {16, 258, "    the longest axis.  For orbits, \"a\" is directly related to Energy."},
    {16, 273, "Related Parameters - See above Equations..."},
    {16, 283, "   b - Semi-Minor Axis"},
    {16, 293, "   c - Distance from the center of the ellipse to either focii."},
    {16, 303, "   p - Semi-Latus Rectum"},
    {16, 313, "   r , r  - Radius to Perigee and Radius to Apogee"},
    {16, 317, "    p   a"},
};
constexpr TextLine kEccentricityText[] = {
    {16, 248, "\"e\" is the Eccentricity parameter of the ellipse.  It defines the"},
    {16, 258, "    shape of the ellipse.  e can vary between zero and one. As e "},
    {16, 268, "    increases, the ellipse flattens. e = 0 makes a circle."},
    {16, 283, "Related Parameters - See above Equations..."},
    {16, 293, "   a - The Semi-Major Axis."},
    {16, 303, "   c - Distance from the center of the ellipse to either focii."},
    {16, 313, "   p - Semi-Latus Rectum"},
    {16, 323, "   r , r  - Radius to Perigee and Radius to Apogee"},
    {16, 327, "    p   a"},
};
constexpr TextLine kSemiLatusRectumText[] = {
    {16, 248, "\"p\" is the Semi-Latus Rectum.  It defines the distance from a focus"},
    {16, 258, "    to the closest point on the ellipse that is perpendicular to the"},
    {16, 268, "    major axis.  For orbits, p is related to angular momentum."},
    {16, 283, "Related Parameters - See above Equations..."},
    {16, 293, "   a - The Semi-Major Axis."},
    {16, 303, "   e - Eccentricity"},
};
constexpr TextLine kRadiiText[] = {
    {16, 248, "Two important distance parameters are r  - radius to perigee "},
    {16, 251, "                                       p"},
    {16, 258, "   and r  - radius to apogee."},
    {16, 261, "        a"},
    {16, 271, "r  is the shortest distance from the primary focus to the ellipse."},
    {16, 274, " p"},
    {16, 281, "   For Earth orbits, r  must be larger than the radius of the Earth."},
    {16, 284, "                      p"},
    {16, 294, "r  is the farthest distance from the primary focus to the ellipse."},
    {16, 297, " a"},
    {16, 309, "Related Parameters - See above Equations..."},
    {16, 319, "   a - The Semi-Major Axis."},
    {16, 329, "   e - Eccentricity."},
};
constexpr TextLine kPlayPrompt{200, 345, "Use Up/Down Arrow Keys to Play"};
constexpr TextLine kNothingToPlayPrompt{68, 345, "Sorry... Nothing to Play with.  Hit Any Key to Continue."};

// The prompts of the variations, centred on x 480 in the upper panel.
constexpr TextLine kVaryEccentricityPrompt[] = {
    {480, 180, "Vary e Using Up/Down Arrow Keys"},
    {480, 192, "Hit <Home> to Quit"},
};
constexpr TextLine kVarySemiMajorAxisPrompt[] = {
    {480, 180, "Vary a Using Up/Down Arrow Keys"},
    {480, 192, "Hit <Home> to Quit"},
};
constexpr TextLine kVaryShapePrompt[] = {
    {480, 164, "Vary Shape Using Up/Down Arrow Keys"},
    {480, 174, "Hit <Home> to Quit"},
    {480, 186, "Notice r  is Constant so"},
    {480, 189, "        p               "},
    {480, 197, "not to intersect Planet"},
};

// Uses whatever colour, justification, text style and viewport are in force; the callers set them
// first.
void WriteLines(std::span<const TextLine> lines) {
  pc::GraphicsAdapter& g = Graphics();
  for (const TextLine& line : lines) g.OutTextXY(line.x, line.y, line.text);
}

// A variation's prompt in the given colour and vertical justification.
void WritePrompt(std::span<const TextLine> lines, int colour, pc::VertJust vertical) {
  pc::GraphicsAdapter& g = Graphics();
  // Set on each call because DrawEllipseFigure leaves white and centred text behind. The erasing
  // call must pass the same vertical justification as the drawing call, or the grey text would
  // miss the red pixels.
  g.SetColor(colour);
  g.SetTextJustify(pc::HorizJust::Centre, vertical);
  WriteLines(lines);
}

// A lesson's explanation and prompt line in the lower panel. Drawn once in
// its colours and once more in the panel's blue, which erases it.
void WriteLessonText(std::span<const TextLine> text, const TextLine& prompt, int textColour, int promptColour) {
  pc::GraphicsAdapter& g = Graphics();
  g.SetColor(textColour);
  // Viewport, justification and style are set again for the erasing pass too, since the variation
  // in between changes the justification; only identical settings make the second pass cover the
  // first.
  g.SetViewPort(0, 0, pc::GraphicsAdapter::kWidth - 1, pc::GraphicsAdapter::kHeight - 1, true);
  g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Bottom);
  g.SetTextStyle(pc::FontId::Default, pc::TextDirection::Horizontal, 1);
  WriteLines(text);
  g.SetColor(promptColour);
  g.OutTextXY(prompt.x, prompt.y, prompt.text);
}
void ShowLessonText(std::span<const TextLine> text, const TextLine& prompt) {
  WriteLessonText(text, prompt, kLightCyan, kLightRed);
}
void EraseLessonText(std::span<const TextLine> text, const TextLine& prompt) {
  WriteLessonText(text, prompt, kBlue, kBlue);
}

// Waits for Up, Down or Home; every other key is ignored.
ui::KeyCode ReadVariationKey() {
  // Because only these three keys get out, a caller that has ruled out Home can take any key other
  // than Up as Down.
  for (;;) {
    const ui::KeyCode key = ui::ReadKey();
    if (key == ui::kc::kUp || key == ui::kc::kDown || key == ui::kc::kHome) return key;
  }
}

void FillEllipseBar(ui::CommandBar& bar) {
  // RunEllipseLessons switches on A, E, P, R and Q, the letters in angle brackets here, so a label
  // and its case must change together. Quit has to stay last, because the selection moves on by
  // one after a lesson.
  ui::BuildCommandBar(
      bar, kBarRow, kBarFirstColumn, {"All_about <a>", "All_about <e>", "All_about <p>", "All_about <r>", "<Q>uit"},
      {"Learn about Semi-major Axis - a", "Learn about Eccentricity - e", "Learn about Semi-Latus Rectum - p",
       "Learn about Radii of Perigee and Apogee", "Quit and Return to Last Menu"});
}

}  // namespace

// Works out every coordinate before anything is drawn. For a = 98, e = 0.5 and a ratio of 7750 to
// 10000 without the planet: c = 49, b = 65, p = 57, xc = 160, left = 62, right = 258, top = 35,
// bottom = 165, focus = 209 and m = 73.
EllipseGeometry EllipseFigureGeometry(int a, double e, bool withPlanet, int xasp, int yasp) {
  EllipseGeometry f;
  f.c = Nearest(a * e);
  // An eccentricity of one or more has no semi-minor axis; it is drawn flat
  // rather than taking the root of a negative number.
  const int minorSquared = std::max(0, a * a - f.c * f.c);
  // The root is rounded first and then scaled in integers, which drops the fraction: 84.87 becomes
  // 85, and 85 * 7750 / 10000 gives 65. Multiplying before dividing matters, as 7750 / 10000 alone
  // would be 0.
  f.b = Nearest(std::sqrt(static_cast<double>(minorSquared))) * xasp / yasp;
  f.p = Nearest(a * (1 - e * e)) * xasp / yasp;
  // With the planet the centre moves left by c, which pins the right-hand focus at x 200. Without
  // it the centre is fixed and the foci move.
  f.xc = withPlanet ? kPlanetFocusX - f.c : kCentreX;
  f.cy = kCentreY;
  f.left = f.xc - a;
  f.right = f.xc + a;
  f.top = f.cy - f.b;
  f.bottom = f.cy + f.b;
  f.focus = f.xc + f.c;
  // Serves both radius labels: left + m is the middle of the stretch from left to focus, and xc +
  // m the middle of that from focus to right. In the example above these are 135 and 233.
  f.m = (f.c + a) / 2;
  return f;
}

std::string EccentricityLabel(double e) {
  // Two decimals, rounded half away from zero like every other figure
  // number; a sum of steps that should be zero reads 0.00, not -0.00.
  const int hundredths = Nearest(e * 100);
  // The sign is printed apart from the digits because -5 / 100 is 0 in integers and would lose it.
  // For e = 0.95 the value is 95, split into 0 and 95.
  const int whole = std::abs(hundredths);
  char text[32];
  std::snprintf(text, sizeof text, "e = %s%d.%02d", hundredths < 0 ? "-" : "", whole / 100, whole % 100);
  return text;
}

// All coordinates up to the last call are relative to the figure viewport. The clearing wipes the
// previous figure but not the equations and prompts, which lie to the right of it.
void DrawEllipseFigure(int a, double e, bool withPlanet) {
  pc::GraphicsAdapter& g = Graphics();
  int xasp = 0, yasp = 0;
  g.GetAspectRatio(xasp, yasp);
  const EllipseGeometry f = EllipseFigureGeometry(a, e, withPlanet, xasp, yasp);
  const int xc = f.xc, cy = f.cy, c = f.c, p = f.p, m = f.m;
  const int L = f.left, R = f.right, T = f.top, B = f.bottom, F = f.focus;

  g.SetViewPort(kFigureLeft, kFigureTop, kFigureRight, kFigureBottom, true);
  g.SetColor(kWhite);
  g.SetBkColor(kLightGrey);
  g.ClearViewPort();
  g.Ellipse(xc, cy, 0, 360, a, f.b);

  if (withPlanet) {
    g.SetColor(kCyan);
    g.SetFillStyle(pc::FillPattern::Solid, kCyan);
    // The disc comes before the focus mark, the dashed lines and the label, which would otherwise
    // be painted over.
    g.FillEllipse(F, cy, kPlanetRadiusX, kPlanetRadiusY);
    g.SetColor(kWhite);
  }

  // Major axis, below the ellipse.
  g.Line(L, B + 5, L, B + 15);
  g.Line(R, B + 5, R, B + 15);
  // Each dimension line is drawn in two parts that leave a gap for its label, here 20 pixels to
  // either side of the centre.
  g.Line(L, B + 10, xc - 20, B + 10);
  DrawArrowHead(L, B + 10, 180);
  g.Line(xc + 20, B + 10, R, B + 10);
  DrawArrowHead(R, B + 10, 0);
  g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Centre);
  g.OutTextXY(xc, B + 10, "2a");

  // Minor axis, left of the ellipse.
  g.Line(L - 15, T, L - 5, T);
  g.Line(L - 15, B, L - 5, B);
  g.Line(L - 10, T, L - 10, cy - 10);
  DrawArrowHead(L - 10, T, 90);
  g.Line(L - 10, cy + 10, L - 10, B);
  DrawArrowHead(L - 10, B, 270);
  g.OutTextXY(L - 10, cy, "2b");

  // The foci and the distance between them.
  PlotCrossMark(xc - c, cy, kWhite);
  PlotCrossMark(xc + c, cy, kWhite);
  g.Line(xc - c, cy + 15, xc - c, cy + 5);
  g.Line(xc + c, cy + 15, xc + c, cy + 5);
  g.Line(xc - c, cy + 10, xc - 20, cy + 10);
  DrawArrowHead(xc - c, cy + 10, 180);
  g.Line(xc + 20, cy + 10, xc + c, cy + 10);
  DrawArrowHead(xc + c, cy + 10, 0);
  g.OutTextXY(xc, cy + 10, "2c");

  // With the planet the label follows the focus, which stays at x 200. The centre can leave the
  // viewport: at e = 0.9 and a = 500 it is at 200 - 450 = -250.
  g.OutTextXY(withPlanet ? F : xc, cy - 15, EccentricityLabel(e));

  // Semi-latus rectum, right of the ellipse.
  g.Line(R + 5, cy, R + 15, cy);
  g.SetLineStyle(pc::LineStyle::Dashed, 0, pc::kNormWidth);
  // The point (F, cy - p) is where the ellipse passes above the focus. The dashed lines carry that
  // height over to the solid dimension on the right, so the solid style must be back before that
  // is drawn.
  g.Line(F, cy - p, R, cy - p);
  g.Line(F, cy, F, cy - p);
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
  g.Line(R + 5, cy - p, R + 15, cy - p);
  g.Line(R + 10, cy, R + 10, cy - p / 2 + 5);
  DrawArrowHead(R + 10, cy, 270);
  g.Line(R + 10, cy - p, R + 10, cy - p / 2 - 5);
  DrawArrowHead(R + 10, cy - p, 90);
  g.OutTextXY(R + 10, cy - p / 2, "p");

  // Radii of apogee (L to F) and perigee (F to R), above the ellipse.
  g.Line(L, T - 15, L, T - 5);
  g.Line(F, T - 15, F, T - 5);
  g.Line(R, T - 15, R, T - 5);
  g.Line(L, T - 10, L + m - 10, T - 10);
  DrawArrowHead(L, T - 10, 180);
  g.Line(F, T - 10, L + m + 10, T - 10);
  // Two heads meet at the focus because the apogee and the perigee dimension both end there.
  DrawArrowHead(F, T - 10, 0);
  DrawArrowHead(F, T - 10, 180);
  g.Line(F, T - 10, xc + m - 10, T - 10);
  g.Line(R, T - 10, xc + m + 10, T - 10);
  DrawArrowHead(R, T - 10, 0);
  g.OutTextXY(L + m - 4, T - 10, "r");
  // The subscript is a second string, one 8-pixel character to the right of the r and 4 pixels
  // lower.
  g.OutTextXY(L + m + 4, T - 6, "a");
  g.OutTextXY(xc + m - 4, T - 10, "r");
  g.OutTextXY(xc + m + 4, T - 6, "p");

  // Later text uses screen coordinates; left in the figure viewport it would be shifted and
  // clipped.
  g.SetViewPort(0, 0, pc::GraphicsAdapter::kWidth - 1, pc::GraphicsAdapter::kHeight - 1, true);
}

void DrawEllipseEquations() {
  pc::GraphicsAdapter& g = Graphics();
  g.SetTextStyle(pc::FontId::Default, pc::TextDirection::Horizontal, 1);
  g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Bottom);
  WriteLines(kEquations);
}

bool StepEccentricity(double& e, bool up) {
  // The bounds lie between steps, so the rounding error of repeated additions can't add or lose a
  // step. From 0.5 the value runs up to 0.95 and down to about 0.
  if (up && e < 0.94) {
    e += 0.05;
    return true;
  }
  if (!up && e > 0.04) {
    e -= 0.05;
    return true;
  }
  return false;
}

bool StepSemiMajorAxis(int& a, bool up) {
  // The bound is tested before the step, so the value can pass it: from 98 it climbs through 148
  // to 158, and falls through 18 to 8.
  if (up && a < 150) {
    a += 10;
    return true;
  }
  if (!up && a > 10) {
    a -= 10;
    return true;
  }
  return false;
}

bool StepShapeEccentricity(double& e, bool up) {
  // Starting from 0, nine steps lead to about 0.9, where the test fails. Staying below 1 keeps the
  // division in SemiMajorAxisForPerigee valid.
  if (up && e < 0.89) {
    e += 0.1;
    return true;
  }
  if (!up && e > 0.09) {
    e -= 0.1;
    return true;
  }
  return false;
}

int SemiMajorAxisForPerigee(double rp, double e) { return Nearest(rp / (1 - e)); }

void VaryEccentricity(int a, double& e) {
  WritePrompt(kVaryEccentricityPrompt, kRed, pc::VertJust::Centre);
  for (ui::KeyCode key = ReadVariationKey(); key != ui::kc::kHome; key = ReadVariationKey()) {
    // A key refused at a bound changes nothing, so the figure isn't cleared and drawn again for
    // it.
    if (StepEccentricity(e, key == ui::kc::kUp)) DrawEllipseFigure(a, e, false);
  }
  WritePrompt(kVaryEccentricityPrompt, kLightGrey, pc::VertJust::Centre);
}

void VarySemiMajorAxis(int& a, double e) {
  WritePrompt(kVarySemiMajorAxisPrompt, kRed, pc::VertJust::Centre);
  for (ui::KeyCode key = ReadVariationKey(); key != ui::kc::kHome; key = ReadVariationKey()) {
    if (StepSemiMajorAxis(a, key == ui::kc::kUp)) DrawEllipseFigure(a, e, false);
  }
  WritePrompt(kVarySemiMajorAxisPrompt, kLightGrey, pc::VertJust::Centre);
}

void VaryShape(int a, double& e) {
  // Kept apart because a is overwritten in the loop. Deriving the next a from the last one would
  // make the perigee distance grow with each step.
  const double rp = a;
  e = 0;
  DrawEllipseFigure(a, 0, true);
  WritePrompt(kVaryShapePrompt, kRed, pc::VertJust::Bottom);
  for (ui::KeyCode key = ReadVariationKey(); key != ui::kc::kHome; key = ReadVariationKey()) {
    if (StepShapeEccentricity(e, key == ui::kc::kUp)) {
      a = SemiMajorAxisForPerigee(rp, e);
      // The right-hand end stays in place as the shape changes: for e = 0.5, a = 100 and c = 50 it
      // is 200 - 50 + 100 = 250, as it was for the circle.
      DrawEllipseFigure(a, e, true);
    }
  }
  WritePrompt(kVaryShapePrompt, kLightGrey, pc::VertJust::Bottom);
}

void AllAboutSemiMajorAxis() {
  ShowLessonText(kSemiMajorAxisText, kPlayPrompt);
  // A local copy, so the user's changes end with the lesson and the next run counts from 98 again.
  int a = kStandardA;
  VarySemiMajorAxis(a, kStandardE);
  EraseLessonText(kSemiMajorAxisText, kPlayPrompt);
}

void AllAboutEccentricity() {
  ShowLessonText(kEccentricityText, kPlayPrompt);
  double e = kStandardE;
  VaryEccentricity(kStandardA, e);
  EraseLessonText(kEccentricityText, kPlayPrompt);
}

void AllAboutSemiLatusRectum() {
  ShowLessonText(kSemiLatusRectumText, kNothingToPlayPrompt);
  WaitForAnyKey();
  EraseLessonText(kSemiLatusRectumText, kNothingToPlayPrompt);
}

void AllAboutRadii() {
  ShowLessonText(kRadiiText, kPlayPrompt);
  double e = 0;
  VaryShape(kRadiiLessonA, e);
  e = kStandardE;
  // VaryShape ends with the planet and its own shape on screen, which the other lessons don't use,
  // so the standard figure is put back here.
  DrawEllipseFigure(kStandardA, e, false);
  EraseLessonText(kRadiiText, kPlayPrompt);
}

void RunEllipseLessons() {
  // On failure the frame has already undone its own work, so CloseLessonFrame must not be called.
  if (!OpenLessonFrame()) return;
  pc::GraphicsAdapter& g = Graphics();
  // Written in the colour OpenLessonFrame leaves current; a colour change placed before this call
  // would recolour the equations.
  DrawEllipseEquations();
  g.SetColor(kYellow);
  g.Line(2, kBarLineY, 637, kBarLineY);
  DrawEllipseFigure(kStandardA, kStandardE, false);

  ui::CommandBar bar;
  FillEllipseBar(bar);
  ui::DrawGraphicsCommandBar(bar);
  std::int16_t selection = 1;
  for (;;) {
    ui::RunGraphicsCommandBar(bar, kSummaryRow, selection);
    const char hotkey = bar.Hotkey(selection);
    // Leaves the loop before the selection is advanced, so the selection can't run past the last
    // entry.
    if (hotkey == 'Q') break;
    switch (hotkey) {
      case 'A':
        AllAboutSemiMajorAxis();
        break;
      case 'E':
        AllAboutEccentricity();
        break;
      case 'P':
        AllAboutSemiLatusRectum();
        break;
      case 'R':
        AllAboutRadii();
        break;
      default:
        // An unknown hotkey returns to the bar without moving the selection.
        continue;
    }
    // Offers the next lesson after the one just finished. After the fourth entry this gives 5,
    // which is Quit.
    selection = static_cast<std::int16_t>(selection + 1);
  }

  g.SetColor(kBlue);
  g.Line(2, kBarLineY, 637, kBarLineY);
  CloseLessonFrame();
}

}  // namespace tutor
