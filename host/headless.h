// A host without a terminal: keys come from a script, and tests read the
// machine's pages directly.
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
  std::size_t KeysLeft() const { return script_.size(); }

  void SetRequiredSize(int columns, int rows) override {
    required_columns_ = columns;
    required_rows_ = rows;
  }
  void Present(pc::Machine& machine) override;
  void PumpKeys(pc::Machine& machine) override;
  // Feeds the next scripted key; throws Interrupted when the script is empty.
  void WaitForKey(pc::Machine& machine) override;
  void Bell() override { ++bells_; }
  void SuspendForChild() override { ++suspends_; }
  void ResumeAfterChild(pc::Machine&) override { ++resumes_; }
  void Shutdown() override { shut_down_ = true; }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  int waits() const { return waits_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  bool shut_down() const { return shut_down_; }
  int required_columns() const { return required_columns_; }
  int required_rows() const { return required_rows_; }

 private:
  std::deque<std::uint16_t> script_;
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
