// A host without a terminal: keys come from a script, and tests read the
// machine's pages directly.
//
// Time is the script's: a tick entry stands for a wait that ran out with no
// key. WaitForKeyFor takes the next entry: a key is delivered (true), a tick
// is consumed and the wait times out (false). WaitForKey passes over ticks to
// the next key. An empty script ends either wait with Interrupted, so a test
// whose program waits longer than its script can never hang.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace host {

class HeadlessHost : public Host {
 public:
  // Queues key words; text is typed as the main keyboard's keys.
  void Keys(std::initializer_list<std::uint16_t> words);
  void Keys(const std::vector<std::uint16_t>& words);
  void Type(std::string_view text);
  // Queues count timed-out waits.
  void Ticks(int count = 1);
  // Entries left in the script, ticks included.
  std::size_t KeysLeft() const { return script_.size(); }

  void SetRequiredSize(int columns, int rows) override {
    required_columns_ = columns;
    required_rows_ = rows;
  }
  void Present(const pc::Machine& machine) override;
  void PumpKeys(pc::Machine& machine) override;
  // Feeds the next scripted key; throws Interrupted when the script is empty.
  void WaitForKey(pc::Machine& machine) override;
  // A waiting key returns true at once; otherwise the next entry decides.
  bool WaitForKeyFor(pc::Machine& machine, int timeout_ms) override;
  void Bell() override { ++bells_; }
  void SuspendForChild() override { ++suspends_; }
  void ResumeAfterChild(const pc::Machine&) override { ++resumes_; }
  void Shutdown() override { shut_down_ = true; }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  int waits() const { return waits_; }
  // The milliseconds that timed-out waits have let pass.
  long long elapsed_ms() const { return elapsed_ms_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  bool shut_down() const { return shut_down_; }
  int required_columns() const { return required_columns_; }
  int required_rows() const { return required_rows_; }

 private:
  struct Entry {
    bool tick;
    std::uint16_t word;
  };
  std::deque<Entry> script_;
  long long elapsed_ms_ = 0;
  int bells_ = 0, presents_ = 0, waits_ = 0, suspends_ = 0, resumes_ = 0;
  int required_columns_ = 80, required_rows_ = 25;
  bool shut_down_ = false;
};

// Text of rows [first, last] (1-based) of a page, columns [left, right],
// one line per row, trailing blanks kept; code page 437 bytes as they are.
std::string PageText(const pc::Machine& m, int page, int first_row, int last_row, int left = 1, int right = 80);
// One row's text, 1-based.
std::string RowText(const pc::Machine& m, int page, int row, int left = 1, int right = 80);
// Attribute bytes of a row as two hex digits per cell separated by blanks.
std::string RowAttrs(const pc::Machine& m, int page, int row, int left = 1, int right = 80);

}  // namespace host
