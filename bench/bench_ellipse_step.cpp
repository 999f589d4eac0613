// One step of an ellipse variation as the user sees it: an accepted Up or
// Down clears the figure viewport and redraws the whole dimensioned figure
// on the lesson screen; the terminal host then encodes the shown page for an
// 80 x 25 terminal of 8 x 16 pixel cells, as sixel or as symbols (counted as
// the escape sequences that would redraw the changed cells), into memory.
// The lesson screen is the real one: the ellipse screen with the lesson on e
// (or on the radii) open and waiting in its variation.
// Argument of the encoding benchmarks: chafa's threads (1 = one core, 0 =
// chafa's default).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/memory_surface.h"
#include "host/graphics_frame.h"
#include "host/headless.h"
#include "host/terminal_graphics.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "tutor/ellipse_lessons.h"
#include "tutor/graphics_setup.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace {

// The ellipse screen, stopped in the variation of a lesson (its key script
// runs out there), with the lesson's text and prompt on the screen.
struct EllipseScreen {
  pc::Machine machine{pc::Adapter::Ega};
  host::HeadlessHost host;

  explicit EllipseScreen(char lesson) {
    ui::Bind(machine, host);
    ui::InitScreen(ui::Profile::Tutorial);
    ui::SetHeapBudget(65520);
    ui::ClearSavedRows();
    ui::SelectRows25();
    host.Keys({pc::key::CharWord(static_cast<unsigned char>(lesson))});
    try {
      tutor::RunEllipseLessons();
    } catch (const host::Interrupted&) {
    }
  }
  ~EllipseScreen() { ui::ClearSavedRows(); }
  const pc::GraphicsAdapter& graphics() const { return *machine.Graphics(); }
};

// e walks up to its bound and back down, as the user would press Up and
// Down, so that every step draws a figure different from the last.
struct EccentricityWalk {
  double e = 0.5;
  bool up = true;
  void Step() {
    if (!tutor::StepEccentricity(e, up)) {
      up = !up;
      tutor::StepEccentricity(e, up);
    }
    tutor::DrawEllipseFigure(98, e, false);
  }
};

struct ShapeWalk {
  double e = 0;
  bool up = true;
  void Step() {
    if (!tutor::StepShapeEccentricity(e, up)) {
      up = !up;
      tutor::StepShapeEccentricity(e, up);
    }
    tutor::DrawEllipseFigure(tutor::SemiMajorAxisForPerigee(50, e), e, true);
  }
};

void BM_EllipseStepDraw(benchmark::State& state) {
  EllipseScreen screen('e');
  EccentricityWalk walk;
  for (auto _ : state) {
    walk.Step();
    benchmark::DoNotOptimize(screen.graphics().PagePixels(1).data());
  }
}
BENCHMARK(BM_EllipseStepDraw)->Unit(benchmark::kMicrosecond);

// With the planet's filled disc, and the largest figures clipped.
void BM_ShapeStepDraw(benchmark::State& state) {
  EllipseScreen screen('r');
  ShapeWalk walk;
  for (auto _ : state) {
    walk.Step();
    benchmark::DoNotOptimize(screen.graphics().PagePixels(1).data());
  }
}
BENCHMARK(BM_ShapeStepDraw)->Unit(benchmark::kMicrosecond);

using bench_support::MemorySurface;

template <typename Walk>
void StepAndEncode(benchmark::State& state, char lesson, const char* deviceAttributes, host::GraphicsOutput want) {
  host::SetGraphicsEncoderThreads(state.range(0) == 0 ? -1 : static_cast<int>(state.range(0)));
  EllipseScreen screen(lesson);
  MemorySurface surface(deviceAttributes);
  host::PagePresenter presenter(host::MakePictureEncoder(), host::GraphicsCapabilities{});
  presenter.Present(screen.machine, surface);
  if (presenter.output() != want) {
    state.SkipWithError("the presenter chose another output");
    return;
  }
  surface.TakeBytes();
  Walk walk;
  std::size_t bytes = 0, steps = 0;
  for (auto _ : state) {
    walk.Step();
    presenter.Present(screen.machine, surface);
    bytes += surface.TakeBytes();
    ++steps;
  }
  state.counters["bytes_per_step"] = static_cast<double>(bytes) / static_cast<double>(steps);
  if (presenter.encodings() != steps + 1) state.SkipWithError("a step was not encoded");
}

constexpr const char* kSixelTerminal = "\x1b[?63;1;2;4;6;9;15;22c";
constexpr const char* kPlainTerminal = "\x1b[?1;2c";

void BM_EllipseStepSixel(benchmark::State& state) {
  StepAndEncode<EccentricityWalk>(state, 'e', kSixelTerminal, host::GraphicsOutput::Sixel);
}
BENCHMARK(BM_EllipseStepSixel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_EllipseStepSymbols(benchmark::State& state) {
  StepAndEncode<EccentricityWalk>(state, 'e', kPlainTerminal, host::GraphicsOutput::Symbols);
}
BENCHMARK(BM_EllipseStepSymbols)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ShapeStepSixel(benchmark::State& state) {
  StepAndEncode<ShapeWalk>(state, 'r', kSixelTerminal, host::GraphicsOutput::Sixel);
}
BENCHMARK(BM_ShapeStepSixel)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ShapeStepSymbols(benchmark::State& state) {
  StepAndEncode<ShapeWalk>(state, 'r', kPlainTerminal, host::GraphicsOutput::Symbols);
}
BENCHMARK(BM_ShapeStepSymbols)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
