#include "ui/command_line.h"

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

// The option named by the text (from the argument arg), exactly or by an unambiguous start; nullptr
// with the error set otherwise.
const OptionSpec* FindOption(std::string_view given, std::string_view arg, std::span<const OptionSpec> specs,
                             std::string& error) {
  if (given.empty()) {
    error = "unrecognized option '" + std::string(arg) + "'";
    return nullptr;
  }
  const OptionSpec* match = nullptr;
  int matches = 0;
  for (const OptionSpec& spec : specs) {
    if (spec.name == given) return &spec;
    if (spec.name.substr(0, given.size()) == given) {
      match = &spec;
      ++matches;
    }
  }
  if (matches == 1) return match;
  if (matches == 0) {
    error = "unrecognized option '" + std::string(arg) + "'";
  } else {
    error = "option '" + std::string(arg) + "' is ambiguous; possibilities:";
    for (const OptionSpec& spec : specs) {
      if (spec.name.substr(0, given.size()) == given) error += " '--" + std::string(spec.name) + "'";
    }
  }
  return nullptr;
}

}  // namespace

bool ParsedCommandLine::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [&](const GivenOption& o) { return o.name == name; });
}

std::optional<std::string> ParsedCommandLine::Value(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    if (it->name == name) return it->value;
  }
  return std::nullopt;
}

ParsedCommandLine ParseCommandLine(std::span<const char* const> args, std::span<const OptionSpec> specs) {
  ParsedCommandLine parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i] != nullptr ? args[i] : "";
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      parsed.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg.substr(0, 2) != "--") {
      parsed.error = "invalid option -- '" + std::string(arg.substr(1, 1)) + "'";
      return parsed;
    }
    const std::string_view body = arg.substr(2);
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const OptionSpec* spec = FindOption(name, arg, specs, parsed.error);
    if (spec == nullptr) return parsed;
    GivenOption option{std::string(spec->name), ""};
    if (equals != std::string_view::npos) {
      if (!spec->takesValue) {
        parsed.error = "option '--" + option.name + "' doesn't allow an argument";
        return parsed;
      }
      option.value = std::string(body.substr(equals + 1));
    } else if (spec->takesValue) {
      if (i + 1 >= args.size() || args[i + 1] == nullptr) {
        parsed.error = "option '--" + option.name + "' requires an argument";
        return parsed;
      }
      option.value = args[++i];
    }
    parsed.options.push_back(std::move(option));
  }
  return parsed;
}

std::string UsageErrorText(std::string_view program, std::string_view message) {
  const std::string name(program);
  return name + ": " + std::string(message) + "\nTry '" + name + " --help' for more information.\n";
}

std::string VersionText(std::string_view program, std::string_view version) {
  return std::string(program) + " (orbit-tools) " + std::string(version) +
         "\n"
         "Copyright (c) 2026 The orbit-tools developers\n"
         "License: MIT <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

int PrintOrFail(std::string_view program, const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (written) return kExitSuccess;
  std::fprintf(stderr, "%.*s: write error\n", static_cast<int>(program.size()), program.data());
  return kExitFailure;
}

}  // namespace ui
