// The terminal host's size part: the window's size capped, the too-small
// rule.
#include "host/terminal_size.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace {

// Window sizes, built by Ws or read back from a real pseudo-terminal, are turned into a capped
// TerminalGeometry. The last test takes one SizeRule through requirement, grow request and
// message, so its expectations depend on the order of the calls.
winsize Ws(int columns, int rows, int xpixel = 0, int ypixel = 0) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_xpixel = static_cast<unsigned short>(xpixel);
  ws.ws_ypixel = static_cast<unsigned short>(ypixel);
  return ws;
}

TEST(TerminalSize, GeometryIsCappedAndKeepsTheCellSize) {
  // The cell size is pixels divided by the window's cells before capping: 720/80 is 9 and 475/25
  // is 19, while 65000/10000 is 6.5, cut to 6. Without pixel sizes it is 0.
  struct {
    winsize ws;
    host::TerminalGeometry want;
  } cases[] = {
      {Ws(80, 25, 720, 475), {80, 25, 9, 19}},
      {Ws(80, 25), {80, 25, 0, 0}},
      {Ws(10000, 10000, 60000, 65000), {host::kMaxColumns, host::kMaxRows, 6, 6}},
      {Ws(3000, 40), {host::kMaxColumns, 40, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto g = host::GeometryOf(c.ws);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(*g, c.want) << c.ws.ws_col << " x " << c.ws.ws_row;
  }
  EXPECT_FALSE(host::GeometryOf(Ws(0, 25)).has_value());
  EXPECT_FALSE(host::GeometryOf(Ws(80, 0)).has_value());
}

TEST(TerminalSize, ReadsTheTerminal) {
  int master = -1, slave = -1;
  winsize ws = Ws(10000, 10000);
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  const auto g = host::ReadGeometry(slave);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->columns, host::kMaxColumns);
  EXPECT_EQ(g->rows, host::kMaxRows);
  close(master);
  close(slave);
  EXPECT_FALSE(host::ReadGeometry(-1).has_value());
}

TEST(TerminalSize, TooSmallAsksToGrowOnceAndRedrawsOnlyForANewSize) {
  host::SizeRule rule;
  rule.Require(80, 43);
  EXPECT_TRUE(rule.TooSmall(80, 42));
  EXPECT_TRUE(rule.TooSmall(79, 50));
  EXPECT_FALSE(rule.TooSmall(80, 43));
  // Each direction asks for the larger of needed and present, rows first: 50 rows are kept over
  // the required 43, and 70 columns grow to 80.
  EXPECT_EQ(rule.TakeGrowRequest(70, 50), "\x1b[8;50;80t");
  EXPECT_EQ(rule.TakeGrowRequest(70, 50), "") << "once";
  EXPECT_FALSE(rule.MessageShownFor(70, 50));
  rule.MessageShown(70, 50);
  EXPECT_TRUE(rule.MessageShownFor(70, 50));
  // The message counts as shown only for the exact size it was drawn at.
  EXPECT_FALSE(rule.MessageShownFor(75, 50));
  EXPECT_TRUE(rule.TakeMessageShown());
  EXPECT_FALSE(rule.TakeMessageShown());
  rule.Require(80, 25);
  EXPECT_EQ(rule.TakeGrowRequest(70, 20), "\x1b[8;25;80t") << "a new requirement asks again";
}

}  // namespace
