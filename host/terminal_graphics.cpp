/*
 * Looks up the terminal's image protocols in chafa's database from environ and builds a
 * PagePresenter with the result.
 */
#include "host/terminal_graphics.h"

#if defined(OT_HAVE_CHAFA)
#include <chafa.h>
#endif

extern char** environ;

namespace host {

GraphicsCapabilities DetectGraphicsFromEnvironment() {
  GraphicsCapabilities caps;
#if defined(OT_HAVE_CHAFA)
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  caps.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  caps.iterm2 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  caps.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  // The detection handed this function its own reference, so it is released once the flags are
  // copied out.
  chafa_term_info_unref(info);
#endif
  return caps;
}

std::unique_ptr<GraphicsPresenter> MakeTerminalGraphicsPresenter() {
  return std::make_unique<PagePresenter>(DetectGraphicsFromEnvironment());
}

}  // namespace host
