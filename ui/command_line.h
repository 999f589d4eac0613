// The programs' command lines, in the GNU style: long options only
// (--name, --name=value, --name value, or any unambiguous start of a name),
// "--" ending the options. Without options each program is its interactive
// self; the options select the modes that run without a terminal. Those
// modes end with one convention: status 0 on success, 1 when a file cannot
// be read or written, 2 on a usage error, the message on stderr.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct OptionSpec {
  std::string_view name;  // without the leading "--"
  bool takesValue = false;
};

struct GivenOption {
  std::string name;  // the option's full name, however it was abbreviated
  std::string value;
};

struct ParsedCommandLine {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
  // Empty, or the usage error in the GNU wording (without the program name).
  std::string error;

  bool Has(std::string_view name) const;
  // The value of the last occurrence, as GNU programs take a repeated option.
  std::optional<std::string> Value(std::string_view name) const;
};

// Parses the arguments after the program name with getopt_long, whose
// wording the errors keep; operands may come anywhere before "--".
ParsedCommandLine ParseCommandLine(std::span<const char* const> args, std::span<const OptionSpec> specs);

// "PROGRAM: MESSAGE" and the pointer to --help, each line ended.
std::string UsageErrorText(std::string_view program, std::string_view message);
// The --version text: the program, the package and its version, the
// copyright and the licence (MIT, as LICENSE has it).
std::string VersionText(std::string_view program, std::string_view version);
// Writes text to stdout; a write error (a closed or full output) is a
// failure, as GNU programs count it, told as "PROGRAM: write error".
int PrintOrFail(std::string_view program, const std::string& text);

}  // namespace ui
