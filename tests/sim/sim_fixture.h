// Shared by the simulation's tests: the batch mode run in the process, and
// the screens on the headless host with the Run screen paced by the
// script's time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/headless.h"
#include "pc/machine.h"
#include "sim/batch.h"
#include "sim/define_screen.h"
#include "sim/run_screen.h"
#include "tests/support/graphics_snapshot.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace sim_testing {

struct BatchResult {
  int status = -1;
  std::string out, err;
};

inline BatchResult RunBatchArgs(const std::vector<std::string>& args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  BatchResult r;
  r.status = sim::RunBatch(
      views, [&](std::string_view s) { r.out += s; }, [&](std::string_view s) { r.err += s; });
  return r;
}

struct SimScreenTest : ::testing::Test {
  pc::Machine machine{pc::Adapter::Ega};
  testing_support::SnapshotHost host;
  void SetUp() override {
    ui::Bind(machine, host);
    ui::InitScreen(ui::Profile::Tutorial);
    ui::SetHeapBudget(65520);
    ui::ClearSavedRows();
    ui::SelectRows25();
    // The Run screen paced by the script's time: each timed-out wait lets
    // its milliseconds pass.
    sim::SetRunClock([this] { return static_cast<double>(host.elapsed_ms()) / 1000; });
  }
  void TearDown() override {
    ui::ClearSavedRows();
    sim::SetRunClock(nullptr);
  }
  std::string Row(int row) const { return host::RowText(machine, 0, row); }
  void Define(sim::OrbitDefinition& d) {
    try {
      sim::RunDefineScreen(d);
    } catch (const host::Interrupted&) {
    }
  }
};

}  // namespace sim_testing
