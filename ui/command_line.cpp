#include "ui/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

// The name getopt_long puts before its messages; taken off again, as the
// caller adds the program's own.
constexpr std::string_view kParserName = "option-parser";
constexpr std::string_view kMessagePrefix = "option-parser: ";
// getopt_long's value for the option at index i of the specs: clear of the
// '?' and ':' it returns for errors.
constexpr int kFirstOptionValue = 0x100;

// getopt_long's message text, without the prefix and the line end.
std::string MessageOf(std::string text) {
  if (text.starts_with(kMessagePrefix)) text.erase(0, kMessagePrefix.size());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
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
  // getopt_long permutes its argument vector and needs NUL-ended names:
  // both are copies here.
  std::vector<std::string> text = {std::string(kParserName)};
  for (const char* arg : args) text.emplace_back(arg != nullptr ? arg : "");
  std::vector<char*> argv;
  for (std::string& arg : text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> names;
  for (const OptionSpec& spec : specs) names.emplace_back(spec.name);
  std::vector<option> longOptions;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    longOptions.push_back({names[i].c_str(), specs[i].takesValue ? required_argument : no_argument, nullptr,
                           kFirstOptionValue + static_cast<int>(i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long tells its errors on stderr; they are caught in memory so
  // that the caller reports them in the programs' one usage-error form.
  char* messages = nullptr;
  std::size_t messagesSize = 0;
  FILE* const caught = open_memstream(&messages, &messagesSize);
  FILE* const realStderr = stderr;
  if (caught != nullptr) stderr = caught;
  optind = 0;                          // a full new start, as each parse is
  opterr = caught != nullptr ? 1 : 0;  // uncaught, its message would name no program
  const int argc = static_cast<int>(text.size());
  for (;;) {
    const int found = getopt_long(argc, argv.data(), "", longOptions.data(), nullptr);
    if (found == -1) break;
    if (found < kFirstOptionValue || static_cast<std::size_t>(found - kFirstOptionValue) >= specs.size()) {
      // "--=X" names no option; getopt_long would call it the start of every name.
      const std::string_view given = optind > 0 ? argv[static_cast<std::size_t>(optind - 1)] : "";
      parsed.error = given.starts_with("--=") ? "unrecognized option '" + std::string(given) + "'" : "?";
      break;
    }
    const auto index = static_cast<std::size_t>(found - kFirstOptionValue);
    parsed.options.push_back({names[index], specs[index].takesValue && optarg != nullptr ? optarg : ""});
  }
  if (caught != nullptr) {
    stderr = realStderr;
    std::fclose(caught);
  }
  if (parsed.error == "?")
    parsed.error = messages != nullptr && *messages != '\0' ? MessageOf(messages) : "invalid option";
  std::free(messages);
  if (parsed.error.empty()) {
    // In argv's order, which getopt_long has permuted: the operands last.
    for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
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
