/*
 * Checks the builder's command line, from parsing the arguments to a finished --generate run. The
 * first tests feed tables of arguments and dates straight to the parser and the date normalizer
 * and compare modes, messages and values. The later ones share a fixture that enters a scratch
 * directory, lays out an encoded structure file there, runs the request within the test process
 * and then compares status, message, output bytes and directory listing. Input files must be in
 * place before the run, and relative names resolve in the scratch directory. Some tests change
 * process-wide state, such as signal handling or descriptors 0 and 1, and put it back before they
 * end.
 */
#include "builder/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "builder/model.h"
#include "builder/record_format.h"
#include "host/dirs.h"
#include "host/files.h"
#include "tests/builder/builder_support.h"
#include "tests/support/deep_tree.h"
#include "tests/support/faulty_services.h"

using builder::BuilderCommand;
using builder::GenerateRequest;
using testing_support::Golden;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;
using Mode = BuilderCommand::Mode;
using Names = std::vector<std::string>;

namespace {

// Quotes each argument so that an empty one still shows in a failure report: {"--user", ""} prints
// as '--user' ''.
std::string Describe(const std::vector<const char*>& args) {
  std::string out;
  for (const char* a : args) out += std::string("'") + a + "' ";
  return out;
}

TEST(BuilderCommandLine, ModesAndUsageErrors) {
  // Lengths on both sides of the limits of 50 and 40. The strings must outlive the table below,
  // which holds only their c_str() pointers.
  const std::string fifty(50, 'n'), fiftyOne(51, 'n'), forty(40, 'o'), fortyOne(41, 'o');
  // The argument lists leave out the program name, so an empty list means interactive mode. The
  // first of --help and --version decides, and what follows it is not judged. An option given with
  // an empty value counts as given: --user "" passes, while leaving --user out is an error.
  // Options may be shortened, as --gen shows, and still count as the full option when repeats are
  // detected.
  const struct {
    std::vector<const char*> args;
    Mode mode;
    const char* error;
  } cases[] = {
      {{}, Mode::Interactive, ""},
      {{"--help"}, Mode::Help, ""},
      {{"--version"}, Mode::Version, ""},
      {{"--version", "--help"}, Mode::Version, ""},
      {{"--help", "--bogus"}, Mode::Help, ""},
      {{"--help", "extra"}, Mode::Help, ""},
      {{"--generate=A.STR", "--user=U", "--office=O"}, Mode::Generate, ""},
      {{"--generate", "A.STR", "--user", "", "--office", ""}, Mode::Generate, ""},
      {{"--generate=A.STR", "--user", fifty.c_str(), "--office", forty.c_str()}, Mode::Generate, ""},
      {{"--bogus"}, Mode::UsageError, "unrecognized option '--bogus'"},
      {{"extra"}, Mode::UsageError, "extra operand 'extra'"},
      {{"--generate=A.STR", "--user=U", "--office=O", "B.STR"}, Mode::UsageError, "extra operand 'B.STR'"},
      {{"--user=U"}, Mode::UsageError, "--user is used only with --generate"},
      {{"--date=1/1/1991", "--output=X"}, Mode::UsageError, "--date is used only with --generate"},
      {{"--generate=A.STR", "--office=O"}, Mode::UsageError, "--generate needs --user NAME"},
      {{"--generate=A.STR", "--user=U"}, Mode::UsageError, "--generate needs --office SYMBOL"},
      {{"--generate=", "--user=U", "--office=O"}, Mode::UsageError, "--generate needs the name of a structure file"},
      {{"--generate=A.STR", "--user=U", "--office=O", "--output="},
       Mode::UsageError,
       "--output needs the name of a program file"},
      {{"--generate=A.STR", "--user", fiftyOne.c_str(), "--office=O"},
       Mode::UsageError,
       "--user takes at most 50 characters"},
      {{"--generate=A.STR", "--user=U", "--office", fortyOne.c_str()},
       Mode::UsageError,
       "--office takes at most 40 characters"},
      {{"--generate=A.STR", "--user=Jos\xc3\xa9", "--office=O"},
       Mode::UsageError,
       "--user takes printable ASCII characters only"},
      {{"--generate=A.STR", "--user=U", "--office=a\tb"},
       Mode::UsageError,
       "--office takes printable ASCII characters only"},
      {{"--generate=A.STR", "--user=U", "--office=O", "--date=2/30/1991"},
       Mode::UsageError,
       "invalid date '2/30/1991': give the date as M/D/YYYY"},
      {{"--generate"}, Mode::UsageError, "option '--generate' requires an argument"},
      {{"--generate=A.STR", "--user=U", "--office=O", "--generate=B.STR"},
       Mode::UsageError,
       "--generate is given twice"},
      {{"--gen=A.STR", "--user=U", "--office=O", "--user=V"}, Mode::UsageError, "--user is given twice"},
      {{"--generate=A.STR", "--user=U", "--office=O", "--output=-"}, Mode::Generate, ""},
      {{"--generate", "-", "--user=U", "--office=O"}, Mode::Generate, ""},
  };
  for (const auto& c : cases) {
    const BuilderCommand command = builder::ParseBuilderCommandLine(c.args);
    EXPECT_EQ(command.mode, c.mode) << "arguments: " << Describe(c.args);
    // Successful rows expect an empty error, so a message left behind by an accepted command line
    // fails as well.
    EXPECT_EQ(command.error, c.error) << "arguments: " << Describe(c.args);
  }
}

TEST(BuilderCommandLine, HelpNamesEveryExitStatusOnLinesThatFitATerminal) {
  std::string help = builder::BuilderHelpText();
  // Walks the text line by line. The last line must end with a newline too, or find returns npos
  // and the assertion stops the test before end + 1 could wrap round to 0.
  for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
    end = help.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, 79u) << help.substr(at, end - at);
  }
  // Phrases may be broken across lines, so newlines become spaces before the search. This has to
  // follow the length check, which needs the newlines.
  std::replace(help.begin(), help.end(), '\n', ' ');
  for (const char* status : {"0 when the file was written", "2 on a usage error", "1 when the terminal cannot be used",
                             "128 + N when signal N ends it", "run-time error (200 and up)"}) {
    EXPECT_NE(help.find(status), std::string::npos) << status;
  }
}

TEST(BuilderCommandLine, GenerateRequestTakesTheValues) {
  // Mixes both ways of giving a value, as the next argument and after an equals sign, and shortens
  // --generate.
  const std::vector<const char*> args = {"--gen",        "in/A.STR",           "--user=a. programmer",
                                         "--office=xyz", "--output=out/B.FOR", "--date=03/05/1991"};
  const BuilderCommand command = builder::ParseBuilderCommandLine(args);
  // Fatal, since the values below mean nothing if parsing failed.
  ASSERT_EQ(command.mode, Mode::Generate) << command.error;
  // Names and symbols come through in the case they were typed; only the date is rewritten, from
  // 03/05/1991 to 3/5/1991.
  EXPECT_EQ(command.generate.structureFile, "in/A.STR");
  EXPECT_EQ(command.generate.userName, "a. programmer");
  EXPECT_EQ(command.generate.officeSymbol, "xyz");
  EXPECT_EQ(command.generate.outputFile, "out/B.FOR");
  EXPECT_EQ(command.generate.dateText, "3/5/1991");

  const std::vector<const char*> defaults = {"--generate=A.STR", "--user=U", "--office=O"};
  const BuilderCommand plain = builder::ParseBuilderCommandLine(defaults);
  EXPECT_EQ(plain.generate.outputFile, "NEW.FOR");
  // The parser leaves a missing date empty instead of filling in today's; the run supplies it
  // later.
  EXPECT_EQ(plain.generate.dateText, std::nullopt);
}

TEST(BuilderCommandLine, DatesAreWrittenWithoutLeadingZeros) {
  // Month and day take one or two digits and the year exactly four, so 001/1/1991 and 1/1/91 are
  // refused. Leading zeros go from the year as well: 1/1/0001 becomes 1/1/1. February 29 follows
  // the Gregorian rule: 2000 is divisible by 400 and has it, 1900 is not and lacks it.
  const struct {
    const char* text;
    const char* written;  // nullptr: refused
  } cases[] = {
      {"3/15/1991", "3/15/1991"}, {"03/07/1991", "3/7/1991"}, {"12/31/2099", "12/31/2099"},
      {"2/29/2000", "2/29/2000"}, {"2/29/1996", "2/29/1996"}, {"1/1/0001", "1/1/1"},
      {"2/29/1900", nullptr},     {"2/29/1991", nullptr},     {"4/31/1991", nullptr},
      {"13/1/1991", nullptr},     {"0/1/1991", nullptr},      {"1/0/1991", nullptr},
      {"1/1/91", nullptr},        {"1/1/19911", nullptr},     {"1-1-1991", nullptr},
      {"1/1/1991/", nullptr},     {"/1/1991", nullptr},       {"001/1/1991", nullptr},
      {"+1/1/1991", nullptr},     {"1/1/0000", nullptr},      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto written = builder::NormalizeDate(c.text);
    // Refused dates need a branch of their own, because comparing a string with a null pointer is
    // undefined.
    if (c.written == nullptr) {
      EXPECT_EQ(written, std::nullopt) << "date: " << c.text;
    } else {
      // An empty optional compares unequal to any text, so a date wrongly refused fails here
      // without being dereferenced.
      EXPECT_EQ(written, c.written) << "date: " << c.text;
    }
  }
}

// Runs --generate in a scratch directory, the current directory meanwhile.
struct Generate : ::testing::Test {
  testing_support::InScratchDir dir;
  testing_support::FaultyServices services;
  // Message of the latest run; the tests also print it when a status is not the expected one.
  std::string message;

  // A fatal failure in SetUp keeps the test body from running, so no test writes files into a
  // directory it did not mean to use.
  void SetUp() override { ASSERT_TRUE(dir.Entered()); }

  // The worked example's structure file, as the Disk menu writes it.
  static std::string DemoStructure() {
    auto state = std::make_unique<builder::BuilderState>();
    testing_support::LayOutDemo(*state);
    // The count returned by compaction tells the encoder how many records to write, here two. User
    // name, office and date are not passed to the encoder; Request supplies them.
    const int n = builder::CompactModuleTable(state->modules);
    const auto bytes = builder::EncodeStructure(state->modules, n);
    return std::string(bytes.begin(), bytes.end());
  }
  // The fixed date and identity make the output comparable with the golden file byte for byte. The
  // output name stays at its default, which the tests expect to be NEW.FOR.
  static GenerateRequest Request(std::string input = "DEMO.STR") {
    GenerateRequest request;
    request.structureFile = std::move(input);
    request.userName = "A. Programmer";
    request.officeSymbol = "XYZ";
    request.dateText = "3/15/1991";
    return request;
  }
  // The directory's names, sorted.
  Names Listing() const {
    Names names = dir.Names();
    // A directory is read in no particular order, while the expected lists are compared element by
    // element.
    std::sort(names.begin(), names.end());
    return names;
  }
  int Run(const GenerateRequest& request) {
    // Clearing first keeps a message from an earlier run from being taken for this one's.
    message.clear();
    return builder::RunGenerate(request, message);
  }
};

TEST_F(Generate, WritesTheWorkedExample) {
  WriteFile(dir.File("DEMO.STR"), DemoStructure());
  EXPECT_EQ(Run(Request()), 0) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(ReadFile(dir.File("NEW.FOR")), Golden("demo_addv.for"));
  // The exact listing also proves that no temporary file stays behind.
  EXPECT_EQ(Listing(), (Names{"DEMO.STR", "NEW.FOR"}));
}

TEST_F(Generate, ReplacesAnOldOutputAndKeepsItsMode) {
  WriteFile(dir.File("DEMO.STR"), DemoStructure());
  WriteFile(dir.File("OUT.FOR"), "old text");
  // Set with chmod because the umask does not affect it. 0640 also differs from the 0644 a new
  // file commonly gets, so a replacement that lost the old mode would show.
  ASSERT_EQ(::chmod(dir.File("OUT.FOR").c_str(), 0640), 0);
  GenerateRequest request = Request();
  request.outputFile = "OUT.FOR";
  EXPECT_EQ(Run(request), 0) << message;
  EXPECT_EQ(ReadFile(dir.File("OUT.FOR")), Golden("demo_addv.for"));
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("OUT.FOR").c_str(), &st), 0);
  // The mask removes the file type bits, which st_mode holds as well.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Listing(), (Names{"DEMO.STR", "OUT.FOR"}));
}

TEST_F(Generate, IdentityTakesTheDialoguesCaseRuleAndTheDateDefaultsToToday) {
  WriteFile(dir.File("DEMO.STR"), DemoStructure());
  // The fields are year, month and day, so the header must read 7/4/2026.
  services.dirs.faults.today = host::Date{2026, 7, 4};
  GenerateRequest request = Request();
  request.userName = "john x1 doe";
  request.officeSymbol = "box9";
  // Without a date in the request, the run has to ask the services, which return the day set
  // above.
  request.dateText.reset();
  EXPECT_EQ(Run(request), 0) << message;
  const std::string text = ReadFile(dir.File("NEW.FOR"));
  // Letters are raised except one standing directly before a digit: "x1" stays as it is and "box9"
  // becomes "BOx9".
  EXPECT_NE(text.find("*   Author: JOHN x1 DOE, BOx9 "), std::string::npos) << text.substr(0, 800);
  EXPECT_NE(text.find("*     Date: 7/4/2026 "), std::string::npos) << text.substr(0, 800);
}

TEST_F(Generate, DamagedFieldsAreClampedAsTheDiskMenuReadsThem) {
  std::string bytes = DemoStructure();
  // ADDV's kind out of range reads as a subroutine; DEMO's title length
  // byte beyond its 48 characters reads as 48.
  bytes[builder::RecordSize + builder::record_offset::ModuleType] = 99;
  // DEMO is the first record, so its offset needs no RecordSize added, unlike the one for ADDV
  // above.
  bytes[builder::record_offset::Title] = static_cast<char>(200);
  WriteFile(dir.File("DEMO.STR"), bytes);
  EXPECT_EQ(Run(Request()), 0) << message;
  const std::string text = ReadFile(dir.File("NEW.FOR"));
  EXPECT_NE(text.find("      SUBROUTINE ADDV"), std::string::npos);
  // Only the start of the title is compared, since a length read as 48 also takes in the bytes
  // behind the real text.
  EXPECT_NE(text.find("*    Title: Demonstration driver"), std::string::npos);
}

TEST_F(Generate, FailuresWriteNothing) {
  WriteFile(dir.File("DEMO.STR"), DemoStructure());
  // One whole record and 100 bytes of the second, so the length is not a multiple of the record
  // size.
  WriteFile(dir.File("CUT.STR"), DemoStructure().substr(0, builder::RecordSize + 100));
  ASSERT_EQ(::mkdir(dir.File("SUB").c_str(), 0755), 0);
  // Opening a FIFO for writing normally waits for a reader, and there is none here. The run has to
  // recognize the pipe and refuse it instead of hanging.
  ASSERT_EQ(::mkfifo(dir.File("PIPE").c_str(), 0644), 0);
  // Taken after all inputs are laid out. Each case must leave exactly this listing, so neither an
  // output nor a temporary file may appear, and the cases can share one directory.
  const Names before = Listing();
  const struct {
    const char* input;
    const char* output;
    const char* message;
  } cases[] = {
      {"MISSING.STR", "NEW.FOR", "MISSING.STR: no such file\n"},
      {"SUB", "NEW.FOR", "SUB: cannot be read\n"},
      {"CUT.STR", "NEW.FOR", "CUT.STR: not a structure file: its last record is cut short; nothing written\n"},
      {"DEMO.STR", "NOWHERE/NEW.FOR", "NOWHERE/NEW.FOR: cannot be created\n"},
      {"DEMO.STR", "SUB", "SUB: is a directory; nothing written\n"},
      {"DEMO.STR", "PIPE", "PIPE: not a regular file (a pipe, device or socket); nothing written\n"},
  };
  for (const auto& c : cases) {
    GenerateRequest request = Request(c.input);
    request.outputFile = c.output;
    EXPECT_EQ(Run(request), 1) << c.input << " -> " << c.output;
    EXPECT_EQ(message, c.message) << c.input << " -> " << c.output;
    EXPECT_EQ(Listing(), before) << c.input << " -> " << c.output;
  }
}

TEST_F(Generate, AFullDiskKeepsTheOldOutput) {
  WriteFile(dir.File("DEMO.STR"), DemoStructure());
  WriteFile(dir.File("NEW.FOR"), "old text");
  // Too little for the whole program, so the write fails before the output is complete.
  services.files.faults.diskSpace = 1000;
  EXPECT_EQ(Run(Request()), 1);
  EXPECT_EQ(message, "NEW.FOR: write error (is the disk full?); nothing written\n");
  // The old text survives only if the new one does not go straight into the existing file.
  EXPECT_EQ(ReadFile(dir.File("NEW.FOR")), "old text");
  EXPECT_EQ(Listing(), (Names{"DEMO.STR", "NEW.FOR"}));
}

// The limit of 163,080 bytes is 30 records of 5,436 bytes each. The tests put the input's name in
// front, hence the leading colon.
constexpr const char* kTooLong = ": not a structure file: longer than 30 records (163,080 bytes); nothing written\n";
constexpr const char* kEmpty = ": is empty: no module to write; nothing written\n";

TEST_F(Generate, TheInputIsReadWithABoundOfThirtyRecords) {
  const std::string demo = DemoStructure();  // two records
  std::string thirty;
  // Fifteen copies of the two-record example make exactly thirty, the largest input accepted.
  for (int i = 0; i < 15; ++i) thirty += demo;
  WriteFile(dir.File("THIRTY.STR"), thirty);
  // One byte more also leaves a record cut short, yet the expected message is the one about
  // length: the bound is judged first.
  WriteFile(dir.File("ONEMORE.STR"), thirty + "x");
  WriteFile(dir.File("THIRTYONE.STR"), thirty + demo.substr(0, builder::RecordSize));
  WriteFile(dir.File("EMPTY.STR"), "");
  ASSERT_EQ(::truncate(dir.File("EMPTY.STR").c_str(), 0), 0);
  WriteFile(dir.File("SPARSE.STR"), "");
  // Growing the file this way sets its size without writing data, so the test costs almost no disk
  // space.
  ASSERT_EQ(::truncate(dir.File("SPARSE.STR").c_str(), 1LL << 30), 0);  // 1 GB of holes
  // A plain blocking open would wait for a writer that never comes; the run must get past that and
  // treat the FIFO as empty.
  ASSERT_EQ(::mkfifo(dir.File("FIFO").c_str(), 0644), 0);
  const struct {
    const char* what;
    const char* input;
    int status;
    std::string message;
  } cases[] = {
      {"thirty records", "THIRTY.STR", 0, ""},
      {"one byte beyond", "ONEMORE.STR", 1, std::string("ONEMORE.STR") + kTooLong},
      {"thirty-one records", "THIRTYONE.STR", 1, std::string("THIRTYONE.STR") + kTooLong},
      {"a sparse file of 1 GB", "SPARSE.STR", 1, std::string("SPARSE.STR") + kTooLong},
      {"an endless device", "/dev/zero", 1, std::string("/dev/zero") + kTooLong},
      {"an empty file", "EMPTY.STR", 1, std::string("EMPTY.STR") + kEmpty},
      {"an empty device", "/dev/null", 1, std::string("/dev/null") + kEmpty},
      {"a FIFO without a writer", "FIFO", 1, std::string("FIFO") + kEmpty},
  };
  // The output is removed at the start of each turn, or the file from the successful first case
  // would still exist when the refused ones are checked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)::unlink(dir.File("NEW.FOR").c_str());
    EXPECT_EQ(Run(Request(c.input)), c.status);
    EXPECT_EQ(message, c.message);
    // Output must exist after success and be absent after a refusal.
    EXPECT_EQ(host::Files().Exists(dir.File("NEW.FOR")), c.status == 0);
  }
  // The thirty records are all there.
  EXPECT_EQ(Run(Request("THIRTY.STR")), 0) << message;
  const std::string text = ReadFile(dir.File("NEW.FOR"));
  std::size_t headers = 0;
  // Each copy of the example contributes one ADDV header. Starting the next search one character
  // on keeps the same header from being found twice.
  for (std::size_t at = text.find("      SUBROUTINE ADDV"); at != std::string::npos;
       at = text.find("      SUBROUTINE ADDV", at + 1)) {
    ++headers;
  }
  EXPECT_EQ(headers, 15u);
}

// A pipe written by another thread in pieces, with a pause before each,
// and then closed: the reader meets the end only after the last piece. An
// endless producer writes until the pipe is closed under it.
struct Producer {
  // Read end, then write end. They stay at -1 if no pipe could be made, which the test checks
  // before using the name.
  int fds[2] = {-1, -1};
  std::thread writer;
  Producer(std::string bytes, std::chrono::milliseconds pause, bool endless) {
    if (::pipe(fds) != 0) return;
    // The bytes move into the thread because the constructor's parameter is gone while the writer
    // still runs. The thread also holds this, so the object must stay where it is.
    writer = std::thread([this, bytes = std::move(bytes), pause, endless] {
      bool writing = true;
      do {
        // The example's 10,872 bytes go out as 4,096, 4,096 and 2,680. With a pause of 200 ms
        // before each piece, the slow case takes at least 600 ms.
        for (std::size_t at = 0; writing && at < bytes.size(); at += 4096) {
          std::this_thread::sleep_for(pause);
          const std::size_t n = std::min<std::size_t>(4096, bytes.size() - at);
          // An error or a short write ends both loops, after which the thread closes its end and
          // the reader meets the end of the data.
          writing = ::write(fds[1], bytes.data() + at, n) == static_cast<ssize_t>(n);
        }
      } while (writing && endless);
      ::close(fds[1]);
    });
  }
  // The read end must be closed before the join: an endless writer may be blocked on a full pipe,
  // and the join would then wait forever.
  ~Producer() {
    ::close(fds[0]);  // an endless writer then fails (EPIPE) and ends
    // No thread was started if the pipe could not be made.
    if (writer.joinable()) writer.join();
  }
  // Copying would close the descriptors twice. Deleting it also rules out a move, which would
  // leave the thread with a stale pointer.
  Producer(const Producer&) = delete;
  Producer& operator=(const Producer&) = delete;
  // Names the read end as a path. It resolves because the run happens in this same process.
  std::string Name() const { return "/dev/fd/" + std::to_string(fds[0]); }
};

TEST_F(Generate, APipeIsReadToItsEndHoweverSlowlyItIsWritten) {
  // By default SIGPIPE would end the whole test program when the endless writer meets the closed
  // pipe. Ignored, it lets write fail with an error that the loop can see.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  const std::string demo = DemoStructure();
  const struct {
    const char* what;
    std::chrono::milliseconds pause;
    bool endless;
    int status;
  } cases[] = {
      {"a pipe", std::chrono::milliseconds(0), false, 0},
      {"a slow pipe", std::chrono::milliseconds(200), false, 0},
      {"an endless pipe", std::chrono::milliseconds(0), true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)::unlink(dir.File("NEW.FOR").c_str());
    // Created anew in each turn; its destructor stops and joins the writer before the next case
    // begins.
    Producer producer(demo, c.pause, c.endless);
    ASSERT_GE(producer.fds[0], 0);
    EXPECT_EQ(Run(Request(producer.Name())), c.status) << message;
    if (c.status == 0) {
      EXPECT_EQ(ReadFile(dir.File("NEW.FOR")), Golden("demo_addv.for"));
    } else {
      // An endless input has to be refused at the bound, as a run that waited for its end would
      // never return.
      EXPECT_EQ(message, producer.Name() + kTooLong);
    }
  }
  // Every writer has been joined by now, so none can still raise the signal.
  std::signal(SIGPIPE, previous);
}

TEST_F(Generate, ADashIsTheStandardInputOrOutput) {
  WriteFile(dir.File("DEMO.STR"), DemoStructure());
  // Standard input from the structure file, standard output into OUT.
  const int savedIn = ::dup(0), savedOut = ::dup(1);
  const int in = ::open(dir.File("DEMO.STR").c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(dir.File("OUT").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_TRUE(savedIn >= 0 && savedOut >= 0 && in >= 0 && out >= 0);
  // Empties the stdio buffer while descriptor 1 still leads to the real output; otherwise earlier
  // test output would land in OUT.
  std::fflush(stdout);
  ASSERT_EQ(::dup2(in, 0), 0);
  ASSERT_EQ(::dup2(out, 1), 1);
  GenerateRequest request = Request("-");
  request.outputFile = "-";
  // The result is only stored here and checked after the descriptors are back, so that a failure
  // report does not go into OUT.
  const int status = Run(request);
  // Pushes anything still buffered into OUT before descriptor 1 is switched back.
  std::fflush(stdout);
  ::dup2(savedIn, 0);
  ::dup2(savedOut, 1);
  for (int fd : {savedIn, savedOut, in, out}) ::close(fd);
  EXPECT_EQ(status, 0) << message;
  EXPECT_EQ(ReadFile(dir.File("OUT")), Golden("demo_addv.for"));
  EXPECT_EQ(Listing(), (Names{"DEMO.STR", "OUT"}));  // no file named "-"
}

TEST_F(Generate, AnAbsolutePathLongerThanThePathLimitIsRead) {
  // Longer than a single system call accepts as a path, so the run cannot simply pass the name to
  // open.
  const std::string deep = testing_support::MakeDeepTree(dir.path(), PATH_MAX + 100);
  ASSERT_FALSE(deep.empty());
  {
    // Returns to the scratch directory at the end of the block, so the run below writes NEW.FOR
    // there and not in the deep directory.
    testing_support::WorkingDirectoryGuard back;
    ASSERT_TRUE(testing_support::EnterDeepTree(dir.path(), deep));
    // Written under its short name from inside the directory, because a stream could not open the
    // full path.
    WriteFile("DEMO.STR", DemoStructure());
  }
  EXPECT_EQ(Run(Request(deep + "/DEMO.STR")), 0) << message;
  EXPECT_EQ(ReadFile(dir.File("NEW.FOR")), Golden("demo_addv.for"));
  // A missing file at such a depth must still be reported as missing and not as a path that is too
  // long.
  EXPECT_EQ(Run(Request(deep + "/MISSING.STR")), 1);
  EXPECT_EQ(message, deep + "/MISSING.STR: no such file\n");
}

}  // namespace
