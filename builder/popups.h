// Pop-ups shared by the builder's editors: the red one-line refusal and the
// cyan help box over rows 9..39; both give back the screen beneath.
#pragma once

#include <span>
#include <string_view>
#include <utility>

namespace builder {

// Beeps and shows text in a red box over the given columns of rows 16..18;
// after a key the window, colours (white on blue) and screen come back.
void ShowRefusal(int left, int right, std::string_view text);

// A line of a help box: its row inside the box and its text.
using HelpLine = std::pair<int, std::string_view>;
// Shows the lines centred in a white-on-cyan box over rows 9..39, waits for a
// key and gives back the screen, with the full window in white on blue.
void ShowHelpBox(std::span<const HelpLine> lines);

}  // namespace builder
