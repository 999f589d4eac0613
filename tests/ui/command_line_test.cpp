/*
 * Feeds argument lists to ParseCommandLine against a small option table and compares the outcome,
 * then checks the usage and version texts. Parse flattens a result into one string, so a table row
 * can state options, operands and error together. The argument lists hold only what follows the
 * program name.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The flag tells whether the option takes a value. Both output and office begin with o, so --o is
// ambiguous while --outp is not.
constexpr std::array<ui::OptionSpec, 4> kSpecs = {{
    {"output", true},
    {"office", true},
    {"help", false},
    {"version", false},
}};

// The parse as one line: options as name=value, operands in [], the error.
std::string Parse(std::vector<const char*> args) {
  const ui::ParsedCommandLine parsed = ui::ParseCommandLine(args, kSpecs);
  std::string out;
  // Options carry their full name even when abbreviated, so --v shows as version=, and one without
  // a value leaves nothing after the equals sign.
  for (const auto& o : parsed.options) out += o.name + "=" + o.value + " ";
  for (const auto& operand : parsed.operands) out += "[" + operand + "] ";
  if (!parsed.error.empty()) out += "error: " + parsed.error;
  return out;
}

TEST(CommandLine, ParsesTheGnuForms) {
  // A value runs from the first equals sign, and a separate value is taken even if it looks like
  // an option. Operands may stand between options; after -- the rest are operands. An error ends
  // the parse but keeps what came before, so --version after --bogus is not reported.
  const struct {
    std::vector<const char*> args;
    const char* parsed;
  } cases[] = {
      {{}, ""},
      {{"--help"}, "help= "},
      {{"--output=A.FOR"}, "output=A.FOR "},
      {{"--output", "A.FOR"}, "output=A.FOR "},
      {{"--output="}, "output= "},
      {{"--output", "--help"}, "output=--help "},
      {{"--outp=X"}, "output=X "},
      {{"--v"}, "version= "},
      {{"--output=a=b"}, "output=a=b "},
      {{"--", "--help", "-"}, "[--help] [-] "},
      {{"file", "-"}, "[file] [-] "},
      {{"file", "--help", "-", "--output", "x"}, "help= output=x [file] [-] "},
      {{"--output=A", "--output=B"}, "output=A output=B "},
      {{"--help", "--bogus", "--version"}, "help= error: unrecognized option '--bogus'"},
      {{"--o=X"}, "error: option '--o=X' is ambiguous; possibilities: '--output' '--office'"},
      {{"--=X"}, "error: unrecognized option '--=X'"},
      {{"--help=yes"}, "error: option '--help' doesn't allow an argument"},
      {{"--output"}, "error: option '--output' requires an argument"},
      {{"-h"}, "error: invalid option -- 'h'"},
  };
  for (const auto& c : cases) {
    std::string input;
    for (const char* a : c.args) input += std::string("'") + a + "' ";
    EXPECT_EQ(Parse(c.args), c.parsed) << "arguments: " << input;
  }
}

TEST(CommandLine, TheLastOfARepeatedOptionCounts) {
  const std::vector<const char*> args = {"--output=A", "--help", "--output", "B"};
  const ui::ParsedCommandLine parsed = ui::ParseCommandLine(args, kSpecs);
  EXPECT_EQ(parsed.Value("output"), "B");
  EXPECT_TRUE(parsed.Has("help"));
  EXPECT_FALSE(parsed.Has("version"));
  // An option that was not given has no value at all, unlike --output=, whose value is an empty
  // string.
  EXPECT_EQ(parsed.Value("office"), std::nullopt);
}

TEST(CommandLine, UsageErrorPointsToHelp) {
  EXPECT_EQ(ui::UsageErrorText("stubsmith", "extra operand 'x'"),
            "stubsmith: extra operand 'x'\nTry 'stubsmith --help' for more information.\n");
}

TEST(CommandLine, VersionStartsWithProgramPackageAndVersion) {
  const std::string text = ui::VersionText("orbit_tutor", "1.2.3");
  EXPECT_EQ(text.substr(0, text.find('\n')), "orbit_tutor (orbit-tools) 1.2.3");
  EXPECT_EQ(text.back(), '\n');
}

// The licence lines name the project's licence and its copyright holder as
// LICENSE at the root does, so the two cannot drift apart.
TEST(CommandLine, VersionGivesTheLicenceOfLicenseFile) {
  std::ifstream licence(std::string(OT_TEST_DATA) + "/../LICENSE");
  ASSERT_TRUE(licence) << "LICENSE is missing";
  std::string title, line, copyright;
  std::getline(licence, title);
  while (copyright.empty() && std::getline(licence, line)) {
    if (line.starts_with("Copyright")) copyright = line;
  }
  EXPECT_EQ(title, "MIT License");
  const std::string text = ui::VersionText("stubsmith", "1.0.0");
  EXPECT_NE(text.find("\n" + copyright + "\nLicense: MIT <https://opensource.org/licenses/MIT>\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("pass it on"), std::string::npos) << text;
}

}  // namespace
