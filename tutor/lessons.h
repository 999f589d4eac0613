// The tutorial's graphics screens as the menus call them: the title screen
// and the lessons of the Learn level.
// Each lesson is one bracket of its own: it saves text rows 1-5, draws in
// graphics, waits for keys, goes back to text and puts rows 1-5 back, so the
// Learn level finds its bar on the screen again when a lesson returns.
#pragma once

#include <string_view>

namespace tutor {

// The graphics title screen; waits for a key and returns in text mode.
void ShowTitleScreen(std::string_view title);
// <E>llipse, <C>oord, <V>ectors and <O>rbit_Elements of the Learn level.
void RunEllipseLessons();
void ShowCoordinateSystemLesson();
void ShowOrbitDiagram(bool showVectors);

}  // namespace tutor
