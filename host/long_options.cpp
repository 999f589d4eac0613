/*
 * Turns an argument list into option indexes with their values, or into the first error met.
 * getopt_long does the scanning and accepts unique prefixes of names; since it reports little more
 * than a code on failure, the helpers look the name up again to tell unknown, ambiguous and
 * unexpected-value cases apart. The scan runs on getopt's global variables, so calls must not
 * overlap between threads.
 */
#include "host/long_options.h"

#include <getopt.h>

namespace host {
namespace {

// The options whose names start with name: an exact name counts alone.
std::vector<std::size_t> Matches(std::string_view name, std::span<const LongOption> options) {
  std::vector<std::size_t> found;
  for (std::size_t k = 0; k < options.size(); ++k) {
    const std::string_view full = options[k].name;
    // Without this, "in" would count as ambiguous beside "input".
    if (full == name) return {k};
    // An empty name is a prefix of every option, so it is kept from matching.
    if (!name.empty() && full.starts_with(name)) found.push_back(k);
  }
  return found;
}

// What getopt_long refused in arg.
OptionError Refused(std::string_view arg, int shortOption, std::span<const LongOption> options) {
  using Kind = OptionError::Kind;
  // (For a long option getopt_long leaves its index in optopt.)
  if (!arg.starts_with("--")) return {Kind::Unknown, "-" + std::string(1, static_cast<char>(shortOption))};
  std::string_view name = arg.substr(2);
  const bool withValue = name.find('=') != std::string_view::npos;
  name = name.substr(0, name.find('='));
  const std::vector<std::size_t> found = Matches(name, options);
  if (found.size() > 1) return {Kind::Ambiguous, "--" + std::string(name)};
  if (found.empty()) return {Kind::Unknown, "--" + std::string(name)};
  // A single match refused despite its "=": with a valueless "quiet", "--quiet=1" ends here.
  if (withValue) return {Kind::UnexpectedValue, options[found[0]].name};
  return {Kind::Unknown, std::string(arg)};
}

}  // namespace

std::variant<std::vector<FoundOption>, OptionError> ParseLongOptions(std::span<const std::string_view> args,
                                                                     std::span<const LongOption> options) {
  std::vector<std::string> store(args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of store, which must not grow or change afterwards.
  for (std::string& arg : store) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<option> table;
  // Each entry's return code is its index in options, which the loop below stores as the result.
  for (std::size_t k = 0; k < options.size(); ++k)
    table.push_back(
        {options[k].name, options[k].takesValue ? required_argument : no_argument, nullptr, static_cast<int>(k)});
  table.push_back({nullptr, 0, nullptr, 0});
  const int argc = static_cast<int>(store.size());
  std::vector<FoundOption> found;
  // Scanning starts at the second element; args[0] is taken as the program name.
  optind = 0;  // a fresh scan (GNU)
  opterr = 0;
  int code = 0;
  // "+": stop at the first argument that is not an option; ":": a missing
  // value comes back as ':'.
  while ((code = getopt_long(argc, argv.data(), "+:", table.data(), nullptr)) != -1) {
    const std::string_view arg = argv[static_cast<std::size_t>(optind - 1)];
    if (code == '?') return Refused(arg, optopt, options);
    if (code == ':') {
      std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 0);
      name = name.substr(0, name.find('='));
      const std::vector<std::size_t> match = Matches(name, options);
      return OptionError{OptionError::Kind::MissingValue,
                         match.size() == 1 ? options[match[0]].name : std::string(name)};
    }
    found.push_back({static_cast<std::size_t>(code), optarg != nullptr ? optarg : ""});
  }
  // Also reached for words after a bare "--", which getopt_long steps over.
  if (optind < argc) return OptionError{OptionError::Kind::NotAnOption, store[static_cast<std::size_t>(optind)]};
  return found;
}

}  // namespace host
