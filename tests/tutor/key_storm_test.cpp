// Random keys into the whole tutorial, with the simulation program missing:
// whatever is typed, the program neither crashes nor stops reading keys, the
// main bar never waits with screen rows still saved, and it can always be
// left through the exit warning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/headless.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "tutor/tutorial.h"
#include "ui/exit.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace key = pc::key;

namespace {

constexpr int kStormKeys = 10000;
constexpr int kMostKeysToQuit = 100;

std::uint16_t K(char c) { return key::CharWord(static_cast<unsigned char>(c)); }

// The key words the storm draws from: every command letter of every bar in
// both cases, the keys the bars and the variations act on, keys that nothing
// acts on, and now and then any word at all. x and X are left out, as they
// end the program at the exit warning and the storm would stop there.
class KeyStorm {
 public:
  explicit KeyStorm(unsigned seed) : random_(seed) {
    for (char c : std::string("lrhqecvoapLRHQECVOAP")) common_.push_back(K(c));
    for (std::uint16_t w : {key::kHome, key::kUp, key::kDown, key::kLeft, key::kRight, key::kEnter})
      common_.push_back(w);
    for (char c : std::string("bz19 +-?")) rare_.push_back(K(c));
    for (std::uint16_t w : {key::kEsc, key::kTab, key::kBackSpace, key::kPgUp, key::kPgDn, key::kEnd, key::kIns,
                            key::kDel, key::kGreyPlus, key::kGreyMinus, key::kShiftLeft, key::kShiftRight, key::F(1),
                            key::F(10), key::AltWord('q'), key::AltWord('x'), key::kCtrlX})
      rare_.push_back(w);
  }
  std::uint16_t Next() {
    const int kind = std::uniform_int_distribution<int>(0, 99)(random_);
    if (kind < 75) return Pick(common_);
    if (kind < 95) return Pick(rare_);
    for (;;) {
      const auto w = static_cast<std::uint16_t>(std::uniform_int_distribution<int>(0, 0xFFFF)(random_));
      const int scan = w >> 8, ch = w & 0xFF;
      if (scan <= 58 && (ch == 'x' || ch == 'X')) continue;
      return w;
    }
  }

 private:
  std::uint16_t Pick(const std::vector<std::uint16_t>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
  }
  std::mt19937 random_;
  std::vector<std::uint16_t> common_, rare_;
};

// Feeds the storm; at every key wait checks whether the main bar is the one
// waiting, and then that no screen rows are saved. When the storm is over it
// steers out of the program: Home until the exit warning shows, then x.
class StormHost : public host::HeadlessHost {
 public:
  void WaitForKey(pc::Machine& m) override {
    if (MainBarWaiting(m)) {
      ++mainBarWaits;
      if (ui::SavedRowsDepth() != 0 && !firstViolation) firstViolation = keysFed;
    }
    if (KeysLeft() == 0 && !m.KeyWaiting()) {
      if (quitKeys++ >= kMostKeysToQuit) throw host::Interrupted("the program does not quit");
      const bool warning =
          !m.IsGraphicsMode() && host::RowText(m, 0, 7).find("You Are About to EXIT") != std::string::npos;
      Keys({warning ? K('x') : key::kHome});
    }
    ++keysFed;
    graphicsWaits += m.IsGraphicsMode();
    HeadlessHost::WaitForKey(m);
  }

  int mainBarWaits = 0;
  int graphicsWaits = 0;
  int keysFed = 0;
  int quitKeys = 0;
  std::optional<int> firstViolation;

 private:
  // The main bar waits with the cursor on its highlighted label on row 4,
  // which shows the main bar's labels, in text mode.
  static bool MainBarWaiting(const pc::Machine& m) {
    if (m.IsGraphicsMode() || m.ActivePage() != 0) return false;
    const pc::CursorPos at = m.GetCursorPos(0);
    if (at.row != 3) return false;
    static constexpr std::array<int, 4> kColumns = {2, 11, 29, 37};
    bool onLabel = false;
    for (int c : kColumns) onLabel = onLabel || at.column + 1 == c;
    return onLabel && host::RowText(m, 0, 4, 1, 42) == " <L>earn  <R>un_Simulation  <H>elp  <Q>uit" &&
           m.AttrAt(0, 3, at.column) != m.AttrAt(0, 3, 0);
  }
};

struct TutorKeyStorm : ::testing::TestWithParam<unsigned> {
  pc::Machine machine{pc::Adapter::Ega};
  StormHost host;
  std::filesystem::path oldDirectory, emptyDirectory;

  void SetUp() override {
    // The simulation program is looked for in the current directory: an
    // empty one has none.
    oldDirectory = std::filesystem::current_path();
    emptyDirectory = std::filesystem::temp_directory_path() / ("ot-storm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(emptyDirectory);
    std::filesystem::current_path(emptyDirectory);
    ui::Bind(machine, host);
    ui::SetHeapBudget(65520);
    ui::ClearSavedRows();
    tutor::ResetScreens();
    tutor::SetSimulationLauncher(nullptr);
  }
  void TearDown() override {
    std::filesystem::current_path(oldDirectory);
    std::filesystem::remove_all(emptyDirectory);
    ui::RemoveExitHandler(ui::RestoreScreenAtExit);
    ui::ClearSavedRows();
  }
};

TEST_P(TutorKeyStorm, SurvivesRandomKeysAndStillQuitsWithX) {
  KeyStorm storm(GetParam());
  std::vector<std::uint16_t> keys;
  for (int i = 0; i < kStormKeys; ++i) keys.push_back(storm.Next());
  host.Keys(keys);
  std::optional<int> exitCode;
  try {
    tutor::RunTutorial();
  } catch (const ui::ProgramExit& e) {
    exitCode = e.code;
  }
  ASSERT_EQ(exitCode, 0) << "the program ended only through the exit warning";
  // Every storm key was read before the way out began.
  EXPECT_GE(host.keysFed, kStormKeys);
  EXPECT_GT(host.quitKeys, 0);
  EXPECT_GT(host.mainBarWaits, 10) << "the main bar was reached now and then";
  EXPECT_GT(host.graphicsWaits, 100) << "and the graphics lessons too";
  EXPECT_GT(host.suspends(), 0) << "and the launch of the simulation program";
  EXPECT_FALSE(host.firstViolation.has_value())
      << "rows still saved at the main bar after key " << *host.firstViolation;
  EXPECT_FALSE(machine.IsGraphicsMode());
  EXPECT_EQ(ui::SavedRowsDepth(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TutorKeyStorm, ::testing::Values(1u, 7u, 42u, 1234u, 99991u));

}  // namespace
