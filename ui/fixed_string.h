// A text of at most N characters, stored as a length and N bytes; assigning
// a longer text keeps its first N characters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

template <std::size_t N>
class FixedString {
  static_assert(N <= 255, "the length is one byte");

 public:
  static constexpr std::size_t kCapacity = N;
  FixedString() = default;
  FixedString(std::string_view s) { assign(s); }  // NOLINT: texts convert freely
  FixedString(const char* s) { assign(s); }       // NOLINT
  FixedString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  FixedString& operator=(const char* s) {
    assign(s);
    return *this;
  }
  void assign(std::string_view s) {
    length_ = static_cast<std::uint8_t>(std::min(s.size(), N));
    std::copy_n(s.data(), length_, data_.begin());
  }
  std::size_t size() const { return length_; }
  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return data_.data(); }
  char* data() { return data_.data(); }
  std::string_view view() const { return {data_.data(), length_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  char operator[](std::size_t i) const { return data_[i]; }
  char& operator[](std::size_t i) { return data_[i]; }
  // Sets the length directly, as a length byte read from a file would; the
  // bytes beyond the old length are those already in the buffer.
  void set_length(std::size_t n) { length_ = static_cast<std::uint8_t>(std::min(n, N)); }
  bool operator==(std::string_view s) const { return view() == s; }
  bool operator==(const char* s) const { return view() == std::string_view(s); }
  friend bool operator==(const FixedString& a, const FixedString& b) { return a.view() == b.view(); }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> data_{};
};

}  // namespace ui
