// The simulation's figures: one animation frame as the Run screen makes it
// (propagate the satellite over a frame at the default warp with its track
// points, draw the whole page on the hidden page, flip, and encode what is
// shown for an 80 x 25 terminal of 8 x 16 pixel cells, as sixel or as
// symbols, into memory), for each view; and the batch mode writing a table
// of 10,000 rows of a J2 orbit to /dev/null.
// Argument of the frame benchmarks: the view (0 geocentric, 1 orbital
// plane, 2 ground track); chafa runs on one thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/memory_surface.h"
#include "host/graphics_frame.h"
#include "host/terminal_graphics.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "sim/batch.h"
#include "sim/mechanics.h"
#include "sim/run_screen.h"
#include "sim/views.h"

namespace {

struct Frames {
  pc::Machine machine{pc::Adapter::Ega};
  std::shared_ptr<pc::GraphicsAdapter> g = std::make_shared<pc::GraphicsAdapter>(machine);
  sim::Scene scene;
  std::vector<sim::GroundPoint> track;
  std::unique_ptr<sim::J2Propagator> j2;
  sim::State s0;
  double step;

  Frames(int view, bool withJ2) {
    machine.AttachGraphics(g);
    g->RegisterBGIdriver(pc::BuiltInEgaVgaDriver());
    int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
    g->InitGraph(driver, mode, "");
    s0 = sim::StateFromElements(sim::Presets()[3].el);  // the critical-inclination orbit
    scene.s = s0;
    scene.view = static_cast<sim::View>(view);
    scene.name = sim::Presets()[3].name;
    scene.warp = sim::DefaultWarp(s0);
    scene.j2 = withJ2;
    step = sim::OrbitFromState(s0).period / 360;
    if (withJ2) j2 = std::make_unique<sim::J2Propagator>(s0);
    // A track of a few revolutions already flown.
    for (int k = 0; k < 3000; ++k) Advance();
  }
  sim::State At(double t) { return j2 ? j2->At(t) : sim::PropagateTwoBody(s0, t); }
  void Advance() {
    const double end = scene.t + scene.warp * sim::kFrameMs / 1000.0;
    for (double t = scene.t; t < end;) {
      t = std::min(end, t + step);
      scene.s = At(t);
      track.push_back(sim::GroundPointOf(scene.s.r, t, scene.theta0));
      if (track.size() > 6000) track.erase(track.begin(), track.begin() + 3000);
    }
    scene.t = end;
  }
  void Frame() {
    Advance();
    scene.track = track;
    const int hidden = 1 - g->VisualPage();
    g->SetActivePage(hidden);
    sim::DrawScene(*g, scene);
    g->SetVisualPage(hidden);
  }
};

void BM_SimFrameDraw(benchmark::State& state) {
  Frames f(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    f.Frame();
    benchmark::DoNotOptimize(f.g->PagePixels(f.g->VisualPage()).data());
  }
}
BENCHMARK(BM_SimFrameDraw)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

constexpr const char* kSixelTerminal = "\x1b[?63;1;2;4;6;9;15;22c";
constexpr const char* kPlainTerminal = "\x1b[?1;2c";

void FrameAndPresent(benchmark::State& state, const char* deviceAttributes, host::GraphicsOutput want) {
  Frames f(static_cast<int>(state.range(0)), false);
  bench_support::MemorySurface surface(deviceAttributes);
  host::PagePresenter presenter(host::GraphicsCapabilities{});
  f.Frame();
  presenter.Present(f.machine, surface);
  if (presenter.output() != want) {
    state.SkipWithError("the presenter chose another output");
    return;
  }
  surface.TakeBytes();
  std::size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    f.Frame();
    presenter.Present(f.machine, surface);
    bytes += surface.TakeBytes();
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

void BM_SimFrameSixel(benchmark::State& state) { FrameAndPresent(state, kSixelTerminal, host::GraphicsOutput::Sixel); }
BENCHMARK(BM_SimFrameSixel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SimFrameSymbols(benchmark::State& state) {
  FrameAndPresent(state, kPlainTerminal, host::GraphicsOutput::Symbols);
}
BENCHMARK(BM_SimFrameSymbols)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// orbit.exe propagate ... --j2 --dt 599940 --step 60: a header and 10,000
// rows of the sun-synchronous orbit, written to /dev/null.
void BM_BatchJ2Table(benchmark::State& state) {
  std::FILE* null = std::fopen("/dev/null", "w");
  if (null == nullptr) {
    state.SkipWithError("no /dev/null");
    return;
  }
  const std::vector<std::string_view> args = {"propagate", "--a",    "7078.137", "--e",    "0.001", "--i",
                                              "98.19",     "--raan", "0",        "--argp", "0",     "--nu",
                                              "0",         "--dt",   "599940",   "--step", "60",    "--j2"};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const int status = sim::RunBatch(
        args,
        [&](std::string_view s) {
          bytes += s.size();
          std::fwrite(s.data(), 1, s.size(), null);
        },
        [](std::string_view) {});
    if (status != 0) state.SkipWithError("the batch run failed");
    std::fflush(null);
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  std::fclose(null);
}
BENCHMARK(BM_BatchJ2Table)->Unit(benchmark::kMillisecond)->UseRealTime();

// One two-body propagation by universal variables: 0 a low ellipse over a
// day, 1 the transfer orbit over a third of a revolution, 2 a hyperbola
// (e 3) over 30 days, 3 a hyperbola (e 100) over ten years.
void BM_TwoBodyStep(benchmark::State& state) {
  struct Case {
    sim::Elements el;
    double dt;
  };
  const Case cases[] = {
      {{7000, 0.01, 0.9, 0.1, 0.2, 0.3}, 86400},
      {sim::Presets()[2].el, 3500},
      {{6700 * 4, 3, 0.5, 0.1, 0.2, 0}, 30 * 86400.0},
      {{6700 * 101, 100, 0.5, 0.1, 0.2, 0}, 3652.5 * 86400},
  };
  const Case& c = cases[state.range(0)];
  const sim::State s0 = sim::StateFromElements(c.el);
  double sink = 0;
  for (auto _ : state) {
    sink += sim::PropagateTwoBody(s0, c.dt).r.x;
    benchmark::DoNotOptimize(sink);
  }
}
BENCHMARK(BM_TwoBodyStep)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
