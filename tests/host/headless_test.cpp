// The headless host's script: keys and ticks, and how the two waits take
// them.
#include "host/headless.h"

#include <gtest/gtest.h>

#include "pc/keys.h"

namespace {

// Scripts ticks and keys into a host, waits on a fresh machine and checks what each wait took from
// the script. A timed wait that meets a tick returns false and adds its own timeout to the elapsed
// time, here 40 + 60 = 100, while a key ends it without adding any.
TEST(HeadlessHost, TimedWaitTakesTicksAsTimeoutsAndKeysAsKeys) {
  pc::Machine m;
  host::HeadlessHost h;
  h.Ticks(2);
  h.Keys({pc::key::kEnter});
  EXPECT_FALSE(h.WaitForKeyFor(m, 40));
  EXPECT_FALSE(h.WaitForKeyFor(m, 60));
  EXPECT_EQ(h.elapsed_ms(), 100);
  EXPECT_TRUE(h.WaitForKeyFor(m, 40));
  EXPECT_EQ(m.ReadKeyWord(), pc::key::kEnter);
  EXPECT_EQ(h.elapsed_ms(), 100);
  EXPECT_EQ(h.presents(), 3);
}

TEST(HeadlessHost, KeyAlreadyBufferedEndsTimedWaitWithoutTakingTheScript) {
  pc::Machine m;
  host::HeadlessHost h;
  h.Ticks(1);
  m.PushKey(pc::key::kEsc);
  EXPECT_TRUE(h.WaitForKeyFor(m, 10));
  // The tick is still in the script, and KeysLeft counts it like a key.
  EXPECT_EQ(h.KeysLeft(), 1u);
}

TEST(HeadlessHost, UntimedWaitPassesOverTicks) {
  pc::Machine m;
  host::HeadlessHost h;
  h.Ticks(3);
  h.Keys({pc::key::kUp});
  h.WaitForKey(m);
  EXPECT_EQ(m.ReadKeyWord(), pc::key::kUp);
  EXPECT_EQ(h.KeysLeft(), 0u);
}

TEST(HeadlessHost, EmptyScriptEndsBothWaits) {
  pc::Machine m;
  host::HeadlessHost h;
  EXPECT_THROW(h.WaitForKeyFor(m, 10), host::Interrupted);
  h.Ticks(1);
  EXPECT_THROW(h.WaitForKey(m), host::Interrupted);
}

}  // namespace
