// Pop-ups of the builder's editors: the red one-line refusal, the cyan help
// box over rows 9..39 and the black-on-cyan instruction box; the refusal and
// the help box give back the screen beneath.
#pragma once

#include <span>
#include <string_view>
#include <utility>

namespace ui {

// A line of a box of centred lines: its row inside the box and its text.
using BoxLine = std::pair<int, std::string_view>;
using HelpLine = BoxLine;

// Beeps and shows text centred in a red box over the given rectangle
// (absolute; three rows: the frame and the text); after a key the window,
// colours (white on blue) and screen come back.
void ShowRefusal(int left, int top, int right, int bottom, std::string_view text);

// Shows the lines centred in a white-on-cyan box over rows 9..39, waits for a
// key and gives back the screen, with the full window in white on blue.
void ShowHelpBox(std::span<const HelpLine> lines);

// Draws the black-on-cyan box of an editor's instructions over the given
// rectangle with its lines centred, then leaves the full window in white on
// blue. The box stays until the editor clears or restores it.
void ShowInstructions(int left, int top, int right, int bottom, std::span<const BoxLine> lines);
inline void ShowInstructions(int left, int top, int right, int bottom, std::initializer_list<BoxLine> lines) {
  ShowInstructions(left, top, right, bottom, std::span<const BoxLine>(lines.begin(), lines.size()));
}

}  // namespace ui
