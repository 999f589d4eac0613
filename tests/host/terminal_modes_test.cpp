// The terminal as the user had it: what the host sends at exit for the
// answers real terminals gave at start.
#include "host/terminal_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "recorded_answers.h"

namespace {

// Feeds every answer in bytes to the modes.
host::TerminalModes WithAnswers(const std::string& bytes, bool can_shape = true) {
  host::TerminalModes modes(can_shape, "\x1b[2 q");
  std::string pending = bytes;
  for (const host::InputEvent& e : host::DecodeInput(pending, true)) {
    if (e.reply) modes.Note(*e.reply);
  }
  return modes;
}

std::string Expected(int mode, int value) {
  if (value == 1) return "\x1b[?" + std::to_string(mode) + "h";
  if (value == 2) return "\x1b[?" + std::to_string(mode) + "l";
  return "";
}

// Each mode goes back to what the terminal reported: VTE's Alt-sends-Esc
// (1036 set) stays set, xterm's stays off; a mode the terminal does not know
// or cannot change is left alone; no answer at all gives xterm's default
// for 1035 and leaves 1036 as it was. The cursor gets the shape reported,
// or the terminal's own (DECSCUSR 0) where there was no report.
TEST(TerminalModes, RestoresWhatEachRecordedTerminalReported) {
  for (const recorded::Answers& t : recorded::All()) {
    const host::TerminalModes modes = WithAnswers(t.bytes);
    const std::string want = (t.num_lock < 0 ? std::string("\x1b[?1035h") : Expected(1035, t.num_lock)) +
                             (t.meta_escape < 0 ? "" : Expected(1036, t.meta_escape));
    EXPECT_EQ(modes.Restore(), want) << t.terminal;
    EXPECT_EQ(modes.CursorRestore(), *t.shape ? "\x1b[" + std::string(t.shape) : std::string("\x1b[0 q")) << t.terminal;
  }
  EXPECT_EQ(WithAnswers(recorded::All()[6].bytes).Restore(), "\x1b[?1036h") << "VTE keeps Alt sending Esc";
}

TEST(TerminalModes, CursorShapeFallbacks) {
  EXPECT_EQ(WithAnswers("").CursorRestore(), "\x1b[0 q");
  EXPECT_EQ(WithAnswers("", false).CursorRestore(), "\x1b[2 q") << "Se where the type cannot shape";
  EXPECT_EQ(WithAnswers("\x1bP0$r\x1b\\").CursorRestore(), "\x1b[0 q") << "no such setting";
  EXPECT_EQ(WithAnswers("\x1bP1$r6 q\x1b\\").CursorRestore(), "\x1b[6 q") << "a steady bar";
  EXPECT_EQ(WithAnswers("\x1bP1$r0m\x1b\\").CursorRestore(), "\x1b[0 q") << "not a shape";
  EXPECT_EQ(WithAnswers("\x1bP1$r6 q\x1b\\\x1bP1$r1 q\x1b\\").CursorRestore(), "\x1b[6 q") << "the first report";
}

TEST(TerminalModes, QuestionsAskForWhatOnChanges) {
  EXPECT_EQ(host::TerminalModes::Questions("linux"), "") << "the console would print them";
  EXPECT_EQ(host::TerminalModes::Questions("linux-16color"), "");
  const std::string q = host::TerminalModes::Questions("xterm-256color");
  EXPECT_NE(q.find("\x1bP$q q\x1b\\"), std::string::npos);
  EXPECT_NE(q.find("\x1b[?1035$p"), std::string::npos);
  EXPECT_NE(q.find("\x1b[?1036$p"), std::string::npos);
  EXPECT_EQ(host::TerminalModes::On(), "\x1b[?1035l\x1b[?1036h");
}

}  // namespace
