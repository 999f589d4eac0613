// A lesson page in miniature for the presenter tests: the two panels of the
// lesson frame, an ellipse figure with its label in a cleared viewport,
// explanation lines below and a red prompt; page 1 drawn and shown, page 0
// holding a different prompt.
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>

#include "pc/graphics.h"
#include "pc/machine.h"

namespace testing_support {

struct LessonPage {
  pc::Machine machine{pc::Adapter::Ega};
  std::shared_ptr<pc::GraphicsAdapter> graphics = std::make_shared<pc::GraphicsAdapter>(machine);
  pc::GraphicsAdapter& g = *graphics;

  LessonPage() {
    machine.AttachGraphics(graphics);
    g.RegisterBGIdriver(pc::BuiltInEgaVgaDriver());
    int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
    g.InitGraph(driver, mode, "");
    for (int page : {0, 1}) {
      g.SetActivePage(page);
      g.SetColor(14);
      g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kThickWidth);
      g.Rectangle(0, 0, 639, 349);
      g.Line(2, 200, 637, 200);
      g.SetFillStyle(pc::FillPattern::Solid, 7);
      g.FloodFill(3, 3, 14);
      g.SetFillStyle(pc::FillPattern::Solid, 1);
      g.FloodFill(3, 203, 14);
      g.SetLineStyle(pc::LineStyle::Solid, 0, pc::kNormWidth);
      g.SetColor(11);
      g.OutTextXY(16, 248, "\"e\" is the Eccentricity parameter of the ellipse.");
      g.OutTextXY(16, 258, "    shape of the ellipse.  e can vary between zero and one.");
      g.SetColor(12);
      g.OutTextXY(400, 180, page == 1 ? "Vary e Using Up/Down" : "The other page");
    }
    g.SetVisualPage(1);
    Figure(0.5);
  }

  // The figure for eccentricity e, drawn over the last one.
  void Figure(double e) {
    g.SetViewPort(2, 2, 320, 198, true);
    g.SetBkColor(7);
    g.ClearViewPort();
    g.SetColor(15);
    const int a = 98, b = static_cast<int>(98 * std::sqrt(1 - e * e) * 0.775);
    g.Ellipse(160, 100, 0, 360, a, b);
    g.SetColor(13);
    g.Line(160, 100, 160 + static_cast<int>(a * e), 100);
    g.SetColor(1);
    char label[16];
    std::snprintf(label, sizeof label, "e = %4.2f", e);
    g.SetTextJustify(pc::HorizJust::Centre, pc::VertJust::Centre);
    g.OutTextXY(160, 85, label);
    g.SetTextJustify(pc::HorizJust::Left, pc::VertJust::Top);
    g.SetViewPort(0, 0, 639, 349, true);
  }
};

}  // namespace testing_support
