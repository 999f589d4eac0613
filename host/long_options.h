// Command-line options in the GNU style, by getopt_long from the C library:
// --name VALUE, --name=VALUE, and any start of a name that no other name
// shares.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

struct LongOption {
  const char* name;
  bool takesValue;
};

// An option found: its index in the table and its value ("" for none).
struct FoundOption {
  std::size_t index;
  std::string value;
};

struct OptionError {
  enum class Kind {
    Unknown,          // no option has the name (text: the name with its dashes)
    Ambiguous,        // the start of several names (text: the name given)
    MissingValue,     // (text: the option's full name)
    UnexpectedValue,  // a value given to an option that takes none (text: its full name)
    NotAnOption,      // an argument after the options (text: the argument)
  };
  Kind kind;
  std::string text;
};

// The options of args[1...] in their order (args[0] stands where a
// program's name would); the scan stops at the first argument that is no
// option, which is then an error.
std::variant<std::vector<FoundOption>, OptionError> ParseLongOptions(std::span<const std::string_view> args,
                                                                     std::span<const LongOption> options);

}  // namespace host
