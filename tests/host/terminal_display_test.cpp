// The terminal host's display part alone on a pseudo-terminal: the text page
// drawn through ncurses with the cursor's shape, nothing sent when nothing
// changed, and the refusals of terminal types it cannot use.
#include "host/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace {

// Two tests run a TerminalDisplay on the slave end of a pseudo-terminal, while the master end
// stands in for the terminal and collects what arrives. Pty owns both descriptors, and its Read
// empties the master, so each Read also sets the starting point for the next check. Bytes the
// display hands to its callback are kept in sent and forwarded to the slave, so they reach the
// master as well. The second test only constructs displays and compares the text of the exception.
struct Pty {
  Pty() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) master = slave = -1;
    if (master >= 0) fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  std::string Read() const {
    std::string out;
    char buf[65536];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      // Silence for 50 ms counts as the end of the output, so a Read that expects nothing still
      // takes that long.
      if (poll(&p, 1, 50) <= 0) break;
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  int master = -1, slave = -1;
};

void Write(pc::Machine& m, int row, int column, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    m.SetCursorPos(0, row, column + static_cast<int>(i));
    m.WriteCharAttr(0, static_cast<std::uint8_t>(text[i]), 0x1F, 1);
  }
}

TEST(TerminalDisplay, DrawsTheTextPageWithTheCursorShapeOnlyWhenItChanged) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  std::string sent;
  host::TerminalDisplay display("xterm-256color", pty.slave, pty.slave, [&](std::string_view b) {
    sent += b;
    ASSERT_EQ(write(pty.slave, b.data(), b.size()), static_cast<ssize_t>(b.size()));
  });
  display.Resize(80, 25);
  EXPECT_EQ(display.Columns(), 80);
  EXPECT_EQ(display.Rows(), 25);
  EXPECT_EQ(display.Depth(), host::ColourDepth::Palette256);
  pc::Machine m;
  m.SetMode(3);
  Write(m, 2, 10, "HELLO");
  // Column 15 is the cell just after HELLO, which starts at 10 and has five letters.
  m.SetCursorPos(0, 2, 15);
  EXPECT_TRUE(display.DrawText(m));
  const std::string first = pty.Read();
  EXPECT_NE(first.find("HELLO"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[4 q"), std::string::npos) << "the underline cursor, steady";
  EXPECT_FALSE(display.DrawText(m)) << "nothing changed";
  // The Read after the first draw emptied the master, so a byte found here could only come from
  // the second DrawText.
  EXPECT_TRUE(pty.Read().empty());
  display.Invalidate();
  EXPECT_TRUE(display.DrawText(m)) << "everything again after Invalidate";
  EXPECT_NE(pty.Read().find("HELLO"), std::string::npos);
  display.ClearForLeaving();
}

TEST(TerminalDisplay, RefusesTypesItCannotUse) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  // Only runtime_error is turned into text; an exception of another type would leave the lambda
  // and fail the test.
  auto open = [&](const char* term) {
    try {
      host::TerminalDisplay display(term, pty.slave, pty.slave, [](std::string_view) {});
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  EXPECT_EQ(open("no-such-terminal"), "unknown terminal type \"no-such-terminal\" (set TERM to the terminal's type)");
  EXPECT_EQ(open("dumb"), "the terminal type \"dumb\" cannot place the cursor (set TERM to the terminal's type)");
  EXPECT_EQ(open("xterm"), "accepted");
}

}  // namespace
