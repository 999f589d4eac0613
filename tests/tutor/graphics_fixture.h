// A tutorial text screen bound to a headless host that keeps the graphics
// pages shown at each key wait.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pc/keys.h"
#include "pc/machine.h"
#include "tests/support/graphics_box.h"
#include "tests/support/graphics_snapshot.h"
#include "tutor/graphics_setup.h"
#include "ui/exit.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace testing_support {

template <pc::Adapter kAdapter = pc::Adapter::Ega>
struct TutorGraphicsFixtureT : ::testing::Test {
  pc::Machine machine{kAdapter};
  SnapshotHost host;

  void SetUp() override {
    ui::Bind(machine, host);
    ui::InitScreen(ui::Profile::Tutorial);
    ui::SetHeapBudget(65520);
    ui::ClearSavedRows();
    ui::SelectRows25();
    ui::SetColors(15, 1);
    ui::SetFullWindow();
    ui::ClearWindow();
  }
  void TearDown() override {
    ui::RemoveExitHandler(ui::RestoreScreenAtExit);
    ui::ClearSavedRows();
  }

  // Graphics open on page 0, cleared, for drawing primitives.
  pc::GraphicsAdapter& OpenBlank() {
    EXPECT_TRUE(tutor::OpenGraphics());
    pc::GraphicsAdapter& g = tutor::Graphics();
    g.ClearDevice();
    return g;
  }
  // Where the active graphics page has anything drawn.
  testing_support::InkBox Ink() const {
    return testing_support::InkBoxOf(*machine.Graphics(), machine.Graphics()->ActivePage());
  }
  int Pixel(int x, int y) const {
    return machine.Graphics()->PagePixels(machine.Graphics()->ActivePage())[static_cast<std::size_t>(y * 640 + x)];
  }
  std::string Row(int row) const { return host::RowText(machine, 0, row); }

  // Runs a screen that waits for keys; true when it returned by itself
  // before the key script ran out.
  template <typename F>
  bool RunsToEnd(F&& screen) {
    try {
      screen();
    } catch (const host::Interrupted&) {
      return false;
    }
    return true;
  }
};
using TutorGraphicsFixture = TutorGraphicsFixtureT<>;

inline std::string GoldenDir() { return std::string(OT_TEST_DATA) + "/tutor/golden"; }

}  // namespace testing_support
