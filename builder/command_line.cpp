/*
 * Turns the program's arguments into a BuilderCommand and carries out its generate mode without
 * the terminal. Parsing splits the line with ui::ParseCommandLine and kOptions, then checks the
 * result step by step until one usage error or a complete request is left. RunGenerate loads the
 * structure file into a BuilderState, has the source text generated from it and sends that to
 * standard output or a file. Neither prints its own errors: parsing leaves the text in
 * command.error, RunGenerate in message beside the exit status. RunGenerate doesn't repeat the
 * identity and date checks, so a request must come through the parser first.
 */
#include "builder/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "builder/generator.h"
#include "builder/model.h"
#include "builder/record_format.h"
#include "builder/startup.h"
#include "host/dirs.h"
#include "host/files.h"
#include "ui/command_line.h"

namespace builder {

namespace {

// The flag is true for an option that carries a value. The parser below looks options up by these
// same spellings, so a renamed entry must be changed there too.
constexpr std::array<ui::OptionSpec, 7> kOptions = {{
    {"generate", true},
    {"user", true},
    {"office", true},
    {"output", true},
    {"date", true},
    {"help", false},
    {"version", false},
}};

// What the line editor lets a user type: printable ASCII.
bool Typeable(std::string_view text) {
  // Bytes of 128 and up fail whether char is signed (they are negative, below 32) or unsigned
  // (they exceed 126). An empty text passes.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

// Digits only, 1 to maxDigits of them.
std::optional<int> Number(std::string_view text, std::size_t minDigits, std::size_t maxDigits) {
  // The length test comes first: it turns away empty text, and with the callers' limit of four
  // digits the sum below can't overflow an int.
  if (text.size() < minDigits || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The usage error for an identity field, or empty when it is acceptable.
std::string CheckIdentity(std::string_view option, std::string_view value, std::size_t maxLength) {
  // Length is counted in bytes and tested before the characters, so a value that is both too long
  // and unprintable is reported as too long.
  if (value.size() > maxLength) {
    return "--" + std::string(option) + " takes at most " + std::to_string(maxLength) + " characters";
  }
  if (!Typeable(value)) return "--" + std::string(option) + " takes printable ASCII characters only";
  return "";
}

// The most a structure file holds: a record for each module the builder
// can lay out (30 x 5,436 = 163,080 bytes).
constexpr std::size_t kLargestStructureFile = static_cast<std::size_t>(MaxModules) * RecordSize;
// The refusal in RunGenerate spells out 30 records and 163,080 bytes as plain text; a change to
// the model's constants stops the build here until that text is changed too.
static_assert(kLargestStructureFile == 163'080, "the refusal's message names the bound");

// The name "-" stands for the standard input or output, as tools take it.
constexpr std::string_view kStandardStream = "-";

BuilderCommand UsageError(std::string message) {
  BuilderCommand command;
  command.mode = BuilderCommand::Mode::UsageError;
  command.error = std::move(message);
  return command;
}

}  // namespace

// Cuts the text at its first two slashes, checks the three numbers against the calendar and has
// FormatDate write them again: "03/07/1991" is cut at positions 2 and 5 into 3, 7 and 1991 and
// comes back as 3/7/1991.
std::optional<std::string> NormalizeDate(std::string_view text) {
  const std::size_t first = text.find('/');
  // Without a first slash, npos is carried over into second, so the one test below covers both
  // cases; searching from first + 1 would wrap round to position 0.
  const std::size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto month = Number(text.substr(0, first), 1, 2);
  const auto day = Number(text.substr(first + 1, second - first - 1), 1, 2);
  // The year takes all that is left, so a third slash lands in it and Number refuses it.
  const auto year = Number(text.substr(second + 1), 4, 4);
  // The month must be known to lie in 1 to 12 before it indexes the table of days below.
  if (!month || !day || !year || *year < 1 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
  constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap only when divisible by 400: 2/29/2000 is accepted, 2/29/1900 is not.
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  const int last = days[static_cast<std::size_t>(*month - 1)] + (*month == 2 && leap ? 1 : 0);
  if (*day > last) return std::nullopt;
  return FormatDate(*year, *month, *day);
}

BuilderCommand ParseBuilderCommandLine(std::span<const char* const> args) {
  const ui::ParsedCommandLine parsed = ui::ParseCommandLine(args, kOptions);
  // --help and --version answer at once, whichever comes first, as they do
  // where they come before a faulty option.
  for (const ui::GivenOption& option : parsed.options) {
    BuilderCommand command;
    if (option.name == "help") command.mode = BuilderCommand::Mode::Help;
    if (option.name == "version") command.mode = BuilderCommand::Mode::Version;
    // The mode starts as Interactive, so any other value means this option was one of the two.
    if (command.mode != BuilderCommand::Mode::Interactive) return command;
  }
  if (!parsed.error.empty()) return UsageError(parsed.error);
  // One run writes one file from one layout: a second value is a mistake,
  // not a choice.
  for (auto it = parsed.options.begin(); it != parsed.options.end(); ++it) {
    // Searches only the options before this one, so the first of a pair passes and the second is
    // reported.
    if (std::any_of(parsed.options.begin(), it, [&](const ui::GivenOption& o) { return o.name == it->name; })) {
      return UsageError("--" + it->name + " is given twice");
    }
  }
  if (!parsed.operands.empty()) return UsageError("extra operand '" + parsed.operands.front() + "'");
  if (parsed.options.empty()) return BuilderCommand{};
  if (!parsed.Has("generate")) {
    // front() is valid here because an empty option list has already returned as the interactive
    // builder.
    return UsageError("--" + parsed.options.front().name + " is used only with --generate");
  }

  BuilderCommand command;
  command.mode = BuilderCommand::Mode::Generate;
  GenerateRequest& request = command.generate;
  request.structureFile = *parsed.Value("generate");
  if (request.structureFile.empty()) return UsageError("--generate needs the name of a structure file");
  // A missing option and an empty value are different things: only the missing one is refused
  // here.
  const auto user = parsed.Value("user");
  if (!user) return UsageError("--generate needs --user NAME");
  const auto office = parsed.Value("office");
  if (!office) return UsageError("--generate needs --office SYMBOL");
  if (auto error = CheckIdentity("user", *user, MaxUserNameLength); !error.empty()) return UsageError(error);
  if (auto error = CheckIdentity("office", *office, MaxOfficeSymbolLength); !error.empty()) return UsageError(error);
  request.userName = *user;
  request.officeSymbol = *office;
  // Without --output the request keeps its default name, NEW.FOR.
  if (const auto output = parsed.Value("output")) {
    if (output->empty()) return UsageError("--output needs the name of a program file");
    request.outputFile = *output;
  }
  if (const auto date = parsed.Value("date")) {
    // The normalized form is stored, since RunGenerate copies it into the documentation boxes'
    // date as it stands.
    request.dateText = NormalizeDate(*date);
    if (!request.dateText) return UsageError("invalid date '" + *date + "': give the date as M/D/YYYY");
  }
  return command;
}

// The limits of 50 and 40 characters and 30 records are written out here, not derived from the
// constants; keep them in step by hand.
std::string BuilderHelpText() {
  return "Usage: stubsmith\n"
         "  or:  stubsmith --generate=FILE.STR --user=NAME --office=SYMBOL\n"
         "                 [--output=FILE.FOR] [--date=M/D/YYYY]\n"
         "Lay out a FORTRAN program's modules, their variables and calls, and write\n"
         "the program's documented source shell.\n"
         "\n"
         "Without options, stubsmith is the interactive builder; it needs a terminal\n"
         "of at least 80 columns and 43 rows.\n"
         "\n"
         "      --generate=FILE.STR  write the program file for the structure file\n"
         "                             FILE.STR (- for standard input), without the\n"
         "                             terminal\n"
         "      --user=NAME          the author's name in the documentation boxes\n"
         "                             (required; at most 50 characters)\n"
         "      --office=SYMBOL      the author's office symbol (required; at most 40\n"
         "                             characters)\n"
         "      --output=FILE.FOR    the program file to write (default NEW.FOR in the\n"
         "                             current directory; - for standard output); an\n"
         "                             old file is replaced\n"
         "      --date=M/D/YYYY      the date in the documentation boxes (default today)\n"
         "      --help               display this help and exit\n"
         "      --version            output version information and exit\n"
         "\n"
         "NAME and SYMBOL are upper-cased as the start-up dialogue does it, except an\n"
         "x followed by a digit (x1F stays x1F).\n"
         "\n"
         "Exit status of --generate: 0 when the file was written, 1 when the\n"
         "structure file could not be read (missing, empty, cut short or longer than\n"
         "30 records) or the program file not written (nothing is written then), 2 on\n"
         "a usage error (an option given twice among them). The interactive builder\n"
         "ends with 0, 1 when the terminal cannot be used, 128 + N when signal N ends\n"
         "it, or with the code of a run-time error (200 and up).\n"
         "\n"
         "Full documentation: man stubsmith\n";
}

// The input is read and the whole text generated before the output is opened, so a bad structure
// file leaves an old program file as it was. On success message is not touched.
int RunGenerate(const GenerateRequest& request, std::string& message) {
  const std::string& input = request.structureFile;
  const std::string& output = request.outputFile;
  auto state = std::make_unique<BuilderState>();
  ResetBuilderState(*state);
  // No capacity after the reset means there is no room for even one module, so loading is not
  // attempted.
  if (state->modules.capacity == 0) {
    message = "not enough memory for one module record\n";
    return ui::kExitFailure;
  }
  state->userName = UpcaseExceptHexPrefix(request.userName);
  state->officeSymbol = UpcaseExceptHexPrefix(request.officeSymbol);
  if (request.dateText) {
    state->dateText = *request.dateText;
  } else {
    const host::Date today = host::Dirs().Today();
    state->dateText = FormatDate(today.year, today.month, today.day);
  }

  // Read with a bound, so that an endless or huge input (a device, a
  // sparse file) costs no more memory than the largest structure file.
  const bool fromStdin = input == kStandardStream;
  const std::string inputName = fromStdin ? "standard input" : input;
  // Asks for one byte more than the limit: a full file of 163,080 bytes is accepted, while 163,081
  // bytes read show that the input is too long.
  const std::optional<std::vector<std::uint8_t>> bytes =
      host::Files().ReadUpTo(fromStdin ? "/dev/stdin" : input, kLargestStructureFile + 1);
  if (!bytes) {
    message = inputName + (fromStdin || host::Files().Exists(input) ? ": cannot be read\n" : ": no such file\n");
    return ui::kExitFailure;
  }
  if (bytes->empty()) {
    message = inputName + ": is empty: no module to write; nothing written\n";
    return ui::kExitFailure;
  }
  if (bytes->size() > kLargestStructureFile) {
    message = inputName + ": not a structure file: longer than 30 records (163,080 bytes); nothing written\n";
    return ui::kExitFailure;
  }
  // A file of 6,000 bytes, for example, holds one record of 5,436 and only 564 bytes of a second.
  if (LoadStructure(state->modules, *bytes).failed) {
    message = inputName + ": not a structure file: its last record is cut short; nothing written\n";
    return ui::kExitFailure;
  }
  const std::string text = GenerateProgramSource(*state);
  if (output == kStandardStream) {
    // fwrite may only fill the stream's buffer, so a full disk or closed pipe can show up as late
    // as the flush; both results are needed before reporting success.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      message = "standard output: write error\n";
      return ui::kExitFailure;
    }
    return ui::kExitSuccess;
  }

  // The kind is settled before anything is created: only a missing name or a regular file goes on
  // to be written.
  switch (host::Files().KindOf(output)) {
    case host::FileKind::Special:
      message = output + ": not a regular file (a pipe, device or socket); nothing written\n";
      return ui::kExitFailure;
    case host::FileKind::Directory:
      message = output + ": is a directory; nothing written\n";
      return ui::kExitFailure;
    case host::FileKind::Missing:
    case host::FileKind::Regular:
      break;
  }
  auto writer = host::Files().CreateForWriting(output);
  if (!writer) {
    message = output + ": cannot be created\n";
    return ui::kExitFailure;
  }
  // Commit is reached only when the whole text was written; a failure of either step ends in
  // Abandon.
  if (!writer->Write(text) || !writer->Commit()) {
    writer->Abandon();
    message = output + ": write error (is the disk full?); nothing written\n";
    return ui::kExitFailure;
  }
  return ui::kExitSuccess;
}

}  // namespace builder
