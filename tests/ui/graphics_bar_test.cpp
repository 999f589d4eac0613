/*
 * Runs the graphics-mode command bar on an emulated EGA and reads pixels back. The fixture binds
 * machine and host, opens graphics, paints the panel the bar sits on and builds a five-label bar.
 * The tests queue keys on the host, run the bar, and compare the selection and the screens the
 * host kept at each key wait. Label positions come from the bar's own columns, so the pixel checks
 * follow its layout.
 */
#include "ui/graphics_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/graphics.h"
#include "pc/keys.h"
#include "tests/support/graphics_snapshot.h"
#include "tests/support/table.h"
#include "ui/boxes.h"
#include "ui/exit.h"
#include "ui/screen.h"

using testing_support::Shot;
using testing_support::SnapshotHost;
using testing_support::TextAt;
namespace key = pc::key;

namespace {

struct GraphicsBar : ::testing::Test {
  pc::Machine machine{pc::Adapter::Ega};
  SnapshotHost host;
  std::shared_ptr<pc::GraphicsAdapter> g = std::make_shared<pc::GraphicsAdapter>(machine);
  ui::CommandBar bar;

  void SetUp() override {
    ui::Bind(machine, host);
    ui::InitScreen(ui::Profile::Tutorial);
    machine.AttachGraphics(g);
    g->RegisterBGIdriver(pc::BuiltInEgaVgaDriver());
    int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
    g->InitGraph(driver, mode, "");
    ASSERT_EQ(g->GraphResult(), pc::grOk);
    // A blue lower panel like the lesson frame's.
    const std::vector<std::uint8_t> blue(640 * 147, 1);
    g->PutImage(0, 203, pc::GraphicsAdapter::MakeImage(640, 147, blue), pc::PutOp::Copy);
    ui::BuildCommandBar(
        bar, 16, 2, {"All_about <a>", "All_about <e>", "All_about <p>", "All_about <r>", "<Q>uit"},
        {"Learn about Semi-major Axis - a", "Learn about Eccentricity - e", "Learn about Semi-Latus Rectum - p",
         "Learn about Radii of Perigee and Apogee", "Quit and Return to Last Menu"});
  }
  // The handler list is not part of the fixture, so the screen handler is taken out before this
  // machine and host are destroyed.
  void TearDown() override { ui::RemoveExitHandler(ui::RestoreScreenAtExit); }

  Shot Now() const {
    Shot s;
    const auto px = g->PagePixels(g->ActivePage());
    s.pixels.assign(px.begin(), px.end());
    return s;
  }
  // The label's cells: column c, baseline at row x 14.
  static int LabelX(const ui::CommandBar& b, int i) { return b.columns[static_cast<std::size_t>(i - 1)] * 8; }
  // Centres 8-pixel characters on the 640-pixel row: 31 characters take 248 pixels, so the text
  // starts at 320 - 124 = 196.
  static int SummaryLeft(std::string_view text) { return 320 - static_cast<int>(text.size()) * 8 / 2; }
};

TEST_F(GraphicsBar, DrawPutsEveryLabelOnItsCellsInGrey) {
  ui::DrawGraphicsCommandBar(bar);
  const Shot s = Now();
  EXPECT_EQ(bar.columns[1], 17);
  // Item numbers run from 1 while the arrays start at 0. The text's baseline is 16 * 14 = 224, so
  // its 8-pixel glyphs begin at 217.
  for (int i = 1; i <= bar.count; ++i)
    EXPECT_TRUE(TextAt(s, LabelX(bar, i), 16 * 14 - 7, bar.labels[static_cast<std::size_t>(i - 1)], 7)) << i;
  EXPECT_EQ(g->TextHorizJust(), pc::HorizJust::Left);
  EXPECT_EQ(g->TextVertJust(), pc::VertJust::Bottom);
}

TEST_F(GraphicsBar, HighlightAndSummaryAreWhiteWhileWaitingAndGoneAfter) {
  ui::DrawGraphicsCommandBar(bar);
  host.Keys({key::kRight, key::kEnter});
  std::int16_t selection = 1;
  ui::RunGraphicsCommandBar(bar, 15, selection);
  EXPECT_EQ(selection, 2);
  // Two keys make two waits: the first shot shows item 1 before Right is read, the second shows
  // item 2 before Enter.
  ASSERT_EQ(host.shots.size(), 2u);
  const Shot& first = host.shots[0];
  EXPECT_TRUE(TextAt(first, LabelX(bar, 1), 217, "All_about <a>", 15));
  EXPECT_TRUE(TextAt(first, LabelX(bar, 2), 217, "All_about <e>", 7));
  EXPECT_TRUE(
      TextAt(first, SummaryLeft("Learn about Semi-major Axis - a"), 203, "Learn about Semi-major Axis - a", 15));
  const Shot& second = host.shots[1];
  EXPECT_TRUE(TextAt(second, LabelX(bar, 1), 217, "All_about <a>", 7));
  EXPECT_TRUE(TextAt(second, LabelX(bar, 2), 217, "All_about <e>", 15));
  EXPECT_TRUE(TextAt(second, SummaryLeft("Learn about Eccentricity - e"), 203, "Learn about Eccentricity - e", 15));
  // Afterwards: the labels all grey, the summary row blue again.
  const Shot after = Now();
  for (int i = 1; i <= bar.count; ++i)
    EXPECT_TRUE(TextAt(after, LabelX(bar, i), 217, bar.labels[static_cast<std::size_t>(i - 1)], 7)) << i;
  // Rows 203 to 210 are the summary's eight pixel rows. ASSERT stops at the first wrong pixel
  // instead of reporting up to 5120.
  for (int y = 203; y <= 210; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(after.At(x, y), 1) << x << "," << y;
}

TEST_F(GraphicsBar, KeysMoveAndChooseAsInTheTextBar) {
  // Home picks the Q item, so a bar without one has to ignore it; two labels sharing S show that
  // the search begins at the first label, even with item 3 current.
  ui::CommandBar no_quit, twins;
  ui::BuildCommandBar(no_quit, 16, 2, {"<A>lpha", "<B>eta"}, {"a", "b"});
  ui::BuildCommandBar(twins, 16, 2, {"<S>ave", "<S>end", "<Q>uit"}, {"1", "2", "3"});
  const struct {
    const char* what;
    const ui::CommandBar* bar;
    std::int16_t start;
    std::vector<std::uint16_t> keys;
    std::int16_t expected;
    std::string Input() const { return testing_support::CaseFields(what, start, testing_support::KeyNames(keys)); }
  } cases[] = {
      {"Right then Enter", &bar, 1, {key::kRight, key::kEnter}, 2},
      {"Left wraps to the last", &bar, 1, {key::kLeft, key::kEnter}, 5},
      {"Right wraps to the first", &bar, 5, {key::kRight, key::kEnter}, 1},
      {"hot letter in lower case", &bar, 1, {key::CharWord('r')}, 4},
      {"q quits", &bar, 3, {key::CharWord('q')}, 5},
      {"Home quits", &bar, 2, {key::kHome}, 5},
      {"other keys change nothing", &bar, 3, {key::kUp, key::kDown, key::F(1), key::CharWord('z'), key::kEnter}, 3},
      {"Home without Q goes on", &no_quit, 1, {key::kHome, key::CharWord('b')}, 2},
      {"twin letters choose the first", &twins, 3, {key::CharWord('s')}, 1},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    host.Keys(c.keys);
    std::int16_t selection = c.start;
    // A bar that ignores its last key waits again and the host throws; the failure is recorded and
    // the remaining cases still run.
    try {
      ui::RunGraphicsCommandBar(*c.bar, 15, selection);
    } catch (const host::Interrupted&) {
      ADD_FAILURE() << c.what << ": still waiting after the script";
      return;
    }
    EXPECT_EQ(selection, c.expected);
    // The host is shared by the cases, so a key left over would be read by the next one.
    EXPECT_EQ(host.KeysLeft(), 0u);
  });
}

}  // namespace
