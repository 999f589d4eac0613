// SGP4/SDP4 states per second over the model's verification set (every
// set that runs a day without a fault of the model, a state a minute for
// a day), and the search for a satellite's passes over 7 days. The states
// per second of python3-sgp4's sgp4_array on the same sets come from
// bench/sgp4_python.py, which scripts/bench runs beside this program.
// The sets file: $OT_SGP4_SETS, else the verification set python3-sgp4
// ships.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "sim/mechanics.h"
#include "sim/observer.h"
#include "sim/sgp4.h"
#include "sim/sun.h"
#include "sim/tle.h"

namespace {

constexpr int kMinutes = 1440;

std::vector<sim::Sgp4> Models() {
  const char* env = std::getenv("OT_SGP4_SETS");
  const std::string path = env ? env : std::string(OT_SGP4_VERIFICATION_DIR) + "/SGP4-VER.TLE";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  sim::TleReadOptions relaxed;
  relaxed.checkChecksums = false;
  relaxed.allowTrailingText = true;
  std::vector<sim::Sgp4> models;
  for (const sim::ElementSet& set : sim::ReadElementSets(text.str(), relaxed)) {
    sim::Sgp4 m(set);
    bool ok = true;
    for (int t = 0; t <= kMinutes && ok; ++t) ok = m.Evaluate(t).fault == sim::Sgp4Fault::None;
    if (ok) models.push_back(m);
  }
  return models;
}

void BM_Sgp4States(benchmark::State& state) {
  const std::vector<sim::Sgp4> models = Models();
  if (models.empty()) {
    state.SkipWithError("no element sets (install python3-sgp4 or set OT_SGP4_SETS)");
    return;
  }
  double sum = 0;
  for (auto _ : state) {
    for (const sim::Sgp4& m : models)
      for (int t = 0; t <= kMinutes; ++t) sum += m.Evaluate(t).teme->r.x;
    benchmark::DoNotOptimize(sum);
  }
  const double states = static_cast<double>(models.size()) * (kMinutes + 1);
  state.counters["sets"] = static_cast<double>(models.size());
  state.counters["states_per_s"] =
      benchmark::Counter(states * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sgp4States)->Unit(benchmark::kMillisecond);

void BM_Passes7Days(benchmark::State& state) {
  const sim::ElementSet set = sim::ReadElementSets(
                                  "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
                                  "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n")
                                  .at(0);
  const sim::Sgp4 model(set);
  const double epoch = sim::UtcSecondsOfEpoch1950(set.EpochDays1950());
  const sim::Geodetic station{48.2 * std::numbers::pi / 180, 16.37 * std::numbers::pi / 180, 0.2};
  sim::PassSearch search;
  search.from = epoch;
  search.to = epoch + 7 * 86400;
  std::size_t passes = 0;
  for (auto _ : state) {
    passes = sim::FindPasses([&](double t) { return model.At((t - epoch) / 60.0).r; }, station, search).size();
    benchmark::DoNotOptimize(passes);
  }
  state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_Passes7Days)->Unit(benchmark::kMillisecond);

// The Run screen's search for the next pass over a day, as it runs when a
// pass is over: by J2 from the state (the costliest motion there) and by
// two-body motion.
void BM_RunScreenDayPassSearch(benchmark::State& state) {
  const bool j2 = state.range(0) != 0;
  const sim::State s0 =
      sim::StateFromElements({6878 * (1 - 0.001 * 0.001), 0.001, 51.6 * std::numbers::pi / 180, 0.7, 0, 0});
  const sim::Geodetic station{52.2 * std::numbers::pi / 180, 0.12 * std::numbers::pi / 180, 0.02};
  sim::PassSearch search;
  search.from = 0;
  search.to = 86400;
  std::size_t passes = 0;
  for (auto _ : state) {
    // J2 as the Run screen looks ahead: forwards by the integrator, back
    // by two-body motion from the latest state before.
    sim::J2Propagator propagator(s0);
    std::map<double, sim::State> passed{{0.0, s0}};
    auto path = [&](double t) {
      if (!j2) return sim::PropagateTwoBody(s0, t).r;
      if (t >= passed.rbegin()->first) return passed.emplace(t, propagator.At(t)).first->second.r;
      auto before = std::prev(passed.upper_bound(t));
      return sim::PropagateTwoBody(before->second, t - before->first).r;
    };
    passes = sim::FindPasses(path, station, search).size();
    benchmark::DoNotOptimize(passes);
  }
  state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_RunScreenDayPassSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
