// Single-line boxes, centred lines, the command explanation box, the command
// selection help and the text-mode command bar.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "ui/fixed_string.h"
#include "ui/screen.h"

namespace ui {

inline constexpr char kBoxTopLeft = '\xDA', kBoxTopRight = '\xBF', kBoxBottomLeft = '\xC0', kBoxBottomRight = '\xD9',
                      kBoxHorizontal = '\xC4', kBoxVertical = '\xB3';

struct CommandBar {
  std::array<FixedString<18>, 12> labels{};
  std::array<std::int16_t, 12> columns{};
  std::int16_t row = 0;
  std::int16_t count = 0;
  std::array<FixedString<78>, 12> summaries{};
  std::array<char, 12> hotkeys{};
  // 1-based accessors, as the bar's commands are numbered.
  char Hotkey(int selection) const { return hotkeys[static_cast<std::size_t>(selection - 1)]; }
};

void DrawBox(int left, int top, int right, int bottom);
void OpenBox(int left, int top, int right, int bottom);
void OpenTitledBox(int top, int left, std::uint8_t frameForeground, std::uint8_t frameBackground,
                   std::string_view title, int innerHeight, int innerWidth, std::uint8_t textForeground,
                   std::uint8_t textBackground);
inline void OpenTitledBox(int top, int left, ColourPair frame, std::string_view title, int innerHeight, int innerWidth,
                          ColourPair text) {
  OpenTitledBox(top, left, frame.foreground, frame.background, title, innerHeight, innerWidth, text.foreground,
                text.background);
}
void WriteCentred(int row, std::string_view text);

// Fills a bar: labels and summaries in pairs, at most 12.
void BuildCommandBar(CommandBar& bar, int row, int firstColumn, std::initializer_list<std::string_view> labels,
                     std::initializer_list<std::string_view> summaries);
void DrawCommandBar(const CommandBar& bar);
void RunCommandBar(const CommandBar& bar, int summaryRow, std::int16_t& selection);
// The bars' key rule: Left and Right move the selection with wrap-around; a
// hot letter (either case) selects its first command and becomes Enter.
// Returns the key as the bar's loop then sees it.
KeyCode ApplyCommandBarKey(const CommandBar& bar, KeyCode key, std::int16_t& selection);

void DrawExplanationBox();
void ShowCommandSelectionHelp();

}  // namespace ui
