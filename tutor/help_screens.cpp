/*
 * Shows three full pages of text in boxes, each waiting for one key before it clears up after
 * itself. A page opens a box, writes at rows counted inside it, and returns to the full window
 * before touching the rest of the screen. They differ in what they leave: the introduction clears
 * the whole screen, the main help restores the rows it covered, and the learn help blanks the
 * screen from row 6 down.
 */
#include "tutor/help_screens.h"

#include <string_view>
#include <utility>

#include "tutor/tutorial.h"
#include "ui/boxes.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace tutor {

using namespace ui;

namespace {

// The row is counted inside the current window, not on the screen. Row numbers left out of a table
// stay blank in the box.
struct Line {
  int row;
  std::string_view text;
};

// Writes each line from the first column of its window row.
template <std::size_t N>
void WriteLines(const Line (&lines)[N]) {
  for (const Line& line : lines) {
    MoveCursor(1, line.row);
    Write(line.text);
  }
}

constexpr Line kIntroduction[] = {
    {1, "  This program is designed to teach the fundamental concepts of orbits and"},
    {2, "  satellites.  One astronomer discovered, and a later physicist proved, that"},
    {3, "  orbiting bodies follow elliptical trajectories about the attracting body."},
    {5, "  This program will "},
    {7, "       1. Teach the fundamentals of Ellipses."},
    {8, "       2. Teach about the elements that define the size, shape, and"},
    {9, "          orientation of an orbit."},
    {10, "       3. Teach about the Vector quantities that are used to locate a"},
    {11, "          satellite in its orbit."},
    {13, "  Written by the author of the Orbit Tutor"},
    {14, "  Astrodynamics Training Section"},
    {15, "  Orbital Mechanics Teaching Series"},
    {17, "  This program may be copied and shared freely for teaching, provided it"},
    {18, "  is passed on whole and unchanged, and it is not sold for a profit."},
};

constexpr Line kLearnHelp[] = {
    {1, "  You are at the tutorial level.  You got here by selecting LEARN at the"},
    {2, "  main menu level."},
    {4, "  At this level you may choose to learn about the major topics of orbits."},
    {5, "  To learn about "},
    {7, "       Ellipses - Select E"},
    {8, "       Coordinate Systems - Select C"},
    {9, "       Vectors - Select V"},
    {10, "       Orbital Elements - Select O"},
    {12, "  Also recall that the top box gives an overview of what each option does."},
    {13, "  You can display an option's overview by moving the highlight left or right"},
    {14, "  using the keyboard arrow keys.  Make Sure NUMLOCK is OFF..."},
    {16, "*** Hit any Key to Continue *** "},
};

}  // namespace

void ShowIntroduction() {
  SetColors(role::Help);
  OpenBox(1, 2, 80, 22);
  WriteLines(kIntroduction);
  // The prompt goes on screen row 25, below the box that ends at row 22, so the box's window has
  // to be lifted first.
  SetFullWindow();
  SetColors(role::Alert);
  MoveCursor(1, 25);
  Write("*** Hit any Key to Continue *** ");
  ReadKey();
  SetColors(role::Window);
  ClearWindow();
}

void ShowMainHelp() {
  SetColors(role::Help);
  // Covers the same rows, 5 to 19, as the box below and must come before it; if the box moves or
  // grows, this range must follow.
  SaveRows(5, 19);
  OpenBox(10, 5, 70, 19);
  WriteCentred(1, " This program is designed to teach and demonstrate the ");
  WriteCentred(2, " fundamentals of orbits and satellites.");
  WriteCentred(5, " To Learn about Orbits - Enter the letter L            ");
  WriteCentred(7, " To Demonstrate what you know about orbits, Select <R> ");
  // After a failed launch the memory advice stands out: red on colour 7,
  // which the tutorial's palette shows as bright yellow.
  if (LastLaunchError() != 0) SetColors(role::Failure);
  WriteCentred(9, "  If There is Not Enough Memory to Run Deziv then Quit ");
  WriteCentred(10, "        this Program and Execute Deziv from DOS        ");
  WriteCentred(12, "Hit any Key to Continue");
  ReadKey();
  SetColors(role::Window);
  // The rows are put back only after the full window is set, as the box's window is narrower than
  // the rows it covered.
  SetFullWindow();
  RestoreRows(5);
}

void ShowLearnHelp() {
  SetColors(role::Help);
  // The box starts at row 6, which leaves the top five rows on screen while the help is read.
  OpenBox(1, 6, 80, 25);
  WriteLines(kLearnHelp);
  ReadKey();
  SetFullWindow();
  SetColors(role::Window);
  // Row 6 means screen row 6 only because the full window was set above. Inside the box it would
  // be a lower line, and the top of the box would remain.
  MoveCursor(1, 6);
  ClearToWindowEnd();
}

}  // namespace tutor
