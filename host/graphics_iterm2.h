// iTerm2 inline images (OSC 1337) of the picture.
#pragma once

#include <string>

namespace host {

// An iTerm2 inline image of a PNG over columns x rows cells.
std::string Iterm2Image(const std::string& png, int columns, int rows);

}  // namespace host
