// The GNU-style options through getopt_long: values after the option or
// after '=', unambiguous starts of names, and each kind of refusal.
#include "host/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

constexpr host::LongOption kOptions[] = {{"r", true}, {"raan", true}, {"step", true}, {"csv", false}, {"rate", false}};

std::variant<std::vector<host::FoundOption>, host::OptionError> Parse(std::vector<std::string_view> args) {
  return host::ParseLongOptions(args, kOptions);
}

TEST(LongOptions, ValuesNamesAndStarts) {
  const auto parsed = Parse({"cmd", "--r", "1,2,3", "--raa=10", "--st", "-5", "--csv", "--r", "4"});
  ASSERT_TRUE(std::holds_alternative<std::vector<host::FoundOption>>(parsed));
  const auto& found = std::get<std::vector<host::FoundOption>>(parsed);
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[0].index, 0u);  // "--r" is r itself, though raan and rate start with it
  EXPECT_EQ(found[0].value, "1,2,3");
  EXPECT_EQ(found[1].index, 1u);
  EXPECT_EQ(found[1].value, "10");
  EXPECT_EQ(found[2].value, "-5");  // a value may start with a dash
  EXPECT_EQ(found[3].index, 3u);
  EXPECT_EQ(found[4].value, "4");  // repeats are the caller's to judge
}

struct Refusal {
  std::vector<std::string_view> args;
  host::OptionError::Kind kind;
  std::string text;
};

TEST(LongOptions, Refusals) {
  using Kind = host::OptionError::Kind;
  const std::vector<Refusal> cases = {
      {{"cmd", "--frob"}, Kind::Unknown, "--frob"},      {{"cmd", "-x"}, Kind::Unknown, "-x"},
      {{"cmd", "--ra", "1"}, Kind::Ambiguous, "--ra"},   {{"cmd", "--step"}, Kind::MissingValue, "step"},
      {{"cmd", "--cs=1"}, Kind::UnexpectedValue, "csv"}, {{"cmd", "--csv", "extra"}, Kind::NotAnOption, "extra"},
  };
  for (const Refusal& c : cases) {
    const auto parsed = Parse(c.args);
    ASSERT_TRUE(std::holds_alternative<host::OptionError>(parsed)) << c.args[1];
    EXPECT_EQ(std::get<host::OptionError>(parsed).kind, c.kind) << c.args[1];
    EXPECT_EQ(std::get<host::OptionError>(parsed).text, c.text) << c.args[1];
  }
}

}  // namespace
