/*
 * Runs the whole tutorial on scripted keys and checks the text screen, cell by cell, at the point
 * where the script runs out. RunTutorial is not expected to return: it ends in ProgramExit when
 * the user leaves, or in Interrupted when a key wait finds no key left, so the length of a script
 * chooses the screen under test. The lessons and the simulation launcher are replaced by recorders
 * that need no keys. A run cannot be resumed, so a test that needs a later state starts again with
 * a new machine and host, bound before the run. RowText and the fixture's helpers count rows and
 * columns from 1, AttrAt and CharAt from 0.
 */
#include "tutor/tutorial.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/table.h"
#include "ui/boxes.h"
#include "ui/exit.h"
#include "ui/saved.h"
#include "ui/screen.h"

using testing_support::ScreenFixture;
namespace key = pc::key;

namespace {

std::vector<std::string>* g_calls = nullptr;

// Stands in for the simulation program: answers with the scripted codes and,
// when it "ran", leaves marks on rows 1-4 as a real program would.
struct FakeLauncher : host::ProgramLauncher {
  // The screen a successful run marks; not owned. A test that binds another machine and launches
  // successfully must point this at it, or the marks land on a screen nobody checks.
  pc::Machine* machine = nullptr;
  // Exit codes for the coming launches, taken from the front. Once it is empty every launch
  // succeeds, so {2, 0} fails once and then keeps succeeding.
  std::deque<int> results;
  std::vector<std::string> paths;
  int Run(const std::string& path) override {
    paths.push_back(path);
    const int code = results.empty() ? 0 : results.front();
    if (!results.empty()) results.pop_front();
    if (code == 0) {
      // Machine rows 0 to 3 are screen rows 1 to 4. Each is filled with 80 cells, so any row the
      // tutorial fails to restore shows a '#'.
      for (int r = 0; r < 4; ++r) {
        machine->SetCursorPos(0, r, 0);
        machine->WriteCharAttr(0, '#', 0x07, 80);
      }
    }
    return code;
  }
};

// Installs the recorders before each test and takes them out afterwards. The tutorial reaches them
// through global state, while the recorders themselves live in this fixture.
struct Tutorial : ScreenFixture {
  FakeLauncher launcher;
  std::vector<std::string> calls;

  void SetUp() override {
    Bind();
    ui::SetHeapBudget(65520);
    launcher.machine = &machine;
    tutor::SetSimulationLauncher(&launcher);
    g_calls = &calls;
    tutor::Screens() =
        tutor::GraphicsScreens{[](std::string_view title) { g_calls->push_back("title:" + std::string(title)); },
                               [] { g_calls->push_back("ellipse"); }, [] { g_calls->push_back("coord"); },
                               [](bool showVectors) { g_calls->push_back(showVectors ? "vectors" : "elements"); }};
  }
  void TearDown() override {
    // The launcher and the call list are destroyed with the fixture, so the pointers to them must
    // be dropped first.
    tutor::SetSimulationLauncher(nullptr);
    tutor::ResetScreens();
    g_calls = nullptr;
    // A run cut short in a key wait leaves this handler installed, and it would carry over into
    // the next test.
    ui::RemoveExitHandler(ui::RestoreScreenAtExit);
  }

  // Runs the tutorial on the script; the exit code when it ended by itself,
  // nothing when it stopped in a key wait at the end of the script.
  std::optional<int> Run(const std::vector<std::uint16_t>& keys) {
    host.Keys(keys);
    try {
      tutor::RunTutorial();
    } catch (const host::Interrupted&) {
      return std::nullopt;
    } catch (const ui::ProgramExit& e) {
      return e.code;
    }
    // A plain return is a failure, as leaving the tutorial has to go through ProgramExit.
    ADD_FAILURE() << "RunTutorial returned";
    return std::nullopt;
  }

  // The highlighted label of a bar row (blue on colour 7).
  std::string Highlighted(int row) const {
    std::string s;
    for (int c = 1; c <= 80; ++c) {
      if (Attr(c, row) == 0x71) {
        s.push_back(Char(c, row));
      } else if (!s.empty()) {
        // The label is the first unbroken stretch of lit cells. A row with none gives an empty
        // string.
        break;
      }
    }
    return s;
  }
  // Builds an expected attribute string in the form RowAttrs gives, two hex digits per cell with
  // single spaces between: Repeat("1F", 3) is "1F 1F 1F".
  std::string Repeat(const char* cell, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? " " : "") + std::string(cell);
    return s;
  }
  // Checks the attributes as well as the text, since a row of spaces reads the same in any colour.
  // Both ends of the range are included.
  void ExpectBlankBlue(int first, int last) const {
    for (int r = first; r <= last; ++r) {
      EXPECT_EQ(Row(r), std::string(80, ' ')) << "row " << r;
      EXPECT_EQ(Attrs(r), Repeat("1F", 80)) << "row " << r;
    }
  }
};

const std::uint16_t kAnyKey = key::kF1;  // extended keys close the text screens too
std::uint16_t K(char c) { return key::CharWord(static_cast<unsigned char>(c)); }

TEST_F(Tutorial, IntroductionComesBeforeThePaletteChange) {
  // An empty script stops in the introduction's own key wait. EXPECT_FALSE looks at whether the
  // optional is empty, not at the code in it, so an exit with code 0 would fail here too.
  EXPECT_FALSE(Run({}));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "title:Learn about Orbits");
  EXPECT_EQ(Row(3, 2, 75), "  This program is designed to teach the fundamental concepts of orbits and");
  EXPECT_EQ(Row(4, 2, 13), "  satellites");
  EXPECT_EQ(Row(5, 2, 76), "  orbiting bodies follow elliptical trajectories about the attracting body.");
  EXPECT_EQ(Row(13, 2, 34), "          satellite in its orbit.");
  EXPECT_EQ(Char(1, 2), ui::kBoxTopLeft);
  EXPECT_EQ(Char(80, 22), ui::kBoxBottomRight);
  EXPECT_EQ(Attr(40, 10), 0x3F);
  EXPECT_EQ(Row(25, 1, 32), "*** Hit any Key to Continue *** ");
  EXPECT_EQ(Attr(1, 25), 0x4F);
  // The main screen sets this register to 62 after the introduction has been closed.
  EXPECT_NE(machine.PaletteRegister(7), 62);
}

TEST_F(Tutorial, MainScreen) {
  EXPECT_FALSE(Run({kAnyKey}));
  EXPECT_EQ(machine.PaletteRegister(7), 62);
  EXPECT_EQ(Row(1, 30, 50), " COMMAND EXPLANATION ");
  EXPECT_EQ(Attr(30, 1), 0x71);
  EXPECT_EQ(Char(1, 1), ui::kBoxTopLeft);
  EXPECT_EQ(Char(80, 3), ui::kBoxBottomRight);
  EXPECT_NE(Row(2).find("Learn about Orbits"), std::string::npos);
  EXPECT_EQ(Row(4, 1, 43), " <L>earn  <R>un_Simulation  <H>elp  <Q>uit ");
  EXPECT_EQ(Highlighted(4), "<L>earn");
  // Column 11 is the start of the second label, which must not be lit while the first one is.
  EXPECT_EQ(Attr(11, 4), 0x1F);
  EXPECT_NE(Row(7).find("COMMAND SELECTION HELP"), std::string::npos);
  EXPECT_EQ(Attr(40, 20), 0x1F);
}

// One script and the state it should stop in. The key that closes the introduction is added by the
// test.
struct Move {
  const char* what;
  std::vector<std::uint16_t> keys;  // after the introduction
  // Screen row of the bar that is waiting: 4 for the main bar, 5 for the learn bar.
  int row;
  const char* highlighted;
  // Only a part of the explanation on row 2; it may match anywhere in the row.
  const char* summary;
  // The lessons called, in order, without the title screen that opens every run.
  std::vector<std::string> lessons;
  std::string Input() const { return testing_support::CaseFields(what, testing_support::KeyNames(keys)); }
};

// The highlight does not simply step to the right after a command. In the main bar Run_Simulation
// skips Help and lands on Quit, Help goes back to Learn, and a declined Quit moves left to Help.
// In the learn bar the four lessons do step right, the last one to Quit, while Help returns to
// Ellipse.
TEST_F(Tutorial, HighlightMovesAfterEachCommand) {
  const Move moves[] = {
      {"main: after Learn", {K('l'), K('q')}, 4, "<R>un_Simulation", "Define and Run a Graphic Deziv Simulation", {}},
      {"main: Home leaves Learn", {K('l'), key::kHome}, 4, "<R>un_Simulation", "Define and Run", {}},
      {"main: after Run_Simulation", {K('r')}, 4, "<Q>uit", "Quit and Return to DOS", {}},
      {"main: Run_Simulation with Enter", {key::kRight, key::kEnter}, 4, "<Q>uit", "Quit and Return", {}},
      {"main: after Help", {K('h'), kAnyKey}, 4, "<L>earn", "Learn about Orbits", {}},
      {"main: Help from the left wrap", {key::kLeft, key::kLeft, key::kEnter, K('z')}, 4, "<L>earn", "Learn about", {}},
      {"main: after a declined Quit", {K('q'), K('n')}, 4, "<H>elp", "Get Additional Information", {}},
      {"learn: after Ellipse", {K('l'), K('e')}, 5, "<C>oord", "Geocentric Equatorial", {"ellipse"}},
      {"learn: after Coord", {K('l'), K('c')}, 5, "<V>ectors", "Vectors used to Describe", {"coord"}},
      {"learn: after Vectors", {K('l'), K('v')}, 5, "<O>rbit_Elements", "Parameters used", {"vectors"}},
      {"learn: after Orbit_Elements", {K('l'), K('o')}, 5, "<Q>uit", "Quit This Level", {"elements"}},
      {"learn: after Help", {K('l'), K('h'), kAnyKey}, 5, "<E>llipse", "Learn about Ellipses", {}},
      {"learn: Vectors with Enter",
       {K('l'), key::kRight, key::kRight, key::kEnter},
       5,
       "<O>rbit_Elements",
       "Parameters",
       {"vectors"}},
      {"learn: each in turn",
       {K('l'), key::kEnter, key::kEnter, key::kEnter, key::kEnter},
       5,
       "<Q>uit",
       "Quit This Level",
       {"ellipse", "coord", "vectors", "elements"}},
  };
  testing_support::ForEachCase(moves, [&](const auto& m) {
    pc::Machine fresh(pc::Adapter::Ega);
    host::HeadlessHost script;
    ui::Bind(fresh, script);
    // The Run_Simulation cases launch successfully, so the marks must go to this case's screen.
    launcher.machine = &fresh;
    calls.clear();
    std::vector<std::uint16_t> keys{kAnyKey};
    keys.insert(keys.end(), m.keys.begin(), m.keys.end());
    script.Keys(keys);
    EXPECT_THROW(tutor::RunTutorial(), host::Interrupted);
    std::string lit;
    // Collects every lit cell of the row, unlike Highlighted, so a second label left lit would
    // spoil the match.
    for (int c = 1; c <= 80; ++c) {
      if (fresh.AttrAt(0, m.row - 1, c - 1) == 0x71)
        lit.push_back(static_cast<char>(fresh.CharAt(0, m.row - 1, c - 1)));
    }
    EXPECT_EQ(lit, m.highlighted);
    EXPECT_NE(host::RowText(fresh, 0, 2).find(m.summary), std::string::npos) << host::RowText(fresh, 0, 2);
    // The first call is the title screen, made at the start of each run, so it is skipped.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()), m.lessons);
    // With no key left over, the run stopped because the script was used up and each key had been
    // read.
    EXPECT_EQ(script.KeysLeft(), 0u);
  });
}

// The learn bar opens on row 5 while the main bar stays readable above it without a highlight.
// Quitting the level clears rows 5 to 25, and the command selection help does not come back.
TEST_F(Tutorial, LearnLevelOpensUnderTheMainBarAndCloses) {
  EXPECT_FALSE(Run({kAnyKey, K('l')}));
  EXPECT_EQ(Row(5, 1, 65), " <E>llipse  <C>oord  <V>ectors  <O>rbit_Elements  <H>elp  <Q>uit ");
  EXPECT_EQ(Highlighted(5), "<E>llipse");
  EXPECT_EQ(Row(4, 2, 8), "<L>earn");
  EXPECT_EQ(Highlighted(4), "");
  ExpectBlankBlue(6, 25);  // the command selection help is gone

  pc::Machine m2(pc::Adapter::Ega);
  host::HeadlessHost h2;
  ui::Bind(m2, h2);
  launcher.machine = &m2;
  h2.Keys({kAnyKey, K('l'), K('Q')});
  EXPECT_THROW(tutor::RunTutorial(), host::Interrupted);
  for (int r = 5; r <= 25; ++r) EXPECT_EQ(host::RowText(m2, 0, r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(host::RowText(m2, 0, 4, 2, 8), "<L>earn");
}

// The help box covers rows 6 to 25 and leaves the learn bar on row 5 alone. The second run closes
// it with an arrow key, which must count as any key and not move the highlight's bar.
TEST_F(Tutorial, LearnHelpAndItsEnd) {
  EXPECT_FALSE(Run({kAnyKey, K('l'), K('h')}));
  EXPECT_EQ(Row(7, 2, 73), "  You are at the tutorial level.  You got here by selecting LEARN at the");
  EXPECT_EQ(Row(20, 2, 62), "  using the keyboard arrow keys.  Make Sure NUMLOCK is OFF...");
  EXPECT_EQ(Row(22, 2, 33), "*** Hit any Key to Continue *** ");
  EXPECT_EQ(Char(1, 6), ui::kBoxTopLeft);
  EXPECT_EQ(Char(80, 25), ui::kBoxBottomRight);
  EXPECT_EQ(Attr(40, 15), 0x3F);
  EXPECT_EQ(Row(5, 2, 10), "<E>llipse");

  pc::Machine m2(pc::Adapter::Ega);
  host::HeadlessHost h2;
  ui::Bind(m2, h2);
  h2.Keys({kAnyKey, K('l'), K('h'), key::kDown});
  EXPECT_THROW(tutor::RunTutorial(), host::Interrupted);
  for (int r = 6; r <= 25; ++r) {
    EXPECT_EQ(host::RowText(m2, 0, r), std::string(80, ' ')) << "row " << r;
    // Column 1 held the box's left border, so its attribute shows that the border's colour was
    // cleared too.
    EXPECT_EQ(host::RowAttrs(m2, 0, r, 1, 1), "1F") << "row " << r;
  }
  EXPECT_EQ(host::RowText(m2, 0, 5, 2, 10), "<E>llipse");
}

TEST_F(Tutorial, HomeInTheMainBarOpensTheExitWarning) {
  EXPECT_FALSE(Run({kAnyKey, key::kHome}));
  EXPECT_EQ(Char(5, 6), ui::kBoxTopLeft);
  EXPECT_EQ(Char(75, 11), ui::kBoxBottomRight);
  const std::string warning = "***WARNING*** You Are About to EXIT the Program ***WARNING***";
  const std::size_t at = Row(7).find(warning);
  ASSERT_NE(at, std::string::npos);
  // find gives an index from 0 and Attr takes a column from 1.
  EXPECT_EQ(Attr(static_cast<int>(at) + 1, 7), 0x74);  // reverse video of white on red
  EXPECT_NE(Row(9).find("Hit any Key to Return to Program or <X> to Exit"), std::string::npos);
  EXPECT_EQ(Attr(40, 9), 0x4F);
}

// Enter, Esc and Y are among the answers because none of them may be taken as a yes: only X
// leaves.
TEST_F(Tutorial, AnyKeyButXAtTheWarningGoesBackWithHelpHighlighted) {
  const std::uint16_t answers[] = {K('n'), K('y'), key::kLeft, key::kEnter, key::kEsc, key::F(10), K('1')};
  testing_support::ForEachCase(answers, [&](const auto& answer) {
    pc::Machine fresh(pc::Adapter::Ega);
    host::HeadlessHost script;
    ui::Bind(fresh, script);
    script.Keys({kAnyKey, K('q'), answer});
    EXPECT_THROW(tutor::RunTutorial(), host::Interrupted);
    EXPECT_EQ(host::RowText(fresh, 0, 4, 29, 34), "<H>elp");
    EXPECT_EQ(host::RowAttrs(fresh, 0, 4, 29, 34), "71 71 71 71 71 71");
    // The rows under the warning are left blank, so the command selection help is not redrawn
    // after a declined exit.
    for (int r = 6; r <= 25; ++r) {
      EXPECT_EQ(host::RowText(fresh, 0, r), std::string(80, ' ')) << "row " << r;
      EXPECT_EQ(host::RowAttrs(fresh, 0, r, 40, 40), "1F") << "row " << r;
    }
    // The program is still running, so its screen must still be due for restoring at exit.
    EXPECT_TRUE(ui::ExitHandlerInstalled(ui::RestoreScreenAtExit));
  });
}

TEST_F(Tutorial, XEndsWithTheStartUpScreen) {
  for (char answer : {'x', 'X'}) {
    SCOPED_TRACE(answer);
    pc::Machine fresh(pc::Adapter::Ega);
    host::HeadlessHost script;
    ui::Bind(fresh, script);
    // Moving right first shows that Q works from another label than the one lit at the start.
    script.Keys({kAnyKey, key::kRight, K('q'), K(answer)});
    try {
      tutor::RunTutorial();
      ADD_FAILURE() << "returned";
    } catch (const ui::ProgramExit& e) {
      EXPECT_EQ(e.code, 0);
    }
    // By the time ProgramExit arrives here the handler must be off the list and the screen back in
    // its start-up state.
    EXPECT_FALSE(ui::ExitHandlerInstalled(ui::RestoreScreenAtExit));
    EXPECT_EQ(fresh.VideoMode(), 3);
    EXPECT_EQ(fresh.Rows(), 25);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(host::RowText(fresh, 0, r), std::string(80, ' ')) << "row " << r;
    // Machine row 3 is screen row 4, where the main bar stood, so this cell shows that the
    // tutorial's colours are gone as well as its text.
    EXPECT_EQ(fresh.AttrAt(0, 3, 0), ui::StartupState().startAttribute);
    EXPECT_EQ(script.KeysLeft(), 0u);
  }
}

// Code 8 has a message of its own, and the other codes tried here share one. The script ends at
// the launch, so the run stops with the message box still on the screen.
TEST_F(Tutorial, FailedLaunchShowsTheMessageForItsCode) {
  const struct {
    int code;
    std::string_view message;
    std::string Input() const { return testing_support::CaseFields(code); }
  } cases[] = {{8, tutor::kNotEnoughMemoryMessage},
               {2, tutor::kCannotRunMessage},
               {5, tutor::kCannotRunMessage},
               {11, tutor::kCannotRunMessage},
               {31, tutor::kCannotRunMessage}};
  testing_support::ForEachCase(cases, [&](const auto& c) {
    pc::Machine fresh(pc::Adapter::Ega);
    host::HeadlessHost script;
    ui::Bind(fresh, script);
    launcher.machine = &fresh;
    // Replaces the whole queue, so each case starts with exactly one code.
    launcher.results = {c.code};
    script.Keys({kAnyKey, K('r')});
    EXPECT_THROW(tutor::RunTutorial(), host::Interrupted);  // in the message box
    EXPECT_EQ(tutor::LastLaunchError(), c.code);
    const std::string row7 = host::RowText(fresh, 0, 7);
    EXPECT_NE(row7.find(c.message), std::string::npos) << row7;
    EXPECT_NE(host::RowText(fresh, 0, 6).find(" ERROR "), std::string::npos);
    EXPECT_NE(host::RowText(fresh, 0, 8).find(" Hit Any Key "), std::string::npos);
  });
  // The launcher is shared by the five cases, so it has recorded one path for each.
  EXPECT_EQ(launcher.paths, std::vector<std::string>(5, "./orbit.exe"));
}

// The fake program overwrites rows 1 to 4, so what is found there afterwards was put back by the
// tutorial.
TEST_F(Tutorial, SuccessfulLaunchRestoresRowsOneToFour) {
  EXPECT_FALSE(Run({kAnyKey, K('r')}));
  EXPECT_EQ(launcher.paths, std::vector<std::string>{"./orbit.exe"});
  EXPECT_EQ(tutor::LastLaunchError(), 0);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(Row(r).find('#'), std::string::npos) << "row " << r;
  EXPECT_EQ(Row(1, 30, 50), " COMMAND EXPLANATION ");
  EXPECT_EQ(Char(80, 3), ui::kBoxBottomRight);
  EXPECT_EQ(Row(4, 2, 42), "<L>earn  <R>un_Simulation  <H>elp  <Q>uit");
  EXPECT_EQ(Highlighted(4), "<Q>uit");  // no message box or help waited for a key
  // The launch covers only the top rows; the help below them has to stay as it was.
  EXPECT_NE(Row(7).find("COMMAND SELECTION HELP"), std::string::npos);
  EXPECT_EQ(ui::SavedRowsDepth(), 0u);
}

TEST_F(Tutorial, FailedLaunchThenMainHelpThenBack) {
  launcher.results = {2};
  // This run only closes the introduction. It never launches, so the code 2 is still queued for
  // the second run.
  EXPECT_FALSE(Run({kAnyKey}));
  const std::string rows_before = host::PageText(machine, 0, 5, 25);
  pc::Machine m2(pc::Adapter::Ega);
  host::HeadlessHost h2;
  ui::Bind(m2, h2);
  launcher.machine = &m2;
  // The first Enter closes the error box and the second one the main help, which opens by itself
  // after a failed launch.
  h2.Keys({kAnyKey, K('r'), key::kEnter, key::kEnter});
  EXPECT_THROW(tutor::RunTutorial(), host::Interrupted);
  EXPECT_EQ(host::PageText(m2, 0, 5, 25), rows_before);
  EXPECT_EQ(host::RowText(m2, 0, 4, 37, 42), "<Q>uit");
  EXPECT_EQ(host::RowAttrs(m2, 0, 4, 37, 37), "71");
  EXPECT_EQ(ui::SavedRowsDepth(), 0u);
}

// Rows 9, 10 and 12 of the main help are absolute rows 14, 15 and 17; the
// blanked width of each runs from column 12 to 68.
struct HelpColours {
  const char* what;
  // Codes for the launches in the script, in order; empty when the script makes none.
  std::deque<int> launches;
  std::vector<std::uint16_t> keys;
  const char* advice;  // attribute of the advice rows
  std::string Input() const {
    return testing_support::CaseFields(what, std::vector<int>(launches.begin(), launches.end()),
                                       testing_support::KeyNames(keys));
  }
};

// The advice rows change from 3F to 74 after a failed launch and stay so until a launch succeeds.
// In the last case the code 2 brings up the error box and the help, closed by two Enters; the
// second R then takes the 0 and waits for nothing, and H shows the help in 3F again.
TEST_F(Tutorial, MainHelpColoursFollowTheLastLaunch) {
  const HelpColours cases[] = {
      {"before any launch", {}, {K('h')}, "3F"},
      {"after a failed launch", {2}, {K('r'), key::kEnter}, "74"},
      {"on a later help", {8}, {K('r'), key::kEnter, key::kEnter, K('h')}, "74"},
      {"after a later successful launch", {2, 0}, {K('r'), key::kEnter, key::kEnter, K('r'), K('h')}, "3F"},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) {
    pc::Machine fresh(pc::Adapter::Ega);
    host::HeadlessHost script;
    ui::Bind(fresh, script);
    launcher.machine = &fresh;
    launcher.results = c.launches;
    // Without a leftover error here, the first case could not tell whether start-up resets the
    // code.
    tutor::LastLaunchError() = 5;  // start-up sets it to 0
    std::vector<std::uint16_t> keys{kAnyKey};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    script.Keys(keys);
    EXPECT_THROW(tutor::RunTutorial(), host::Interrupted);  // in the help's key wait
    // The text read starts at column 11, so index 2 puts the sentence at column 13.
    EXPECT_EQ(host::RowText(fresh, 0, 6, 11, 69).find(" This program is designed to teach and demonstrate the "), 2u);
    EXPECT_EQ(host::RowText(fresh, 0, 14, 13, 67), "  If There is Not Enough Memory to Run Deziv then Quit ");
    EXPECT_EQ(host::RowText(fresh, 0, 15, 13, 67), "        this Program and Execute Deziv from DOS        ");
    EXPECT_NE(host::RowText(fresh, 0, 17).find("Hit any Key to Continue"), std::string::npos);
    for (int row : {14, 15, 17}) {
      // Columns 12 to 68 are 57 cells.
      EXPECT_EQ(host::RowAttrs(fresh, 0, row, 12, 68), Repeat(c.advice, 57)) << "row " << row;
      // Column 11 lies just outside the coloured stretch and must keep the box's own colour.
      EXPECT_EQ(host::RowAttrs(fresh, 0, row, 11, 11), "3F") << "row " << row;
    }
    for (int row : {6, 7, 10, 12}) EXPECT_EQ(host::RowAttrs(fresh, 0, row, 12, 68), Repeat("3F", 57)) << "row " << row;
    // Counted from 0, these corners are row 5, column 10 and row 19, column 70 of the screen.
    EXPECT_EQ(fresh.CharAt(0, 4, 9), static_cast<std::uint8_t>(ui::kBoxTopLeft));
    EXPECT_EQ(fresh.CharAt(0, 18, 69), static_cast<std::uint8_t>(ui::kBoxBottomRight));
  });
}

// Compares two runs, one that never opens the help and one that opens and closes it. Rows 5 to 25
// must agree in text and attributes.
TEST_F(Tutorial, MainHelpPutsBackWhatItCovered) {
  EXPECT_FALSE(Run({kAnyKey}));
  const std::string before = host::PageText(machine, 0, 5, 25);
  std::vector<std::string> attrs_before;
  for (int r = 5; r <= 25; ++r) attrs_before.push_back(Attrs(r));
  pc::Machine m2(pc::Adapter::Ega);
  host::HeadlessHost h2;
  ui::Bind(m2, h2);
  h2.Keys({kAnyKey, K('h'), key::kPgDn});
  EXPECT_THROW(tutor::RunTutorial(), host::Interrupted);
  EXPECT_EQ(host::PageText(m2, 0, 5, 25), before);
  // The list starts with row 5, hence r - 5.
  for (int r = 5; r <= 25; ++r) EXPECT_EQ(host::RowAttrs(m2, 0, r), attrs_before[static_cast<std::size_t>(r - 5)]);
  EXPECT_EQ(ui::SavedRowsDepth(), 0u);
}

// A row takes 160 bytes, 80 cells of two bytes. The budget comes to 644 + 2403 = 3047 bytes; the
// second part adds 3 where the first adds 4, which leaves it one byte short of two such blocks
// together.
TEST_F(Tutorial, NoMemoryForTheHelpStopsTheProgram) {
  // Enough for rows 1-4 of a launch, not for rows 5-19 of the help after it.
  ui::SetHeapBudget(4 * 160 + 4 + 15 * 160 + 3);
  launcher.results = {2};
  const auto code = Run({kAnyKey, K('r'), key::kEnter, key::kEnter});
  // The program must end by itself, with code 0 and one bell, and not stop in a key wait.
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(host.bells(), 1);
  EXPECT_FALSE(ui::ExitHandlerInstalled(ui::RestoreScreenAtExit));
}

TEST_F(Tutorial, LearnBarIsBackAfterARealLesson) {
  // The real title screen and coordinate lesson: each waits for one key, and
  // the lesson puts rows 1-5 back when it returns to the text screen.
  tutor::ResetScreens();
  EXPECT_FALSE(Run({kAnyKey, kAnyKey, K('l'), K('c'), key::kEnter}));
  EXPECT_FALSE(machine.IsGraphicsMode());
  EXPECT_EQ(Row(1, 30, 50), " COMMAND EXPLANATION ");
  EXPECT_EQ(Row(4, 2, 42), "<L>earn  <R>un_Simulation  <H>elp  <Q>uit");
  EXPECT_EQ(Row(5, 2, 64), "<E>llipse  <C>oord  <V>ectors  <O>rbit_Elements  <H>elp  <Q>uit");
  EXPECT_EQ(Highlighted(5), "<V>ectors");
  EXPECT_EQ(host.KeysLeft(), 0u);
}

}  // namespace
