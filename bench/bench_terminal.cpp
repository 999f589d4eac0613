// The terminal host on a pseudo-terminal: CPU and bytes of a highlight move
// in the builder's main bar, from the key's bytes to the terminal's bytes;
// CPU used while waiting for a key; and, when the program is built, the real
// stubsmith's start-up to its first screen and its peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal.h"
#include "host/terminal_cp437.h"
#include "pc/machine.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// A pseudo-terminal of 80 x 43 cells.
struct Pty {
  int master = -1, slave = -1;
  Pty() {
    winsize ws{};
    ws.ws_row = 43;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) std::abort();
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    close(slave);
    close(master);
  }
  // Everything the terminal has received so far.
  std::size_t Drain() {
    std::size_t total = 0;
    char buf[8192];
    for (;;) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
    return total;
  }
  void Send(std::string_view bytes) const {
    if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  }
};

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Wraps the terminal host: each time the program is about to wait for a key
// it presents, notes its thread's CPU time and the bytes of the cells that
// changed since the last wait, and lets the benchmark go on.
class MeasuringHost : public host::Host {
 public:
  explicit MeasuringHost(host::Host& inner) : inner_(inner) {}

  void SetRequiredSize(int c, int r) override { inner_.SetRequiredSize(c, r); }
  void Present(const pc::Machine& m) override { inner_.Present(m); }
  void PumpKeys(pc::Machine& m) override { inner_.PumpKeys(m); }
  void Bell() override { inner_.Bell(); }
  void SuspendForChild() override { inner_.SuspendForChild(); }
  void ResumeAfterChild(const pc::Machine& m) override { inner_.ResumeAfterChild(m); }
  bool WaitForKeyFor(pc::Machine& m, int timeout_ms) override { return inner_.WaitForKeyFor(m, timeout_ms); }
  void Shutdown() override { inner_.Shutdown(); }

  void WaitForKey(pc::Machine& m) override {
    if (!m.KeyWaiting()) {
      inner_.Present(m);
      const double presented = ThreadCpuSeconds();
      std::size_t changed = 0, cells_changed = 0;
      std::vector<std::uint16_t> cells(80 * 43);
      for (int r = 0; r < 43; ++r) {
        for (int c = 0; c < 80; ++c) {
          const std::uint16_t v = m.Cell(m.ActivePage(), r, c);
          auto& old = cells[static_cast<std::size_t>(r * 80 + c)];
          old = v;
          if (!last_.empty() && last_[static_cast<std::size_t>(r * 80 + c)] != v) {
            changed += Utf8Length(host::Cp437ToUnicode(static_cast<std::uint8_t>(v & 0xFF)));
            ++cells_changed;
          }
        }
      }
      last_ = std::move(cells);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The time of this bookkeeping is left out of the next move.
        cpu_busy_ = presented - cpu_resumed_;
        cpu_resumed_ = ThreadCpuSeconds();
        changed_bytes_ = changed;
        changed_cells_ = cells_changed;
        ++waits_;
      }
      cv_.notify_all();
    }
    inner_.WaitForKey(m);
  }

  struct Step {
    double cpu_seconds;         // from the last wait to this presentation
    std::size_t changed_bytes;  // UTF-8 bytes of the cells that changed
    std::size_t changed_cells;
  };
  // Waits until the program has reached its wait number n.
  Step AwaitWait(long n) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return waits_ >= n; });
    return {cpu_busy_, changed_bytes_, changed_cells_};
  }

 private:
  host::Host& inner_;
  std::vector<std::uint16_t> last_;
  std::mutex mutex_;
  std::condition_variable cv_;
  long waits_ = 0;
  double cpu_busy_ = 0, cpu_resumed_ = 0;
  std::size_t changed_bytes_ = 0, changed_cells_ = 0;
};

// The builder's main screen and bar, run until Home.
void MainBarProgram(pc::Machine& machine, host::Host& host) {
  ui::Bind(machine, host);
  ui::InitScreen(ui::Profile::Builder);
  ui::SelectDenseRows();
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  ui::ClearWindow();
  ui::CommandBar bar;
  ui::BuildCommandBar(bar, 4, 2, {"<C>reate", "<P>rogram", "<H>elp", "<Q>uit"},
                      {"Define FORTRAN Program Architecture", "Generate the FORTRAN Program Source Listing",
                       "Get Additional Information on What's Going On", "Quit and Return to DOS"});
  ui::DrawExplanationBox();
  ui::DrawCommandBar(bar);
  ui::ShowCommandSelectionHelp();
  std::int16_t selection = 1;
  ui::RunCommandBar(bar, 2, selection);
}

host::TerminalOptions PtyOptions(const Pty& pty) {
  host::TerminalOptions o;
  o.program_name = "bench";
  o.input_fd = pty.slave;
  o.output_fd = pty.slave;
  o.terminal_type = "xterm-256color";
  return o;
}

// One iteration: the Right key's bytes go in, the program moves the
// highlight and presents; the time is the program thread's CPU time.
void BM_HighlightMove(benchmark::State& state) {
  Pty pty;
  auto terminal = host::MakeTerminalHost(PtyOptions(pty));
  terminal->SetRequiredSize(80, 43);
  MeasuringHost host(*terminal);
  pc::Machine machine(pc::Adapter::Ega);
  std::thread program([&] {
    try {
      MainBarProgram(machine, host);
    } catch (const host::Interrupted&) {
    }
  });
  long wait = 1;
  host.AwaitWait(wait);
  pty.Drain();
  std::size_t bytes = 0, changed_bytes = 0, changed_cells = 0;
  for (auto _ : state) {
    pty.Send("\x1bOC");  // Right in application cursor mode
    const MeasuringHost::Step step = host.AwaitWait(++wait);
    bytes += pty.Drain();
    changed_bytes += step.changed_bytes;
    changed_cells += step.changed_cells;
    state.SetIterationTime(step.cpu_seconds);
  }
  pty.Send("\x1b[1~");  // Home ends the bar
  program.join();
  terminal->Shutdown();
  const auto n = static_cast<double>(state.iterations());
  state.counters["terminal_bytes"] = static_cast<double>(bytes) / n;
  state.counters["changed_cells"] = static_cast<double>(changed_cells) / n;
  state.counters["changed_text_bytes"] = static_cast<double>(changed_bytes) / n;
  // Against the changed cells' characters alone, and against their video
  // memory (character and attribute byte per cell).
  state.counters["ratio_to_text"] = static_cast<double>(bytes) / static_cast<double>(changed_bytes);
  state.counters["ratio_to_cells"] = static_cast<double>(bytes) / (2.0 * static_cast<double>(changed_cells));
}
BENCHMARK(BM_HighlightMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

// CPU time of a thread that waits one second for a key.
void BM_WaitForKeyCpu(benchmark::State& state) {
  Pty pty;
  auto terminal = host::MakeTerminalHost(PtyOptions(pty));
  terminal->SetRequiredSize(80, 43);
  pc::Machine machine(pc::Adapter::Ega);
  double used_us = 0, wakeups = 0;
  terminal->Present(machine);  // the first frame is not part of the wait
  for (auto _ : state) {
    std::thread waiter([&] {
      rusage before{}, after{};
      getrusage(RUSAGE_THREAD, &before);
      terminal->WaitForKey(machine);
      getrusage(RUSAGE_THREAD, &after);
      auto us = [](const rusage& r) {
        return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e6 +
               static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
      };
      used_us = us(after) - us(before);
      wakeups = static_cast<double>(after.ru_nvcsw - before.ru_nvcsw);
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    pty.Send("a");
    waiter.join();
    machine.ReadKeyWord();
    pty.Drain();
  }
  terminal->Shutdown();
  state.counters["cpu_us_in_1s_wait"] = used_us;
  state.counters["sleeps"] = wakeups;
}
BENCHMARK(BM_WaitForKeyCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// A program of this benchmark's build folder (or of $OT_BUILD).
std::string ProgramPath(const char* relative) {
  if (const char* b = std::getenv("OT_BUILD")) return std::string(b) + "/" + relative;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, static_cast<std::size_t>(n));
  path = path.substr(0, path.rfind('/'));  // .../bench
  path = path.substr(0, path.rfind('/'));  // the build folder
  return path + "/" + relative;
}

// Start-up to the first screen: from fork to the end of the first burst of
// output (the program then waits for a key), and the peak resident memory
// of the run up to there.
// Start-up to the complete first screen, in a pseudo-terminal that answers
// the device attributes request (ESC [ c) after answer_ms milliseconds, as a
// terminal with sixel graphics, or never (answer_ms < 0). The first screen
// is complete when the output pauses for 500 ms (longer than any wait for
// an answer); the time is that of its
// last byte.
void BM_Startup(benchmark::State& state, const char* relative, int rows, int answer_ms) {
  const std::string path = ProgramPath(relative);
  if (access(path.c_str(), X_OK) != 0) {
    state.SkipWithError(("no program at " + path).c_str());
    return;
  }
  double total_ms = 0, peak_kib = 0;
  for (auto _ : state) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = 80;
    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    auto last_output = start;
    bool any = false;
    std::string seen;  // the output's tail, to find the request in
    bool answered = false;
    std::chrono::steady_clock::time_point answer_at{};
    char buf[8192];
    for (;;) {
      int timeout = any ? 500 : 5000;
      if (answer_at != std::chrono::steady_clock::time_point{}) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(answer_at - std::chrono::steady_clock::now());
        timeout = std::max(0, std::min(timeout, static_cast<int>(left.count())));
      }
      pollfd p{master, POLLIN, 0};
      const int ready = poll(&p, 1, timeout);
      if (answer_at != std::chrono::steady_clock::time_point{} && std::chrono::steady_clock::now() >= answer_at) {
        const char answer[] = "\x1b[?62;4;22c";
        [[maybe_unused]] const ssize_t w = write(master, answer, sizeof answer - 1);
        answer_at = {};
        continue;
      }
      if (ready <= 0) {
        if (answer_at != std::chrono::steady_clock::time_point{}) continue;  // the answer is not due yet
        break;
      }
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      any = true;
      last_output = std::chrono::steady_clock::now();
      if (answer_ms >= 0 && !answered) {
        seen.append(buf, static_cast<std::size_t>(n));
        if (seen.find("\x1b[c") != std::string::npos) {
          answered = true;
          answer_at = last_output + std::chrono::milliseconds(answer_ms);
        }
        if (seen.size() > 16) seen.erase(0, seen.size() - 16);
      }
    }
    total_ms += std::chrono::duration<double, std::milli>(last_output - start).count();
    kill(pid, SIGTERM);
    // Read until the program has let go of the terminal.
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0 || read(master, buf, sizeof buf) <= 0) break;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    close(master);
    peak_kib = std::max(peak_kib, static_cast<double>(usage.ru_maxrss));
  }
  state.counters["startup_ms"] = total_ms / static_cast<double>(state.iterations());
  state.counters["peak_rss_MiB"] = peak_kib / 1024.0;
}
BENCHMARK_CAPTURE(BM_Startup, stubsmith, "builder/stubsmith", 43, -1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, orbit_tutor_never_answers, "tutor/orbit_tutor", 25, -1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, orbit_tutor_answers_after_1ms, "tutor/orbit_tutor", 25, 1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
