/*
 * Draws the graphics lessons about the coordinate system and the orbit: pictures in the upper part
 * of a 640 by 350 screen, explanatory text and a prompt in the lower part. Each lesson opens the
 * frame, draws, writes the text, waits for a key and closes the frame. Colour, justification and
 * text style are state of the shared adapter, so a drawing step works with what the steps before
 * it left set, and the order of the calls matters.
 */
#include "tutor/diagrams.h"

#include <string_view>

#include "pc/graphics.h"
#include "tutor/graphics_setup.h"
#include "tutor/lessons.h"

namespace tutor {
namespace {

// x is the left edge and y the bottom of the text, in pixels; from x = 16 there is room for (640 -
// 16) / 8 = 78 characters.
struct TextLine {
  int x, y;
  std::string_view text;
};

// Character 234 of the 8 x 8 font is a capital omega.
constexpr TextLine kCoordinateText[] = {
    {16, 220, "The Geocentric Equatorial Coordinate System is a right handed cartesian"},
    {16, 230, "    system originating at the center of the Earth.  The Coordinate System is"},
    {16, 240, "    fixed in space with the Earth rotating about the coordinate system."},
    {16, 260, "The I and J axes lay in the Earth's equatorial plane and the K axis"},
    {16, 270, "    coincides with the Earth's spin axis; thus, K points up through"},
    {16, 280, "    the North Pole."},
    {16, 300, "This is the primary coordinate system that is used to locate Earth satellites"},
    {16, 310, "    and predict their motion."},
};
constexpr TextLine kVectorsText[] = {
    {16, 216, "\"r\" is the satellite's position vector.  It is drawn from the focus of"},
    {16, 226, "    the orbit (Earth's center) to the present location of satellite"},
    {16, 236, "    in its orbit. \"r\" is always in the orbital plane."},
    {16, 250, "\"v\" is the satellite's velocity vector.  It is usually drawn from the"},
    {16, 260, "    satellite's current position. \"v\" is always in the orbital plane."},
    {16, 274, "\"h\" is the specific angular momentum vector.  It is determined by the"},
    {16, 284, "    vector cross product of \"r\" into \"v\".  \"h\" is a constant vector that"},
    {16, 294, "    is perpendicular to the orbital plane"},
    {16, 308, "\"n\" is the ascending node vector.  It points from the Earth's center to"},
    {16, 318, "    the point where the orbit crosses the equator going from southern"},
    {16, 328, "    hemisphere to northern hemisphere in the direction of satellite motion."},
};
// The last two entries share a line: the quotes at x = 16 and 32 leave the cell at 24 free for the
// Greek letter that ShowOrbitDiagram plots.
constexpr TextLine kElementsText[] = {
    {48, 216, "There are at least six elements needed to define an orbit and locate"},
    {48, 226, "a satellite in that orbit.  These elements are not unique; however,"},
    {48, 236, "the set most commonly used is given below:"},
    {16, 250, "\"a\" & \"e\" - Define the size and shape of the orbit."},
    {16, 264, "\"i\" - Inclination defines the angle between orbital plane and the equatorial"},
    {16, 274, "      plane. It is also the angle between the K and h vectors."},
    {16, 288, "\"\xEA\" - Uppercase Omega is the angle between the I axis and the"},
    {16, 298, "      and the ascending node vector \"n\"."},
    {16, 312, "\"w\" - Lowercase Omega is the angle between the ascending node vector"},
    {16, 322, "      and the point of perigee on the ellipse."},
    {16, 336, "\""},
    {32, 336, "\" - Nu is the angle between perigee and the satellite's present position."},
};

constexpr std::string_view kPrompt = "Hit Any Key to Continue...";

// The lower panel's text in light cyan and its prompt in light red, left and
// bottom justified in the 8 x 8 font across the whole screen.
void BeginText(pc::GraphicsAdapter& g) {
  g.SetColor(11);
  g.SetViewPort(0, 0, 639, 349, true);
  g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Bottom);
  g.SetTextStyle(pc::FontId::Default, pc::TextDirection::Horizontal, 1);
}

template <std::size_t N>
void WriteLines(pc::GraphicsAdapter& g, const TextLine (&lines)[N]) {
  for (const TextLine& line : lines) g.OutTextXY(line.x, line.y, line.text);
}

void WritePrompt(pc::GraphicsAdapter& g, int x) {
  g.SetColor(12);
  g.OutTextXY(x, 345, kPrompt);
}

// The angles of the elements lesson: Omega and n on the sketch, omega, nu
// and the line of apsides on the flat drawing, and the inset that shows the
// inclination with the planes seen edge-on.
void DrawElementAngles(pc::GraphicsAdapter& g) {
  g.SetColor(10);
  // The arc from 236 to 305 degrees is drawn in two pieces, leaving 265 to 280 open for the
  // letter; the w and nu arcs below have gaps for the same reason.
  g.Arc(164, 80, 236, 265, 75);
  g.Arc(164, 80, 280, 305, 75);
  g.OutTextXY(164, 142, "\xEA");
  DrawArrowHead(206, 128, 38);

  DrawRay(530, 100, 40, -60);
  g.OutTextXY(538, 140, "n");
  DrawArrowHead(551, 136, -60);

  g.SetColor(15);
  g.Arc(530, 100, 296, 310, 35);
  g.Arc(530, 100, 335, 360, 35);
  g.OutTextXY(554, 120, "w");
  DrawArrowHead(565, 100, 90);

  g.Line(530, 100, 637, 100);

  g.Arc(530, 100, 0, 50, 30);
  g.Arc(530, 100, 80, 120, 30);
  PlotNuGlyph(540, 84, 15);
  DrawArrowHead(515, 80, 210);
  g.OutTextXY(582, 98, "Perigee");

  g.Line(290, 40, 350, 40);
  // Two rays 180 degrees apart make the orbital plane one slanted line through (320, 40). The
  // inclination is marked twice, from the equator to this line and from K to h.
  DrawRay(320, 40, 30, 40);
  DrawRay(320, 40, 35, 220);
  g.Arc(320, 40, 0, 43, 20);
  DrawArrowHead(334, 29, 140);
  g.Arc(320, 40, 90, 133, 20);
  g.OutTextXY(340, 35, "i");

  g.SetColor(9);
  g.Line(320, 40, 320, 20);
  g.OutTextXY(317, 18, "K");

  g.SetColor(13);
  DrawRay(320, 40, 25, 145);
  g.OutTextXY(300, 25, "h");
  DrawArrowHead(300, 26, 140);
}

}  // namespace

void DrawOrbitTrace(int x0, int y0, const OrbitPoints& table) {
  pc::GraphicsAdapter& g = Graphics();
  g.SetColor(15);
  // Joins points 0 to 200 with 200 segments, so the table needs 201 entries. Screen y grows
  // downwards, hence the subtraction: y = 40 comes out 34 pixels above y0. A shared point is
  // rounded the same way in both segments, so they meet.
  for (std::size_t i = 1; i <= 200; ++i) {
    g.Line(x0 + table.x[i - 1], y0 - Nearest(0.85 * table.y[i - 1]), x0 + table.x[i], y0 - Nearest(0.85 * table.y[i]));
  }
}

void ShowCoordinateSystemLesson() {
  // On false the lesson returns without CloseLessonFrame, which belongs to a frame that was
  // opened.
  if (!OpenLessonFrame()) return;
  pc::GraphicsAdapter& g = Graphics();
  PutAxesPicture(150, 15);
  BeginText(g);
  WriteLines(g, kCoordinateText);
  WritePrompt(g, 200);
  WaitForAnyKey();
  CloseLessonFrame();
}

void ShowOrbitDiagram(bool showVectors) {
  if (!OpenLessonFrame()) return;
  pc::GraphicsAdapter& g = Graphics();
  PutAxesPicture(10, 15);
  const OrbitPoints& t = OrbitPointTable();
  DrawOrbitTrace(177, 102, t);
  // The satellite on the sketch.
  const int sx = 177 + t.x[120], sy = 102 - Nearest(0.85 * t.y[120]);

  // Until the text style is set below, labels keep the default left/top
  // justification.
  g.SetColor(14);
  // Draws the outer quarter of a line from (141, 102) to the satellite: 0.75 * 177 + 0.25 * 141 =
  // 168, and 0.6375 = 0.75 * 0.85.
  g.Line(168 + Nearest(0.75 * t.x[120]), 102 - Nearest(0.6375 * t.y[120]), sx, sy);
  DrawArrowHead(sx, sy, 45);
  g.OutTextXY(sx + 3, sy - 5, "r");

  g.SetColor(1);
  // The tip lies 22 pixels left of the satellite and 17 above it, since 177 - 155 = 22 and 102 -
  // 85 = 17.
  const int vx = 155 + t.x[120];
  g.Line(sx, sy, vx, 85 - Nearest(0.85 * t.y[120]));
  DrawArrowHead(vx, 85 - Nearest(0.85 * t.y[120]), 135);
  g.OutTextXY(vx, 78 - Nearest(0.85 * t.y[120]), "v");

  g.SetColor(13);
  g.Line(148, 92, 134, 98);
  DrawArrowHead(134, 98, 210);
  g.OutTextXY(134, 104, "h");
  g.OutTextXY(520, 100, "h");

  g.SetColor(2);
  DrawRay(198, 116, 30, 310);
  DrawArrowHead(217, 138, 310);
  g.OutTextXY(215, 144, "n");

  // The same orbit flat in its plane, a = 100 and e = 0.5.
  g.SetColor(15);
  // The half height is 100 * sqrt(1 - 0.25) = 86.6, reduced to 67 because pixels are taller than
  // wide at 640 by 350. The focus lies a * e = 50 right of the centre, at x = 530.
  g.Ellipse(480, 100, 0, 360, 100, 67);
  PlotCrossMark(530, 100, 13);

  g.SetColor(14);
  // Ends at the top of the ellipse, y = 100 - 67 = 33, where the motion is parallel to the long
  // axis; so v below is horizontal.
  g.Line(530, 100, 480, 33);
  g.Line(480, 33, 481, 39);
  g.Line(480, 33, 488, 38);
  g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Bottom);
  g.SetTextStyle(pc::FontId::Default, pc::TextDirection::Horizontal, 1);
  g.OutTextXY(474, 48, "r");

  g.SetColor(1);
  g.Line(480, 33, 430, 33);
  DrawArrowHead(430, 33, 180);
  g.OutTextXY(430, 28, "v");

  PlotSquareMark(480, 33, 4);
  PlotSquareMark(sx, sy, 4);

  if (showVectors) {
    BeginText(g);
    WriteLines(g, kVectorsText);
  } else {
    // Changes the colour several times, so it runs before BeginText sets the text's own.
    DrawElementAngles(g);
    BeginText(g);
    WriteLines(g, kElementsText);
    PlotNuGlyph(24, 336, 11);
  }
  WritePrompt(g, 240);
  WaitForAnyKey();
  CloseLessonFrame();
}

}  // namespace tutor
