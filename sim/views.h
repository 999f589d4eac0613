// The Run screen's graphics page: one of three views of the orbit beside a
// status panel, drawn in the lessons' style (light grey figure panel in a
// yellow frame, explanations on blue). The status panel's text sits on the
// 8 x 14 text grid (column c, row r is the cell at x (c - 1) x 8, y
// (r - 1) x 14), so that it reads as text where the page is shown as
// symbols.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/graphics.h"
#include "sim/mechanics.h"
#include "sim/observer.h"
#include "sim/sun.h"

namespace sim {

enum class View { Geocentric = 0, Perifocal = 1, GroundTrack = 2 };
inline constexpr int kViewCount = 3;
std::string_view ViewTitle(View view);

// The status panel's first text column and the figure panel's edge.
inline constexpr int kStatusColumn = 58;
inline constexpr int kFigureRight = 447;

// Where the geocentric view is seen from: the azimuth from I towards J and
// the elevation above the equator, degrees.
struct CameraAngles {
  double azimuthDeg = 35, elevationDeg = 20;
};
// The lessons' viewpoint, or, where the orbit of s would be seen nearly
// edge-on from there, the nearest of a few others that shows it open.
CameraAngles ChooseCamera(const State& s);
// How open the orbit of s is seen from the angles: |cos| of the angle
// between its plane's normal and the line of sight, 1 face-on, 0 edge-on.
double Openness(const State& s, const CameraAngles& angles);

// What the student's station sees of the satellite, for the status.
struct StationView {
  Geodetic station;
  LookAngles look;
  double sunElevation = 0;  // rad, at the station
  // The pass under way or the next one within the search, if any.
  std::optional<Pass> next;
  double searchedUntil = 0;  // UTC seconds the search reached
};

inline constexpr int kStatusPages = 3;

struct Scene {
  State s;            // the satellite now
  double t = 0;       // seconds since the epoch
  double theta0 = 0;  // Greenwich sidereal angle at the epoch, rad
  View view = View::Geocentric;
  CameraAngles camera;    // for the geocentric view
  std::string_view name;  // the orbit's name
  double warp = 1;        // simulated seconds per real second
  bool paused = false;
  bool j2 = false;
  bool impact = false;   // the satellite has struck the Earth
  bool failure = false;  // the J2 integration gave up
  // Ground points passed so far, oldest first, and the same points in
  // space (the geocentric view's trail).
  std::span<const GroundPoint> track;
  std::span<const Vec3> trail;
  // 0 the state and elements, 1 times and J2 rates, 2 the Sun and the
  // station.
  int statusPage = 0;
  double revolutions = 0;         // turns about h flown since the start
  std::optional<State> before;    // the state just before the latest burn
  std::optional<Vec3> burnPoint;  // where it was made
  double epochUtc = 0;            // the epoch in sim/sun.h's scale, for the Sun
  Illumination light = Illumination::Sunlit;
  std::optional<StationView> station;
  // The motion ahead for the ground track's next revolution, s after
  // the epoch; empty: two-body from s. An element set flown by SGP4 (the
  // status says so, J2 and burns do not apply).
  std::function<State(double t)> ahead;
  bool sgp4 = false;
  std::string_view note;         // a refusal to show for a moment
  std::string_view failureText;  // why the run stopped, where it did
};

// Draws the whole page (frame, view, status) on the active page.
void DrawScene(pc::GraphicsAdapter& g, const Scene& scene);

// "+1d 02:03:04" style time since the epoch.
std::string FormatElapsed(double seconds);

}  // namespace sim
