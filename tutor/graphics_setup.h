// The tutorial's graphics services: opening graphics, the title screen, the
// two-panel lesson frame and the way back to the text screen, and the small
// drawing primitives the lessons share (ray, arrow head, marks, letter nu).
#pragma once

#include <string_view>

#include "pc/graphics.h"
#include "ui/graphics_open.h"

namespace tutor {

// v rounded to the nearest integer, halves away from zero; every real
// coordinate of the lessons goes through it.
int Nearest(double v);

// The machine's graphics adapter and the opening of graphics, shared with
// the simulation.
using ui::Graphics;
using ui::OpenGraphics;

// The title screen, composed on page 1 and shown when complete; waits for a
// key and returns in text mode. The title is cut to 30 characters.
void ShowTitleScreen(std::string_view title);

// Saves text rows 1-5, opens graphics and shows the empty lesson frame on
// page 1, which stays both drawn and shown; the current colour is 14.
// Returns false (rows 1-5 back in place, nothing else to undo) when
// graphics could not be opened: the lesson must then return at once.
bool OpenLessonFrame();
// Back to text page 0: cleared in the current colours, rows 1-5 restored.
void CloseLessonFrame();

// A line of `length` pixels from (x, y) in direction `angle` (degrees,
// counter-clockwise, 0 pointing right), in the current colour and style.
void DrawRay(int x, int y, int length, double angle);
// Two 4-pixel barbs of an arrow whose tip is at (x, y), pointing at `angle`.
void DrawArrowHead(int x, int y, double angle);
// (x, y) and its four neighbours.
void PlotCrossMark(int x, int y, int colour);
// The 3 x 3 square centred on (x, y).
void PlotSquareMark(int x, int y, int colour);
// The letter nu with its top-left pixel at (x, y - 7): its bottom row lies
// on y like bottom-justified text of the 8 x 8 font.
void PlotNuGlyph(int x, int y, int colour);

// Reads keys until one arrives, the way every graphics page waits.
void WaitForAnyKey();

}  // namespace tutor
