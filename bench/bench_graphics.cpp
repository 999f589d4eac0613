// Drawing costs on the graphics adapter: the lesson frame's flood fills and
// a line of the Gothic title. The lesson's figure is measured on the real
// lesson screen in bench_ellipse_step.
#include <benchmark/benchmark.h>

#include <memory>

#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

struct Screen {
  pc::Machine machine;
  std::shared_ptr<pc::GraphicsAdapter> graphics = std::make_shared<pc::GraphicsAdapter>(machine);
  pc::GraphicsAdapter& g = *graphics;
  Screen() {
    machine.AttachGraphics(graphics);
    g.RegisterBGIdriver(pc::BuiltInEgaVgaDriver());
    int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
    g.InitGraph(driver, mode, "");
    g.SetActivePage(1);
    g.SetVisualPage(1);
  }
};

void BM_LessonFrameFloodFills(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.g.ClearDevice();
    s.g.SetColor(14);
    s.g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kThickWidth);
    s.g.Rectangle(0, 0, 639, 349);
    s.g.Line(2, 200, 637, 200);
    s.g.SetFillStyle(pc::FillPattern::Solid, 7);
    s.g.FloodFill(3, 3, 14);
    s.g.SetFillStyle(pc::FillPattern::Solid, 1);
    s.g.FloodFill(3, 203, 14);
    benchmark::DoNotOptimize(s.g.PagePixels(1).data());
  }
}
BENCHMARK(BM_LessonFrameFloodFills);

void BM_GothicTitleLine(benchmark::State& state) {
  Screen s;
  s.g.RegisterBGIfont(pc::BuiltInGothicFont());
  s.g.SetTextStyle(pc::FontId::Gothic, pc::TextDirection::Horizontal, 4);
  s.g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Centre);
  for (auto _ : state) {
    s.g.OutTextXY(400, 150, "Learn about Orbits");
    benchmark::DoNotOptimize(s.g.PagePixels(1).data());
  }
}
BENCHMARK(BM_GothicTitleLine);

}  // namespace

BENCHMARK_MAIN();
