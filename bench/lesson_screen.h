// The real lesson screens of the tutorial for the graphics benchmarks: the
// ellipse screen stopped in a lesson's variation, and the steps of a
// variation as Up and Down give them.
#pragma once

#include "host/headless.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "tutor/ellipse_lessons.h"
#include "tutor/graphics_setup.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace bench_support {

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

}  // namespace bench_support
