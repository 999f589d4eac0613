// The single-page diagram lessons of the Learn level: the geocentric
// equatorial coordinate system, and the orbit sketch shared by the vectors
// and the orbital-elements lessons. Each page is left with any key.
#pragma once

#include "tutor/pictures.h"

namespace tutor {

// <C>oord: the Earth with its I, J and K axes and the explanation.
void ShowCoordinateSystemLesson();
// <V>ectors (true) or <O>rbit_Elements (false): the oblique sketch of an
// orbit beside the flat drawing of the same orbit, with the vectors r, v, h
// and n, and for the elements the angles, the inclination inset and their
// text.
void ShowOrbitDiagram(bool showVectors);

// The orbit sketch in white: points 0..200 of the table joined by lines,
// point k at (x0 + x_k, y0 - nearest(0.85 y_k)).
void DrawOrbitTrace(int x0, int y0, const OrbitPoints& table);

}  // namespace tutor
