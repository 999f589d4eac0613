// The Define screen and the Run screen on the headless host: the rules for
// edited figures, refused numbers, presets, the run's keys and impact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/headless.h"
#include "pc/keys.h"
#include "sim/define_screen.h"
#include "sim/definition.h"
#include "sim/run_screen.h"
#include "sim/views.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/graphics_snapshot.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace {

using sim::Field;

constexpr double kDeg = std::numbers::pi / 180;

sim::OrbitDefinition Station() { return sim::DefaultDefinition({2026, 6, 1, 0, 0, 0}); }

double FieldValue(const sim::OrbitDefinition& d, Field f) { return std::stod(sim::FieldText(d, f)); }

// --- The rules for an edited figure --------------------------------------

TEST(Definition, EditedElementKeepsTheOthersAndMovesTheState) {
  sim::OrbitDefinition d = Station();
  const sim::State before = d.s;
  EXPECT_FALSE(sim::ApplyField(d, Field::Inclination, "98"));
  EXPECT_NEAR(FieldValue(d, Field::Inclination), 98, 1e-9);
  EXPECT_NEAR(FieldValue(d, Field::SemiMajorAxis), sim::kEarthRadius + 420, 1e-3);
  EXPECT_NE(before.v.z, d.s.v.z);
  EXPECT_EQ(d.name, "Your Orbit");
  // e keeps a; then the perigee altitude keeps the apogee.
  EXPECT_FALSE(sim::ApplyField(d, Field::Eccentricity, "0.1"));
  EXPECT_NEAR(FieldValue(d, Field::SemiMajorAxis), sim::kEarthRadius + 420, 1e-3);
  const double apogee = FieldValue(d, Field::ApogeeAltitude);
  EXPECT_FALSE(sim::ApplyField(d, Field::PerigeeAltitude, "300"));
  EXPECT_NEAR(FieldValue(d, Field::PerigeeAltitude), 300, 1e-6);
  EXPECT_NEAR(FieldValue(d, Field::ApogeeAltitude), apogee, 1e-3);
}

TEST(Definition, EditedStateComponentMovesTheElements) {
  sim::OrbitDefinition d = Station();
  EXPECT_FALSE(sim::ApplyField(d, Field::Vy, "5"));
  EXPECT_DOUBLE_EQ(d.s.v.y, 5);
  EXPECT_GT(FieldValue(d, Field::Eccentricity), 0.01);
}

TEST(Definition, ShownTextChangesNothing) {
  sim::OrbitDefinition d = Station();
  const sim::State before = d.s;
  for (int f = 0; f < sim::kFieldCount; ++f) {
    const auto field = static_cast<Field>(f);
    EXPECT_FALSE(sim::ApplyField(d, field, sim::FieldText(d, field)));
  }
  EXPECT_EQ(d.s.r, before.r);
  EXPECT_EQ(d.name, "Space Station");
}

TEST(Definition, RoundingShowsNoNegativeZero) {
  sim::OrbitDefinition d = Station();
  ASSERT_LT(std::abs(d.s.v.x), 1e-9);  // zero but for rounding
  EXPECT_EQ(sim::FieldText(d, Field::Vx), "0.000000");
  ASSERT_FALSE(sim::ApplyField(d, Field::Vx, "-0.0000001"));
  EXPECT_EQ(sim::FieldText(d, Field::Vx), "0.000000");
  ASSERT_FALSE(sim::ApplyField(d, Field::Vx, "-0.25"));
  EXPECT_EQ(sim::FieldText(d, Field::Vx), "-0.250000");
}

// The figures as the screens show them: no "-0", no rounding noise, no
// 360.0000, and never longer than their width.
TEST(Definition, FiguresShowNoSignNoiseOr360) {
  EXPECT_EQ(sim::FormatFigure("%.3f", -1e-10), "0.000");
  EXPECT_EQ(sim::FormatFigure("%.4f", -0.0), "0.0000");
  EXPECT_EQ(sim::FormatFigure("%12.3f", 12.5, 11), "12.500");
  const std::string huge = sim::FormatFigure("%.3f", 1.05628e118, 11);
  EXPECT_LE(huge.size(), 11u) << huge;
  EXPECT_NEAR(std::stod(huge) / 1.05628e118, 1, 1e-3);
  EXPECT_EQ(sim::FormatAngle(2 * std::numbers::pi - 1e-9), "0.0000");
  const std::string v = sim::FormatVector({-8.07794e-28, 5000, -0.0});
  EXPECT_EQ(v.find("e-28"), std::string::npos) << v;
  EXPECT_EQ(v.find("-0"), std::string::npos) << v;
  EXPECT_EQ(v.find("5000"), 16u + 15 - 4) << v;  // right-aligned in its 15 columns
  // The lessons' ellipse made a parabola and moved to nu = 170: w read
  // 360.0000.
  sim::OrbitDefinition d = Station();
  sim::ApplyPreset(d, sim::Presets()[5]);
  ASSERT_FALSE(sim::ApplyField(d, Field::Eccentricity, "1"));
  ASSERT_FALSE(sim::ApplyField(d, Field::TrueAnomaly, "170"));
  for (Field f : {Field::Raan, Field::Argp, Field::TrueAnomaly}) {
    const std::string text = sim::FieldText(d, f);
    EXPECT_LT(std::stod(text), 360) << text;
  }
  for (int f = 0; f < sim::kFieldCount; ++f) {
    const std::string text = sim::FieldText(d, static_cast<Field>(f));
    EXPECT_FALSE(text.starts_with('-') && text.find_first_of("123456789") == std::string::npos) << text;
  }
}

// Simulated time is warp x the clock's time, whatever a frame takes.
TEST(Warp, PacedByTheClock) {
  double now = 100;
  sim::Pacer pacer(now);
  double simulated = 0, real = 0;
  for (int k = 0; k < 1000; ++k) {
    const double frame = 0.05 + 0.003 * (k % 7);  // drawing takes a while
    now += frame;
    real += frame;
    simulated += pacer.Take(now, 50);
  }
  EXPECT_NEAR(simulated / (50 * real), 1, 0.01);
  // A stalled frame counts as at most a quarter second; a pause as nothing.
  now += 30;
  EXPECT_DOUBLE_EQ(pacer.Take(now, 10), 10 * sim::Pacer::kMaxFrameSeconds);
  now += 5;
  pacer.Restart(now);
  EXPECT_DOUBLE_EQ(pacer.Take(now, 10), 0);
}

struct Refusal {
  Field field;
  std::string text;
  std::string says;
};
void PrintTo(const Refusal& c, std::ostream* os) {
  *os << "field " << static_cast<int>(c.field) << " [" << c.text << "]";
}

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, KeepThePreviousValue) {
  const Refusal& c = GetParam();
  sim::OrbitDefinition d = Station();
  ASSERT_FALSE(sim::ApplyField(d, Field::Eccentricity, "0.2"));  // an ellipse with an apogee
  const sim::OrbitDefinition before = d;
  const auto why = sim::ApplyField(d, c.field, c.text);
  ASSERT_TRUE(why) << c.text;
  EXPECT_NE(why->find(c.says), std::string::npos) << *why;
  EXPECT_EQ(d.s.r, before.s.r);
  EXPECT_EQ(d.s.v, before.s.v);
  EXPECT_EQ(sim::FormatUtc(d.epoch), sim::FormatUtc(before.epoch));
}

INSTANTIATE_TEST_SUITE_P(Table, Refusals,
                         ::testing::Values(Refusal{Field::SemiMajorAxis, "abc", "Not a Number"},
                                           Refusal{Field::SemiMajorAxis, "", "Not a Number"},
                                           Refusal{Field::SemiMajorAxis, "1e999", "Not a Number"},
                                           Refusal{Field::SemiMajorAxis, "nan", "Not a Number"},
                                           Refusal{Field::SemiMajorAxis, "7000x", "Not a Number"},
                                           Refusal{Field::SemiMajorAxis, "-7000", "a Must Be Positive"},
                                           Refusal{Field::Eccentricity, "-0.5", "e Must Not Be Negative"},
                                           Refusal{Field::Inclination, "181", "Within 0 and 180"},
                                           Refusal{Field::PerigeeAltitude, "90000", "Perigee Above Apogee"},
                                           Refusal{Field::PerigeeAltitude, "-7000", "Perigee Radius Must Be Positive"},
                                           Refusal{Field::ApogeeAltitude, "-1000", "Apogee Below Perigee"},
                                           Refusal{Field::Rx, "0", ""},
                                           Refusal{Field::Epoch, "2026-02-30 00:00:00", "Not a Date"},
                                           Refusal{Field::Epoch, "tomorrow", "Not a Date"}));

TEST(Definition, EpochIsEditedAndKeepsTheOrbit) {
  sim::OrbitDefinition d = Station();
  const sim::State before = d.s;
  EXPECT_FALSE(sim::ApplyField(d, Field::Epoch, "2026-03-20T12:00"));
  EXPECT_EQ(sim::FieldText(d, Field::Epoch), "2026-03-20 12:00:00");
  EXPECT_FALSE(sim::ApplyField(d, Field::Epoch, " 2024-02-29 23:59:30 "));
  EXPECT_EQ(sim::FieldText(d, Field::Epoch), "2024-02-29 23:59:30");
  EXPECT_EQ(d.s.r, before.r);
  EXPECT_EQ(d.s.v, before.v);
}

TEST(Definition, ParallelVelocityIsRefused) {
  sim::OrbitDefinition d = Station();
  // r lies along I: v = (1, 0, 0) would be parallel to it.
  ASSERT_FALSE(sim::ApplyField(d, Field::Vx, "1"));
  ASSERT_FALSE(sim::ApplyField(d, Field::Vy, "0"));
  const auto why = sim::ApplyField(d, Field::Vz, "0");
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("parallel"), std::string::npos) << *why;
}

TEST(Definition, DegenerateAnglesAreRefusedNotSilentlyMoved) {
  sim::OrbitDefinition d = Station();  // circular, inclined
  const auto why = sim::ApplyField(d, Field::Argp, "30");
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("No Perigee"), std::string::npos);
  ASSERT_FALSE(sim::ApplyField(d, Field::Inclination, "0"));
  ASSERT_FALSE(sim::ApplyField(d, Field::Eccentricity, "0.1"));  // equatorial ellipse
  const auto node = sim::ApplyField(d, Field::Raan, "30");
  ASSERT_TRUE(node);
  EXPECT_NE(node->find("No Node"), std::string::npos);
  EXPECT_FALSE(sim::ApplyField(d, Field::Argp, "30"));  // the longitude of perigee
  EXPECT_NEAR(FieldValue(d, Field::Argp), 30, 1e-9);
}

TEST(Definition, ThroughParabolaKeepsThePerigee) {
  sim::OrbitDefinition d = Station();
  const double rp = FieldValue(d, Field::PerigeeAltitude);
  EXPECT_FALSE(sim::ApplyField(d, Field::Eccentricity, "1.5"));
  EXPECT_NEAR(FieldValue(d, Field::PerigeeAltitude), rp, 1e-6);
  EXPECT_EQ(sim::FieldText(d, Field::ApogeeAltitude), "none");
  EXPECT_LT(FieldValue(d, Field::SemiMajorAxis), 0);
  EXPECT_TRUE(sim::ApplyField(d, Field::ApogeeAltitude, "1000"));
}

// --- The screens on the headless host -------------------------------------

using Screens = sim_testing::SimScreenTest;

TEST_F(Screens, DefineScreenInTheTutorialsStyle) {
  sim::OrbitDefinition d = Station();
  host.Keys({pc::key::kHome});
  Define(d);
  EXPECT_NE(Row(1).find(" COMMAND EXPLANATION "), std::string::npos);
  EXPECT_EQ(Row(4).substr(0, 78), " <E>dit  <P>resets  <R>un  <F>igures  <S>ave  <L>oad  <T>rack  <H>elp  <Q>uit ");
  EXPECT_NE(Row(8).find("6798.137"), std::string::npos);
  EXPECT_NE(Row(12).find("51.6000"), std::string::npos);
  EXPECT_NE(Row(17).find("01:32:58"), std::string::npos);  // the period
}

TEST_F(Screens, BadNumberGivesMessageAndKeepsTheValue) {
  sim::OrbitDefinition d = Station();
  // Type a word over the number, Enter; the message waits for a key.
  host.Keys({pc::key::CharWord('e'), pc::key::kEnter});
  host.Type("seven");
  host.Keys({pc::key::kEnter, pc::key::CharWord(' '), pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  bool shown = false;
  for (const auto& shot : host.shots)
    shown = shown || shot.textRow6_9.find("Not a Number - Previous Value Kept") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_GE(host.bells(), 1);
  EXPECT_NEAR(FieldValue(d, Field::SemiMajorAxis), sim::kEarthRadius + 420, 1e-3);
  EXPECT_NE(Row(8).find("6798.137"), std::string::npos);
  EXPECT_NE(Row(7).find("Space Station"), std::string::npos);
}

TEST_F(Screens, GoodNumberChangesTheOrbit) {
  sim::OrbitDefinition d = Station();
  host.Keys({pc::key::CharWord('e'), pc::key::kDown, pc::key::kDown, pc::key::kDown, pc::key::kEnter});
  host.Type("0.25");
  host.Keys({pc::key::kGreyMinus, pc::key::kEnter, pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  EXPECT_NEAR(FieldValue(d, Field::Eccentricity), 0.25, 1e-12);
  EXPECT_NE(Row(11).find("0.2500000"), std::string::npos);
}

// Typing over a number: a character first replaces the old text, an
// arrow key first edits it, Ctrl-X gives it back.
struct Typing {
  std::string name;
  std::vector<std::uint16_t> keys;  // after Enter on the semi-major axis
  double a;
};
void PrintTo(const Typing& c, std::ostream* os) { *os << c.name; }

class TypingOverANumber : public Screens, public ::testing::WithParamInterface<Typing> {};

TEST_P(TypingOverANumber, GivesWhatTheUserMeant) {
  const Typing& c = GetParam();
  sim::OrbitDefinition d = Station();
  host.Keys({pc::key::CharWord('e'), pc::key::kEnter});
  host.Keys(c.keys);
  host.Keys({pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  EXPECT_EQ(host.KeysLeft(), 0u);
  EXPECT_NEAR(FieldValue(d, Field::SemiMajorAxis), c.a, 1e-9);
  EXPECT_EQ(host.bells(), 0);  // no refusal
  // The editor's key box is gone, and the orbit's new name stands alone.
  for (int row = 7; row <= 24; ++row) {
    EXPECT_EQ(Row(row).find("Edit Line Keys"), std::string::npos) << row;
    EXPECT_EQ(Row(row).find("Cursor"), std::string::npos) << row;
  }
  const std::string name = c.a == 6798.137 ? "Space Station" : "Your Orbit";
  EXPECT_EQ(Row(7).substr(0, 2 + name.size() + 3), "\xB3 " + name + "   ") << Row(7);
}

std::vector<std::uint16_t> Chars(std::string_view text, std::vector<std::uint16_t> then) {
  std::vector<std::uint16_t> v;
  for (char ch : text) v.push_back(pc::key::CharWord(ch));
  v.insert(v.end(), then.begin(), then.end());
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypingOverANumber,
    ::testing::Values(
        Typing{"a_character_first_replaces", Chars("7000", {pc::key::kEnter}), 7000},
        Typing{"shorter_than_the_old_text", Chars("8", {pc::key::kHome}), 8},
        Typing{"ctrl_x_gives_the_old_text_back", Chars("12", {pc::key::kCtrlX}), 6798.137},
        Typing{"nothing_left_keeps_the_old_text", Chars("5", {pc::key::kBackSpace, pc::key::kEnter}), 6798.137},
        Typing{"an_arrow_first_edits_the_old_text",
               {pc::key::kShiftRight, pc::key::kBackSpace, pc::key::CharWord('9'), pc::key::kEnter},
               6798.139},
        Typing{"ins_first_edits_the_old_text", {pc::key::kIns, pc::key::CharWord('1'), pc::key::kEnter}, 16798.137}),
    [](const ::testing::TestParamInfo<Typing>& p) { return p.param.name; });

// Numbers too long for their fields in full are shown with an exponent,
// never cut to a smaller number; the period of so wide an orbit in seconds.
TEST_F(Screens, HugeNumbersFitTheirFields) {
  sim::OrbitDefinition d = Station();
  ASSERT_FALSE(sim::ApplyField(d, Field::SemiMajorAxis, "1e15"));
  for (Field f : {Field::SemiMajorAxis, Field::ApogeeAltitude, Field::Rx}) {
    const std::string text = sim::FieldText(d, f);
    EXPECT_LE(text.size(), sim::kFieldTextWidth) << text;
    EXPECT_NEAR(std::stod(text), 1e15, 1e10) << text;
  }
  host.Keys({pc::key::CharWord('q')});
  Define(d);
  EXPECT_NE(Row(8).find("1e+15"), std::string::npos) << Row(8);
  EXPECT_NE(Row(17).find("3.14"), std::string::npos) << Row(17);  // 2 pi sqrt(a^3 / mu) = 3.14 x 10^20 s
  EXPECT_NE(Row(17).find("e+20 s"), std::string::npos) << Row(17);
}

TEST_F(Screens, PresetReplacesTheOrbit) {
  sim::OrbitDefinition d = Station();
  host.Keys({pc::key::CharWord('p'), pc::key::CharWord('g'), pc::key::CharWord('q')});
  Define(d);
  EXPECT_EQ(d.name, "Geostationary");
  EXPECT_NEAR(FieldValue(d, Field::SemiMajorAxis), 42164.17, 1e-3);
  EXPECT_NE(Row(24).find("Choose a Command Above"), std::string::npos) << Row(24);
}

TEST_F(Screens, RunAnimatesAndHomeComesBack) {
  sim::OrbitDefinition d = Station();
  host.Keys({pc::key::CharWord('r')});
  host.Ticks(30);
  for (std::uint16_t k : {pc::key::CharWord('v'), pc::key::CharWord('j'), pc::key::CharWord('+'), pc::key::kGreyPlus}) {
    host.Keys({k});
    host.Ticks(5);
  }
  host.Keys({pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  EXPECT_EQ(host.KeysLeft(), 0u);
  EXPECT_EQ(host.elapsed_ms(), 50 * sim::kFrameMs);
  EXPECT_FALSE(machine.Graphics()->IsOpen());
  EXPECT_NE(Row(4).find("<E>dit"), std::string::npos);
  EXPECT_EQ(d.name, "Space Station");
}

TEST_F(Screens, PausedRunWaitsForKeysAndStepsOneFrame) {
  sim::OrbitDefinition d = Station();
  // Three frames, then Space pauses: the keys after it come from a wait
  // without a time limit, so the ticks queued with them are passed over.
  host.Keys({pc::key::CharWord('r')});
  host.Ticks(3);
  host.Keys({pc::key::CharWord(' '), pc::key::CharWord('s')});
  host.Ticks(4);
  host.Keys({pc::key::CharWord('s'), pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  EXPECT_EQ(host.elapsed_ms(), 3 * sim::kFrameMs);
  EXPECT_EQ(host.KeysLeft(), 0u);
}

TEST_F(Screens, PerigeeInsideTheEarthEndsInImpact) {
  sim::OrbitDefinition d = Station();
  ASSERT_FALSE(sim::ApplyField(d, Field::Eccentricity, "0.2"));  // perigee far below the surface
  ASSERT_FALSE(sim::ApplyField(d, Field::TrueAnomaly, "180"));   // starting from the apogee
  ASSERT_GT(sim::Norm(d.s.r), sim::kEarthRadius + 1000);
  // Faster, then frames until the impact pauses the run; then Home, Quit.
  host.Keys({pc::key::CharWord('r'), pc::key::CharWord('+'), pc::key::CharWord('+'), pc::key::CharWord('+')});
  host.Ticks(400);
  host.Keys({pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  EXPECT_EQ(host.KeysLeft(), 0u);
  EXPECT_LT(host.elapsed_ms(), 400 * sim::kFrameMs);
  bool impact = false;
  for (const auto& shot : host.shots)
    if (shot.graphics)
      impact = impact || testing_support::TextAt(shot, 57 * 8, 18 * 14 + 3, "*** IMPACT ***", 12, false);
  EXPECT_TRUE(impact);
}

// J2 switched on at the start, a simulated day at the fastest warp, then
// pause: the status shows the node (and, for the eccentric transfer orbit,
// the perigee) moved as the J2 integration moves them, and not where two-body
// motion keeps them.
struct Drift {
  char preset;
  std::size_t index;  // in Presets()
  bool perigeeMoves;
};
void PrintTo(const Drift& c, std::ostream* os) { *os << c.preset; }

class J2Drift : public Screens, public ::testing::WithParamInterface<Drift> {};

std::string Shown(double rad) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%12.4f", sim::Wrap2Pi(rad) / kDeg);
  return buf;
}

TEST_P(J2Drift, ShowsInTheStatusAfterADay) {
  const Drift& c = GetParam();
  sim::OrbitDefinition d = Station();
  host.Keys({pc::key::CharWord('p'), pc::key::CharWord(static_cast<unsigned char>(c.preset)), pc::key::CharWord('r'),
             pc::key::CharWord('j')});
  for (int k = 0; k < 12; ++k) host.Keys({pc::key::kGreyPlus});  // up to 100,000 x
  host.Ticks(18);                                                // 18 x 5,000 s
  host.Keys({pc::key::CharWord(' '), pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  ASSERT_EQ(host.KeysLeft(), 0u);
  const testing_support::Shot* last = nullptr;
  for (const auto& shot : host.shots)
    if (shot.graphics) last = &shot;
  ASSERT_NE(last, nullptr);
  ASSERT_TRUE(testing_support::TextAt(*last, 57 * 8, 16 * 14 + 3, "Warp  100000 x", 15, true));
  ASSERT_TRUE(testing_support::TextAt(*last, 60 * 8, 3 * 14 + 3, "+1d 01:00:00", 15, true));

  const sim::State s0 = sim::StateFromElements(sim::Presets()[c.index].el);
  sim::J2Propagator j2(s0);
  const sim::Orbit withJ2 = sim::OrbitFromState(j2.At(90000));
  const sim::Orbit twoBody = sim::OrbitFromState(sim::PropagateTwoBody(s0, 90000));
  ASSERT_NE(Shown(withJ2.el.raan), Shown(twoBody.el.raan));
  EXPECT_TRUE(testing_support::TextAt(*last, 60 * 8, 10 * 14 + 3, Shown(withJ2.el.raan), 15, true))
      << Shown(withJ2.el.raan);
  if (c.perigeeMoves) {
    ASSERT_NE(Shown(withJ2.el.argp), Shown(twoBody.el.argp));
    EXPECT_TRUE(testing_support::TextAt(*last, 60 * 8, 11 * 14 + 3, Shown(withJ2.el.argp), 15, true))
        << Shown(withJ2.el.argp);
  }
}

INSTANTIATE_TEST_SUITE_P(Presets, J2Drift, ::testing::Values(Drift{'u', 4, false}, Drift{'t', 2, true}),
                         [](const ::testing::TestParamInfo<Drift>& p) { return std::string(1, p.param.preset); });

TEST(Warp, StepsAndDefaults) {
  EXPECT_EQ(sim::NextWarp(1, true), 2);
  EXPECT_EQ(sim::NextWarp(2, true), 5);
  EXPECT_EQ(sim::NextWarp(5, true), 10);
  EXPECT_EQ(sim::NextWarp(100000, true), 100000);
  EXPECT_EQ(sim::NextWarp(1, false), 1);
  EXPECT_EQ(sim::NextWarp(50, false), 20);
  const sim::OrbitDefinition d = Station();
  EXPECT_EQ(sim::DefaultWarp(d.s), 100);
}

// The Run screen against a clock on which each frame takes 60 ms, 50 ms
// of waiting and 10 of drawing: the time shown is warp x the clock's time
// (a frame-counting pace would show 200 s).
TEST_F(Screens, WarpFollowsTheClock) {
  sim::SetRunClock([&] { return 1.2 * static_cast<double>(host.elapsed_ms()) / 1000; });
  sim::OrbitDefinition d = Station();
  host.Keys({pc::key::CharWord('r')});
  host.Ticks(40);
  host.Keys({pc::key::CharWord(' '), pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  const testing_support::Shot* last = nullptr;
  for (const auto& shot : host.shots)
    if (shot.graphics) last = &shot;
  ASSERT_NE(last, nullptr);
  // Warp 100 (the station's default) over 40 frames of 60 ms: 240 s,
  // within 1 %.
  bool shown = false;
  for (int s = 238; s <= 242 && !shown; ++s) {
    char text[20];
    std::snprintf(text, sizeof text, "+0d 00:%02d:%02d", s / 60, s % 60);
    shown = testing_support::TextAt(*last, 60 * 8, 3 * 14 + 3, text, 15, true);
  }
  EXPECT_TRUE(shown);
}

// The second page of the Define screen's derived figures: the times and
// the J2 rates, each label with its value on one row.
TEST_F(Screens, FiguresShowTheSecondPage) {
  sim::OrbitDefinition d = Station();
  host.Keys({pc::key::CharWord('f'), pc::key::CharWord('q')});
  Define(d);
  EXPECT_NE(Row(16).find("TIMES AND J2 RATES (2/2)"), std::string::npos) << Row(16);
  EXPECT_NE(Row(17).find("n  Mean Motion    deg/s"), std::string::npos) << Row(17);
  EXPECT_NE(Row(19).find("Time to Perigee"), std::string::npos) << Row(19);
  EXPECT_NE(Row(19).find("01:32:"), std::string::npos) << Row(19);
  const sim::Orbit o = sim::OrbitFromState(d.s);
  char rate[20];
  std::snprintf(rate, sizeof rate, "%.6f", sim::SecularJ2Rates(o.a, o.el.e, o.el.i).raan / kDeg * 86400);
  EXPECT_NE(Row(18).find(rate), std::string::npos) << Row(18) << " " << rate;
}

// The Hohmann preset flies its two burns: after some six hours the orbit
// is the geostationary circle.
TEST_F(Screens, HohmannPresetEndsOnTheTargetCircle) {
  sim::OrbitDefinition d = Station();
  host.Keys({pc::key::CharWord('p'), pc::key::CharWord('h'), pc::key::CharWord('r')});
  for (int k = 0; k < 8; ++k) host.Keys({pc::key::kGreyPlus});  // 100 x to 10,000 x
  host.Ticks(50);                                               // 25,000 s
  host.Keys({pc::key::CharWord(' '), pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  EXPECT_EQ(d.name, "Hohmann to GEO Radius");
  ASSERT_EQ(d.burns.size(), 2u);
  const testing_support::Shot* last = nullptr;
  for (const auto& shot : host.shots)
    if (shot.graphics) last = &shot;
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(testing_support::TextAt(*last, 60 * 8, 13 * 14 + 3, "   42164.170", 15, true));
  EXPECT_TRUE(testing_support::TextAt(*last, 60 * 8, 14 * 14 + 3, "    0.000000", 15, true));
}

// A burn typed on the Run screen: B, then the three numbers in m/s.
TEST_F(Screens, BurnTypedOnTheRunScreenChangesTheOrbit) {
  sim::OrbitDefinition d = Station();
  host.Keys({pc::key::CharWord('r'), pc::key::CharWord('b')});
  host.Type("1000");
  host.Keys({pc::key::kEnter, pc::key::kEnter, pc::key::kEnter, pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  bool boxShown = false;
  for (const auto& shot : host.shots)
    boxShown =
        boxShown || (!shot.graphics && shot.textRow6_9.find("BURN: A CHANGE OF VELOCITY IN m/s") != std::string::npos);
  EXPECT_TRUE(boxShown);
  const testing_support::Shot* last = nullptr;
  for (const auto& shot : host.shots)
    if (shot.graphics) last = &shot;
  ASSERT_NE(last, nullptr);
  // 1 km/s prograde on the 7.66 km/s circle: the speed and a new a.
  const sim::State after = sim::ApplyBurn(d.s, {1, 0, 0});
  char v[20], a[20];
  std::snprintf(v, sizeof v, "%12.5f", sim::Norm(after.v));
  std::snprintf(a, sizeof a, "%12.3f", sim::OrbitFromState(after).a);
  EXPECT_TRUE(testing_support::TextAt(*last, 60 * 8, 5 * 14 + 3, v, 15, true)) << v;
  EXPECT_TRUE(testing_support::TextAt(*last, 60 * 8, 13 * 14 + 3, a, 15, true)) << a;
}

// A hyperbola of e = 10 run for three days: the status shows where
// Kepler's equation puts it (the run showed 1.2e26 km and i = 180 deg).
TEST_F(Screens, HyperbolaRunsRightForDays) {
  sim::OrbitDefinition d = Station();
  d.s = sim::StateFromElements({7000 * 11, 10, 30 * kDeg, 0, 0, 0});
  const sim::State s0 = d.s;
  host.Keys({pc::key::CharWord('r')});
  for (int k = 0; k < 9; ++k) host.Keys({pc::key::kGreyPlus});  // 100 x to 100,000 x
  host.Ticks(52);                                               // 52 x 5,000 s
  host.Keys({pc::key::CharWord(' '), pc::key::kHome, pc::key::CharWord('q')});
  Define(d);
  const testing_support::Shot* last = nullptr;
  for (const auto& shot : host.shots)
    if (shot.graphics) last = &shot;
  ASSERT_NE(last, nullptr);
  double t = 0;
  for (int k = 250000; k <= 270000 && t == 0; ++k)
    if (testing_support::TextAt(*last, 60 * 8, 3 * 14 + 3, sim::FormatElapsed(k), 15, true)) t = k;
  ASSERT_NEAR(t, 260000, 1) << "the time shown";
  // The time shown is whole seconds: r at the time itself lies within the
  // next second, some 22 km on; the figures agree to 100 km.
  const double rShownLow = sim::Norm(sim::PropagateTwoBody(s0, t).r);
  bool agrees = false;
  for (double r = rShownLow - 100; r <= rShownLow + 100 && !agrees; r += 0.001) {
    const std::string text = sim::FormatFigure("%12.3f", r, 11);
    agrees = testing_support::TextAt(*last, 60 * 8, 4 * 14 + 3, std::string(12 - text.size(), ' ') + text, 15, true);
  }
  EXPECT_TRUE(agrees) << rShownLow;
  EXPECT_TRUE(testing_support::TextAt(*last, 60 * 8, 12 * 14 + 3, "     30.0000", 15, true));  // i
}

}  // namespace
