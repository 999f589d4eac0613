// The ellipse lesson screen of the Learn level: the dimensioned ellipse
// figure in the upper panel with the ellipse relations beside it, and a
// graphics command bar in the lower panel with four lessons, on the
// semi-major axis a, the eccentricity e, the semi-latus rectum p and the
// radii of perigee and apogee. Three lessons let the user change a, e or the
// shape with Up and Down; every accepted key clears the figure and redraws
// it. RunEllipseLessons itself is declared in tutor/lessons.h.
#pragma once

#include <string>

#include "tutor/lessons.h"

namespace tutor {

// The figure's numbers in pixels, relative to the figure viewport (whose
// top-left pixel is screen pixel (2, 2)). Horizontal lengths are screen
// pixels; vertical ones are corrected for the pixel shape.
struct EllipseGeometry {
  int c = 0;                                     // centre to focus, horizontal
  int b = 0;                                     // semi-minor axis, vertical
  int p = 0;                                     // semi-latus rectum, vertical
  int xc = 0, cy = 0;                            // centre
  int left = 0, right = 0, top = 0, bottom = 0;  // L, R, T, B
  int focus = 0;                                 // x of the right-hand focus, F
  int m = 0;                                     // half of c + a: where the radius labels go
};
// xasp and yasp are the adapter's pixel aspect ratio (7750 and 10000).
EllipseGeometry EllipseFigureGeometry(int a, double e, bool withPlanet, int xasp, int yasp);

// The figure's eccentricity label, e.g. "e = 0.50".
std::string EccentricityLabel(double e);

// Clears the figure viewport to light grey and draws the dimensioned
// ellipse; with the planet, a cyan disc at the right-hand focus, which then
// stays at the same spot whatever a and e are.
void DrawEllipseFigure(int a, double e, bool withPlanet);
// The five ellipse relations at x 400, in the current colour.
void DrawEllipseEquations();

// One press of Up (up) or Down in a variation; true when the value changed,
// false when it was already at its bound.
// e: Up adds 0.05 while e < 0.94, Down takes 0.05 away while e > 0.04.
bool StepEccentricity(double& e, bool up);
// a: Up adds 10 while a < 150, Down takes 10 away while a > 10.
bool StepSemiMajorAxis(int& a, bool up);
// e of the shape: Up adds 0.1 while e < 0.89, Down takes 0.1 while e > 0.09.
bool StepShapeEccentricity(double& e, bool up);
// The semi-major axis that keeps the radius of perigee rp at eccentricity e.
int SemiMajorAxisForPerigee(double rp, double e);

// The variations: each shows its prompt in red, redraws the figure on every
// accepted Up or Down, ignores other keys, and on Home erases its prompt and
// returns.
void VaryEccentricity(int a, double& e);
void VarySemiMajorAxis(int& a, double e);
// Keeps the radius of perigee at a, with a planet at the focus; starts from
// a circle.
void VaryShape(int a, double& e);

// The four lessons of the ellipse bar: each writes its explanation in the
// lower panel, runs its variation (or waits for a key), and erases the
// explanation again. None redraws the figure before the first accepted key;
// the radii lesson leaves the standard figure behind.
void AllAboutSemiMajorAxis();
void AllAboutEccentricity();
void AllAboutSemiLatusRectum();
void AllAboutRadii();

}  // namespace tutor
