/*
 * Plays a queue of key words and ticks to a program in place of a terminal, and reads page cells
 * back as strings. Keys, Type and Ticks append to the queue; the waits take from its front, but
 * only while the machine holds no key. Both waits count a present and a wait first, even if they
 * then throw.
 */
#include "host/headless.h"

#include <cstdio>

#include "pc/keys.h"

namespace host {

void HeadlessHost::Keys(std::initializer_list<std::uint16_t> words) {
  for (auto w : words) script_.push_back({false, w});
}

void HeadlessHost::Keys(const std::vector<std::uint16_t>& words) {
  for (auto w : words) script_.push_back({false, w});
}

void HeadlessHost::Ticks(int count) {
  for (int i = 0; i < count; ++i) script_.push_back({true, 0});
}

void HeadlessHost::Type(std::string_view text) { Keys(pc::key::TextWords(text)); }

void HeadlessHost::Present(const pc::Machine&) { ++presents_; }

// Scripted keys enter the machine only during a wait, so polling uses up none of the script.
void HeadlessHost::PumpKeys(pc::Machine&) {}

void HeadlessHost::WaitForKey(pc::Machine& machine) {
  Present(machine);
  ++waits_;
  if (machine.KeyWaiting()) return;
  while (!script_.empty() && script_.front().tick) script_.pop_front();
  // A script of ticks alone ends here too, its ticks dropped without adding to elapsed_ms_.
  if (script_.empty()) throw Interrupted("key script exhausted");
  machine.PushKey(script_.front().word);
  script_.pop_front();
}

bool HeadlessHost::WaitForKeyFor(pc::Machine& machine, int timeout_ms) {
  Present(machine);
  ++waits_;
  if (machine.KeyWaiting()) return true;
  if (script_.empty()) throw Interrupted("key script exhausted");
  const Entry next = script_.front();
  script_.pop_front();
  if (next.tick) {
    // A negative timeout counts as zero, so the total never runs backwards.
    elapsed_ms_ += timeout_ms > 0 ? timeout_ms : 0;
    return false;
  }
  machine.PushKey(next.word);
  return true;
}

std::string RowText(const pc::Machine& m, int page, int row, int left, int right) {
  std::string s;
  // Column 1 is cell 0; left beyond right gives an empty string.
  for (int c = left; c <= right; ++c) s.push_back(static_cast<char>(m.CharAt(page, row - 1, c - 1)));
  return s;
}

std::string PageText(const pc::Machine& m, int page, int first_row, int last_row, int left, int right) {
  std::string s;
  for (int r = first_row; r <= last_row; ++r) {
    s += RowText(m, page, r, left, right);
    s.push_back('\n');
  }
  return s;
}

std::string RowAttrs(const pc::Machine& m, int page, int row, int left, int right) {
  std::string s;
  char buf[4];
  for (int c = left; c <= right; ++c) {
    std::snprintf(buf, sizeof buf, "%02X", m.AttrAt(page, row - 1, c - 1));
    if (c > left) s.push_back(' ');
    s += buf;
  }
  return s;
}

}  // namespace host
