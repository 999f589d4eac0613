// Turns the bytes a terminal sends for its keys into the BIOS key words the
// PC keyboard would give (scan code in the high byte, character in the low
// byte). Pure: bytes and "no more bytes came in time" go in, words come out.
//
// One table maps every xterm, tmux, screen, rxvt and Linux console variant of
// a key to one word, in normal and application cursor/keypad mode:
//   Enter 13, Esc (alone, after a short wait), BackSpace (8 or 127), Tab,
//   control letters, printable ASCII, UTF-8 characters that code page 437
//   has (as their code page 437 code), F1..F10 (with Shift, Ctrl and Alt as
//   the BIOS reports them), Home, End, Up, Down, Left, Right, PgUp, PgDn,
//   Ins, Del, Shift-Left 4B34h and Shift-Right 4D36h (the words of keypad 4
//   and 6 giving digits), Ctrl with Left, Right, Home, End, PgUp, PgDn,
//   the application keypad (ESC O p..y: the cursor-key word with the digit,
//   ESC O k keypad plus 4E2Bh, ESC O m keypad minus 4A2Dh, ESC O M keypad
//   Enter), and Alt+letter (ESC and the letter: the letter's scan code with
//   character 0).
// Grey plus and grey minus have a second binding for keyboards without a
// keypad: Alt+'+' or Alt+'=' and F12 give grey plus; Alt+'-' and F11 give
// grey minus.
// A sequence the table does not know is swallowed whole and gives no key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key.
inline constexpr int kEscapeWaitMs = 25;

struct DecodeStep {
  // Bytes taken from the front of the input; 0 when the input ends inside a
  // sequence and more bytes may still come.
  std::size_t consumed = 0;
  // The key's word; empty when the bytes were swallowed without a key.
  std::optional<std::uint16_t> word;
};

// Decodes the key at the front of bytes. timed_out says that no further byte
// arrived within kEscapeWaitMs, so an unfinished sequence is final: a lone
// Esc is the Esc key, any other unfinished sequence is swallowed. With
// timed_out true, non-empty input always yields consumed > 0.
DecodeStep DecodeKey(std::string_view bytes, bool timed_out);

// Decodes every complete key at the front of pending and removes its bytes;
// an unfinished sequence stays in pending unless timed_out.
std::vector<std::uint16_t> DecodeKeys(std::string& pending, bool timed_out);

}  // namespace host
