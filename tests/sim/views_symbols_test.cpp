// The Run screen's three views as symbol cells of an 80 x 25 terminal
// without images, compared exactly with golden files (look at them with
// `cat` in a terminal; scripts/update-goldens writes them): the picture in
// block, line and braille symbols, the status panel's text as characters.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/graphics_frame.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "sim/mechanics.h"
#include "sim/views.h"
#include "tests/pc/graphics_test_util.h"
#include "tests/support/graphics_recorder.h"
#include "tests/support/graphics_snapshot.h"

namespace {

struct ViewCase {
  sim::View view;
  const char* file;
  const char* name;
};

class ViewSymbols : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewSymbols, MatchTheGoldenFrame) {
  testing_support::GraphicsFixture fixture;
  pc::Machine& machine = fixture.machine;
  pc::GraphicsAdapter& g = fixture.g;
  // The critical-inclination orbit a third of a revolution on, with its
  // track so far.
  const sim::Preset& p = sim::Presets()[3];
  const sim::State s0 = sim::StateFromElements(p.el);
  const double t = 0.3 * sim::OrbitFromState(s0).period;
  const double theta0 = sim::GreenwichSiderealAngle({2026, 3, 20, 12, 0, 0});
  std::vector<sim::GroundPoint> track;
  for (double k = 0; k <= t; k += 60) track.push_back(sim::GroundPointOf(sim::PropagateTwoBody(s0, k).r, k, theta0));
  sim::Scene sc;
  sc.track = track;
  sc.s = sim::PropagateTwoBody(s0, t);
  sc.t = t;
  sc.theta0 = theta0;
  sc.view = GetParam().view;
  sc.camera = sim::ChooseCamera(s0);
  sc.name = p.name;
  sc.warp = 200;
  sim::DrawScene(g, sc);
  g.SetVisualPage(g.ActivePage());

  testing_support::Recorder terminal;
  host::PagePresenter presenter({}, false);
  presenter.Present(machine, terminal);
  ASSERT_EQ(presenter.output(), host::GraphicsOutput::Symbols);
  std::array<std::uint8_t, 16> registers{};
  for (int k = 0; k < 16; ++k) registers[static_cast<std::size_t>(k)] = machine.PaletteRegister(k);
  EXPECT_TRUE(testing_support::BytesMatch(terminal.CellDump(registers), GetParam().file,
                                          std::string(OT_TEST_DATA) + "/sim/golden"));
}

INSTANTIATE_TEST_SUITE_P(
    ThreeViews, ViewSymbols,
    ::testing::Values(ViewCase{sim::View::Geocentric, "sim_critical_geocentric_symbols.txt", "Geocentric"},
                      ViewCase{sim::View::Perifocal, "sim_critical_plane_symbols.txt", "Plane"},
                      ViewCase{sim::View::GroundTrack, "sim_critical_track_symbols.txt", "GroundTrack"}),
    [](const ::testing::TestParamInfo<ViewCase>& param) { return std::string(param.param.name); });

}  // namespace
