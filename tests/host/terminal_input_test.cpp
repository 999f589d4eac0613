// The terminal host's input part on a pipe: keys and answers apart, the
// decoded answer handed to the one who asked, the bound of the key queue.
#include "host/terminal_input.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/machine.h"

namespace {

using Kind = host::TerminalReply::Kind;

struct Pipe {
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      in = fds[0];
      out = fds[1];
    }
  }
  ~Pipe() {
    if (in >= 0) close(in);
    if (out >= 0) close(out);
  }
  void Send(std::string_view bytes) const {
    ASSERT_EQ(write(out, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int in = -1, out = -1;
};

struct Fixture {
  Pipe pipe;
  std::string asked;  // what the input sent to the terminal
  host::TerminalInput input{pipe.in, [this](std::string_view b) { asked += b; }};
  pc::Machine machine;

  // Reads until the pipe is empty.
  void Drain() {
    for (int i = 0; i < 1000; ++i) {
      input.Wait(0);
      input.Decode();
      if (!input.Unfinished() && !Readable()) return;
    }
  }
  bool Readable() const {
    pollfd p{pipe.in, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
  std::vector<std::uint16_t> Keys() {
    std::vector<std::uint16_t> keys;
    for (;;) {
      input.Deliver(machine);
      if (!machine.KeyWaiting()) return keys;
      while (machine.KeyWaiting()) keys.push_back(machine.ReadKeyWord());
    }
  }
};

// The answer comes decoded to the one who asked; keys typed around it stay
// keys, in their order.
TEST(TerminalInput, QueryHandsBackTheDecodedAnswerAndKeepsTheKeys) {
  Fixture f;
  f.pipe.Send("a\x1b[?64;1;2;6;9;15;16;17;18;21;22;28cb");
  const auto answer = f.input.Query(Kind::DeviceAttributes, "\x1b[c", 1000);
  EXPECT_EQ(f.asked, "\x1b[c");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->parameters, (std::vector<int>{64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28}));
  f.Drain();
  EXPECT_EQ(f.Keys(), (std::vector<std::uint16_t>{0x1E61, 0x3062}));
}

// Asked once (at start); a later Query waits for that request's answer and
// does not ask again. No answer in time is nothing; a late one is kept and
// told to the listener.
TEST(TerminalInput, AnAnswerAskedForOnceArrivesLate) {
  Fixture f;
  std::vector<Kind> told;
  f.input.SetReplyListener([&](const host::TerminalReply& r) { told.push_back(r.kind); });
  f.input.Ask(Kind::DeviceAttributes, "\x1b[c");
  EXPECT_FALSE(f.input.Query(Kind::DeviceAttributes, "\x1b[c", 10).has_value());
  EXPECT_EQ(f.asked, "\x1b[c") << "asked once";
  EXPECT_TRUE(f.input.Awaiting(Kind::DeviceAttributes));
  f.pipe.Send("\x1bP1$r2 q\x1b\\\x1b[?1;2c");
  f.Drain();
  EXPECT_FALSE(f.input.Awaiting(Kind::DeviceAttributes));
  ASSERT_TRUE(f.input.Answer(Kind::DeviceAttributes).has_value());
  EXPECT_EQ(f.input.Answer(Kind::DeviceAttributes)->parameters, (std::vector<int>{1, 2}));
  ASSERT_TRUE(f.input.Answer(Kind::SettingReport).has_value());
  EXPECT_EQ(f.input.Answer(Kind::SettingReport)->text, "2 q");
  EXPECT_EQ(told, (std::vector<Kind>{Kind::SettingReport, Kind::DeviceAttributes}));
  EXPECT_TRUE(f.Keys().empty());
}

// A paste far longer than any typing keeps the first few thousand keys and
// counts the rest as dropped (the host beeps once for them).
TEST(TerminalInput, TheKeyQueueIsBounded) {
  Fixture f;
  const std::size_t typed = host::kMaxQueuedKeys + 3000;
  f.pipe.Send(std::string(typed, 'x'));
  f.Drain();
  EXPECT_EQ(f.input.Queued(), host::kMaxQueuedKeys);
  EXPECT_EQ(f.input.TakeDropped(), typed - host::kMaxQueuedKeys);
  EXPECT_EQ(f.input.TakeDropped(), 0u) << "told once";
  EXPECT_EQ(f.Keys().size(), host::kMaxQueuedKeys);
  f.pipe.Send("y");
  f.Drain();
  EXPECT_EQ(f.Keys(), (std::vector<std::uint16_t>{0x1579})) << "room again once delivered";
}

TEST(TerminalInput, TheFilterDropsKeysAndForgetClearsThem) {
  Fixture f;
  f.input.SetKeyFilter([](std::uint16_t w) { return (w & 0xFF) != 'b'; });
  f.pipe.Send("abc");
  f.Drain();
  EXPECT_EQ(f.Keys(), (std::vector<std::uint16_t>{0x1E61, 0x2E63}));
  f.pipe.Send("de\x1b[");
  f.input.Wait(0);
  f.input.Decode();
  EXPECT_TRUE(f.input.Unfinished());
  f.input.Forget();
  EXPECT_FALSE(f.input.Unfinished());
  EXPECT_TRUE(f.Keys().empty());
}

TEST(TerminalInput, AClosedTerminalIsLost) {
  Fixture f;
  close(f.pipe.out);
  f.pipe.out = -1;
  f.input.Wait(1000);
  EXPECT_TRUE(f.input.Lost());
}

// A wake (a signal's pipe) ends the wait at once, however long it was to be.
TEST(TerminalInput, AWakeEndsTheWait) {
  Fixture f;
  Pipe wake;
  bool drained = false;
  f.input.SetWake(wake.in, [&] {
    char c;
    drained = read(wake.in, &c, 1) == 1;
  });
  wake.Send("!");
  f.input.Wait(-1);
  EXPECT_TRUE(drained);
}

}  // namespace
