/*
 * Builds kitty escape sequences as strings for the caller to send: a picture row as a delete
 * followed by its PNG in chunks, the backdrop as one black pixel stretched over its cells.
 */
#include "host/graphics_kitty.h"

#include "host/base64.h"
#include "host/png.h"

namespace host {

std::string KittyImage(int id, const std::string& png, int columns) {
  const std::string data = Base64(png);
  std::string out = "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
  constexpr std::size_t kChunk = 4096;
  // 5000 Base64 characters go as 4096 with m=1, then 904 with m=0; only the first chunk carries
  // the placement keys.
  for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= data.size();
    out += "\x1b_G";
    if (at == 0) out += "a=T,f=100,q=2,C=1,z=-1,i=" + std::to_string(id) + ",c=" + std::to_string(columns) + ",r=1,";
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
    if (data.empty()) break;
  }
  return out;
}

std::string KittyBackdrop(int id, int columns, int rows) {
  const std::uint8_t black = 0;
  const std::string png = IndexedPngBytes(1, 1, &black, 1, std::array<pc::Rgb, 16>{});
  return "\x1b_Ga=T,f=100,q=2,C=1,z=-2,i=" + std::to_string(id) + ",c=" + std::to_string(columns) +
         ",r=" + std::to_string(rows) + ",m=0;" + Base64(png) + "\x1b\\";
}

}  // namespace host
