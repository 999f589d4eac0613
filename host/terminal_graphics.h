// The terminal host's graphics presenter: the machine's visual graphics page
// shown as sixel, kitty or iTerm2 images where the terminal supports them
// and as Unicode block symbols with the page's text as characters drawn
// through the host's screen library otherwise. What is shown and how is
// decided in graphics_frame.h; this part only asks chafa's terminal
// database what the environment says the terminal can show.
#pragma once

#include <memory>

#include "host/graphics_frame.h"
#include "host/graphics_presenter.h"

namespace host {

// What the environment (TERM and friends, through chafa's terminal database)
// says the terminal can show. Nothing without chafa in the build.
GraphicsCapabilities DetectGraphicsFromEnvironment();

// The presenter to give the terminal host: the environment's capabilities;
// it asks the terminal itself for sixel when they name no images.
std::unique_ptr<GraphicsPresenter> MakeTerminalGraphicsPresenter();

}  // namespace host
