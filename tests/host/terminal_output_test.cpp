// The terminal host's writer on pipes: it writes whole to a reader that is
// slow, and an ending does not wait for one that stopped reading.
#include "host/terminal_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/signals.h"

namespace {

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TEST(TerminalOutput, WritesWholeToASlowReaderAndLeavesTheDescriptorBlocking) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  std::string got;
  std::thread reader([&] {
    char buf[8192];
    for (;;) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      const ssize_t n = read(p[0], buf, sizeof buf);
      if (n <= 0) return;
      got.append(buf, static_cast<std::size_t>(n));
    }
  });
  host::SetTerminalOutput(p[1]);
  host::WriteAll(bytes);
  EXPECT_FALSE(fcntl(p[1], F_GETFL) & O_NONBLOCK) << "the shared open file is put back as it was";
  close(p[1]);
  reader.join();
  close(p[0]);
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes);
  host::SetTerminalOutput(STDOUT_FILENO);
}

// Once a signal has asked for the end, a writer facing a full pipe gives up
// within about a second, and what comes after is dropped at once.
TEST(TerminalOutputDeath, AnEndingGivesUpOnAReaderThatStopped) {
  EXPECT_EXIT(
      {
        int p[2];
        if (pipe(p) != 0) _exit(90);
        host::signals::Install(STDIN_FILENO, p[1]);
        host::SetTerminalOutput(p[1]);
        raise(SIGTERM);
        const long long start = NowMs();
        host::WriteAll(std::string(1 << 20, 'x'));  // far more than a pipe holds
        const long long first = NowMs() - start;
        host::WriteAll("more");
        const long long second = NowMs() - start - first;
        host::signals::Remove();
        _exit(first >= 500 && first < 1000 && second < 50 ? 5 : 6);
      },
      ::testing::ExitedWithCode(5), "");
}

}  // namespace
