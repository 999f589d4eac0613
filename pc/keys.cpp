/*
 * Builds BIOS key words from characters by searching a US keyboard layout for the scan code.
 * CharWord is the core and TextWords maps it over a string, while AltWord uses the lookup alone
 * and leaves the character byte 0.
 */
#include "pc/keys.h"

#include <cctype>

namespace pc::key {

namespace {
// Scan codes of the US keyboard, indexed by the unshifted or shifted ASCII
// character that the key types.
std::uint8_t ScanOf(unsigned char c) {
  static constexpr std::string_view rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static constexpr std::string_view shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  // Scan code of each row's first key; the rest follow in sequence, so 'x', third in the last row,
  // is 2Bh + 2 = 2Dh.
  static constexpr std::uint8_t first[] = {0x02, 0x10, 0x1E, 0x2B};
  if (c == ' ') return 0x39;
  for (int r = 0; r < 4; ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      if (rows[r][i] == c || shifted[r][i] == c) return static_cast<std::uint8_t>(first[r] + i);
    }
  }
  return 0;
}
}  // namespace

std::uint16_t CharWord(unsigned char c) {
  switch (c) {
    case 8:
      return kBackSpace;
    case 9:
      return kTab;
    case 13:
      return kEnter;
    case 27:
      return kEsc;
    default:
      break;
  }
  // Codes 8, 9 and 13 also lie in this range, so the switch must take them first. Code 24 looks up
  // 'x' and gives 2D18h.
  if (c >= 1 && c <= 26) {
    return static_cast<std::uint16_t>((ScanOf(static_cast<unsigned char>('a' + c - 1)) << 8) | c);
  }
  return static_cast<std::uint16_t>((ScanOf(c) << 8) | c);
}

std::uint16_t AltWord(char letter) {
  return static_cast<std::uint16_t>(ScanOf(static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(letter))))
                                    << 8);
}

std::vector<std::uint16_t> TextWords(std::string_view text) {
  std::vector<std::uint16_t> out;
  out.reserve(text.size());
  for (unsigned char c : text) out.push_back(CharWord(c));
  return out;
}

}  // namespace pc::key
