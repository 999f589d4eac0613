// The key decoder against the bytes xterm and tmux send for each key.
#include "host/keydecode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/graphics_frame.h"
#include "pc/keys.h"
#include "recorded_answers.h"

namespace {

using Words = std::vector<std::uint16_t>;

// Input bytes made readable for failure messages: ESC as \e, others escaped.
std::string Visible(std::string_view bytes) {
  std::string s;
  // The bytes are taken as unsigned so that those from 0x80 up compare above 0x7F and print as two
  // digits. As a negative char, 0xC3 would widen to FFFFFFC3.
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      s += "\\e";
    } else if (c >= 0x20 && c < 0x7F) {
      s.push_back(static_cast<char>(c));
    } else {
      // An escaped byte takes four characters and the terminating zero, so eight are enough.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    }
  }
  return s;
}

// Writes each word as four hex digits and a space, so {0x1E61, 0x3062} becomes "1E61 3062 ". The
// tables compare these strings instead of the vectors, which makes a failure show key codes in
// hex. The fixed width keeps different lists different, and "(none)" makes an empty result
// visible.
std::string Hex(const Words& words) {
  std::string s;
  for (auto w : words) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X ", w);
    s += buf;
  }
  return s.empty() ? "(none)" : s;
}

// Decodes a whole burst of input followed by a quiet terminal.
Words DecodeAll(std::string bytes, const host::DecodeOptions& options = {}) {
  // DecodeKeys removes from bytes what it has decided and leaves an unfinished tail. The second
  // call, told that the terminal is quiet, settles that tail: for a lone ESC the first call gives
  // nothing and the second gives kEsc.
  Words words = host::DecodeKeys(bytes, false, options);
  const Words rest = host::DecodeKeys(bytes, true, options);
  words.insert(words.end(), rest.begin(), rest.end());
  // Even input that gives no key has to be consumed, or it would stand in front of the next key
  // typed.
  EXPECT_TRUE(bytes.empty()) << "bytes left after the wait: " << Visible(bytes);
  return words;
}

// The same bytes arriving one at a time, the terminal going quiet only at
// the end: a sequence must not be decided before its last byte.
Words DecodeByteByByte(const std::string& bytes, const host::DecodeOptions& options = {}) {
  // Holds the undecided bytes from one call to the next. A new string for each byte would lose the
  // start of every sequence.
  std::string pending;
  Words words;
  for (char c : bytes) {
    pending.push_back(c);
    const Words some = host::DecodeKeys(pending, false, options);
    words.insert(words.end(), some.begin(), some.end());
  }
  // Only here may an incomplete sequence be settled. Passing true inside the loop would turn the
  // first byte of an arrow key into Esc.
  const Words rest = host::DecodeKeys(pending, true, options);
  words.insert(words.end(), rest.begin(), rest.end());
  return words;
}

// One row of a table. The rows are filled by position, so a row that names a terminal must also
// write the flag before it. A row that names none is decoded as xterm-256color. An empty expected
// list means that the bytes must give no key at all.
struct Case {
  const char* key;
  std::string bytes;
  Words expected;
  bool also_byte_by_byte = true;
  const char* term = "xterm-256color";  // the terminal type the keys come from
};

// Decodes each row as one burst and again byte by byte, and both must give the same words. The
// first way shows that a sequence ends where it should, the second that it is not decided too
// early. The options come from the row's terminal type, since the same bytes can mean different
// keys. A failed row does not stop the rows after it.
void RunTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const host::DecodeOptions options = host::DecodeOptionsFor(c.term);
    EXPECT_EQ(Hex(DecodeAll(c.bytes, options)), Hex(c.expected)) << c.key << ": input \"" << Visible(c.bytes) << "\"";
    if (c.also_byte_by_byte) {
      EXPECT_EQ(Hex(DecodeByteByByte(c.bytes, options)), Hex(c.expected))
          << c.key << ": input \"" << Visible(c.bytes) << "\" one byte at a time";
    }
  }
}

using namespace pc::key;

// A word has the PC scan code in its high byte and the character in its low byte. The A key is
// scan code 0x1E, so a is 0x1E61, A is 0x1E41 and Ctrl-A is 0x1E01. Carriage return and line feed
// stay apart: the first is Enter, the second Ctrl-Enter with character 0x0A.
TEST(KeyDecode, CharacterKeys) {
  RunTable({
      {"Enter", "\r", {kEnter}},
      {"BackSpace as DEL", "\x7f", {kBackSpace}},
      {"BackSpace as Ctrl-H", "\x08", {kBackSpace}},
      {"Tab", "\t", {kTab}},
      {"Ctrl-X", "\x18", {kCtrlX}},
      {"Ctrl-A", "\x01", {0x1E01}},
      {"Ctrl-Enter", "\n", {0x1C0A}},
      {"space", " ", {0x3920}},
      {"a", "a", {0x1E61}},
      {"A", "A", {0x1E41}},
      {"z", "z", {0x2C7A}},
      {"1", "1", {0x0231}},
      {"main plus", "+", {0x0D2B}},
      {"main minus", "-", {0x0C2D}},
      {"tilde", "~", {0x297E}},
      {"several in one read", "ab1", {0x1E61, 0x3062, 0x0231}},
  });
}

// These words have a zero scan code and the code page 437 character in the low byte: é is 0x82, so
// 0x0082. A character that the code page lacks gives nothing. The smiling face is character 1
// there, which a program would take for Ctrl-A, so it is dropped as well. When a sequence breaks
// off, only its own bytes are lost and the letter after it is still typed.
TEST(KeyDecode, Utf8CharactersBecomeCodePage437) {
  RunTable({
      {"e acute", "\xC3\xA9", {0x0082}},
      {"Omega", "\xCE\xA9", {0x00EA}},
      {"box corner", "\xE2\x94\x8C", {0x00DA}},
      {"pound", "\xC2\xA3", {0x009C}},
      {"euro (not in the code page)", "\xE2\x82\xAC", {}},
      {"smiling face gives no Ctrl-A", "\xE2\x98\xBA", {}},
      {"emoji", "\xF0\x9F\x98\x80", {}},
      {"stray continuation byte", "\x80", {}},
      {"broken sequence then a letter",
       "\xC3"
       "a",
       {0x1E61}},
      {"truncated at the end", "\xE2\x94", {}},
  });
}

// An Alt chord is ESC and a character, and gives the scan code with a zero character, the same for
// both cases of a letter. Digits have codes of their own: Alt+1 is 0x7800 although the 1 key is
// scan code 0x02. ESC O and ESC [ also begin longer sequences, so they are chords only once the
// terminal is quiet. The literals are split before a, A, 1 and 0 because a hex escape takes in
// every hex digit that follows it.
TEST(KeyDecode, EscapeAloneAndAltChords) {
  RunTable({
      {"lone Esc", "\x1b", {kEsc}},
      {"Esc Esc", "\x1b\x1b", {kEsc, kEsc}},
      {"Alt+a",
       "\x1b"
       "a",
       {0x1E00}},
      {"Alt+A",
       "\x1b"
       "A",
       {0x1E00}},
      {"Alt+q", "\x1bq", {0x1000}},
      {"Alt+O alone", "\x1bO", {0x1800}},
      {"Alt+[ alone", "\x1b[", {0x1A00}},
      {"Alt+1",
       "\x1b"
       "1",
       {0x7800}},
      {"Alt+0",
       "\x1b"
       "0",
       {0x8100}},
      {"Esc then Enter", "\x1b\r", {kEsc, kEnter}},
      {"Esc then BackSpace", "\x1b\x7f", {kEsc, kBackSpace}},
  });
}

// The parameter after the semicolon is 1 plus the modifier bits: Shift 1, Alt 2, Ctrl 4. So 2 is
// Shift, 3 is Alt and 5 is Ctrl. Each modifier has its own run of scan codes: Shift-F1 to
// Shift-F10 are 0x5400 to 0x5D00, and Ctrl-F1 starts at 0x5E00. The tilde numbers have a gap, as
// F5 is 15 and F6 is 17, so the key number can't be had by one subtraction.
TEST(KeyDecode, FunctionKeysAllVariants) {
  std::vector<Case> cases = {
      {"F1 xterm/tmux", "\x1bOP", {F(1)}},
      {"F2", "\x1bOQ", {F(2)}},
      {"F3", "\x1bOR", {F(3)}},
      {"F4", "\x1bOS", {F(4)}},
      {"F1 vt220", "\x1b[11~", {F(1)}},
      {"F2 vt220", "\x1b[12~", {F(2)}},
      {"F3 vt220", "\x1b[13~", {F(3)}},
      {"F4 vt220", "\x1b[14~", {F(4)}},
      {"F1 linux", "\x1b[[A", {F(1)}},
      {"F5 linux", "\x1b[[E", {F(5)}},
      {"F5", "\x1b[15~", {F(5)}},
      {"F6", "\x1b[17~", {F(6)}},
      {"F7", "\x1b[18~", {F(7)}},
      {"F8", "\x1b[19~", {F(8)}},
      {"F9", "\x1b[20~", {F(9)}},
      {"F10", "\x1b[21~", {F(10)}},
      {"Shift-F1", "\x1b[1;2P", {0x5400}},
      {"Shift-F4", "\x1b[1;2S", {0x5700}},
      {"Shift-F1 old xterm", "\x1bO2P", {0x5400}},
      {"Shift-F5", "\x1b[15;2~", {0x5800}},
      {"Shift-F10", "\x1b[21;2~", {0x5D00}},
      {"Ctrl-F1", "\x1b[1;5P", {0x5E00}},
      {"Alt-F2", "\x1b[1;3Q", {0x6900}},
      {"Ctrl-F10", "\x1b[21;5~", {0x6700}},
  };
  RunTable(cases);
}

// Both cursor modes must work, as the same arrow arrives as ESC [ A or ESC O A. Shift changes only
// the words for Left, Right and Tab here; on Up and Del it is ignored. Ctrl-Up and Alt-Left give
// nothing rather than the plain arrow. In rxvt's forms the small final letter carries the
// modifier: ESC [ d is Shift-Left and ESC O d is Ctrl-Left.
TEST(KeyDecode, CursorBlockBothModes) {
  RunTable({
      {"Up normal", "\x1b[A", {kUp}},
      {"Up application", "\x1bOA", {kUp}},
      {"Down normal", "\x1b[B", {kDown}},
      {"Down application", "\x1bOB", {kDown}},
      {"Right normal", "\x1b[C", {kRight}},
      {"Right application", "\x1bOC", {kRight}},
      {"Left normal", "\x1b[D", {kLeft}},
      {"Left application", "\x1bOD", {kLeft}},
      {"Home xterm", "\x1b[H", {kHome}},
      {"Home xterm app", "\x1bOH", {kHome}},
      {"Home tmux", "\x1b[1~", {kHome}},
      {"Home rxvt", "\x1b[7~", {kHome}},
      {"End xterm", "\x1b[F", {kEnd}},
      {"End xterm app", "\x1bOF", {kEnd}},
      {"End tmux", "\x1b[4~", {kEnd}},
      {"End rxvt", "\x1b[8~", {kEnd}},
      {"PgUp", "\x1b[5~", {kPgUp}},
      {"PgDn", "\x1b[6~", {kPgDn}},
      {"Ins", "\x1b[2~", {kIns}},
      {"Del", "\x1b[3~", {kDel}},
      {"Shift-Left", "\x1b[1;2D", {kShiftLeft}},
      {"Shift-Right", "\x1b[1;2C", {kShiftRight}},
      {"Shift-Left rxvt", "\x1b[d", {kShiftLeft}},
      {"Shift-Right rxvt", "\x1b[c", {kShiftRight}},
      {"Shift-Up is Up", "\x1b[1;2A", {kUp}},
      {"Shift-Del is Del", "\x1b[3;2~", {kDel}},
      {"Ctrl-Left", "\x1b[1;5D", {0x7300}},
      {"Ctrl-Right", "\x1b[1;5C", {0x7400}},
      {"Ctrl-Home", "\x1b[1;5H", {0x7700}},
      {"Ctrl-PgDn", "\x1b[6;5~", {0x7600}},
      {"Ctrl-Left rxvt", "\x1bOd", {0x7300}},
      {"Alt-Left gives nothing", "\x1b[1;3D", {}},
      {"Ctrl-Up gives nothing", "\x1b[1;5A", {}},
      {"Shift-Tab", "\x1b[Z", {0x0F00}},
  });
}

// After ESC O the letters p to y stand for the digits 0 to 9. A digit keeps the keypad's scan
// code, so KP1 is 0x4F31 where the main 1 is 0x0231. KP4 and KP6 give the words of Shift-Left and
// Shift-Right, so a program can't tell these pairs apart. This holds for the default terminal
// type; others send the same bytes with Num Lock off and mean the cursor keys.
TEST(KeyDecode, ApplicationKeypad) {
  RunTable({
      {"KP+", "\x1bOk", {kGreyPlus}},
      {"KP-", "\x1bOm", {kGreyMinus}},
      {"KP0", "\x1bOp", {0x5230}},
      {"KP1", "\x1bOq", {0x4F31}},
      {"KP2", "\x1bOr", {0x5032}},
      {"KP3", "\x1bOs", {0x5133}},
      {"KP4", "\x1bOt", {kShiftLeft}},
      {"KP5", "\x1bOu", {0x4C35}},
      {"KP6", "\x1bOv", {kShiftRight}},
      {"KP7", "\x1bOw", {0x4737}},
      {"KP8", "\x1bOx", {0x4838}},
      {"KP9", "\x1bOy", {0x4939}},
      {"KP.", "\x1bOn", {0x532E}},
      {"KPEnter", "\x1bOM", {kEnter}},
      {"KP*", "\x1bOj", {0x372A}},
      {"KP/", "\x1bOo", {0x352F}},
      {"keypad 5 without Num Lock", "\x1b[E", {}},
  });
  // The keypad's grey keys must differ from the main keyboard's.
  EXPECT_NE(DecodeAll("\x1bOk"), DecodeAll("+"));
  EXPECT_NE(DecodeAll("\x1bOm"), DecodeAll("-"));
}

// For keyboards or terminals that can't send the keypad's own plus and minus. F11 and F12 are used
// up by this and have no function key word of their own. Alt+equals counts as plus, so the chord
// works without Shift.
TEST(KeyDecode, SecondBindingOfGreyKeys) {
  RunTable({
      {"Alt+plus", "\x1b+", {kGreyPlus}},
      {"Alt+equals", "\x1b=", {kGreyPlus}},
      {"Alt+minus", "\x1b-", {kGreyMinus}},
      {"F12", "\x1b[24~", {kGreyPlus}},
      {"F11", "\x1b[23~", {kGreyMinus}},
  });
}

// The letter after each sequence shows where the decoder stopped: had it given up early, the rest,
// such as 99~, would come out as typed characters. A control byte inside a sequence ends it and
// still counts as a key, hence the Enter. The limit is met exactly in the last two rows: 2 + 4,094
// bytes and 3 + 4,093 bytes both make 4,096, so the very next byte is a key again.
TEST(KeyDecode, UnknownSequencesAreSwallowedWhole) {
  RunTable({
      {"unknown tilde key", "\x1b[99~x", {0x2D78}},
      {"unknown final", "\x1b[5;7Yx", {0x2D78}},
      {"device attributes reply",
       "\x1b[?64;1;2;4c"
       "a",
       {0x1E61}},
      {"mouse report",
       "\x1b[<0;12;5M"
       "a",
       {0x1E61}},
      {"cursor shape echo",
       "\x1b[2 q"
       "a",
       {0x1E61}},
      {"unknown SS3",
       "\x1bOz"
       "a",
       {0x1E61}},
      {"tilde without number", "\x1b[~a", {0x1E61}},
      {"broken by a control byte", "\x1b[12\r", {kEnter}},
      {"huge parameter", "\x1b[99999999999~a", {0x1E61}},
      {"unfinished at the end", "\x1b[1;2", {}},
      // A sequence longer than any key is still read through its final
      // byte; one that never ends is dropped after 4,096 bytes, and what
      // follows is read as keys.
      {"long sequence", "\x1b[" + std::string(300, '1') + "Xa", {0x1E61}},
      {"long private answer", "\x1b[?" + std::string(40, '2') + ";c" + "a", {0x1E61}},
      {"endless parameters", "\x1b[" + std::string(60, '1'), {}},
      {"endless parameters, then keys", "\x1b[" + std::string(4094, '1') + "1a", {0x0231, 0x1E61}},
      {"endless intermediates, then keys", "\x1b[1" + std::string(4093, ' ') + "ab", {0x1E61, 0x3062}},
  });
}

// A sequence split across reads waits for its rest; the wait decides only
// at the end of the input.
TEST(KeyDecode, SplitSequencesWaitForTheirRest) {
  // The buffer is shared by the calls below, as a host would keep it between reads. What one call
  // leaves in it is the start of the next call's input.
  std::string pending = "\x1b";
  EXPECT_EQ(Hex(host::DecodeKeys(pending, false)), Hex({}));
  EXPECT_EQ(Visible(pending), "\\e");
  pending += "[1;";
  EXPECT_EQ(Hex(host::DecodeKeys(pending, false)), Hex({}));
  pending +=
      "2D"
      "q";
  // The tail 2D completes ESC [ 1 ; 2 D, which is Shift-Left, and the q behind it is decoded in
  // the same call.
  EXPECT_EQ(Hex(host::DecodeKeys(pending, false)), Hex({kShiftLeft, 0x1071}));
  EXPECT_TRUE(pending.empty());

  pending = "a\x1b";
  // The a is given out at once although the ESC behind it is undecided, so an unfinished tail does
  // not hold back earlier keys.
  EXPECT_EQ(Hex(host::DecodeKeys(pending, false)), Hex({0x1E61}));
  EXPECT_EQ(Visible(pending), "\\e");
  EXPECT_EQ(Hex(host::DecodeKeys(pending, true)), Hex({kEsc}));
  EXPECT_TRUE(pending.empty());

  // A UTF-8 lead byte waits in the same way. Decided alone, 0xCE would be dropped and the Omega
  // lost.
  pending = "\xCE";
  EXPECT_EQ(Hex(host::DecodeKeys(pending, false)), Hex({}));
  pending += "\xA9";
  EXPECT_EQ(Hex(host::DecodeKeys(pending, false)), Hex({0x00EA}));
}

TEST(KeyDecode, StepReportsConsumedBytes) {
  const host::DecodeStep step = host::DecodeKey("\x1b[15;2~rest", false);
  // ESC [ 1 5 ; 2 ~ is seven bytes, and the text after it is not counted.
  EXPECT_EQ(step.consumed, 7u);
  // An assertion, since the next line reads the optional and must not run when it is empty.
  ASSERT_TRUE(step.word.has_value());
  EXPECT_EQ(*step.word, 0x5800);
  // Zero means that nothing could be decided, and a loop over the steps has to stop there or it
  // would never end. It is the answer for empty input even when the terminal is quiet, and for a
  // bare ESC O while more may come.
  EXPECT_EQ(host::DecodeKey("", true).consumed, 0u);
  EXPECT_EQ(host::DecodeKey("\x1bO", false).consumed, 0u);
}

}  // namespace

namespace {

using namespace pc::key;

// What each terminal really sent, recorded from a key-echo program under
// Xvfb with xdotool, in application keypad and cursor mode with xterm's
// 1035 off and 1036 on (as the programs ask for). "off"/"on": Num Lock.
// xterm (TERM=xterm or xterm-256color) obeys the application keypad with
// either; rxvt-unicode, mlterm, VTE (xfce4-terminal), tmux and GNU screen
// (both inside xterm) send the main keyboard's characters for keypad keys
// with Num Lock on; kitty and st always do without the keyboard protocol.
// Recorded under Xvfb with tests/e2e/keys (keyecho.py), Num Lock off unless
// named.
TEST(KeyDecode, WhatTerminalsSendForTheKeypad) {
  // The terminal type is what separates rows with equal bytes. ESC O t is Shift-Left from xterm,
  // which sends it for the keypad's 4 with Num Lock on, but Left from rxvt-unicode, mlterm and st,
  // which send it with Num Lock off. Several spellings of a type appear, such as st, st-256color
  // and stterm-256color, and all must select the same reading. The rows for VTE, tmux and screen
  // name no type and pass with xterm's.
  RunTable({
      // xterm
      {"xterm KP+ off/on", "\x1bOk", {kGreyPlus}},
      {"xterm KP- off/on", "\x1bOm", {kGreyMinus}},
      {"xterm KP Enter", "\x1bOM", {kEnter}},
      {"xterm KP4 off (KP_Left)", "\x1bOD", {kLeft}},
      {"xterm KP8 off (KP_Up)", "\x1bOA", {kUp}},
      {"xterm KP4 on", "\x1bOt", {kShiftLeft}},
      {"xterm KP8 on", "\x1bOx", {0x4838}},
      // rxvt-unicode
      {"urxvt KP+ off", "\x1bOk", {kGreyPlus}, true, "rxvt-unicode-256color"},
      {"urxvt KP4 off (KP_Left)", "\x1bOt", {kLeft}, true, "rxvt-unicode-256color"},
      {"urxvt KP8 off (KP_Up)", "\x1bOx", {kUp}, true, "rxvt-unicode-256color"},
      {"urxvt KP6 off (KP_Right)", "\x1bOv", {kRight}, true, "rxvt-unicode-256color"},
      {"urxvt KP2 off (KP_Down)", "\x1bOr", {kDown}, true, "rxvt-unicode"},
      {"urxvt KP7 off (KP_Home)", "\x1bOw", {kHome}, true, "rxvt-unicode"},
      {"urxvt KP1 off (KP_End)", "\x1bOq", {kEnd}, true, "rxvt-unicode"},
      {"urxvt KP0 off (KP_Insert)", "\x1bOp", {kIns}, true, "rxvt-unicode"},
      {"urxvt KP. off (KP_Delete)", "\x1bOn", {kDel}, true, "rxvt-unicode"},
      {"urxvt KP5 off (KP_Begin)", "\x1bOu", {}, true, "rxvt-unicode"},
      {"urxvt KP9 off (KP_Prior)", "\x1bOy", {kPgUp}, true, "rxvt-unicode"},
      {"urxvt KP3 off (KP_Next)", "\x1bOs", {kPgDn}, true, "rxvt-unicode"},
      {"urxvt KP+ on: the main keyboard's +", "+", {0x0D2B}},
      {"urxvt KP- on", "-", {0x0C2D}},
      {"urxvt KP Enter on", "\r", {kEnter}},
      {"urxvt KP4 on", "4", {0x0534}},
      // mlterm: Enter stays Enter even with Num Lock off
      {"mlterm KP+ off", "\x1bOk", {kGreyPlus}, true, "mlterm"},
      {"mlterm KP Enter off", "\r", {kEnter}, true, "mlterm"},
      {"mlterm KP8 off (KP_Up)", "\x1bOx", {kUp}, true, "mlterm-256color"},
      {"mlterm KP4 off (KP_Left)", "\x1bOt", {kLeft}, true, "mlterm"},
      {"mlterm KP6 off (KP_Right)", "\x1bOv", {kRight}, true, "mlterm"},
      {"mlterm KP2 off (KP_Down)", "\x1bOr", {kDown}, true, "mlterm"},
      {"mlterm KP7 off (KP_Home)", "\x1bOw", {kHome}, true, "mlterm"},
      {"mlterm KP1 off (KP_End)", "\x1bOq", {kEnd}, true, "mlterm"},
      {"mlterm KP9 off (KP_Prior)", "\x1bOy", {kPgUp}, true, "mlterm"},
      {"mlterm KP3 off (KP_Next)", "\x1bOs", {kPgDn}, true, "mlterm"},
      {"mlterm KP0 off (KP_Insert)", "\x1bOp", {kIns}, true, "mlterm"},
      {"mlterm KP. off (KP_Delete)", "\x1bOn", {kDel}, true, "mlterm"},
      // st: keypad plus and minus are always the main keyboard's
      {"st KP+ off/on", "+", {0x0D2B}},
      {"st KP4 off (KP_Left)", "\x1bOt", {kLeft}, true, "st-256color"},
      {"st KP6 off (KP_Right)", "\x1bOv", {kRight}, true, "st"},
      {"st KP8 off (KP_Up)", "\x1bOx", {kUp}, true, "stterm-256color"},
      {"st KP2 off (KP_Down)", "\x1bOr", {kDown}, true, "st-256color"},
      {"st KP7 off (KP_Home)", "\x1b[1~", {kHome}, true, "st-256color"},
      {"st KP1 off (KP_End)", "\x1b[4~", {kEnd}, true, "st-256color"},
      {"st KP9 off (KP_Prior)", "\x1b[5~", {kPgUp}, true, "st-256color"},
      {"st KP0 off (KP_Insert)", "\x1b[2~", {kIns}, true, "st-256color"},
      {"st KP5 off (KP_Begin)", "\x1b[E", {}, true, "st-256color"},
      // xterm's keypad with Num Lock off, in application mode
      {"xterm KP4 off (KP_Left)", "\x1bOD", {kLeft}, true, "xterm"},
      {"xterm KP7 off (KP_Home)", "\x1bOH", {kHome}, true, "xterm"},
      {"xterm KP1 off (KP_End)", "\x1bOF", {kEnd}, true, "xterm"},
      {"xterm KP9 off (KP_Prior)", "\x1b[5~", {kPgUp}, true, "xterm"},
      // xterm sends these for the keypad's digits with Num Lock
      {"xterm KP6 on", "\x1bOv", {kShiftRight}, true, "xterm"},
      {"xterm KP2 on", "\x1bOr", {0x5032}, true, "xterm-256color"},
      // VTE (xfce4-terminal)
      {"VTE KP- off", "\x1bOm", {kGreyMinus}},
      {"VTE KP4 off", "\x1bOD", {kLeft}},
      // tmux and screen inside xterm
      {"tmux KP+ off", "\x1bOk", {kGreyPlus}},
      {"tmux KP4 off", "\x1bOD", {kLeft}},
      {"screen KP- off", "\x1bOm", {kGreyMinus}},
  });
}

// The keyboard protocol as kitty sends it with the flags the host asks for
// (disambiguate, alternate keys, all keys as escape codes, associated text).
TEST(KeyDecode, KittyKeyboardProtocol) {
  // The fields are key code and shifted code, then modifiers, then text. Modifiers are again 1
  // plus bits, now with Super 8, Caps Lock 64 and Num Lock 128: 129 is Num Lock alone and must act
  // as no modifier, while 4 is Shift with Alt. Modifier keys report themselves too, as 57441 to
  // 57443 do here, and give no word. With Caps Lock the key code is still 97, so the A comes from
  // the text field.
  RunTable({
      {"KP+ off", "\x1b[57413;;43u", {kGreyPlus}},
      {"KP- off", "\x1b[57412;;45u", {kGreyMinus}},
      {"KP+ on (Num Lock in the modifiers)", "\x1b[57413;129;43u", {kGreyPlus}},
      {"KP- on", "\x1b[57412;129;45u", {kGreyMinus}},
      {"KP Enter off", "\x1b[57414u", {kEnter}},
      {"KP Enter on", "\x1b[57414;129u", {kEnter}},
      {"KP4 off (KP_LEFT)", "\x1b[57417u", {kLeft}},
      {"KP8 off (KP_UP)", "\x1b[57419u", {kUp}},
      {"KP4 on, after the Num Lock key itself", "\x1b[57360;129u\x1b[57403;129;52u", {kShiftLeft}},
      {"KP8 on", "\x1b[57360u\x1b[57407;129;56u", {0x4838}},
      {"KP_DELETE", "\x1b[57426u", {kDel}},
      {"KP_BEGIN", "\x1b[57427~", {}},
      {"Alt+plus: Shift, Alt, '=' shifted to '+'", "\x1b[57443u\x1b[57441;3u\x1b[61:43;4u", {kGreyPlus}},
      {"Alt+equal", "\x1b[57443u\x1b[61;3u", {kGreyPlus}},
      {"Alt+minus", "\x1b[57443u\x1b[45;3u", {kGreyMinus}},
      {"Alt+x", "\x1b[120;3u", {0x2D00}},
      {"F1", "\x1b[P", {0x3B00}},
      {"F3 (never CSI R)", "\x1b[13~", {0x3D00}},
      {"F11", "\x1b[23~", {kGreyMinus}},
      {"F12", "\x1b[24~", {kGreyPlus}},
      {"Ctrl-X stays 24", "\x1b[57442u\x1b[120;5u", {kCtrlX}},
      {"Ctrl-C", "\x1b[57442u\x1b[99;5u", {0x2E03}},
      {"Ctrl-Z", "\x1b[122;5u", {0x2C1A}},
      {"Ctrl-backslash", "\x1b[92;5u", {0x2B1C}},
      {"Esc at once", "\x1b[27u", {kEsc}},
      {"Enter", "\x1b[13u", {kEnter}},
      {"Tab", "\x1b[9u", {kTab}},
      {"Shift-Tab", "\x1b[9;2u", {0x0F00}},
      {"BackSpace", "\x1b[127u", {kBackSpace}},
      {"a", "\x1b[97;;97u", {0x1E61}},
      {"shift+a", "\x1b[57441u\x1b[97:65;2;65u", {0x1E41}},
      {"a with Caps Lock: its text", "\x1b[97;65;65u", {0x1E41}},
      {"main plus", "\x1b[57441u\x1b[61:43;2;43u", {0x0D2B}},
      {"main minus", "\x1b[45;;45u", {0x0C2D}},
      {"a Greek letter the code page has", "\x1b[960;;960u", {0x00E3}},
      {"Super+a is not the PC's", "\x1b[97;9u", {}},
      {"a media key", "\x1b[57428u", {}},
      {"too many fields", "\x1b[97:1:2:3;1;1;1u", {}},
  });
  // Both carry the text 43, a plus sign, so only the key code 57413 or 61 can tell them apart.
  EXPECT_NE(DecodeAll("\x1b[57413;129;43u"), DecodeAll("\x1b[61:43;2;43u")) << "keypad plus is not the main plus";
}

// Under tmux or GNU screen inside xterm, Alt and '+', '=' and '-' arrive as
// U+00AB, U+00BD and U+00AD: xterm sets the eighth bit for Alt, since the
// request for an Esc prefix went to the multiplexer. A terminal without
// UTF-8 sends the bytes alone.
TEST(KeyDecode, EighthBitAltChords) {
  // Setting the eighth bit adds 0x80: plus 0x2B becomes 0xAB, equals 0x3D becomes 0xBD and minus
  // 0x2D becomes 0xAD. In UTF-8 each follows a 0xC2. The code page has characters for U+00AB and
  // U+00BD, but the chords take precedence, so these two can't be typed. Their neighbour U+00BC is
  // no chord and arrives as character 0xAC.
  RunTable({
      {"tmux Alt+plus", "\xC2\xAB", {kGreyPlus}},
      {"tmux Alt+equal", "\xC2\xBD", {kGreyPlus}},
      {"screen Alt+minus", "\xC2\xAD", {kGreyMinus}},
      {"8-bit Alt+plus", "\xAB", {kGreyPlus}},
      {"8-bit Alt+equal", "\xBD", {kGreyPlus}},
      {"8-bit Alt+minus", "\xAD", {kGreyMinus}},
      {"other stray bytes give nothing", "\xAA\xBE", {}},
      {"the other characters of the code page are typed", "\xC2\xBC", {0x00AC}},
  });
}

// F1 to F12 and the Alt chords as the terminals send them: all send the same
// bytes (VTE keeps F1 and F11 for itself: help and full screen).
TEST(KeyDecode, WhatTerminalsSendForFunctionKeysAndAltChords) {
  // No row names a terminal type, so these keys must decode without knowing who sent them. F1 has
  // two forms, ESC O P and ESC [ 11 ~, and both end in 0x3B00.
  RunTable({
      {"F1 xterm, mlterm, st, kitty, tmux, screen", "\x1bOP", {0x3B00}},
      {"F1 rxvt-unicode", "\x1b[11~", {0x3B00}},
      {"F11", "\x1b[23~", {kGreyMinus}},
      {"F12", "\x1b[24~", {kGreyPlus}},
      {"Alt+plus with Esc prefix", "\x1b+", {kGreyPlus}},
      {"Alt+equal with Esc prefix", "\x1b=", {kGreyPlus}},
      {"Alt+minus with Esc prefix", "\x1b-", {kGreyMinus}},
      {"Ctrl-X", "\x18", {kCtrlX}},
  });
}

}  // namespace

namespace {

using Kind = host::TerminalReply::Kind;

// The terminal's answers come out as replies in their place among the keys,
// never as keys.
TEST(KeyDecode, TerminalAnswersAreRepliesNotKeys) {
  // Each input starts with a typed a, and the loop adds a b. A reply must therefore come between
  // two keys, with its bytes kept whole from ESC to terminator. The secondary attributes begin
  // with > in place of ? and must not pass for the primary ones, whose numbers decide about sixel.
  struct {
    const char* what;
    std::string bytes;
    Kind kind;
    std::vector<int> parameters;
    std::string reply;
  } cases[] = {
      {"device attributes with sixel",
       "a\x1b[?64;1;2;4;6;9;15;18;21;22c",
       Kind::DeviceAttributes,
       {64, 1, 2, 4, 6, 9, 15, 18, 21, 22},
       "\x1b[?64;1;2;4;6;9;15;18;21;22c"},
      {"device attributes of a VT100", "a\x1b[?1;2c", Kind::DeviceAttributes, {1, 2}, "\x1b[?1;2c"},
      {"keyboard protocol flags", "a\x1b[?0u", Kind::KeyboardFlags, {0}, "\x1b[?0u"},
      {"secondary device attributes", "a\x1b[>41;390;0c", Kind::Other, {}, "\x1b[>41;390;0c"},
      {"string answer ended by ST", "a\x1bP1+r626365\x1b\\", Kind::Other, {}, "\x1bP1+r626365\x1b\\"},
      {"operating system answer ended by BEL",
       "a\x1b]11;rgb:0000/0000/0000\a",
       Kind::Other,
       {},
       "\x1b]11;rgb:0000/0000/0000\a"},
      {"kitty graphics answer", "a\x1b_Gi=1;OK\x1b\\", Kind::Other, {}, "\x1b_Gi=1;OK\x1b\\"},
  };
  for (const auto& c : cases) {
    // The b must be decoded without a quiet terminal, which works only if the answer before it
    // ended exactly at its terminator.
    std::string pending = c.bytes + "b";
    const auto events = host::DecodeInput(pending, false);
    // Three events are asserted before any is indexed. A leaked answer byte would show up here as
    // an extra key.
    ASSERT_EQ(events.size(), 3u) << c.what;
    EXPECT_EQ(events[0].word, std::optional<std::uint16_t>(0x1E61)) << c.what;
    ASSERT_TRUE(events[1].reply.has_value()) << c.what;
    EXPECT_FALSE(events[1].word.has_value()) << c.what;
    EXPECT_EQ(events[1].reply->kind, c.kind) << c.what;
    // For the kind Other the parameters are left open; only the raw bytes are checked.
    if (c.kind != Kind::Other) {
      EXPECT_EQ(events[1].reply->parameters, c.parameters) << c.what;
    }
    EXPECT_EQ(Visible(events[1].reply->bytes), Visible(c.reply)) << c.what;
    EXPECT_EQ(events[2].word, std::optional<std::uint16_t>(0x3062)) << c.what;
    EXPECT_TRUE(pending.empty()) << c.what;
  }
}

// Typed, ESC P is Alt+P: two bytes and then quiet. A string start waits for
// its end while bytes keep coming.
TEST(KeyDecode, StringStartsWithoutAnEndAreAltChords) {
  // ESC P opens a device control string, so while input may still come it is neither a chord nor a
  // reply.
  std::string pending = "\x1bP";
  EXPECT_TRUE(host::DecodeInput(pending, false).empty());
  auto events = host::DecodeInput(pending, true);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].word, std::optional<std::uint16_t>(0x1900));

  pending = "\x1bP1$r";
  EXPECT_TRUE(host::DecodeInput(pending, false).empty());
  EXPECT_EQ(Visible(pending), "\\eP1$r");
  pending += "0m\x1b\\x";
  events = host::DecodeInput(pending, false);
  // The completed string is one event and the x after it another. None of the string's characters
  // may appear as keys.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].reply.has_value());
  EXPECT_EQ(events[1].word, std::optional<std::uint16_t>(0x2D78));
}

}  // namespace

namespace {

using Kind = host::TerminalReply::Kind;

// The answers real terminals send are replies, never keys, whatever their
// length: a key typed after them comes through alone, and the device
// attributes arrive decoded (sixel where feature 4 follows the class).
TEST(KeyDecode, RecordedAnswersOfRealTerminals) {
  for (const recorded::Answers& t : recorded::All()) {
    for (const bool byte_by_byte : {false, true}) {
      const std::string input = t.bytes + "a";
      std::vector<host::InputEvent> events;
      std::string pending;
      // In the burst pass the step is the whole length, so the body runs once. In the other pass
      // each byte is appended to what the last call left.
      for (std::size_t at = 0; at < input.size(); at += byte_by_byte ? 1 : input.size()) {
        pending += input.substr(at, byte_by_byte ? 1 : input.size());
        // The terminal is never declared quiet, so the answers must be complete by their own
        // terminators.
        for (auto& e : host::DecodeInput(pending, false)) events.push_back(std::move(e));
      }
      EXPECT_TRUE(pending.empty()) << t.terminal;
      // Guards the call to back() below, which needs at least one event.
      ASSERT_FALSE(events.empty()) << t.terminal;
      EXPECT_EQ(events.back().word, std::optional<std::uint16_t>(0x1E61)) << t.terminal;
      int keys = 0, attributes = 0;
      for (const host::InputEvent& e : events) {
        // One key in total is the a added above. Any byte of an answer taken for typing would
        // raise this count.
        if (e.word) ++keys;
        if (!e.reply || e.reply->kind != Kind::DeviceAttributes) continue;
        ++attributes;
        EXPECT_EQ(e.reply->parameters, t.attributes) << t.terminal;
        EXPECT_EQ(host::AnswerHasSixel(e.reply->parameters), t.sixel) << t.terminal;
      }
      EXPECT_EQ(keys, 1) << t.terminal << (byte_by_byte ? ", one byte at a time" : "");
      EXPECT_EQ(attributes, 1) << t.terminal;
    }
  }
}

// Hands DecodeReply one complete answer at a time. A mode report is ESC [ ? mode ; value $ y and
// needs both numbers; without the value it falls to Other. A setting report is ESC P flag $ r text
// ESC \, where the flag becomes the only parameter and what lies between r and the terminator
// becomes the text, so 1$r2 q gives {1} and "2 q". With the flag 0 the text is empty.
TEST(KeyDecode, ModeAndSettingReports) {
  struct {
    const char* what;
    std::string bytes;
    Kind kind;
    std::vector<int> parameters;
    std::string text;
  } cases[] = {
      {"mode set", "\x1b[?1036;1$y", Kind::ModeReport, {1036, 1}, ""},
      {"mode reset", "\x1b[?1035;2$y", Kind::ModeReport, {1035, 2}, ""},
      {"mode unknown", "\x1b[?1035;0$y", Kind::ModeReport, {1035, 0}, ""},
      {"a mode report without its value", "\x1b[?1035$y", Kind::Other, {}, ""},
      {"cursor shape", "\x1bP1$r2 q\x1b\\", Kind::SettingReport, {1}, "2 q"},
      {"cursor shape of VTE", "\x1bP1$r0 q\x1b\\", Kind::SettingReport, {1}, "0 q"},
      {"no such setting", "\x1bP0$r\x1b\\", Kind::SettingReport, {0}, ""},
      {"another string", "\x1bP1+r626365\x1b\\", Kind::Other, {}, ""},
  };
  for (const auto& c : cases) {
    const auto reply = host::DecodeReply(c.bytes);
    // The reply is read through the optional from here on, so an unrecognised answer must end the
    // test.
    ASSERT_TRUE(reply.has_value()) << c.what;
    EXPECT_EQ(reply->kind, c.kind) << c.what;
    if (c.kind != Kind::Other) {
      EXPECT_EQ(reply->parameters, c.parameters) << c.what;
    }
    // Checked for every kind, unlike the parameters: a reply that is not a setting report must
    // leave the text empty.
    EXPECT_EQ(reply->text, c.text) << c.what;
  }
}

}  // namespace
