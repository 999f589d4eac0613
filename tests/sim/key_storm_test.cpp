// Random keys into the whole simulation program, with timed waits running
// out now and then so that the Run screen animates: whatever is typed, the
// program neither crashes nor stops reading keys, the Define screen always
// waits whole (its bars, every figure a finite number or "none", nothing
// saved), the orbit stays finite, and Home always leaves the program within
// a few keys. After a Quit in the storm the Define screen starts again, as
// a new launch from the tutorial would, but on the orbit left behind.
//
// OT_SIM_STORM_SEEDS=FIRST:COUNT runs other seeds (e.g. 1000:100).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "sim/define_screen.h"
#include "sim/definition.h"
#include "sim/mechanics.h"
#include "sim/run_screen.h"
#include "tests/support/scratch_dir.h"
#include "ui/exit.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace key = pc::key;

namespace {

constexpr int kStormKeys = 10000;
constexpr int kMostKeysToQuit = 20;
constexpr std::string_view kDefineBar =
    " <E>dit  <P>resets  <R>un  <F>igures  <S>ave  <L>oad  <T>rack  <H>elp  <Q>uit ";

std::uint16_t K(char c) { return key::CharWord(static_cast<unsigned char>(c)); }

// The key words the storm draws from: every command letter of every bar
// (Define, Presets, Run) in both cases, the Run screen's keys and their
// second bindings, what a number is typed with, the editors' keys; then
// keypad and function keys and keys nothing acts on; and now and then any
// word at all. Run's r and R are among the rarer keys, as every key on the
// Run screen draws a whole frame.
class KeyStorm {
 public:
  explicit KeyStorm(unsigned seed) : random_(seed) {
    for (char c : std::string("ephqsgtculvjdEPHQSGTCULVJD0123456789.-e+ ")) common_.push_back(K(c));
    for (std::uint16_t w :
         {key::kHome, key::kUp, key::kDown, key::kLeft, key::kRight, key::kEnter, key::kGreyPlus, key::kGreyMinus})
      common_.push_back(w);
    for (char c : std::string("rR=_E+-*/,;xXzZ?bBfF[]<>")) rare_.push_back(K(c));
    for (std::uint16_t w :
         {key::kEnd, key::kIns, key::kDel, key::kBackSpace, key::kEsc, key::kTab, key::kCtrlX, key::kPgUp, key::kPgDn,
          key::kShiftLeft, key::kShiftRight, key::AltWord('q'), key::AltWord('r'), key::kF11, key::kF12})
      rare_.push_back(w);
    for (int n = 1; n <= 10; ++n) rare_.push_back(key::F(n));
    // The keypad with Num Lock: digits, point, divide, times, 5, Enter, =.
    for (int w : {0x5230, 0x4F31, 0x5032, 0x5133, 0x4C35, 0x4737, 0x4838, 0x4939, 0x532E, 0x352F, 0x372A, 0xE00D,
                  0x0D3D, 0x332C})
      rare_.push_back(static_cast<std::uint16_t>(w));
  }

  // Now and then a whole number is typed, from the ends of the range and
  // the edges of the orbits, and Enter.
  std::vector<std::uint16_t> Keys(int count) {
    static constexpr std::string_view kNumbers[] = {"1e308",     "-1e308", "1e-308", "4.9e-324",
                                                    "0",         "-0",     "1",      "0.9999999999",
                                                    "1.0000001", "180",    "1e200",  "-6378.137"};
    std::vector<std::uint16_t> keys;
    while (static_cast<int>(keys.size()) < count) {
      if (std::uniform_int_distribution<int>(0, 99)(random_) < 2) {
        for (std::uint16_t w : key::TextWords(kNumbers[std::uniform_int_distribution<std::size_t>(0, 11)(random_)]))
          keys.push_back(w);
        keys.push_back(key::kEnter);
      } else {
        keys.push_back(Next());
      }
    }
    return keys;
  }

 private:
  std::uint16_t Next() {
    const int kind = std::uniform_int_distribution<int>(0, 99)(random_);
    if (kind < 75) return Pick(common_);
    if (kind < 95) return Pick(rare_);
    return static_cast<std::uint16_t>(std::uniform_int_distribution<int>(0, 0xFFFF)(random_));
  }
  std::uint16_t Pick(const std::vector<std::uint16_t>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
  }
  std::mt19937 random_;
  std::vector<std::uint16_t> common_, rare_;
};

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

bool FiniteNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(v);
}

// A figure as the Define screen shows it: a finite number, or "none" where
// there is none (the apogee of an open orbit).
bool SaneFigure(const std::string& text) { return text == "none" || FiniteNumber(text); }

bool SanePeriod(const std::string& text) {
  if (text == "none (open)") return true;
  if (text.ends_with(" s")) return FiniteNumber(text.substr(0, text.size() - 2));
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ':' && c != 'd' && c != ' ') return false;
  return text.size() >= 8;
}

bool SaneState(const sim::State& s) {
  for (double c : {s.r.x, s.r.y, s.r.z, s.v.x, s.v.y, s.v.z})
    if (!std::isfinite(c)) return false;
  return sim::Norm(s.r) > 0;
}

bool SaneOrbit(const sim::Orbit& o) {
  const sim::Elements& el = o.el;
  for (double x : {el.p, el.e, el.i, el.raan, el.argp, el.nu, o.energy, o.rPerigee, o.flightPathAngle})
    if (!std::isfinite(x)) return false;
  return !std::isnan(o.a) && !std::isnan(o.rApogee) && !std::isnan(o.period) && el.p > 0 && el.e >= 0;
}

// What is wrong with the Define screen waiting at its bar; empty when
// nothing is.
std::string DefineScreenFault(const pc::Machine& m, const sim::OrbitDefinition& def) {
  std::ostringstream why;
  if (host::RowText(m, 0, 1).find(" COMMAND EXPLANATION ") == std::string::npos) why << "no explanation box; ";
  // A parabola's a is infinite, and shown so.
  const bool parabola = SaneState(def.s) && std::isinf(sim::OrbitFromState(def.s).a);
  for (int row = 6; row <= 25; ++row) {
    std::string text = host::RowText(m, 0, row);
    if (row == 8 && parabola && Trim(text.substr(26, 13)) == "inf") text.replace(26, 13, 13, ' ');
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos)
      why << "row " << row << " [" << host::RowText(m, 0, row) << "]; ";
  }
  // The fields: elements at column 27, state vectors at column 60.
  for (int row = 8; row <= 15; ++row) {
    const std::string value = Trim(host::RowText(m, 0, row, 27, 39));
    if (!SaneFigure(value) && !(row == 8 && parabola && value == "inf"))
      why << "element row " << row << " [" << value << "]; ";
  }
  for (int row = 8; row <= 13; ++row) {
    const std::string value = Trim(host::RowText(m, 0, row, 60, 76));
    if (!FiniteNumber(value)) why << "state row " << row << " [" << value << "]; ";
  }
  const std::string epoch = Trim(host::RowText(m, 0, 15, 58, 76));
  if (!sim::ParseUtc(epoch)) why << "epoch [" << epoch << "]; ";
  // The derived figures: the second page's times and rates, or the first
  // page's geometry.
  if (host::RowText(m, 0, 16).find("(2/2)") != std::string::npos) {
    for (int row = 17; row <= 20; ++row) {
      const std::string left = Trim(host::RowText(m, 0, row, 27, 39));
      const bool time = row > 17;
      if (time ? !(left == "none" || SanePeriod(left.starts_with('-') ? left.substr(1) : left)) : !SaneFigure(left))
        why << "times row " << row << " [" << left << "]; ";
      const std::string right = Trim(host::RowText(m, 0, row, 64, 76));
      if (row < 20 && !SaneFigure(right)) why << "rates row " << row << " [" << right << "]; ";
    }
    return why.str();
  }
  for (int row = 17; row <= 19; ++row) {
    const std::string left = Trim(host::RowText(m, 0, row, 27, 39));
    if (!SaneFigure(left)) why << "derived row " << row << " [" << left << "]; ";
    const std::string right = Trim(host::RowText(m, 0, row, 64, 76));
    if (row == 17 ? !SanePeriod(right) : !SaneFigure(right)) why << "derived row " << row << " [" << right << "]; ";
  }
  for (int row = 20; row <= 22; ++row) {
    std::istringstream numbers(host::RowText(m, 0, row, 30, 78));
    std::string word;
    int count = 0;
    while (numbers >> word) count += FiniteNumber(word);
    if (count != 3) why << "vector row " << row << " [" << host::RowText(m, 0, row, 30, 78) << "]; ";
  }
  if (!SaneState(def.s)) {
    why << "state not finite; ";
  } else if (!SaneOrbit(sim::OrbitFromState(def.s))) {
    why << "elements not finite; ";
  }
  if (ui::SavedRowsDepth() != 0) why << "rows still saved; ";
  return why.str();
}

// Feeds the storm and checks the Define screen at every wait of its bar,
// above all the first after each return from the Run screen. Now and then
// a timed wait runs out before the next key comes, a run of frames of the
// animation. When the storm is over it steers out of the program with Home.
class StormHost : public host::HeadlessHost {
 public:
  void Seed(unsigned seed) { random_.seed(seed); }
  const sim::OrbitDefinition* def = nullptr;

  void WaitForKey(pc::Machine& m) override {
    Look(m);
    if (KeysLeft() == 0 && !m.KeyWaiting()) Steer();
    HeadlessHost::WaitForKey(m);
  }
  bool WaitForKeyFor(pc::Machine& m, int timeout_ms) override {
    Look(m);
    if (ticks_ == 0 && std::uniform_int_distribution<int>(0, 99)(random_) < 5)
      ticks_ = std::uniform_int_distribution<int>(1, 20)(random_);
    if (ticks_ > 0 && !m.KeyWaiting()) {
      --ticks_;
      ++frames;
      Present(m);
      return false;
    }
    if (KeysLeft() == 0 && !m.KeyWaiting()) Steer();
    return HeadlessHost::WaitForKeyFor(m, timeout_ms);
  }

  int keyWaits = 0, defineBarWaits = 0, runReturns = 0, graphicsWaits = 0, frames = 0, quitKeys = 0;
  std::optional<std::string> firstFault;

 private:
  void Steer() {
    if (quitKeys++ >= kMostKeysToQuit) throw host::Interrupted("Home does not leave the program");
    Keys({key::kHome});
  }

  void Look(const pc::Machine& m) {
    ++keyWaits;
    const bool graphics = m.IsGraphicsMode();
    graphicsWaits += graphics;
    if (graphics) {
      inRun_ = true;
      return;
    }
    // The Run screen asks for a burn on the text page, and goes on after.
    if (inRun_ && host::PageText(m, 0, 1, 25).find("All Zero Burns Nothing") != std::string::npos) return;
    const bool atBar = DefineBarWaiting(m);
    if (inRun_) {
      // Back from the Run screen: the Define screen must wait at its bar.
      ++runReturns;
      inRun_ = false;
      if (!atBar) Fault(m, "after the Run screen the Define bar does not wait");
    }
    if (!atBar) return;
    ++defineBarWaits;
    if (const std::string why = DefineScreenFault(m, *def); !why.empty()) Fault(m, why);
  }

  void Fault(const pc::Machine& m, const std::string& why) {
    if (firstFault) return;
    firstFault = "at script entry " + std::to_string(keyWaits) + ": " + why + "\n" + host::PageText(m, 0, 1, 25);
  }

  // The Define bar waits with the cursor on its highlighted label on row 4.
  static bool DefineBarWaiting(const pc::Machine& m) {
    if (m.ActivePage() != 0) return false;
    const pc::CursorPos at = m.GetCursorPos(0);
    if (at.row != 3) return false;
    return host::RowText(m, 0, 4, 1, static_cast<int>(kDefineBar.size())) == kDefineBar &&
           m.AttrAt(0, 3, at.column) != m.AttrAt(0, 3, 0);
  }

  std::mt19937 random_;
  int ticks_ = 0;
  bool inRun_ = false;
};

struct SimScreens : ::testing::Test {
  pc::Machine machine{pc::Adapter::Ega};
  StormHost host;
  // The storm's <S>ave writes what it types into a folder of its own.
  testing_support::ScratchDir scratch;
  std::string cwd;
  // The program's start, with a fixed epoch so that a seed replays.
  sim::OrbitDefinition def = sim::DefaultDefinition({2026, 6, 1, 12, 0, 0});

  void SetUp() override {
    ui::Bind(machine, host);
    ui::SetHeapBudget(65520);
    ui::ClearSavedRows();
    ui::InitScreen(ui::Profile::Tutorial);
    ui::ClearWindow();
    ui::SelectRows25();
    ui::SetPaletteRegister(7, 62);
    host.def = &def;
    sim::SetRunClock([this] { return static_cast<double>(host.elapsed_ms()) / 1000; });
    char here[PATH_MAX];
    cwd = ::getcwd(here, sizeof here) != nullptr ? here : "/";
    ASSERT_EQ(::chdir(scratch.path().c_str()), 0);
  }
  void TearDown() override {
    ui::ClearSavedRows();
    sim::SetRunClock(nullptr);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
  }
};

struct SimKeyStorm : SimScreens, ::testing::WithParamInterface<unsigned> {
  void SetUp() override {
    SimScreens::SetUp();
    host.Seed(GetParam());
  }
};

TEST_P(SimKeyStorm, SurvivesRandomKeysAndHomeAlwaysLeaves) {
  host.Keys(KeyStorm(GetParam()).Keys(kStormKeys));
  int launches = 0;
  try {
    do {
      ++launches;
      sim::RunDefineScreen(def);
      ASSERT_FALSE(machine.IsGraphicsMode());
      ASSERT_EQ(ui::SavedRowsDepth(), 0u);
    } while (host.quitKeys == 0 && (host.KeysLeft() > 0 || machine.KeyWaiting()));
  } catch (const host::Interrupted& e) {
    FAIL() << e.what() << " (" << host.KeysLeft() << " script entries left, " << host.quitKeys << " Home keys)";
  } catch (const ui::ProgramExit& e) {
    FAIL() << "the program ended with code " << e.code << " (" << host.KeysLeft() << " script entries left)";
  }
  ui::RestoreScreenAtExit();
  EXPECT_FALSE(host.firstFault.has_value()) << *host.firstFault;
  // Every entry of the script was taken before the way out began.
  EXPECT_EQ(host.KeysLeft(), 0u);
  EXPECT_LE(host.quitKeys, kMostKeysToQuit);
  // The storm went everywhere: the bar, the Run screen and back, quits.
  EXPECT_GT(host.defineBarWaits, 100);
  EXPECT_GT(host.runReturns, 5);
  EXPECT_GT(host.frames, 0) << "the Run screen animated";
  EXPECT_GT(launches, 5);
  EXPECT_TRUE(SaneState(def.s));
  std::cout << "seed " << GetParam() << ": " << host.keyWaits << " waits, " << host.defineBarWaits
            << " at the Define bar, " << host.runReturns << " runs, " << host.frames << " frames, " << launches
            << " launches, " << host.bells() << " refusals, " << host.quitKeys << " keys to leave; orbit " << def.name
            << "\n";
}

std::vector<unsigned> Seeds() {
  const char* range = std::getenv("OT_SIM_STORM_SEEDS");
  if (range == nullptr) return {1u, 42u, 99991u};
  const std::string text = range;
  const auto colon = text.find(':');
  const unsigned first = static_cast<unsigned>(std::stoul(text.substr(0, colon)));
  const unsigned count = colon == std::string::npos ? 1u : static_cast<unsigned>(std::stoul(text.substr(colon + 1)));
  std::vector<unsigned> seeds;
  for (unsigned k = 0; k < count; ++k) seeds.push_back(first + k);
  return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SimKeyStorm, ::testing::ValuesIn(Seeds()));

// --- Hostile numbers typed into the Define screen ----------------------------

// A figure typed in, after some typed before it; the last is refused with a
// message and the orbit kept, or accepted with a finite orbit that shows
// the figure typed (an angle as its place on the circle). Then the orbit
// runs a while in every view, with J2, and the Define screen comes back
// whole.
struct Hostile {
  std::string name;
  std::vector<std::pair<sim::Field, std::string>> before;  // each accepted
  sim::Field field;
  std::string text;
  enum { Refused, Accepted, Either } outcome;
};
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class HostileNumbers : public SimScreens, public ::testing::WithParamInterface<Hostile> {};

double Shown(const sim::OrbitDefinition& d, sim::Field f) { return std::strtod(sim::FieldText(d, f).c_str(), nullptr); }

// The edited figure as shown, against the figure typed.
void ExpectShowsTyped(const sim::OrbitDefinition& d, sim::Field f, const std::string& text) {
  const double typed = std::strtod(text.c_str(), nullptr);
  const std::string shown = sim::FieldText(d, f);
  if (f == sim::Field::Epoch) return;
  if (f == sim::Field::Raan || f == sim::Field::Argp || f == sim::Field::TrueAnomaly) {
    if (std::abs(typed) > 1e9) return;  // no place on the circle is left in so large a number
    EXPECT_NEAR(std::remainder(Shown(d, f) - typed, 360.0), 0, 1e-3) << shown;
    return;
  }
  EXPECT_NEAR(Shown(d, f), typed, 1e-6 * std::abs(typed) + 2e-3) << shown;
}

TEST_P(HostileNumbers, AreRefusedOrGiveAFiniteOrbit) {
  const Hostile& c = GetParam();
  for (const auto& [field, text] : c.before) ASSERT_FALSE(sim::ApplyField(def, field, text)) << text;
  const sim::OrbitDefinition before = def;
  const auto why = sim::ApplyField(def, c.field, c.text);
  if (why) {
    EXPECT_NE(c.outcome, Hostile::Accepted) << *why;
    EXPECT_FALSE(why->empty());
    EXPECT_EQ(def.s.r, before.s.r);
    EXPECT_EQ(def.s.v, before.s.v);
    EXPECT_EQ(def.name, before.name);
  } else {
    EXPECT_NE(c.outcome, Hostile::Refused);
    ASSERT_TRUE(SaneState(def.s));
    EXPECT_TRUE(SaneOrbit(sim::OrbitFromState(def.s)));
    ExpectShowsTyped(def, c.field, c.text);
  }
  // Run it faster, in each view, then with J2; then back and quit.
  host.Keys({K('r')});
  host.Ticks(10);
  for (std::uint16_t k : {key::kGreyPlus, key::kGreyPlus, K('v'), K('v'), K('j'), K('s'), K(' ')}) {
    host.Keys({k});
    host.Ticks(10);
  }
  host.Keys({key::kHome, K('q')});
  try {
    sim::RunDefineScreen(def);
  } catch (const host::Interrupted& e) {
    FAIL() << e.what();
  }
  EXPECT_EQ(host.runReturns, 1);
  EXPECT_GE(host.defineBarWaits, 2);
  EXPECT_FALSE(host.firstFault.has_value()) << *host.firstFault;
}

using F = sim::Field;
constexpr auto kRefused = Hostile::Refused, kAccepted = Hostile::Accepted, kEither = Hostile::Either;

INSTANTIATE_TEST_SUITE_P(
    Table, HostileNumbers,
    ::testing::Values(
        Hostile{"a_huge", {}, F::SemiMajorAxis, "1e308", kEither},
        Hostile{"a_largest", {}, F::SemiMajorAxis, "1.7976931348623157e308", kEither},
        Hostile{"a_vast", {}, F::SemiMajorAxis, "4.4e96", kAccepted},  // a period of 1e142 s
        Hostile{"a_tiny", {}, F::SemiMajorAxis, "1e-308", kEither},
        Hostile{"a_denormal", {}, F::SemiMajorAxis, "4.9e-324", kEither},
        Hostile{"a_zero", {}, F::SemiMajorAxis, "0", kRefused},
        Hostile{"a_minus_zero", {}, F::SemiMajorAxis, "-0", kRefused},
        Hostile{"a_inside_the_earth", {}, F::SemiMajorAxis, "1", kAccepted},
        Hostile{"e_one", {}, F::Eccentricity, "1", kAccepted},
        Hostile{"a_of_a_parabola", {{F::Eccentricity, "1"}}, F::SemiMajorAxis, "7000", kRefused},
        Hostile{"e_just_above_one", {}, F::Eccentricity, "1.0000001", kAccepted},
        Hostile{"positive_a_above_one", {{F::Eccentricity, "1.0000001"}}, F::SemiMajorAxis, "7000", kRefused},
        Hostile{"negative_a_above_one", {{F::Eccentricity, "1.0000001"}}, F::SemiMajorAxis, "-7000", kAccepted},
        Hostile{"e_just_below_one", {}, F::Eccentricity, "0.9999999999", kAccepted},
        Hostile{"e_huge", {}, F::Eccentricity, "1e308", kEither},
        Hostile{"e_large", {}, F::Eccentricity, "1e200", kEither},
        Hostile{"e_tiny", {}, F::Eccentricity, "1e-308", kAccepted},
        Hostile{"e_minus_zero", {{F::Eccentricity, "0.3"}}, F::Eccentricity, "-0", kAccepted},
        Hostile{"i_180", {}, F::Inclination, "180", kAccepted},
        Hostile{"node_of_i_180", {{F::Inclination, "180"}}, F::Raan, "30", kRefused},
        Hostile{"i_above_180", {}, F::Inclination, "180.0000001", kRefused},
        Hostile{"i_minus_zero", {}, F::Inclination, "-0", kAccepted},
        Hostile{"i_tiny", {}, F::Inclination, "1e-308", kAccepted},
        Hostile{"nu_huge", {}, F::TrueAnomaly, "1e308", kAccepted},
        Hostile{"node_huge", {}, F::Raan, "-1e308", kAccepted},
        Hostile{"argp_huge", {{F::Eccentricity, "0.5"}}, F::Argp, "1e308", kAccepted},
        Hostile{"perigee_inside_the_earth", {}, F::PerigeeAltitude, "-6000", kAccepted},
        Hostile{"perigee_at_the_centre", {}, F::PerigeeAltitude, "-6378.137", kRefused},
        Hostile{"perigee_just_off_the_centre", {}, F::PerigeeAltitude, "-6378.136", kEither},
        Hostile{"perigee_altitude_huge", {}, F::PerigeeAltitude, "1e308", kRefused},
        Hostile{"apogee_altitude_huge", {}, F::ApogeeAltitude, "1e308", kEither},
        Hostile{"apogee_altitude_largest", {}, F::ApogeeAltitude, "1.7976931348623157e308", kEither},
        Hostile{"perigee_of_a_hyperbola_huge", {{F::Eccentricity, "2"}}, F::PerigeeAltitude, "1e308", kEither},
        Hostile{"r_huge", {}, F::Rx, "1e308", kEither},
        Hostile{"r_tiny", {{F::Ry, "0"}, {F::Rz, "0"}}, F::Rx, "1e-308", kEither},
        Hostile{"r_along_v", {{F::Vx, "1"}, {F::Vy, "0"}}, F::Vz, "0", kRefused},
        Hostile{"r_zero", {{F::Ry, "0"}, {F::Rz, "0"}}, F::Rx, "0", kRefused},
        Hostile{"v_huge", {}, F::Vy, "1e308", kEither},
        Hostile{"v_tiny", {{F::Vx, "0"}, {F::Vz, "0"}}, F::Vy, "1e-308", kEither},
        Hostile{"v_zero", {{F::Vx, "0"}, {F::Vz, "0"}}, F::Vy, "0", kRefused},
        Hostile{"v_nearly_along_r", {}, F::Vx, "18000000", kEither}, Hostile{"v_escaping", {}, F::Vy, "20", kAccepted},
        Hostile{"epoch_earliest", {}, F::Epoch, "1900-01-01 00:00:00", kAccepted},
        Hostile{"epoch_latest", {}, F::Epoch, "2200-12-31 23:59:59.999", kAccepted},
        Hostile{"epoch_huge_year", {}, F::Epoch, "99999999999-01-01 00:00:00", kRefused}),
    [](const ::testing::TestParamInfo<Hostile>& p) { return p.param.name; });

}  // namespace
