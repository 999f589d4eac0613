// Base64 (RFC 4648, with padding) for the images that travel as text.
#pragma once

#include <string>
#include <string_view>

namespace host {

std::string Base64(std::string_view bytes);

}  // namespace host
