#include "ui/graphics_open.h"

#include <memory>
#include <string>

#include "ui/exit.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace ui {

pc::GraphicsAdapter& Graphics() {
  pc::Machine& m = Machine();
  if (m.Graphics() == nullptr) m.AttachGraphics(std::make_shared<pc::GraphicsAdapter>(m));
  return *m.Graphics();
}

bool OpenGraphics() {
  pc::GraphicsAdapter& g = Graphics();
  if (g.RegisterBGIdriver(pc::BuiltInEgaVgaDriver()) < 0) Halt(1);
  int driver = pc::kEgaDriver, mode = pc::kEgaHiMode;
  g.InitGraph(driver, mode, "");
  const int result = g.GraphResult();
  if (result == pc::grOk) return true;
  // The graphics cannot be shown: say why and let the caller go back to its
  // menu, which is still on the text screen.
  MessageBox("Graphics error: " + pc::GraphicsAdapter::GraphErrorMsg(result));
  return false;
}

}  // namespace ui
