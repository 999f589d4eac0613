// Table tests that say which case failed and what it was given: ForEachCase
// runs a check on every case of a table inside a trace naming the case's
// position and its input, so a failure needs no debugger to read.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "pc/keys.h"

namespace testing_support {

// Key words as a script names them: "Left Enter 'q' 4E2Bh".
inline std::string KeyNames(const std::vector<std::uint16_t>& words) {
  namespace k = pc::key;
  static const struct {
    std::uint16_t word;
    const char* name;
  } kNames[] = {
      {k::kEnter, "Enter"},
      {k::kEsc, "Esc"},
      {k::kBackSpace, "BackSpace"},
      {k::kTab, "Tab"},
      {k::kCtrlX, "Ctrl-X"},
      {k::kHome, "Home"},
      {k::kUp, "Up"},
      {k::kPgUp, "PgUp"},
      {k::kGreyMinus, "Grey-"},
      {k::kLeft, "Left"},
      {k::kRight, "Right"},
      {k::kGreyPlus, "Grey+"},
      {k::kEnd, "End"},
      {k::kDown, "Down"},
      {k::kPgDn, "PgDn"},
      {k::kIns, "Ins"},
      {k::kDel, "Del"},
      {k::kShiftLeft, "S-Left"},
      {k::kShiftRight, "S-Right"},
  };
  std::ostringstream out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out << ' ';
    const std::uint16_t w = words[i];
    const char* name = nullptr;
    for (const auto& n : kNames)
      if (n.word == w) name = n.name;
    const unsigned ch = w & 0xFFu;
    if (name != nullptr) {
      out << name;
    } else if (w >= k::F(1) && w <= k::F(10) && ch == 0) {
      out << 'F' << ((w >> 8) - 0x3A);
    } else if (ch >= 32 && ch <= 126 && w == k::CharWord(static_cast<unsigned char>(ch))) {
      out << '\'' << static_cast<char>(ch) << '\'';
    } else {
      out << std::hex << std::uppercase << w << 'h' << std::dec;
    }
  }
  return out.str();
}

namespace detail {
template <class T>
void PrintField(std::ostream& out, const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out << ::testing::PrintToString(std::string(std::string_view(value)));
  } else if constexpr (std::is_enum_v<T>) {
    out << static_cast<long long>(value);
  } else {
    out << ::testing::PrintToString(value);
  }
}
}  // namespace detail

// The fields of a case's input, printed one after the other ("a", 3, {..}).
template <class... Fields>
std::string CaseFields(const Fields&... fields) {
  std::ostringstream out;
  const char* separator = "";
  ((out << separator, detail::PrintField(out, fields), separator = ", "), ...);
  return out.str();
}

// Runs check(case) for every case. A case type says what it was given
// through a member Input() (see CaseFields); any other type is printed by
// GoogleTest's printer.
template <class Range, class Check>
void ForEachCase(const Range& cases, Check&& check) {
  std::size_t index = 0;
  for (const auto& c : cases) {
    std::string input;
    if constexpr (requires { c.Input(); }) {
      input = c.Input();
    } else {
      input = ::testing::PrintToString(c);
    }
    SCOPED_TRACE(::testing::Message() << "case " << index++ << ": " << input);
    check(c);
  }
}

}  // namespace testing_support
