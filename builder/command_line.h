// stubsmith's command line: the interactive builder without options, and
// --generate, which writes the program file from a structure file without
// the terminal (a layout kept in version control regenerates its shell in a
// build). --help and --version as GNU programs have them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace builder {

// The start-up dialogue's field limits.
inline constexpr std::size_t MaxUserNameLength = 50;
inline constexpr std::size_t MaxOfficeSymbolLength = 40;

struct GenerateRequest {
  std::string structureFile;
  std::string outputFile = "NEW.FOR";
  // As given; upper-cased by the start-up dialogue's rule when written.
  std::string userName;
  std::string officeSymbol;
  // M/D/YYYY without leading zeros; today when not given.
  std::optional<std::string> dateText;
};

struct BuilderCommand {
  enum class Mode { Interactive, Help, Version, Generate, UsageError };
  Mode mode = Mode::Interactive;
  GenerateRequest generate;
  std::string error;  // the usage error, without the program name
};

// Parses the arguments after the program name. Every check that needs no
// file is made here, so a usage error never touches the disk.
BuilderCommand ParseBuilderCommandLine(std::span<const char* const> args);

// The date as the program writes it (3/7/1991) for a valid M/D/YYYY
// calendar date, leading zeros allowed; nullopt for anything else.
std::optional<std::string> NormalizeDate(std::string_view text);

std::string BuilderHelpText();

// Reads the structure file as the Disk menu does (damaged fields clamped),
// generates the program as the Program menu does and writes it in one piece
// over any old file. Returns the exit status: 0 when written, 1 when the
// structure file cannot be read whole or the output cannot be written, in
// which case nothing is written and message says why (one line, ended).
int RunGenerate(const GenerateRequest& request, std::string& message);

}  // namespace builder
