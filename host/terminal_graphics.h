// The terminal host's graphics presenter: the machine's visual graphics page
// shown with chafa, as sixel, kitty or iTerm2 images where the terminal
// supports them and as Unicode block symbols drawn through the host's screen
// library otherwise. The decisions (layout, scaling, change tracking,
// colours) are in graphics_frame.h; this part only talks to chafa.
#pragma once

#include <memory>

#include "host/graphics_frame.h"
#include "host/graphics_presenter.h"

namespace host {

// What the environment (TERM and friends, through chafa's terminal database)
// says the terminal can show. Nothing without chafa in the build.
GraphicsCapabilities DetectGraphicsFromEnvironment();

// Encodes pictures with chafa; in a build without chafa, symbols only, as
// half blocks with the mean colour of each half.
std::unique_ptr<PictureEncoder> MakePictureEncoder();

// How many threads chafa may use for encoding; -1 for its default (one
// per processor). Does nothing without chafa.
void SetGraphicsEncoderThreads(int threads);

// The presenter to give the terminal host: the encoder above and the
// environment's capabilities; it asks the terminal itself for sixel. Sets
// chafa to one thread.
std::unique_ptr<GraphicsPresenter> MakeTerminalGraphicsPresenter();

}  // namespace host
