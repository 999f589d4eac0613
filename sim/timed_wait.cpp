/*
 * Keeps one process-wide wait function and sends each timed wait to it, falling back to the host's
 * untimed wait while none is installed.
 */
#include "sim/timed_wait.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "ui/screen.h"

namespace sim {
namespace {

TimedKeyWait& Installed() {
  static TimedKeyWait wait;
  return wait;
}

}  // namespace

void SetTimedKeyWait(TimedKeyWait wait) { Installed() = std::move(wait); }

bool WaitForKeyFor(int timeout_ms) {
  pc::Machine& m = ui::Machine();
  if (Installed()) return Installed()(m, timeout_ms);
  ui::Host().WaitForKey(m);
  return m.KeyWaiting();
}

void UseHostTimedWait(host::Host& host) {
  // Holds the host by reference, so the host must outlive the installed wait.
  SetTimedKeyWait([&host](pc::Machine& m, int timeout_ms) {
    host.Present(m);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
      host.PumpKeys(m);
      // Keys are tested before the clock, so a zero timeout still polls once.
      if (m.KeyWaiting()) return true;
      const auto now = std::chrono::steady_clock::now();
      if (now >= until) return false;
      std::this_thread::sleep_for(
          std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(4)));
    }
  });
}

}  // namespace sim
