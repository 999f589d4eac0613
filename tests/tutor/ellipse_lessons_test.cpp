#include "tutor/ellipse_lessons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/table.h"
#include "tests/tutor/graphics_fixture.h"
#include "tutor/graphics_setup.h"
#include "ui/saved.h"

using testing_support::Shot;
using testing_support::TextAt;
using testing_support::TutorGraphicsFixture;
namespace key = pc::key;

namespace {

// The figure viewport starts at screen pixel (2, 2).
constexpr int kVx = 2, kVy = 2;

std::uint16_t K(char c) { return key::CharWord(static_cast<unsigned char>(c)); }

struct EllipseLessons : TutorGraphicsFixture {
  // The lesson screen as RunEllipseLessons draws it before its bar: the
  // frame, the relations, the yellow line and the standard figure.
  void OpenScreen() {
    ASSERT_TRUE(tutor::OpenLessonFrame());
    tutor::DrawEllipseEquations();
    tutor::Graphics().SetColor(14);
    tutor::Graphics().Line(2, 230, 637, 230);
    tutor::DrawEllipseFigure(98, 0.5, false);
  }
  // The page shown now.
  Shot Now() const {
    Shot s;
    s.graphics = true;
    const pc::GraphicsAdapter& g = *machine.Graphics();
    const auto px = g.PagePixels(g.VisualPage());
    s.pixels.assign(px.begin(), px.end());
    s.palette = host::PaletteRegisters(machine);
    return s;
  }
  // The whole ellipse screen, started from the Learn level's text screen.
  bool RunLessons(const std::vector<std::uint16_t>& keys) {
    host.Keys(keys);
    return RunsToEnd([] { tutor::RunEllipseLessons(); });
  }
};

// Where two shots differ inside a screen rectangle (inclusive); empty when
// they agree.
std::string Difference(const Shot& a, const Shot& b, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (a.At(x, y) != b.At(x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a.At(x, y)) + " vs " +
               std::to_string(b.At(x, y));
  return {};
}

// 8 x 8 text centred on (x, y) of the figure viewport, as the figure's
// labels are written. Only the standard figure keeps its lines off every
// label; elsewhere the dashed line of p or a tick may cross one, so only the
// text's own pixels are checked.
::testing::AssertionResult LabelAt(const Shot& s, int x, int y, const std::string& text, bool strict = false) {
  return TextAt(s, kVx + x - 4 * static_cast<int>(text.size()), kVy + y - 4, text, 15, strict);
}

TEST(EllipseFigureGeometry, NumbersOfTheFigures) {
  const struct {
    int a;
    double e;
    bool planet;
    int c, b, p, xc, left, right, top, bottom, focus, m;
    std::string Input() const { return testing_support::CaseFields(a, e, planet); }
  } cases[] = {
      // The standard figure.
      {98, 0.5, false, 49, 65, 57, 160, 62, 258, 35, 165, 209, 73},
      // The circle around the planet.
      {50, 0, true, 0, 38, 38, 200, 150, 250, 62, 138, 200, 25},
      // The largest a: its top leaves the viewport.
      {158, 0.5, false, 79, 106, 92, 160, 2, 318, -6, 206, 239, 118},
      // The flattest shape, as the steps of 0.1 reach it.
      {500, 0.1 * 9 - 1e-16, true, 450, 168, 73, -250, -750, 250, -68, 268, 200, 475},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    const tutor::EllipseGeometry f = tutor::EllipseFigureGeometry(c.a, c.e, c.planet, 7750, 10000);
    EXPECT_EQ(f.c, c.c);
    EXPECT_EQ(f.b, c.b);
    EXPECT_EQ(f.p, c.p);
    EXPECT_EQ(f.xc, c.xc);
    EXPECT_EQ(f.cy, 100);
    EXPECT_EQ(f.left, c.left);
    EXPECT_EQ(f.right, c.right);
    EXPECT_EQ(f.top, c.top);
    EXPECT_EQ(f.bottom, c.bottom);
    EXPECT_EQ(f.focus, c.focus);
    EXPECT_EQ(f.m, c.m);
  });
}

TEST(EllipseFigureGeometry, EccentricityLabelHasTwoDecimals) {
  const struct {
    double e;
    const char* label;
    std::string Input() const { return testing_support::CaseFields(e); }
  } cases[] = {
      {0.5, "e = 0.50"},
      {0.0, "e = 0.00"},
      {0.05 * 19 - 0.5, "e = 0.45"},
      // What ten steps down from 0.5 leave: a trace above or below zero.
      {6.938893903907228e-17, "e = 0.00"},
      {-6.938893903907228e-17, "e = 0.00"},
      {0.9500000000000004, "e = 0.95"},
      {0.8999999999999999, "e = 0.90"},
      {0.996, "e = 1.00"},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) { EXPECT_EQ(tutor::EccentricityLabel(c.e), c.label); });
}

TEST_F(EllipseLessons, StandardFigureIsDimensionedWhereItsNumbersSay) {
  OpenScreen();
  const Shot s = Now();
  // The ellipse's four extremes: L 62, R 258, T 35, B 165 around (160, 100).
  for (auto [x, y] : {std::pair{62, 100}, {258, 100}, {160, 35}, {160, 165}})
    EXPECT_EQ(s.At(kVx + x, kVy + y), 15) << x << "," << y;
  // The foci as crosses at 160 -/+ 49.
  for (int fx : {111, 209}) {
    for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}})
      EXPECT_EQ(s.At(kVx + fx + dx, kVy + 100 + dy), 15) << fx << " " << dx << "," << dy;
  }
  // Ticks: 2a below at B + 5 .. B + 15, 2b left at L - 15 .. L - 5, p right
  // at R + 5 .. R + 15 on cy and cy - p, the radii above at T - 15 .. T - 5.
  for (int y = 170; y <= 180; ++y) {
    EXPECT_EQ(s.At(kVx + 62, kVy + y), 15) << y;
    EXPECT_EQ(s.At(kVx + 258, kVy + y), 15) << y;
  }
  for (int x = 47; x <= 57; ++x) {
    EXPECT_EQ(s.At(kVx + x, kVy + 35), 15) << x;
    EXPECT_EQ(s.At(kVx + x, kVy + 165), 15) << x;
  }
  for (int x = 263; x <= 273; ++x) {
    EXPECT_EQ(s.At(kVx + x, kVy + 100), 15) << x;
    EXPECT_EQ(s.At(kVx + x, kVy + 43), 15) << x;
  }
  for (int y = 20; y <= 30; ++y)
    for (int x : {62, 209, 258}) EXPECT_EQ(s.At(kVx + x, kVy + y), 15) << x << "," << y;
  // The dashed lines of p: from the focus across to R at cy - p, and down
  // the focus from cy to cy - p; dashes with gaps.
  int across = 0, down = 0;
  for (int x = 210; x < 258; ++x) across += s.At(kVx + x, kVy + 43) == 15;
  for (int y = 44; y < 95; ++y) down += s.At(kVx + 209, kVy + y) == 15;
  EXPECT_GT(across, 10);
  EXPECT_LT(across, 48);
  EXPECT_GT(down, 10);
  EXPECT_LT(down, 51);
  // The labels, centred.
  EXPECT_TRUE(LabelAt(s, 160, 85, "e = 0.50", true));
  EXPECT_TRUE(LabelAt(s, 160, 175, "2a", true));
  EXPECT_TRUE(LabelAt(s, 52, 100, "2b", true));
  EXPECT_TRUE(LabelAt(s, 160, 110, "2c", true));
  EXPECT_TRUE(LabelAt(s, 268, 72, "p", true));
  EXPECT_TRUE(LabelAt(s, 131, 25, "r", true));
  EXPECT_TRUE(LabelAt(s, 139, 29, "a", true));
  EXPECT_TRUE(LabelAt(s, 229, 25, "r", true));
  EXPECT_TRUE(LabelAt(s, 237, 29, "p", true));
  // The viewport is cleared to the background, which shows light grey; the
  // panel outside it keeps its fill.
  EXPECT_EQ(s.At(kVx + 20, kVy + 20), 0);
  EXPECT_EQ(machine.Graphics()->ShownColourValue(1, kVx + 20, kVy + 20), pc::kDefaultPalette[7]);
  EXPECT_EQ(s.At(330, 20), 7);
  // Drawing ends with the whole screen as the viewport.
  const pc::ViewPortSettings v = machine.Graphics()->GetViewSettings();
  EXPECT_EQ(v.x1, 0);
  EXPECT_EQ(v.y1, 0);
  EXPECT_EQ(v.x2, 639);
  EXPECT_EQ(v.y2, 349);
}

TEST_F(EllipseLessons, PlanetFigureCircleOfFiftyAroundTheDisc) {
  OpenScreen();
  tutor::DrawEllipseFigure(50, 0, true);
  const Shot s = Now();
  // A 50 x 38 ellipse centred at (200, 100).
  for (auto [x, y] : {std::pair{150, 100}, {250, 100}, {200, 62}, {200, 138}})
    EXPECT_EQ(s.At(kVx + x, kVy + y), 15) << x << "," << y;
  // The cyan disc of radii 45 x 35 inside it, background between the two.
  for (auto [x, y] : {std::pair{180, 100}, {240, 100}, {160, 100}, {190, 70}, {210, 130}, {245, 100}, {155, 100}})
    EXPECT_EQ(s.At(kVx + x, kVy + y), 3) << x << "," << y;
  for (auto [x, y] : {std::pair{247, 100}, {153, 100}, {200, 136}})
    EXPECT_EQ(s.At(kVx + x, kVy + y), 0) << x << "," << y;
  // The label centred on the focus, over the disc.
  EXPECT_TRUE(LabelAt(s, 200, 85, "e = 0.00"));
  // The old figure is gone: the standard figure's left end was at x 62.
  EXPECT_EQ(s.At(kVx + 62, kVy + 100), 0);
}

TEST_F(EllipseLessons, EquationsBesideTheFigure) {
  OpenScreen();
  const Shot s = Now();
  // Left/bottom justified: a line at y covers rows y - 7 .. y.
  const struct {
    int y;
    const char* text;
  } lines[] = {{60, "a  = c  + b"},
               {56, " 2    2    2"},
               {80, "e = c/a"},
               {100, "p = a*(1 - e )"},
               {96, "            2"},
               {120, "r  = a*(1 - e)"},
               {124, " p"},
               {140, "r  = a*(1 + e)"},
               {144, " a"}};
  for (const auto& l : lines) EXPECT_TRUE(TextAt(s, 400, l.y - 7, l.text, 14, false)) << l.y;
  // Exponents sit 4 pixels above their line: the "2" of a's square is not
  // on the line itself.
  EXPECT_TRUE(TextAt(s, 408, 49, "2", 14));
}

// The arrow-key walks of the three variations: after each key the figure
// shows the value listed; a key that changes nothing leaves the page as it
// was.
TEST_F(EllipseLessons, VariationsStepWithinTheirBounds) {
  enum Kind { E, A, Shape };
  const std::uint16_t U = key::kUp, D = key::kDown;
  const struct {
    const char* name;
    Kind kind;
    std::vector<std::uint16_t> keys;
    std::vector<double> values;  // e for E and Shape, a for A; after each key
    std::string Input() const { return testing_support::CaseFields(name, testing_support::KeyNames(keys)); }
  } cases[] = {
      {"e up", E, {U, U, U, U, U, U, U, U, U, U}, {0.55, 0.60, 0.65, 0.70, 0.75, 0.80, 0.85, 0.90, 0.95, 0.95}},
      {"e down",
       E,
       {D, D, D, D, D, D, D, D, D, D, D},
       {0.45, 0.40, 0.35, 0.30, 0.25, 0.20, 0.15, 0.10, 0.05, 0.00, 0.00}},
      {"e ignores other keys", E, {key::kLeft, key::kEnter, K('e'), key::kPgUp, U}, {0.5, 0.5, 0.5, 0.5, 0.55}},
      {"a up", A, {U, U, U, U, U, U, U}, {108, 118, 128, 138, 148, 158, 158}},
      {"a down", A, {D, D, D, D, D, D, D, D, D, D}, {88, 78, 68, 58, 48, 38, 28, 18, 8, 8}},
      {"a ignores other keys", A, {key::kRight, K('a'), D}, {98, 98, 88}},
      {"shape up", Shape, {U, U, U, U, U, U, U, U, U, U}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.9}},
      {"shape down", Shape, {D, U, U, D, D, D}, {0.0, 0.1, 0.2, 0.1, 0.0, 0.0}},
  };
  // The semi-major axes that keep the perigee 50 pixels from the planet.
  const std::vector<int> shapeA = {50, 56, 63, 71, 83, 100, 125, 167, 250, 500};

  testing_support::ForEachCase(cases, [&](const auto& c) {
    ui::ClearSavedRows();
    host.shots.clear();
    OpenScreen();
    std::vector<std::uint16_t> keys = c.keys;
    keys.push_back(key::kHome);
    host.Keys(keys);
    int a = 98;
    double e = 0.5;
    bool ended = false;
    if (c.kind == E) ended = RunsToEnd([&] { tutor::VaryEccentricity(98, e); });
    if (c.kind == A) ended = RunsToEnd([&] { tutor::VarySemiMajorAxis(a, 0.5); });
    if (c.kind == Shape) ended = RunsToEnd([&] { tutor::VaryShape(50, e); });
    ASSERT_TRUE(ended) << "Home ends the variation";
    ASSERT_EQ(host.shots.size(), c.keys.size() + 1);
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      const Shot& s = host.shots[k + 1];
      const Shot& before = host.shots[k];
      const double v = c.values[k];
      const double previous = k == 0 ? (c.kind == A ? 98 : c.kind == E ? 0.5 : 0.0) : c.values[k - 1];
      const std::string at = "after key " + std::to_string(k + 1);
      if (v == previous) {
        EXPECT_EQ(Difference(s, before, 0, 0, 639, 349), "") << at << " changed the page";
        return;
      }
      if (c.kind == E) {
        EXPECT_TRUE(LabelAt(s, 160, 85, tutor::EccentricityLabel(v))) << at;
        EXPECT_EQ(s.At(kVx + 62, kVy + 100), 15) << at << ": a stays 98";
      } else if (c.kind == A) {
        const int av = static_cast<int>(v);
        EXPECT_EQ(s.At(kVx + 160 - av, kVy + 100), 15) << at << ": left end of a = " << av;
        EXPECT_EQ(s.At(kVx + 160 + av, kVy + 100), 15) << at << ": right end of a = " << av;
        EXPECT_TRUE(LabelAt(s, 160, 85, "e = 0.50")) << at;
      } else {
        EXPECT_TRUE(LabelAt(s, 200, 85, tutor::EccentricityLabel(v))) << at;
        // The perigee stays at x 250, 5 pixels outside the planet's edge.
        EXPECT_EQ(s.At(kVx + 250, kVy + 100), 15) << at;
        EXPECT_EQ(s.At(kVx + 246, kVy + 100), 0) << at;
        EXPECT_EQ(s.At(kVx + 245, kVy + 100), 3) << at;
        const int tenth = tutor::Nearest(v * 10);
        const int av = shapeA[static_cast<std::size_t>(tenth)];
        const int left = 200 - tutor::Nearest(av * v) - av;
        if (left >= 0) {
          EXPECT_EQ(s.At(kVx + left, kVy + 100), 15) << at << ": apogee of a = " << av;
        }
      }
    }
    const double last = c.values.back();
    if (c.kind == A) {
      EXPECT_EQ(a, static_cast<int>(last));
    } else {
      EXPECT_NEAR(e, last, 1e-9);
    }
    tutor::CloseLessonFrame();
  });
}

TEST(EllipseSteps, ShapeStepsKeepThePerigee) {
  // The pure rules behind the walks above, to the last step.
  double e = 0;
  std::vector<int> as;
  while (tutor::StepShapeEccentricity(e, true)) as.push_back(tutor::SemiMajorAxisForPerigee(50, e));
  EXPECT_EQ(as, (std::vector<int>{56, 63, 71, 83, 100, 125, 167, 250, 500}));
  EXPECT_FALSE(tutor::StepShapeEccentricity(e, true));
  int downs = 0;
  while (tutor::StepShapeEccentricity(e, false)) ++downs;
  EXPECT_EQ(downs, 9);
  EXPECT_NEAR(e, 0, 1e-9);
}

TEST_F(EllipseLessons, LargeFiguresAreClippedToTheViewport) {
  OpenScreen();
  tutor::DrawEllipseFigure(158, 0.5, false);
  Shot s = Now();
  // The top (T = -6) and the ticks above it lie outside: the frame above the
  // viewport stays yellow, and nothing spills right of x 320.
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(s.At(x, 0), 14) << x;
    ASSERT_EQ(s.At(x, 1), 14) << x;
  }
  for (int y = 2; y <= 198; ++y)
    for (int x = 321; x < 340; ++x) ASSERT_EQ(s.At(x, y), 7) << x << "," << y;
  EXPECT_EQ(s.At(kVx + 2, kVy + 100), 15);    // L = 2
  EXPECT_EQ(s.At(kVx + 318, kVy + 100), 15);  // R = 318, the viewport's last column
  tutor::DrawEllipseFigure(500, 0.9, true);
  s = Now();
  for (int x = 0; x < 640; ++x) ASSERT_EQ(s.At(x, 349), 14) << x;
  for (int y = 2; y <= 198; ++y) ASSERT_EQ(s.At(321, y), 7) << y;
  EXPECT_EQ(s.At(kVx + 250, kVy + 100), 15);  // the perigee
}

TEST_F(EllipseLessons, BarIsDrawnInTheLowerPanel) {
  EXPECT_FALSE(RunLessons({}));
  ASSERT_EQ(host.shots.size(), 1u);
  const Shot& s = host.shots[0];
  EXPECT_EQ(s.visualPage, 1);
  // Labels at column x 8 on row 16 (bottom at y 224), the first highlighted.
  EXPECT_TRUE(TextAt(s, 16, 217, "All_about <a>", 15));
  EXPECT_TRUE(TextAt(s, 136, 217, "All_about <e>", 7));
  EXPECT_TRUE(TextAt(s, 256, 217, "All_about <p>", 7));
  EXPECT_TRUE(TextAt(s, 376, 217, "All_about <r>", 7));
  EXPECT_TRUE(TextAt(s, 496, 217, "<Q>uit", 7));
  // The summary of the highlighted command centred on x 320, bottom at 210.
  EXPECT_TRUE(TextAt(s, 320 - 4 * 31, 203, "Learn about Semi-major Axis - a", 15));
  // The yellow line under the bar, and the standard figure above.
  for (int x = 2; x <= 637; ++x) ASSERT_EQ(s.At(x, 230), 14) << x;
  EXPECT_TRUE(LabelAt(s, 160, 85, "e = 0.50"));
  EXPECT_TRUE(TextAt(s, 400, 53, "a  = c  + b", 14, false));
}

// Every lesson writes its explanation and prompt, runs, and leaves the
// screen as it found it, apart from the bar's highlight.
TEST_F(EllipseLessons, LessonsEraseTheirTextAndPromptCompletely) {
  const struct {
    std::vector<std::uint16_t> keys;
    const char* firstLine;
    const char* lastLine;
    int lastY;
    int promptX;
    const char* prompt;
    const char* variation;  // first line of the variation's prompt, or none
    int variationTop;
    const char* nextLabel;  // highlighted afterwards
    int nextX;
    std::string Input() const { return testing_support::CaseFields(testing_support::KeyNames(keys)); }
  } cases[] = {
      {{K('a'), key::kHome},
       "\"a\" is the Semi-Major Axis.  It sets the size of the ellipse.  It is",
       "    p   a",
       317,
       200,
       "Use Up/Down Arrow Keys to Play",
       "Vary a Using Up/Down Arrow Keys",
       176,
       "All_about <e>",
       136},
      {{K('E'), key::kHome},
       "\"e\" is the Eccentricity parameter of the ellipse.  It defines the",
       "    p   a",
       327,
       200,
       "Use Up/Down Arrow Keys to Play",
       "Vary e Using Up/Down Arrow Keys",
       176,
       "All_about <p>",
       256},
      {{K('p'), key::kHome},
       "\"p\" is the Semi-Latus Rectum.  It defines the distance from a focus",
       "   e - Eccentricity",
       303,
       68,
       "Sorry... Nothing to Play with.  Hit Any Key to Continue.",
       nullptr,
       0,
       "All_about <r>",
       376},
      {{K('r'), key::kUp, key::kUp, key::kHome},
       "Two important distance parameters are r  - radius to perigee ",
       "   e - Eccentricity.",
       329,
       200,
       "Use Up/Down Arrow Keys to Play",
       "Vary Shape Using Up/Down Arrow Keys",
       157,
       "<Q>uit",
       496},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    ui::ClearSavedRows();
    host.shots.clear();
    ASSERT_FALSE(RunLessons(c.keys));
    ASSERT_EQ(host.shots.size(), c.keys.size() + 1);
    const Shot& before = host.shots.front();
    const Shot& during = host.shots[1];
    const Shot& after = host.shots.back();
    // Subscript lines share rows with the line above them.
    EXPECT_TRUE(TextAt(during, 16, 241, c.firstLine, 11, false));
    EXPECT_TRUE(TextAt(during, 16, c.lastY - 7, c.lastLine, 11, false));
    EXPECT_TRUE(TextAt(during, c.promptX, 338, c.prompt, 12));
    if (c.variation != nullptr) {
      const int width = 8 * static_cast<int>(std::string(c.variation).size());
      EXPECT_TRUE(TextAt(during, 480 - width / 2, c.variationTop, c.variation, 4));
    }
    // Everything but the bar's two text rows is as before the lesson: the
    // explanation, the prompt line and the variation's prompt are gone, the
    // yellow line is there, and the figure is the standard one again.
    EXPECT_EQ(Difference(before, after, 0, 0, 639, 201), "");
    EXPECT_EQ(Difference(before, after, 0, 226, 639, 349), "");
    EXPECT_NE(Difference(before, during, 0, 232, 639, 349), "");
    // The highlight moved one command to the right.
    EXPECT_TRUE(TextAt(after, c.nextX, 217, c.nextLabel, 15));
    EXPECT_TRUE(TextAt(after, 16, 217, "All_about <a>", 7));
  });
}

TEST_F(EllipseLessons, EachLessonStartsFromItsOwnValuesWithoutRedrawing) {
  const std::uint16_t U = key::kUp, H = key::kHome;
  EXPECT_TRUE(RunLessons({K('a'), U, U, H, K('e'), U, U, H, K('e'), U, H, K('q')}));
  ASSERT_EQ(host.shots.size(), 12u);
  const auto& s = host.shots;
  // All_about <a>: a 108, 118; the figure stays at 118 when the lesson ends.
  EXPECT_EQ(s[3].At(kVx + 160 - 118, kVy + 100), 15);
  EXPECT_EQ(s[4].At(kVx + 160 - 118, kVy + 100), 15);
  EXPECT_TRUE(LabelAt(s[4], 160, 85, "e = 0.50"));
  // All_about <e> starts without drawing: the figure of a = 118 is still up.
  EXPECT_EQ(Difference(s[4], s[5], kVx, kVy, 320, 198), "");
  // Its first Up draws from a = 98 and e = 0.5.
  EXPECT_TRUE(LabelAt(s[6], 160, 85, "e = 0.55"));
  EXPECT_EQ(s[6].At(kVx + 62, kVy + 100), 15);
  EXPECT_EQ(s[6].At(kVx + 42, kVy + 100), 0);
  EXPECT_TRUE(LabelAt(s[7], 160, 85, "e = 0.60"));
  // The next All_about <e> shows e = 0.60 until its first Up, which goes
  // from 0.5 again.
  EXPECT_EQ(Difference(s[8], s[9], kVx, kVy, 320, 198), "");
  EXPECT_TRUE(LabelAt(s[9], 160, 85, "e = 0.60"));
  EXPECT_TRUE(LabelAt(s[10], 160, 85, "e = 0.55"));
  // q leaves the screen for the text screen, with nothing left saved.
  EXPECT_FALSE(machine.IsGraphicsMode());
  EXPECT_EQ(ui::SavedRowsDepth(), 0u);
}

TEST_F(EllipseLessons, RadiiLessonDrawsThePlanetAtOnceAndRestoresTheStandardFigure) {
  const std::uint16_t U = key::kUp, H = key::kHome;
  // First move away from the standard figure, then run All_about <r>.
  EXPECT_TRUE(RunLessons({K('a'), U, H, K('r'), U, H, H}));
  ASSERT_EQ(host.shots.size(), 7u);
  const auto& s = host.shots;
  // VaryShape begins with the circle around the planet.
  EXPECT_TRUE(LabelAt(s[4], 200, 85, "e = 0.00"));
  EXPECT_EQ(s[4].At(kVx + 220, kVy + 100), 3);
  EXPECT_TRUE(LabelAt(s[5], 200, 85, "e = 0.10"));
  // Afterwards: the standard figure of the start, not the a = 108 one.
  EXPECT_EQ(Difference(s[0], s[6], kVx, kVy, 320, 198), "");
}

TEST_F(EllipseLessons, HomeLeavesTheScreenForTheTextScreen) {
  ui::SetColors(15, 1);
  ui::MoveCursor(2, 5);
  ui::Write("<E>llipse");
  EXPECT_TRUE(RunLessons({key::kRight, key::kHome}));
  EXPECT_EQ(host.shots.size(), 2u);
  EXPECT_FALSE(machine.IsGraphicsMode());
  EXPECT_EQ(Row(5).substr(1, 9), "<E>llipse");
  EXPECT_EQ(ui::SavedRowsDepth(), 0u);
}

TEST_F(EllipseLessons, Snapshots) {
  const std::uint16_t U = key::kUp, H = key::kHome;
  ASSERT_TRUE(RunLessons({K('a'), U, U, U, U, U, U, H, K('r'), U, U, U, U, U, U, U, U, U, H, K('q')}));
  const auto& s = host.shots;
  ASSERT_EQ(s.size(), 20u);
  EXPECT_TRUE(testing_support::SnapshotMatches(s[0], "ellipse_standard", testing_support::GoldenDir()));
  EXPECT_TRUE(LabelAt(s[7], 160, 85, "e = 0.50"));
  EXPECT_TRUE(testing_support::SnapshotMatches(s[7], "ellipse_a158", testing_support::GoldenDir()));
  EXPECT_TRUE(LabelAt(s[18], 200, 85, "e = 0.90"));
  EXPECT_TRUE(testing_support::SnapshotMatches(s[18], "ellipse_planet_e090", testing_support::GoldenDir()));
}

}  // namespace
