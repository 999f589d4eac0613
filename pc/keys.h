// BIOS key words (scan code in the high byte, character in the low byte) as
// the PC keyboard delivers them, for the host's key translation and for key
// scripts in tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pc::key {

inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kEsc = 0x011B;
inline constexpr std::uint16_t kBackSpace = 0x0E08;
inline constexpr std::uint16_t kTab = 0x0F09;
inline constexpr std::uint16_t kCtrlX = 0x2D18;
inline constexpr std::uint16_t kF1 = 0x3B00;  // F1..F10 are 3B00h..4400h
// F11 and F12 came with the enhanced keyboard, apart from F1..F10.
inline constexpr std::uint16_t kF11 = 0x8500;
inline constexpr std::uint16_t kF12 = 0x8600;
inline constexpr std::uint16_t kHome = 0x4700;
inline constexpr std::uint16_t kUp = 0x4800;
inline constexpr std::uint16_t kPgUp = 0x4900;
inline constexpr std::uint16_t kGreyMinus = 0x4A2D;
inline constexpr std::uint16_t kLeft = 0x4B00;
inline constexpr std::uint16_t kRight = 0x4D00;
inline constexpr std::uint16_t kGreyPlus = 0x4E2B;
inline constexpr std::uint16_t kEnd = 0x4F00;
inline constexpr std::uint16_t kDown = 0x5000;
inline constexpr std::uint16_t kPgDn = 0x5100;
inline constexpr std::uint16_t kIns = 0x5200;
inline constexpr std::uint16_t kDel = 0x5300;
// Keypad 4 and 6 giving digits (Shift or Num Lock): the programs' Shift-Left
// and Shift-Right.
inline constexpr std::uint16_t kShiftLeft = 0x4B34;
inline constexpr std::uint16_t kShiftRight = 0x4D36;

constexpr std::uint16_t F(int n) { return static_cast<std::uint16_t>((0x3A + n) << 8); }

// The word of a key on the main keyboard that types character c (US layout),
// e.g. 'a' 1E61h, 'A' 1E41h, '1' 0231h, '+' 0D2Bh; control characters get
// the scan code of their letter.
std::uint16_t CharWord(unsigned char c);
// Alt + letter: scan code of the letter, character 0.
std::uint16_t AltWord(char letter);
// The words for typing a whole text.
std::vector<std::uint16_t> TextWords(std::string_view text);

}  // namespace pc::key
