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
// grey minus. Alt+'+', Alt+'=' and Alt+'-' also arrive as U+00AB, U+00BD and
// U+00AD (UTF-8, or the bytes alone) from terminals that set the eighth bit
// for Alt when a multiplexer between keeps the Esc-prefix request.
// The keyboard protocol of kitty and its followers (ESC [ code ; modifiers ;
// text u, every key reported so) is decoded too: its keypad keys give the
// keypad's words, its control keys the control characters' words (so the
// host can still raise the terminal's interrupt, quit and stop signals for
// Ctrl-C, Ctrl-\ and Ctrl-Z), lone modifier, lock and media keys nothing.
// A sequence the table does not know is swallowed whole, through its final
// byte however long it is, and gives no key; one that has no final byte
// within 4,096 bytes is dropped there and what follows is read as keys.
// In urxvt, st and mlterm the application keypad's cursor block (Num Lock
// off) sends ESC O t, v, x, r ... where xterm sends them for the digits with
// Num Lock: DecodeOptions says which terminal it is (KeypadCursorBlockFor).
//
// The terminal's answers to the host's questions arrive among the keys; they
// are decoded here too, as replies, never as keys: the device attributes
// (ESC [ ? Ps ; ... c, of any length), the keyboard protocol's flags
// (ESC [ ? flags u), the private mode reports (ESC [ ? mode ; value $ y),
// other private-marker CSI answers, the setting reports (ESC P 1 $ r ... ST)
// and the other string answers (DCS ESC P, OSC ESC ],
// APC ESC _, PM ESC ^, SOS ESC X, up to ST or, for OSC, BEL). A string start
// that no terminator follows before the input goes quiet is the Alt chord
// of its letter, which the same bytes are when typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key.
inline constexpr int kEscapeWaitMs = 25;

// An answer of the terminal.
struct TerminalReply {
  enum class Kind {
    DeviceAttributes,  // ESC [ ? ... c: parameters are its numbers
    KeyboardFlags,     // ESC [ ? flags u: parameters[0] the flags
    ModeReport,        // ESC [ ? mode ; value $ y: parameters {mode, value}
    SettingReport,     // ESC P n $ r text ST: parameters {n}, text the setting
    Other,             // any other answer, given whole in bytes
  };
  Kind kind = Kind::Other;
  std::vector<int> parameters;
  std::string text;   // a setting report's setting
  std::string bytes;  // the answer as it came
};

// What a private mode report's value says (DECRPM).
enum class ModeState { Unknown = 0, Set = 1, Reset = 2, AlwaysSet = 3, AlwaysReset = 4 };

// How the terminal's keys are to be read.
struct DecodeOptions {
  // ESC O p..y and ESC O n are the keypad's cursor block (urxvt, st, mlterm
  // in application keypad mode with Num Lock off), not its digits.
  bool keypad_cursor_block = false;
};
// The options for a terminal type ($TERM): urxvt, st and mlterm send the
// cursor block so.
DecodeOptions DecodeOptionsFor(std::string_view terminal_type);

struct DecodeStep {
  DecodeStep() = default;
  DecodeStep(std::size_t n, std::optional<std::uint16_t> w, std::optional<TerminalReply> r = std::nullopt)
      : consumed(n), word(w), reply(std::move(r)) {}
  // Bytes taken from the front of the input; 0 when the input ends inside a
  // sequence and more bytes may still come.
  std::size_t consumed = 0;
  // The key's word; empty when the bytes were swallowed without a key.
  std::optional<std::uint16_t> word;
  // Set when the bytes were an answer of the terminal (then no word).
  std::optional<TerminalReply> reply;
};

// One decoded piece of input: a key word or a terminal's answer.
struct InputEvent {
  std::optional<std::uint16_t> word;
  std::optional<TerminalReply> reply;
};

// Decodes the key at the front of bytes. timed_out says that no further byte
// arrived within kEscapeWaitMs, so an unfinished sequence is final: a lone
// Esc is the Esc key, any other unfinished sequence is swallowed. With
// timed_out true, non-empty input always yields consumed > 0.
DecodeStep DecodeKey(std::string_view bytes, bool timed_out, const DecodeOptions& options = {});

// Decodes every complete key at the front of pending and removes its bytes;
// an unfinished sequence stays in pending unless timed_out.
std::vector<std::uint16_t> DecodeKeys(std::string& pending, bool timed_out, const DecodeOptions& options = {});
// The same, keeping the terminal's answers as events in their place.
std::vector<InputEvent> DecodeInput(std::string& pending, bool timed_out, const DecodeOptions& options = {});
// The first answer in bytes (as a terminal sent them), decoded; nothing when
// they hold none.
std::optional<TerminalReply> DecodeReply(std::string_view bytes);

}  // namespace host
