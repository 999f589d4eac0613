// Drawing cost of one ellipse-lesson frame on the graphics adapter: clear the
// 320 x 200 figure viewport and redraw a dimensioned ellipse figure (three
// ellipses, about twenty lines, dashed lines, labels). Encoding the page for
// the terminal is measured separately.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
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

void Arrow(pc::GraphicsAdapter& g, int x, int y, double angle) {
  const double t = (angle + 135) * 3.14159265358979 / 180;
  const int dx = static_cast<int>(std::lround(std::cos(t) * 4)), dy = static_cast<int>(std::lround(std::sin(t) * 4));
  g.Line(x, y, x + dx, y - dy);
  g.Line(x, y, x - dy, y - dx);
}

void DrawFigure(pc::GraphicsAdapter& g, int a, double e, bool planet) {
  const int c = static_cast<int>(std::lround(a * e));
  const int b = static_cast<int>(std::lround(std::sqrt(double(a * a - c * c)))) * 7750 / 10000;
  const int p = static_cast<int>(std::lround(a * (1 - e * e))) * 7750 / 10000;
  const int xc = planet ? 200 - c : 160, cy = 100;
  const int l = xc - a, r = xc + a, t = cy - b, bo = cy + b, f = xc + c;
  g.SetViewPort(2, 2, 320, 198, true);
  g.SetColor(15);
  g.SetBkColor(7);
  g.ClearViewPort();
  g.Ellipse(xc, cy, 0, 360, a, b);
  g.SetColor(3);
  g.SetFillStyle(pc::FillPattern::Solid, 3);
  g.FillEllipse(f, cy, 45, 35);
  g.SetColor(15);
  g.Line(l, bo + 5, l, bo + 15);
  g.Line(r, bo + 5, r, bo + 15);
  g.Line(l, bo + 10, xc - 20, bo + 10);
  Arrow(g, l, bo + 10, 180);
  g.Line(xc + 20, bo + 10, r, bo + 10);
  Arrow(g, r, bo + 10, 0);
  g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Centre);
  g.OutTextXY(xc, bo + 10, "2a");
  g.Line(l - 15, t, l - 5, t);
  g.Line(l - 15, bo, l - 5, bo);
  g.Line(l - 10, t, l - 10, cy - 10);
  Arrow(g, l - 10, t, 90);
  g.Line(l - 10, cy + 10, l - 10, bo);
  Arrow(g, l - 10, bo, 270);
  g.OutTextXY(l - 10, cy, "2b");
  g.Line(xc - c, cy + 10, xc - 20, cy + 10);
  g.Line(xc + 20, cy + 10, xc + c, cy + 10);
  g.OutTextXY(xc, cy + 10, "2c");
  char label[32];
  std::snprintf(label, sizeof label, "e = %4.2f", e);
  g.OutTextXY(xc, cy - 15, label);
  g.SetLineStyle(pc::LineStyle::Dashed, 0, pc::kNormWidth);
  g.Line(f, cy - p, r, cy - p);
  g.Line(f, cy, f, cy - p);
  g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
  g.Line(r + 10, cy, r + 10, cy - p / 2 + 5);
  g.Line(r + 10, cy - p, r + 10, cy - p / 2 - 5);
  g.OutTextXY(r + 10, cy - p / 2, "p");
  g.Line(l, t - 10, f, t - 10);
  g.Line(f, t - 10, r, t - 10);
  g.OutTextXY(l + 60, t - 10, "r");
  g.OutTextXY(xc + 60, t - 10, "r");
  g.Arc(xc, cy, 0, 50, 30);
  g.SetViewPort(0, 0, 639, 349, true);
}

void BM_EllipseFrame(benchmark::State& state) {
  Screen s;
  double e = 0.05;
  for (auto _ : state) {
    DrawFigure(s.g, 98, e, true);
    e = e >= 0.9 ? 0.05 : e + 0.05;
    benchmark::DoNotOptimize(s.g.PagePixels(1).data());
  }
}
BENCHMARK(BM_EllipseFrame);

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
