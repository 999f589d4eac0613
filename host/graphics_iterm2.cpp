/*
 * Wraps a PNG in one OSC 1337 sequence; size counts the raw PNG bytes, not their longer Base64
 * text.
 */
#include "host/graphics_iterm2.h"

#include "host/base64.h"

namespace host {

std::string Iterm2Image(const std::string& png, int columns, int rows) {
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(columns) +
         ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:" + Base64(png) + "\a";
}

}  // namespace host
