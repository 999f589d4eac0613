// The Run screen's page for two presets in each view: PNG snapshots to look
// at (written into the build folder), and the cells and colours that say
// what each view is about.
#include "sim/views.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host/graphics_frame.h"
#include "host/graphics_sixel.h"
#include "host/png.h"
#include "host/terminal_colour.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "sim/ground_map.h"
#include "sim/mechanics.h"
#include "sim/observer.h"
#include "tests/support/graphics_snapshot.h"

namespace {

struct Page {
  pc::Machine machine{pc::Adapter::Ega};
  pc::GraphicsAdapter g{machine};
  Page() {
    g.RegisterBGIdriver(pc::BuiltInEgaVgaDriver());
    int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
    g.InitGraph(driver, mode, "");
  }
  testing_support::Shot Shot() const {
    testing_support::Shot s;
    const auto px = g.PagePixels(g.ActivePage());
    s.pixels.assign(px.begin(), px.end());
    for (int k = 0; k < 16; ++k) s.palette[static_cast<std::size_t>(k)] = machine.PaletteRegister(k);
    return s;
  }
  int Count(int colour, int x1, int y1, int x2, int y2) const {
    const auto px = g.PagePixels(g.ActivePage());
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += px[static_cast<std::size_t>(y * 640 + x)] == colour;
    return n;
  }
  void Save(const std::string& name) const {
    const auto dir = std::filesystem::path(OT_BINARY_DIR) / "snapshots";
    std::filesystem::create_directories(dir);
    host::WriteGraphicsPagePng((dir / (name + ".png")).string(), g, g.ActivePage());
  }
};

const sim::Preset& PresetNamed(std::string_view name) {
  for (const sim::Preset& p : sim::Presets())
    if (p.name == name) return p;
  throw std::runtime_error("no preset");
}

sim::Scene SceneFor(const sim::Preset& p, sim::View view, double t, std::vector<sim::GroundPoint>& track) {
  const sim::State s0 = sim::StateFromElements(p.el);
  const double theta0 = sim::GreenwichSiderealAngle({2026, 3, 20, 12, 0, 0});
  for (double k = 0; k <= t; k += 60) track.push_back(sim::GroundPointOf(sim::PropagateTwoBody(s0, k).r, k, theta0));
  sim::Scene sc;
  sc.s = sim::PropagateTwoBody(s0, t);
  sc.t = t;
  sc.theta0 = theta0;
  sc.epochUtc = sim::UtcSecondsOf({2026, 3, 20, 12, 0, 0});
  sc.view = view;
  sc.camera = sim::ChooseCamera(s0);  // as the Run screen chooses it
  sc.name = p.name;
  sc.warp = 200;
  sc.track = track;
  return sc;
}

struct ViewCase {
  std::string preset;
  sim::View view;
  std::string file;
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.file; }

class Views : public ::testing::TestWithParam<ViewCase> {};

TEST_P(Views, ShowTheOrbitAndTheStatus) {
  const ViewCase& c = GetParam();
  Page page;
  std::vector<sim::GroundPoint> track;
  const sim::Preset& p = PresetNamed(c.preset);
  const double t = 0.3 * sim::OrbitFromState(sim::StateFromElements(p.el)).period;
  const sim::Scene sc = SceneFor(p, c.view, t, track);
  sim::DrawScene(page.g, sc);
  const testing_support::Shot shot = page.Shot();
  // The page as it was looked at and checked in; OT_UPDATE_GOLDEN=1
  // writes it anew after a deliberate change.
  EXPECT_TRUE(testing_support::SnapshotMatches(shot, c.file, std::string(OT_TEST_DATA) + "/sim/golden"));
  // The view's title and the figures' names on the text grid.
  EXPECT_TRUE(testing_support::TextAt(shot, 57 * 8, 3, std::string(sim::ViewTitle(c.view)), 14, false));
  EXPECT_TRUE(testing_support::TextAt(shot, 57 * 8, 3 * 14 + 3, "t", 11, false));
  EXPECT_TRUE(testing_support::TextAt(shot, 57 * 8, 10 * 14 + 3, "\xEA", 11, false));
  EXPECT_TRUE(testing_support::TextAt(shot, 57 * 8, 17 * 14 + 3, "RUNNING", 10, false));
  // The satellite (red, light red on the map) is in the figure panel.
  const int satColour = c.view == sim::View::GroundTrack ? 12 : 4;
  EXPECT_GE(page.Count(satColour, 3, 3, 444, 346), 9);
  if (c.view != sim::View::GroundTrack) {
    EXPECT_GT(page.Count(3, 3, 3, 444, 346), 50);   // the Earth
    EXPECT_GT(page.Count(14, 3, 3, 444, 346), 20);  // r (and the sweep)
  } else {
    EXPECT_GT(page.Count(10, 3, 3, 444, 346), 300);  // coastlines
    EXPECT_GT(page.Count(14, 3, 3, 444, 346), 100);  // the track so far
  }
}

INSTANTIATE_TEST_SUITE_P(TwoPresets, Views,
                         ::testing::Values(ViewCase{"Space Station", sim::View::Geocentric, "sim_station_geocentric"},
                                           ViewCase{"Space Station", sim::View::Perifocal, "sim_station_plane"},
                                           ViewCase{"Space Station", sim::View::GroundTrack, "sim_station_track"},
                                           ViewCase{"Critical 12-Hour", sim::View::Geocentric,
                                                    "sim_critical_geocentric"},
                                           ViewCase{"Critical 12-Hour", sim::View::Perifocal, "sim_critical_plane"},
                                           ViewCase{"Critical 12-Hour", sim::View::GroundTrack, "sim_critical_track"}),
                         [](const ::testing::TestParamInfo<ViewCase>& p) { return p.param.file; });

// Every preset in every view, a third of a revolution on: the satellite is
// in the figure panel; the pages are written to look at.
TEST(ViewsPresets, EveryPresetDrawsInEveryView) {
  for (const sim::Preset& p : sim::Presets()) {
    for (int v = 0; v < sim::kViewCount; ++v) {
      Page page;
      std::vector<sim::GroundPoint> track;
      const double t = 0.3 * sim::OrbitFromState(sim::StateFromElements(p.el)).period;
      const sim::Scene sc = SceneFor(p, static_cast<sim::View>(v), t, track);
      sim::DrawScene(page.g, sc);
      std::string file = "sim_preset_" + std::string(p.name) + "_view" + std::to_string(v);
      for (char& ch : file)
        if (ch == ' ' || ch == '\'' || ch == '-') ch = '_';
      page.Save(file);
      EXPECT_GE(page.Count(v == 2 ? 12 : 4, 3, 3, 444, 346), 9) << file;
    }
  }
}

// No preset is seen edge-on in the geocentric view (the transfer orbit
// would be from the lessons' viewpoint), and the presets that are seen well
// from there keep it.
TEST(ViewsCamera, EveryPresetIsSeenOpen) {
  for (const sim::Preset& p : sim::Presets()) {
    const sim::State s = sim::StateFromElements(p.el);
    EXPECT_GE(sim::Openness(s, sim::ChooseCamera(s)), 0.2) << p.name;
  }
  const sim::State transfer = sim::StateFromElements(PresetNamed("Transfer Orbit").el);
  EXPECT_LT(sim::Openness(transfer, {}), 0.1);
  const sim::State station = sim::StateFromElements(PresetNamed("Space Station").el);
  EXPECT_EQ(sim::ChooseCamera(station).azimuthDeg, 35);
  EXPECT_EQ(sim::ChooseCamera(station).elevationDeg, 20);
}

TEST(ViewsOpen, HyperbolaAndEquatorialOrbitsDraw) {
  for (const sim::Elements& el :
       {sim::Elements{30000, 1.8, 0.5, 1, 2, 0.2}, sim::Elements{20000, 1, 0.2, 0, 0, -0.5},
        sim::Elements{42164.17, 0, 0, 0, 0, 1}, sim::Elements{12000, 0.4, 3.14159265358979, 0, 1, 2}}) {
    for (int v = 0; v < sim::kViewCount; ++v) {
      Page page;
      sim::Scene sc;
      sc.s = sim::StateFromElements(el);
      sc.view = static_cast<sim::View>(v);
      sc.name = "test";
      sim::DrawScene(page.g, sc);
      page.Save("sim_open_e" + std::to_string(static_cast<int>(el.e * 10)) + "_i" +
                std::to_string(static_cast<int>(el.i * 10)) + "_view" + std::to_string(v));
      EXPECT_GE(page.Count(sc.view == sim::View::GroundTrack ? 12 : 4, 3, 3, 444, 346), 9) << el.e << " view " << v;
    }
  }
}

// The status panel's figures as a terminal without pictures shows them:
// the letter nu is a character of its own, and an angle a hair below 360
// degrees reads 0.
TEST(ViewsText, StatusReadsAsText) {
  Page page;
  sim::Scene sc;
  sc.s = sim::StateFromElements({7000, 0.001, 1.7, 0, sim::Wrap2Pi(-1e-9), 0.5});
  sc.name = "test";
  sim::DrawScene(page.g, sc);
  const auto& runs = page.g.TextRuns(page.g.ActivePage());
  bool nu = false;
  for (const pc::TextRun& run : runs)
    for (const pc::TextRunChar& c : run.chars) nu = nu || (c.unicode == U'\u03BD' && run.top == 7 * 14 + 3);
  EXPECT_TRUE(nu);
  EXPECT_TRUE(testing_support::TextAt(page.Shot(), 60 * 8, 11 * 14 + 3, "      0.0000", 15, true));
  // A figure too long for its twelve columns gets an exponent and leaves
  // the unit beside it alone.
  Page far;
  sc.s = {{1e15, 0, 0}, {0, 1e-5, 0}};
  sim::DrawScene(far.g, sc);
  EXPECT_TRUE(testing_support::TextAt(far.Shot(), 60 * 8, 4 * 14 + 3, "       1e+15", 15, true));
  EXPECT_TRUE(testing_support::TextAt(far.Shot(), 73 * 8, 4 * 14 + 3, "km", 11, true));
}

// A run that could not go on says why: the J2 integration lost its
// tolerance, or (two-body) the orbit left the range of numbers.
TEST(ViewsText, AFailedRunSaysWhy) {
  for (const bool j2 : {false, true}) {
    Page page;
    sim::Scene sc;
    sc.s = sim::StateFromElements({7000, 0.001, 1.7, 0, 0, 0.5});
    sc.name = "test";
    sc.failure = true;
    sc.j2 = j2;
    sim::DrawScene(page.g, sc);
    EXPECT_TRUE(testing_support::TextAt(page.Shot(), 57 * 8, 18 * 14 + 3,
                                        j2 ? "J2: TOLERANCE LOST" : "BEYOND COMPUTING", 12, false))
        << "J2 " << j2;
  }
}

TEST(ViewsText, ElapsedTime) {
  EXPECT_EQ(sim::FormatElapsed(0), "+0d 00:00:00");
  EXPECT_EQ(sim::FormatElapsed(90061), "+1d 01:01:01");
  EXPECT_EQ(sim::FormatElapsed(-3600), "-0d 01:00:00");
}

// At impact the altitude is a hair below zero: it reads 0.000, never
// -0.000; a huge altitude keeps a blank between it and its label.
TEST(ViewsText, AltitudeReadsWithoutSignNoiseOrCollision) {
  Page page;
  sim::Scene sc;
  sc.s = {{sim::kEarthRadius - 1e-10, 0, 0}, {0, 7, 1}};
  sc.name = "test";
  sim::DrawScene(page.g, sc);
  EXPECT_TRUE(testing_support::TextAt(page.Shot(), 60 * 8, 6 * 14 + 3, "       0.000", 15, true));
  Page far;
  sc.s = {{1.05628e118, 0, 0}, {0, 1e-50, 1e-50}};
  sim::DrawScene(far.g, sc);
  // Column 61, right after the label "alt", stays blank.
  EXPECT_EQ(far.Count(15, 60 * 8, 6 * 14, 61 * 8 - 1, 7 * 14 - 1), 0);
  EXPECT_TRUE(testing_support::TextAt(far.Shot(), 60 * 8, 6 * 14 + 3, " 1.0563e+118", 15, true));
}

// The second page of the status: the times and the J2 rates beside the
// osculating node and perigee, each with its label on one row.
TEST(ViewsText, SecondStatusPageShowsTimesAndRates) {
  Page page;
  sim::Scene sc;
  const sim::Elements el{7000 * (1 - 0.01), 0.1, 0.9, 0.3, 0.2, 0.5};
  sc.s = sim::StateFromElements(el);
  sc.name = "test";
  sc.statusPage = 1;
  sc.revolutions = 2.5;
  sim::DrawScene(page.g, sc);
  const sim::Orbit o = sim::OrbitFromState(sc.s);
  const sim::SecularRates rates = sim::SecularJ2Rates(o.a, o.el.e, o.el.i);
  char rate[20];
  std::snprintf(rate, sizeof rate, "%12.5f", rates.raan * 180 / 3.14159265358979323846 * 86400);
  const auto shot = page.Shot();
  EXPECT_TRUE(testing_support::TextAt(shot, 57 * 8, 4 * 14 + 3, "Revs", 11, false));
  EXPECT_TRUE(testing_support::TextAt(shot, 67 * 8, 4 * 14 + 3, "       2.500", 15, true));
  EXPECT_TRUE(testing_support::TextAt(shot, 57 * 8, 6 * 14 + 3, "Since Peri", 11, false));
  EXPECT_TRUE(testing_support::TextAt(shot, 67 * 8, 11 * 14 + 3, rate, 15, true)) << rate;
}

// The geocentric view keeps the path flown as a trail in space, shows the
// orbit before a burn dimmed and marks the burn's point; the camera's
// angles turn the picture.
TEST(ViewsGeocentric, TrailOldOrbitBurnPointAndCamera) {
  const sim::State s0 = sim::StateFromElements({6798.137, 0, 0.9, 0, 0, 0});
  std::vector<sim::Vec3> trail;
  for (double t = 0; t <= 2000; t += 20) trail.push_back(sim::PropagateTwoBody(s0, t).r);
  sim::Scene sc;
  sc.s = sim::ApplyBurn(sim::PropagateTwoBody(s0, 2000), {1.0, 0, 0});
  sc.before = sim::PropagateTwoBody(s0, 2000);
  sc.burnPoint = sc.before->r;
  sc.trail = trail;
  sc.name = "test";
  sc.camera = sim::ChooseCamera(s0);
  Page page;
  sim::DrawScene(page.g, sc);
  EXPECT_GT(page.Count(6, 0, 0, 447, 349), 20);  // the trail, brown
  EXPECT_GT(page.Count(1, 0, 0, 446, 349), 20);  // the old orbit, blue
  EXPECT_GT(page.Count(12, 0, 0, 446, 349), 5);  // the burn's cross
  Page turned;
  sc.camera.azimuthDeg += 60;
  sc.camera.elevationDeg = 60;
  sim::DrawScene(turned.g, sc);
  const auto a = page.g.PagePixels(page.g.ActivePage());
  const auto b = turned.g.PagePixels(turned.g.ActivePage());
  int differ = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 446; ++x)
      differ += a[static_cast<std::size_t>(y * 640 + x)] != b[static_cast<std::size_t>(y * 640 + x)];
  EXPECT_GT(differ, 2000);
}

// --- Sixel snapshots ---------------------------------------------------------

// The page as a terminal with sixel gets it: encoded by the host's sixel
// encoder, decoded again by libsixel, written as a PNG to look at (in the
// build folder's snapshots), and the same pixels as the page.
void SixelSnapshot(const Page& page, const std::string& name) {
  const auto px = page.g.PagePixels(page.g.ActivePage());
  const auto colours = host::PaletteColours(host::PaletteRegisters(page.machine));
  host::SixelEncoder encoder;
  std::string six = encoder.Encode(px.data(), 640, 350, 640, colours);
  ASSERT_FALSE(six.empty());
  unsigned char* decoded = nullptr;
  unsigned char* palette = nullptr;
  int w = 0, h = 0, n = 0;
  ASSERT_FALSE(SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(six.data()), static_cast<int>(six.size()),
                                             &decoded, &w, &h, &palette, &n, nullptr)));
  ASSERT_GE(w, 640);
  ASSERT_GE(h, 350);
  std::vector<std::uint8_t> indices(640 * 350);
  int wrong = 0;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int k = decoded[static_cast<std::size_t>(y * w + x)];
      const pc::Rgb c{palette[3 * k], palette[3 * k + 1], palette[3 * k + 2]};
      int best = 0;
      for (int j = 1; j < 16; ++j)
        if (host::SquaredDistance(c, colours[static_cast<std::size_t>(j)]) <
            host::SquaredDistance(c, colours[static_cast<std::size_t>(best)]))
          best = j;
      indices[static_cast<std::size_t>(y * 640 + x)] = static_cast<std::uint8_t>(best);
      wrong += best != px[static_cast<std::size_t>(y * 640 + x)];
    }
  }
  std::free(decoded);
  std::free(palette);
  EXPECT_EQ(wrong, 0) << name;
  const auto dir = std::filesystem::path(OT_BINARY_DIR) / "snapshots";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(
      host::WriteIndexedPng((dir / (name + ".png")).string(), 640, 350, indices, host::PaletteRegisters(page.machine)));
}

// The Hohmann preset halfway up its transfer: the transfer ellipse, the
// station's circle dimmed, the first burn's point, the path flown.
TEST(ViewsSixel, HohmannMidTransfer) {
  const double r1 = sim::kEarthRadius + 420, r2 = 42164.17;
  const auto burns = sim::HohmannBurns(r1, r2);
  const sim::State s0 = sim::StateFromElements(sim::Presets()[0].el);
  const sim::State after = sim::ApplyBurn(s0, burns[0].dv);
  std::vector<sim::Vec3> trail;
  std::vector<sim::GroundPoint> track;
  const double theta0 = sim::GreenwichSiderealAngle({2026, 3, 20, 12, 0, 0});
  const double half = burns[1].t / 2;
  for (double t = 0; t <= half; t += 60) {
    trail.push_back(sim::PropagateTwoBody(after, t).r);
    track.push_back(sim::GroundPointOf(trail.back(), t, theta0));
  }
  for (const sim::View view : {sim::View::Geocentric, sim::View::Perifocal}) {
    sim::Scene sc;
    sc.s = sim::PropagateTwoBody(after, half);
    sc.t = half;
    sc.theta0 = theta0;
    sc.before = s0;
    sc.burnPoint = s0.r;
    sc.trail = trail;
    sc.track = track;
    sc.view = view;
    sc.camera = sim::ChooseCamera(after);
    sc.name = "Hohmann to GEO Radius";
    sc.warp = 500;
    sc.paused = true;
    Page page;
    sim::DrawScene(page.g, sc);
    EXPECT_GT(page.Count(1, 0, 0, 446, 349), 50);  // the old circle, dimmed
    SixelSnapshot(page, view == sim::View::Geocentric ? "sim_sixel_hohmann_geocentric" : "sim_sixel_hohmann_plane");
  }
}

// The transfer orbit, which the lessons' viewpoint sees nearly edge-on,
// turned to face the student: its plane's normal nearly along the line of
// sight.
TEST(ViewsSixel, TurnedGeocentricView) {
  const sim::State s = sim::StateFromElements(sim::Presets()[2].el);
  const sim::Vec3 h = sim::Cross(s.r, s.v);
  sim::Scene sc;
  sc.s = sim::PropagateTwoBody(s, 3000);
  sc.name = "Transfer Orbit";
  sc.camera = {std::atan2(h.y, h.x) * 180 / 3.14159265358979323846,
               std::atan2(h.z, std::hypot(h.x, h.y)) * 180 / 3.14159265358979323846};
  sc.camera.elevationDeg = std::min(sc.camera.elevationDeg, 80.0);
  EXPECT_GT(sim::Openness(s, sc.camera), 0.98);
  EXPECT_LT(sim::Openness(s, {35, 20}), sim::Openness(s, sc.camera));
  Page page;
  sim::DrawScene(page.g, sc);
  SixelSnapshot(page, "sim_sixel_turned_geocentric");
}

}  // namespace

namespace {

// The map's pixel of a ground point, as the ground track places it.
std::pair<int, int> MapPixel(double lonDeg, double latDeg) {
  constexpr int kLeft = 3 + 2, kWidth = 440, kHeight = 170, kTop = 3 + (344 - kHeight) / 2 + 10;
  return {static_cast<int>(std::lround(kLeft + (lonDeg + 180) / 360 * kWidth)),
          static_cast<int>(std::lround(kTop + (90 - latDeg) / 180 * kHeight))};
}

}  // namespace

// The ground track with a station at the December solstice: the night side
// shaded dark under the track (the subsolar point blue, its antipode
// black), the station's mark and the satellite's visibility circle; the
// third status page with the Sun, the look angles and the next pass.
TEST(ViewsGround, StationCircleAndNight) {
  Page page;
  std::vector<sim::GroundPoint> track;
  sim::Scene sc = SceneFor(PresetNamed("Space Station"), sim::View::GroundTrack, 1200, track);
  sc.epochUtc = sim::UtcSecondsOf({2026, 12, 21, 15, 0, 0});
  sc.theta0 = sim::MeanSiderealAngle(sc.epochUtc);
  sim::StationView st;
  st.station = {52.2 * std::numbers::pi / 180, 0.12 * std::numbers::pi / 180, 0.02};
  st.look = sim::LookFrom(st.station, sc.s.r, sc.epochUtc + sc.t);
  sim::Pass pass;
  pass.aos = sc.epochUtc + 3600;
  pass.max = pass.aos + 300;
  pass.los = pass.aos + 600;
  pass.maxElevation = 0.7;
  pass.sunlit = pass.visible = true;
  st.next = pass;
  sc.station = st;
  sc.statusPage = 2;
  sim::DrawScene(page.g, sc);
  const testing_support::Shot shot = page.Shot();
  page.Save("sim_track_station_night");
  EXPECT_TRUE(
      testing_support::SnapshotMatches(shot, "sim_track_station_night", std::string(OT_TEST_DATA) + "/sim/golden"));
  const auto px = page.g.PagePixels(page.g.ActivePage());
  auto at = [&](double lon, double lat) {
    const auto [x, y] = MapPixel(lon, lat);
    return px[static_cast<std::size_t>(y * 640 + x)];
  };
  const sim::GroundPoint sun = sim::SubsolarPoint(sc.epochUtc + sc.t);
  const double sunLon = sun.longitude * 180 / std::numbers::pi, sunLat = sun.latitude * 180 / std::numbers::pi;
  EXPECT_NEAR(sunLat, -23.4, 0.2);  // the December solstice
  // Off the coastlines: day is the sea's blue, night black.
  auto nearBy = [&](double lon, double lat, int colour) {
    for (double d = 0; d < 6; d += 0.5)
      for (double sign : {-1.0, 1.0})
        if (at(std::remainder(lon + sign * d, 360.0), lat) == colour) return true;
    return false;
  };
  EXPECT_TRUE(nearBy(sunLon, sunLat, 1));
  EXPECT_TRUE(nearBy(std::remainder(sunLon + 180, 360.0), -sunLat, 0));
  EXPECT_TRUE(nearBy(0, 80, 0));   // the north polar night
  EXPECT_TRUE(nearBy(0, -80, 1));  // the southern midnight sun
  // The station's mark (magenta, white at its centre).
  EXPECT_EQ(at(0.12, 52.2), 15);
  EXPECT_GE(page.Count(13, 3, 3, 444, 346), 8);
  // The circle, light cyan, around the point under the satellite.
  EXPECT_GE(page.Count(11, 3, 3, 444, 346), 100);
  EXPECT_TRUE(testing_support::TextAt(shot, 57 * 8, 4 * 14 + 3, "Sun sunlit", 11, false) ||
              testing_support::TextAt(shot, 57 * 8, 4 * 14 + 3, "Sun", 11, false));
  EXPECT_TRUE(testing_support::TextAt(shot, 57 * 8, 9 * 14 + 3, "Next Pass (UTC)", 14, false));
  EXPECT_TRUE(testing_support::TextAt(shot, 57 * 8, 14 * 14 + 3, "VISIBLE: Sunlit, Dark", 14, false));
}
