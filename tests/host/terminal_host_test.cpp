// The terminal host on a pseudo-terminal: what it writes and how it waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/graphics_frame.h"
#include "host/graphics_presenter.h"
#include "host/terminal.h"
#include "host/terminal_input.h"
#include "pc/keys.h"

namespace {

struct Pty {
  Pty(int columns = 80, int rows = 25) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) master = slave = -1;
    if (master >= 0) fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void Send(std::string_view bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the host wrote, read until it is quiet for quiet_ms.
  std::string Read(int quiet_ms = 50) const {
    std::string out;
    char buf[65536];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, quiet_ms) <= 0) break;
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

  host::TerminalOptions Options(const char* term = "xterm-256color") const {
    host::TerminalOptions o("test");
    o.input_fd = slave;
    o.output_fd = slave;
    o.terminal_type = term;
    return o;
  }

  int master = -1, slave = -1;
};

TEST(TerminalHost, TimedWaitRunsOutWithoutAKeyAndTakesOneThatComes) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  auto terminal = host::MakeTerminalHost(pty.Options());
  pc::Machine m;
  m.SetMode(3);
  pty.Read();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(terminal->WaitForKeyFor(m, 200));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(waited, 0.19);
  EXPECT_FALSE(m.KeyWaiting());

  pty.Send("q");
  EXPECT_TRUE(terminal->WaitForKeyFor(m, 2000));
  EXPECT_EQ(m.ReadKeyWord(), 0x1071);
  terminal->Shutdown();
}

TEST(TerminalHost, TimedWaitDecidesALoneEscapeWithinItsTime) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  auto terminal = host::MakeTerminalHost(pty.Options());
  pc::Machine m;
  m.SetMode(3);
  pty.Send("\x1b");
  EXPECT_TRUE(terminal->WaitForKeyFor(m, 1000));
  EXPECT_EQ(m.ReadKeyWord(), pc::key::kEsc);
  terminal->Shutdown();
}

// A presenter that asks for the device attributes at its first page, as
// the image presenter does, and notes what it was told.
struct Asked {
  std::vector<std::string> answers;  // one per presenter made
  int presents = 0;
};

class AskingPresenter final : public host::GraphicsPresenter {
 public:
  explicit AskingPresenter(Asked& asked) : asked_(asked) {}
  void Present(const pc::Machine&, host::GraphicsSurface& surface) override {
    ++asked_.presents;
    if (!decided_) {
      decided_ = true;
      const auto answer = surface.Query("\x1b[c", host::TerminalReply::Kind::DeviceAttributes);
      asked_.answers.push_back(answer ? answer->bytes : "");
    }
  }
  void Invalidate() override {}

 private:
  Asked& asked_;
  bool decided_ = false;
};

// A terminal that does not answer in time gets a presenter that decided
// without the answer; the late answer brings a fresh presenter that has it,
// drawn at once, and no key.
TEST(TerminalHost, LateDeviceAttributesReplaceThePresenterAndAreNoKey) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  auto terminal = host::MakeTerminalHost(pty.Options());
  EXPECT_NE(pty.Read().find("\x1b[c"), std::string::npos) << "the request goes out at start";
  Asked asked;
  terminal->SetGraphicsPresenterFactory([&] { return std::make_unique<AskingPresenter>(asked); });
  pc::Machine m;
  m.SetMode(0x10);
  terminal->Present(m);
  ASSERT_EQ(asked.answers.size(), 1u);
  EXPECT_EQ(asked.answers[0], "");

  pty.Send("\x1b[?62;4;22c");
  EXPECT_FALSE(terminal->WaitForKeyFor(m, 300));
  EXPECT_FALSE(m.KeyWaiting());
  ASSERT_EQ(asked.answers.size(), 2u);
  EXPECT_EQ(asked.answers[1], "\x1b[?62;4;22c");
  EXPECT_GE(asked.presents, 2);
  terminal->Shutdown();
}

TEST(TerminalHost, AnAnswerInTimeIsGivenToTheFirstPresenter) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  auto terminal = host::MakeTerminalHost(pty.Options());
  pty.Send("\x1b[?1;2c");
  Asked asked;
  terminal->SetGraphicsPresenterFactory([&] { return std::make_unique<AskingPresenter>(asked); });
  pc::Machine m;
  m.SetMode(0x10);
  terminal->Present(m);
  EXPECT_FALSE(terminal->WaitForKeyFor(m, 50));
  ASSERT_EQ(asked.answers.size(), 1u);
  EXPECT_EQ(asked.answers[0], "\x1b[?1;2c");
  terminal->Shutdown();
}

// What the host sends when it gives the terminal back for good ends with
// the terminal's own cursor shape, whatever shape the program used.
TEST(TerminalHost, ExitBytesEndWithTheTerminalsOwnCursorShape) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  auto terminal = host::MakeTerminalHost(pty.Options());
  pc::Machine m;
  m.SetMode(3);
  terminal->Present(m);
  pty.Read();
  terminal->Shutdown();
  const std::string bytes = pty.Read();
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(bytes.substr(bytes.size() - 5), "\x1b[0 q");
  EXPECT_NE(bytes.find("\x1b[?1049l"), std::string::npos) << "the alternate screen is left";
  EXPECT_NE(bytes.find("\x1b[?1000l"), std::string::npos) << "mouse reporting off";
}

// A terminal that answers the keyboard protocol's question gets the protocol
// pushed on its alternate screen and popped at the end; its Ctrl-C still
// interrupts and its Ctrl-X is still a key.
TEST(TerminalHost, KeyboardProtocolPushedUsedAndPopped) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  auto terminal = host::MakeTerminalHost(pty.Options());
  const std::string start = pty.Read();
  EXPECT_NE(start.find("\x1b[?u"), std::string::npos) << "the protocol is asked for";
  pty.Send("\x1b[?0u\x1b[?62;22c");
  pc::Machine m;
  m.SetMode(3);
  EXPECT_FALSE(terminal->WaitForKeyFor(m, 50));
  terminal->Present(m);
  m.Touch();
  terminal->Present(m);
  const std::string after = pty.Read();
  EXPECT_NE(after.find("\x1b[>29u"), std::string::npos) << "pushed once the answer came";

  pty.Send("\x1b[57442u\x1b[120;5u");
  ASSERT_TRUE(terminal->WaitForKeyFor(m, 1000));
  EXPECT_EQ(m.ReadKeyWord(), 0x2D18);
  pty.Send("\x1b[57413;129;43u");
  ASSERT_TRUE(terminal->WaitForKeyFor(m, 1000));
  EXPECT_EQ(m.ReadKeyWord(), 0x4E2B) << "keypad plus";

  pty.Send("\x1b[99;5u");
  try {
    terminal->WaitForKey(m);
    ADD_FAILURE() << "Ctrl-C gave a key, not the interrupt";
  } catch (const host::Interrupted& e) {
    EXPECT_EQ(e.signal, SIGINT);
  }
  terminal->Shutdown();
  const std::string end = pty.Read();
  const auto pop = end.find("\x1b[<u");
  ASSERT_NE(pop, std::string::npos) << "popped at the end";
  EXPECT_LT(pop, end.find("\x1b[?1049l")) << "on the alternate screen, before leaving it";
}

TEST(TerminalHost, NoKeyboardProtocolWithoutTheAnswer) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  auto terminal = host::MakeTerminalHost(pty.Options());
  pty.Send("\x1b[?62;22c");
  pc::Machine m;
  m.SetMode(3);
  EXPECT_FALSE(terminal->WaitForKeyFor(m, 50));
  m.Touch();
  terminal->Present(m);
  terminal->Shutdown();
  const std::string bytes = pty.Read();
  EXPECT_EQ(bytes.find("\x1b[>29u"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[<u"), std::string::npos);
}

// The answers to the questions of the start (asked before any mode is
// changed) are what the exit gives back: VTE's Alt-sends-Esc stays on, its
// bar cursor comes back. A program that ends before it read them still
// reads them at the end.
TEST(TerminalHost, ExitGivesBackTheReportedShapeAndModes) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  auto terminal = host::MakeTerminalHost(pty.Options());
  const std::string start = pty.Read();
  const auto asked = start.find("\x1b[?1036$p");
  ASSERT_NE(asked, std::string::npos);
  EXPECT_LT(asked, start.find("\x1b[?1036h")) << "asked before it is changed";
  EXPECT_NE(start.find("\x1bP$q q\x1b\\"), std::string::npos) << "the cursor shape is asked for";
  pty.Send("\x1bP1$r6 q\x1b\\\x1b[?1035;4$y\x1b[?1036;1$y\x1b[?65;1;9c");
  terminal->Shutdown();
  const std::string end = pty.Read();
  ASSERT_GE(end.size(), 5u);
  EXPECT_EQ(end.substr(end.size() - 5), "\x1b[6 q");
  EXPECT_NE(end.find("\x1b[?1036h"), std::string::npos);
  EXPECT_EQ(end.find("\x1b[?1036l"), std::string::npos) << "never sent blindly";
  EXPECT_EQ(end.find("\x1b[?1035"), std::string::npos) << "1035 cannot be changed there";
}

// What a child leaves behind is undone when the terminal comes back: kitty
// keyboard pushes, reverse screen, modifyOtherKeys, the numeric keypad mode
// and pushed titles; then the program's own modes go on.
TEST(TerminalHost, AChildsLeftoversAreUndone) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  auto terminal = host::MakeTerminalHost(pty.Options());
  pc::Machine m;
  m.SetMode(3);
  terminal->Present(m);
  terminal->SuspendForChild();
  pty.Read();
  terminal->ResumeAfterChild(m);
  const std::string back = pty.Read();
  const auto own = back.find("\x1b[?1036h");
  ASSERT_NE(own, std::string::npos);
  for (const char* undo : {"\x1b[<16u", "\x1b[?5l", "\x1b[>4m", "\x1b[?66l", "\x1b[23;0t"}) {
    const auto at = back.find(undo);
    EXPECT_NE(at, std::string::npos) << undo + 1;
    EXPECT_LT(at, own) << undo + 1;
  }
  terminal->Shutdown();
}

// A paste far longer than typing keeps a few thousand keys beyond the
// machine's 15-word buffer and drops the rest with a beep.
TEST(TerminalHost, TypedAheadKeysAreBoundedWithABeep) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  auto terminal = host::MakeTerminalHost(pty.Options());
  pc::Machine m;
  m.SetMode(3);
  pty.Send("\x1b[?1;2c");
  EXPECT_FALSE(terminal->WaitForKeyFor(m, 20));
  pty.Read();
  const std::string chunk(500, 'x');
  std::size_t sent = 0;
  for (int i = 0; i < 2000 && sent < 3 * host::kMaxQueuedKeys; ++i) {
    const ssize_t n = write(pty.master, chunk.data(), chunk.size());
    if (n > 0) sent += static_cast<std::size_t>(n);
    terminal->PumpKeys(m);
  }
  for (int i = 0; i < 50; ++i) terminal->PumpKeys(m);
  const std::string out = pty.Read();
  EXPECT_GE(std::count(out.begin(), out.end(), '\a'), 1) << "a beep";
  std::size_t got = 0;
  for (;;) {
    while (m.KeyWaiting()) {
      m.ReadKeyWord();
      ++got;
    }
    terminal->PumpKeys(m);
    if (!m.KeyWaiting()) break;
  }
  EXPECT_EQ(got, host::kMaxQueuedKeys + pc::Machine::kKeyBufferWords);
  terminal->Shutdown();
}

// A 10,000 x 10,000-cell window costs what the frames for the capped size
// cost, not gigabytes: text and a graphics page in symbols shown there.
TEST(TerminalHost, AHugeWindowCostsNoGigabytes) {
  Pty pty(10000, 10000);
  ASSERT_GE(pty.master, 0);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  auto terminal = host::MakeTerminalHost(pty.Options());
  terminal->SetGraphicsPresenter(std::make_unique<host::PagePresenter>(host::GraphicsCapabilities{}, false));
  pc::Machine m;
  m.SetMode(3);
  std::thread reader([&] {
    for (int i = 0; i < 400; ++i) pty.Read(5);
  });
  terminal->Present(m);
  m.SetMode(0x10);
  terminal->Present(m);
  terminal->Shutdown();
  reader.join();
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "kilobytes";
}

}  // namespace
