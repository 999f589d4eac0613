// One ellipse-variation frame of the lesson screen from drawing to terminal
// bytes: clear the 320 x 200 figure viewport, draw a dimensioned ellipse
// figure with the graphics adapter, and present the page for an 80 x 25
// terminal of 8 x 16 pixel cells through the terminal host's presenter and
// chafa, into memory: as sixel (the image bytes) and as symbols (the cells,
// counted as the escape sequences that would redraw the changed ones).
// Argument: chafa's threads (1 = one core, 0 = chafa's default).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/memory_surface.h"
#include "host/graphics_frame.h"
#include "host/terminal_graphics.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

// The lesson screen: the yellow frame with its two panels, relations text on
// the right, the yellow line under the bar; page 1 drawn and shown.
struct LessonScreen {
  pc::Machine machine;
  std::shared_ptr<pc::GraphicsAdapter> graphics = std::make_shared<pc::GraphicsAdapter>(machine);
  pc::GraphicsAdapter& g = *graphics;

  LessonScreen() {
    machine.AttachGraphics(graphics);
    g.RegisterBGIdriver(pc::BuiltInEgaVgaDriver());
    int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
    g.InitGraph(driver, mode, "");
    g.SetActivePage(1);
    g.ClearDevice();
    g.SetColor(14);
    g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kThickWidth);
    g.Rectangle(0, 0, 639, 349);
    g.Line(2, 200, 637, 200);
    g.SetFillStyle(pc::FillPattern::Solid, 7);
    g.FloodFill(3, 3, 14);
    g.SetFillStyle(pc::FillPattern::Solid, 1);
    g.FloodFill(3, 203, 14);
    g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
    g.SetVisualPage(1);
    g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Bottom);
    const char* relations[] = {"c = a e", "b = a sqrt(1 - e )", "p = a (1 - e )", "r  = a (1 - e)", "r  = a (1 + e)"};
    for (int i = 0; i < 5; ++i) g.OutTextXY(400, 60 + 20 * i, relations[i]);
    g.Line(2, 230, 637, 230);
    g.SetColor(11);
    g.OutTextXY(16, 248, "\"e\" is the Eccentricity parameter of the ellipse.  It defines the");
    g.OutTextXY(16, 258, "    shape of the ellipse.  e can vary between zero and one.");
  }
};

void ArrowHead(pc::GraphicsAdapter& g, int x, int y, double angle) {
  const double t = (angle + 135) * 3.14159265358979323846 / 180;
  const int dx = static_cast<int>(std::lround(std::cos(t) * 4));
  const int dy = static_cast<int>(std::lround(std::sin(t) * 4));
  g.Line(x, y, x + dx, y - dy);
  g.Line(x, y, x - dy, y - dx);
}

// About the work of the lesson's figure: the ellipse, a dozen dimension
// lines with arrow heads, dashed lines, focus marks and labels.
void DrawFigure(pc::GraphicsAdapter& g, int a, double e) {
  const int c = static_cast<int>(std::lround(a * e));
  const int b = static_cast<int>(std::lround(std::sqrt(static_cast<double>(a * a - c * c)) * 7750 / 10000));
  const int p = static_cast<int>(std::lround(a * (1 - e * e) * 7750 / 10000));
  const int xc = 160, cy = 100, l = xc - a, r = xc + a, t = cy - b, bo = cy + b, f = xc + c;
  g.SetViewPort(2, 2, 320, 198, true);
  g.SetColor(15);
  g.SetBkColor(7);
  g.ClearViewPort();
  g.Ellipse(xc, cy, 0, 360, a, b);
  g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Centre);
  g.Line(l, bo + 5, l, bo + 15);
  g.Line(r, bo + 5, r, bo + 15);
  g.Line(l, bo + 10, xc - 20, bo + 10);
  ArrowHead(g, l, bo + 10, 180);
  g.Line(xc + 20, bo + 10, r, bo + 10);
  ArrowHead(g, r, bo + 10, 0);
  g.OutTextXY(xc, bo + 10, "2a");
  g.Line(l - 15, t, l - 5, t);
  g.Line(l - 15, bo, l - 5, bo);
  g.Line(l - 10, t, l - 10, cy - 10);
  ArrowHead(g, l - 10, t, 90);
  g.Line(l - 10, cy + 10, l - 10, bo);
  ArrowHead(g, l - 10, bo, 270);
  g.OutTextXY(l - 10, cy, "2b");
  for (int x : {xc - c, xc + c}) {
    g.PutPixel(x, cy, 15);
    g.PutPixel(x - 1, cy, 15);
    g.PutPixel(x + 1, cy, 15);
    g.PutPixel(x, cy - 1, 15);
    g.PutPixel(x, cy + 1, 15);
    g.Line(x, cy + 15, x, cy + 5);
  }
  g.Line(xc - c, cy + 10, xc - 20, cy + 10);
  ArrowHead(g, xc - c, cy + 10, 180);
  g.Line(xc + 20, cy + 10, xc + c, cy + 10);
  ArrowHead(g, xc + c, cy + 10, 0);
  g.OutTextXY(xc, cy + 10, "2c");
  char label[16];
  std::snprintf(label, sizeof label, "e = %4.2f", e);
  g.OutTextXY(xc, cy - 15, label);
  g.Line(r + 5, cy, r + 15, cy);
  g.SetLineStyle(pc::LineStyle::Dashed, 0, pc::kNormWidth);
  g.Line(f, cy - p, r, cy - p);
  g.Line(f, cy, f, cy - p);
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
  g.Line(r + 5, cy - p, r + 15, cy - p);
  g.Line(r + 10, cy, r + 10, cy - p / 2 + 5);
  ArrowHead(g, r + 10, cy, 270);
  g.Line(r + 10, cy - p, r + 10, cy - p / 2 - 5);
  ArrowHead(g, r + 10, cy - p, 90);
  g.OutTextXY(r + 10, cy - p / 2, "p");
  for (int x : {l, f, r}) g.Line(x, t - 15, x, t - 5);
  g.Line(l, t - 10, f, t - 10);
  g.Line(f, t - 10, r, t - 10);
  g.OutTextXY(l + 30, t - 10, "ra");
  g.OutTextXY(f + 30, t - 10, "rp");
  g.SetViewPort(0, 0, 639, 349, true);
}

using bench_support::MemorySurface;

// Eccentricity steps as the Up key gives them, back and forth, so that every
// frame differs from the one before.
double NextE(double e, bool& up) {
  if (up && e >= 0.9) up = false;
  if (!up && e <= 0.06) up = true;
  return up ? e + 0.05 : e - 0.05;
}

void Frame(benchmark::State& state, const char* da1, host::GraphicsOutput want) {
  host::SetGraphicsEncoderThreads(state.range(0) == 0 ? -1 : static_cast<int>(state.range(0)));
  LessonScreen screen;
  MemorySurface surface(da1);
  host::PagePresenter presenter(host::MakePictureEncoder(), host::GraphicsCapabilities{});
  double e = 0.5;
  bool up = true;
  DrawFigure(screen.g, 98, e);
  presenter.Present(screen.machine, surface);
  if (presenter.output() != want) {
    state.SkipWithError("the presenter chose another output");
    return;
  }
  const std::size_t full_bytes = surface.TakeBytes();
  surface.TakeCells();
  std::size_t bytes = 0, cells = 0, frames = 0;
  for (auto _ : state) {
    e = NextE(e, up);
    DrawFigure(screen.g, 98, e);
    presenter.Present(screen.machine, surface);
    bytes += surface.TakeBytes();
    cells += surface.TakeCells();
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
  state.counters["first_frame_bytes"] = static_cast<double>(full_bytes);
  if (want == host::GraphicsOutput::Symbols) {
    state.counters["cells_per_frame"] = static_cast<double>(cells) / static_cast<double>(frames);
  }
  if (presenter.encodings() != frames + 1) state.SkipWithError("a frame was not encoded");
}

void BM_LessonFrameSixel(benchmark::State& state) {
  Frame(state, "\x1b[?63;1;2;4;6;9;15;22c", host::GraphicsOutput::Sixel);
}
BENCHMARK(BM_LessonFrameSixel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_LessonFrameSymbols(benchmark::State& state) { Frame(state, "\x1b[?1;2c", host::GraphicsOutput::Symbols); }
BENCHMARK(BM_LessonFrameSymbols)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The drawing alone, for comparison.
void BM_LessonFigureOnly(benchmark::State& state) {
  LessonScreen screen;
  double e = 0.5;
  bool up = true;
  for (auto _ : state) {
    e = NextE(e, up);
    DrawFigure(screen.g, 98, e);
    benchmark::DoNotOptimize(screen.g.PagePixels(1).data());
  }
}
BENCHMARK(BM_LessonFigureOnly)->Unit(benchmark::kMillisecond);

// Scaling the page to the sixel picture alone.
void BM_ScalePageForSixel(benchmark::State& state) {
  LessonScreen screen;
  DrawFigure(screen.g, 98, 0.5);
  host::PageScaler scaler;
  std::vector<std::uint8_t> rgb;
  const auto colours = host::PaletteColours(pc::kDefaultPalette);
  for (auto _ : state) {
    scaler.Scale(screen.g.PagePixels(1).data(), 640, 350, 640, colours, 512, 384, rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_ScalePageForSixel)->Unit(benchmark::kMillisecond);

// Scaling the page to the symbol picture alone.
void BM_ScalePageForSymbols(benchmark::State& state) {
  LessonScreen screen;
  DrawFigure(screen.g, 98, 0.5);
  host::PageScaler scaler;
  std::vector<std::uint8_t> rgb;
  const auto colours = host::PaletteColours(pc::kDefaultPalette);
  for (auto _ : state) {
    scaler.ScaleKeepingInk(screen.g.PagePixels(1).data(), 640, 350, 640, colours, 536, 200, 8, 8, rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_ScalePageForSymbols)->Unit(benchmark::kMillisecond);

// chafa alone on the scaled picture of the standard figure.
void Encode(benchmark::State& state, host::GraphicsOutput output) {
  host::SetGraphicsEncoderThreads(1);
  LessonScreen screen;
  DrawFigure(screen.g, 98, 0.5);
  const host::PictureLayout layout = host::FitPicture(output, 80, 25, {8, 16});
  host::PageScaler scaler;
  std::vector<std::uint8_t> rgb;
  const auto colours = host::PaletteColours(pc::kDefaultPalette);
  if (output == host::GraphicsOutput::Symbols) {
    scaler.ScaleKeepingInk(screen.g.PagePixels(1).data(), 640, 350, 640, colours, layout.width_px, layout.height_px, 8,
                           8, rgb);
  } else {
    scaler.Scale(screen.g.PagePixels(1).data(), 640, 350, 640, colours, layout.width_px, layout.height_px, rgb);
  }
  auto encoder = host::MakePictureEncoder();
  for (auto _ : state) {
    encoder->Encode(output, rgb, layout);
    benchmark::DoNotOptimize(encoder->Image().data());
  }
}
void BM_ChafaOnlySixel(benchmark::State& state) { Encode(state, host::GraphicsOutput::Sixel); }
BENCHMARK(BM_ChafaOnlySixel)->Unit(benchmark::kMillisecond);
void BM_ChafaOnlySymbols(benchmark::State& state) { Encode(state, host::GraphicsOutput::Symbols); }
BENCHMARK(BM_ChafaOnlySymbols)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
