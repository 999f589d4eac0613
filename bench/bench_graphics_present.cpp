// The whole lesson page from the adapter to terminal bytes, for an 80 x 25
// terminal of 9 x 18 pixel cells: what a full repaint costs (the first frame
// of a lesson, and every frame after the terminal was cleared or resized),
// and its parts: scaling the indexed page keeping ink, the sixel encoding of
// the full picture, and the symbols with the page's text. The page is the
// real ellipse screen of the tutorial, waiting in the lesson on e. A sixel
// repaint is measured beside libsixel alone encoding the same cells
// (presenter_ms and libsixel_ms, CPU time, and their ratio).
// Run on one core: taskset -c 0 bench_graphics_present.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/lesson_screen.h"
#include "bench/libsixel_alone.h"
#include "bench/memory_surface.h"
#include "host/graphics_frame.h"
#include "host/graphics_sixel.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

using bench_support::EllipseScreen;
using bench_support::MemorySurface;

constexpr const char* kSixelTerminal = "\x1b[?63;1;2;4;6;9;15;22c";
constexpr const char* kPlainTerminal = "\x1b[?1;2c";

void FullFrame(benchmark::State& state, const char* da1, host::GraphicsOutput want) {
  EllipseScreen screen('e');
  MemorySurface surface(da1);
  host::PagePresenter presenter(host::GraphicsCapabilities{});
  presenter.Present(screen.machine, surface);
  if (presenter.output() != want) {
    state.SkipWithError("the presenter chose another output");
    return;
  }
  std::size_t bytes = surface.TakeBytes(), frames = 1;
  bench_support::LibsixelAlone libsixel(bench_support::RegisterColours(screen.machine));
  double presenter_s = 0, libsixel_s = 0;
  for (auto _ : state) {
    presenter.Invalidate();
    const double t0 = bench_support::ThreadCpuSeconds();
    presenter.Present(screen.machine, surface);
    presenter_s += bench_support::ThreadCpuSeconds() - t0;
    bytes += surface.TakeBytes();
    ++frames;
    if (want == host::GraphicsOutput::Sixel) {
      state.PauseTiming();
      libsixel_s += libsixel.EncodeLastFrame(presenter);
      state.ResumeTiming();
    }
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
  const auto n = static_cast<double>(frames - 1);
  state.counters["presenter_ms"] = presenter_s * 1e3 / n;
  if (want == host::GraphicsOutput::Sixel) {
    state.counters["libsixel_ms"] = libsixel_s * 1e3 / n;
    state.counters["x_libsixel"] = presenter_s / libsixel_s;
  }
}

void BM_FullPageSixel(benchmark::State& state) { FullFrame(state, kSixelTerminal, host::GraphicsOutput::Sixel); }
BENCHMARK(BM_FullPageSixel)->Unit(benchmark::kMillisecond);

void BM_FullPageSymbols(benchmark::State& state) { FullFrame(state, kPlainTerminal, host::GraphicsOutput::Symbols); }
BENCHMARK(BM_FullPageSymbols)->Unit(benchmark::kMillisecond);

// Scaling the page to a picture alone: the sixel picture of 64 x 24 cells of
// 9 x 18 pixels, and the 80 x 25 symbol cells' 8 x 8 samples.
void Scale(benchmark::State& state, host::GraphicsOutput output) {
  EllipseScreen screen('e');
  const host::PictureLayout layout = host::FitPicture(output, 80, 25, {9, 18});
  const auto same = host::SameColours(host::PaletteColours(pc::kDefaultPalette));
  host::PageScaler scaler;
  std::vector<std::uint8_t> picture;
  for (auto _ : state) {
    scaler.ScaleKeepingInk(screen.graphics().PagePixels(1).data(), 640, 350, 640, same, layout.width_px,
                           layout.height_px, layout.cell_width_px, layout.cell_height_px, picture);
    benchmark::DoNotOptimize(picture.data());
  }
}
void BM_ScalePageForSixel(benchmark::State& state) { Scale(state, host::GraphicsOutput::Sixel); }
BENCHMARK(BM_ScalePageForSixel)->Unit(benchmark::kMillisecond);
void BM_ScalePageForSymbols(benchmark::State& state) { Scale(state, host::GraphicsOutput::Symbols); }
BENCHMARK(BM_ScalePageForSymbols)->Unit(benchmark::kMillisecond);

// libsixel alone on the scaled picture.
void BM_SixelEncodeOnly(benchmark::State& state) {
  EllipseScreen screen('e');
  const host::PictureLayout layout = host::FitPicture(host::GraphicsOutput::Sixel, 80, 25, {9, 18});
  const auto colours = host::PaletteColours(pc::kDefaultPalette);
  host::PageScaler scaler;
  std::vector<std::uint8_t> picture;
  scaler.ScaleKeepingInk(screen.graphics().PagePixels(1).data(), 640, 350, 640, host::SameColours(colours),
                         layout.width_px, layout.height_px, layout.cell_width_px, layout.cell_height_px, picture);
  host::SixelEncoder encoder;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string sixel =
        encoder.Encode(picture.data(), layout.width_px, layout.height_px, layout.width_px, colours);
    bytes = sixel.size();
    benchmark::DoNotOptimize(sixel.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SixelEncodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
