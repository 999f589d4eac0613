// One step of an ellipse variation as the user sees it: an accepted Up or
// Down clears the figure viewport and redraws the whole dimensioned figure
// on the lesson screen; the terminal host then encodes what changed on the
// shown page for an 80 x 25 terminal of 9 x 18 pixel cells, as sixel or as
// symbols (counted as the escape sequences that would redraw the changed
// cells), into memory. The lesson screen is the real one: the ellipse screen
// with the lesson on e (or on the radii) open and waiting in its variation.
// Sixel steps are measured beside libsixel alone encoding the same changed
// cells of the same steps (presenter_us and libsixel_us per step, CPU time,
// and their ratio; the cells and images encoded per step); symbol steps
// report their bytes beside the least possible (the changed cells'
// characters and the cursor moves to them). The page scaler is also timed
// alone on the rectangles of the sixel steps (scale_us).
// Run on one core: taskset -c 0 bench_ellipse_step.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/lesson_screen.h"
#include "bench/libsixel_alone.h"
#include "bench/memory_surface.h"
#include "host/graphics_frame.h"
#include "pc/machine.h"

namespace {

using bench_support::EccentricityWalk;
using bench_support::EllipseScreen;
using bench_support::ShapeWalk;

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
  EllipseScreen screen(lesson);
  MemorySurface surface(deviceAttributes);
  host::PagePresenter presenter(host::GraphicsCapabilities{});
  presenter.Present(screen.machine, surface);
  if (presenter.output() != want) {
    state.SkipWithError("the presenter chose another output");
    return;
  }
  const std::size_t full_bytes = surface.TakeBytes();
  surface.TakeLeast();
  Walk walk;
  bench_support::LibsixelAlone libsixel(bench_support::RegisterColours(screen.machine));
  std::size_t bytes = 0, least = 0, steps = 0, cells = 0, rects = 0;
  double presenter_s = 0, libsixel_s = 0;
  for (auto _ : state) {
    walk.Step();
    const double t0 = bench_support::ThreadCpuSeconds();
    presenter.Present(screen.machine, surface);
    presenter_s += bench_support::ThreadCpuSeconds() - t0;
    bytes += surface.TakeBytes();
    least += surface.TakeLeast();
    ++steps;
    cells += presenter.last_encoded();
    rects += presenter.last_rects().size();
    if (want == host::GraphicsOutput::Sixel) {
      state.PauseTiming();
      libsixel_s += libsixel.EncodeLastFrame(presenter);
      state.ResumeTiming();
    }
  }
  const auto n = static_cast<double>(steps);
  state.counters["bytes_per_step"] = static_cast<double>(bytes) / n;
  state.counters["full_page_bytes"] = static_cast<double>(full_bytes);
  state.counters["presenter_us"] = presenter_s * 1e6 / n;
  state.counters["cells_per_step"] = static_cast<double>(cells) / n;
  if (want == host::GraphicsOutput::Sixel) {
    state.counters["libsixel_us"] = libsixel_s * 1e6 / n;
    state.counters["x_libsixel"] = presenter_s / libsixel_s;
    state.counters["images_per_step"] = static_cast<double>(rects) / n;
  } else {
    state.counters["least_bytes"] = static_cast<double>(least) / n;
  }
  if (presenter.encodings() != steps + 1) state.SkipWithError("a step was not encoded");
}

constexpr const char* kSixelTerminal = "\x1b[?63;1;2;4;6;9;15;22c";
constexpr const char* kPlainTerminal = "\x1b[?1;2c";

void BM_EllipseStepSixel(benchmark::State& state) {
  StepAndEncode<EccentricityWalk>(state, 'e', kSixelTerminal, host::GraphicsOutput::Sixel);
}
BENCHMARK(BM_EllipseStepSixel)->Unit(benchmark::kMillisecond);

// The page scaler alone on the rectangles a sixel step encodes: per step,
// the presenter finds the changed cells, then a scaler of its own scales
// the adapter's page for them as the presenter does (scale_us per step,
// CPU time; the presenter's page differs only where text shown as
// characters is erased).
void BM_EllipseStepScale(benchmark::State& state) {
  EllipseScreen screen('e');
  MemorySurface surface(kSixelTerminal);
  host::PagePresenter presenter(host::GraphicsCapabilities{});
  presenter.Present(screen.machine, surface);
  const host::PictureLayout layout = presenter.layout();
  const auto same = host::SameColours(bench_support::RegisterColours(screen.machine));
  host::PageScaler scaler;
  std::vector<std::uint8_t> picture;
  EccentricityWalk walk;
  std::size_t steps = 0, pixels = 0;
  double scale_s = 0;
  for (auto _ : state) {
    walk.Step();
    presenter.Present(screen.machine, surface);
    surface.TakeBytes();
    const pc::GraphicsAdapter& graphics = screen.graphics();
    const std::uint8_t* page = graphics.PagePixels(graphics.VisualPage()).data();
    const double t0 = bench_support::ThreadCpuSeconds();
    for (const host::CellRect& rect : presenter.last_rects())
      scaler.ScaleKeepingInk(page, host::kPageWidthPx, host::kPageHeightPx, host::kPageWidthPx, same, layout.width_px,
                             layout.height_px, layout.cell_width_px, layout.cell_height_px, picture, rect);
    scale_s += bench_support::ThreadCpuSeconds() - t0;
    benchmark::DoNotOptimize(picture.data());
    ++steps;
    for (const host::CellRect& rect : presenter.last_rects())
      pixels += static_cast<std::size_t>((rect.row1 - rect.row0) * layout.cell_height_px) *
                static_cast<std::size_t>((rect.column1 - rect.column0) * layout.cell_width_px);
  }
  const auto n = static_cast<double>(steps);
  state.counters["scale_us"] = scale_s * 1e6 / n;
  state.counters["pixels_per_step"] = static_cast<double>(pixels) / n;
}
BENCHMARK(BM_EllipseStepScale)->Unit(benchmark::kMillisecond);

void BM_EllipseStepSymbols(benchmark::State& state) {
  StepAndEncode<EccentricityWalk>(state, 'e', kPlainTerminal, host::GraphicsOutput::Symbols);
}
BENCHMARK(BM_EllipseStepSymbols)->Unit(benchmark::kMillisecond);

void BM_ShapeStepSixel(benchmark::State& state) {
  StepAndEncode<ShapeWalk>(state, 'r', kSixelTerminal, host::GraphicsOutput::Sixel);
}
BENCHMARK(BM_ShapeStepSixel)->Unit(benchmark::kMillisecond);

void BM_ShapeStepSymbols(benchmark::State& state) {
  StepAndEncode<ShapeWalk>(state, 'r', kPlainTerminal, host::GraphicsOutput::Symbols);
}
BENCHMARK(BM_ShapeStepSymbols)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
