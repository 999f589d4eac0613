// The batch mode's argument checks and output, run in the process.
#include "sim/batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/mechanics.h"
#include "tests/sim/sim_fixture.h"

namespace {

using Result = sim_testing::BatchResult;
// The arguments start at the command word, with no program name in front: a lone "orbit" is
// rejected in the table below as an unknown command.
Result RunOrbit(const std::vector<std::string>& args) { return sim_testing::RunBatchArgs(args); }

// Splits at any run of blanks, so leading, trailing or doubled blanks give no empty words and the
// word count is the count of printed figures. A CSV row has no blanks and would come back as one
// word, so the CSV tests search the raw text instead.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// One rejected command line. There is no expected status here, because each row must give the same
// one, 2.
struct BadCase {
  std::vector<std::string> args;
  std::string says;  // a part of the message
};
// GoogleTest finds this by argument-dependent lookup when it names a failing row, so it must stay
// in the namespace of BadCase. Without it the parameter would be shown as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << a << " ";
}

class BadArguments : public ::testing::TestWithParam<BadCase> {};

// A rejected command line must leave standard output empty, so that a caller reading it never
// takes part of a result for a whole one. The message goes to the error stream alone.
TEST_P(BadArguments, GiveStatusTwoAndOneLine) {
  const BadCase& c = GetParam();
  const Result r = RunOrbit(c.args);
  std::string all;
  // The whole command line goes into each failure message, since the test body is shared by all
  // rows of the table.
  for (const auto& a : c.args) all += a + " ";
  EXPECT_EQ(r.status, 2) << all;
  EXPECT_EQ(r.out, "") << all;
  // This has to stop the test, not just note a failure: on an empty message find gives npos and
  // size() - 1 wraps round to the same value, so the next check would pass with nothing printed.
  ASSERT_FALSE(r.err.empty()) << all;
  // The first newline must also be the last character, which proves one line and a closed one. For
  // "ab\n" the find gives 2 and the size is 3, so they agree; a message with two lines or with no
  // newline fails.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << all << ": " << r.err;
  EXPECT_TRUE(r.err.starts_with("orbit.exe: ")) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << all << ": " << r.err;
}

// A complete and valid state command with the tail added behind it, so a row built on it can fail
// only because of the tail. With an empty tail it is the reference command that the test of
// shortened options compares against.
std::vector<std::string> E(std::vector<std::string> tail) {
  std::vector<std::string> v = {"state",  "--a", "7000",   "--e", "0.1",  "--i", "30",
                                "--raan", "10",  "--argp", "20",  "--nu", "30"};
  v.insert(v.end(), tail.begin(), tail.end());
  return v;
}

// Each row should hold one mistake, or the message depends on which check runs first. Some rows
// rest on numbers: for e = 2 the asymptote lies where cos nu = -1/2, at 120 degrees, so nu = 150
// is never reached; 1e999 exceeds a double and counts as not finite; --dt 2e7 at --step 1 asks for
// 20 million rows, above the limit of 10,000,000. Shortened options are reported by their full
// names: --ar as --argp, --d as --dt.
INSTANTIATE_TEST_SUITE_P(
    Table, BadArguments,
    ::testing::Values(
        BadCase{{"orbit"}, "unknown command 'orbit'"}, BadCase{{"--frobnicate"}, "unknown option '--frobnicate'"},
        BadCase{{"--r", "7000,0,0", "--v", "0,7.5,0"}, "missing the command (elements, state, propagate or passes)"},
        BadCase{{"elements", "--r", "7000,0,0", "--vx", "0,7.5,0"}, "unknown option '--vx'"},
        BadCase{{"elements", "--r", "1,2,3"}, "missing option --v"},
        BadCase{{"elements", "--v", "1,2,3"}, "missing option --r"},
        BadCase{{"elements", "--r", "7000,0,0", "--v", "0,7.5,0", "--x", "1"}, "unknown option '--x'"},
        BadCase{{"elements", "--r", "7000,0", "--v", "0,7.5,0"}, "three numbers"},
        BadCase{{"elements", "--r", "7000,0,0,1", "--v", "0,7.5,0"}, "three numbers"},
        BadCase{{"elements", "--r", "7000,zero,0", "--v", "0,7.5,0"}, "not a number: 'zero'"},
        BadCase{{"elements", "--r", "7000,,0", "--v", "0,7.5,0"}, "not a number"},
        BadCase{{"elements", "--r", "7000,nan,0", "--v", "0,7.5,0"}, "not a finite number"},
        BadCase{{"elements", "--r", "7000,inf,0", "--v", "0,7.5,0"}, "not a finite number"},
        BadCase{{"elements", "--r", "1e999,0,0", "--v", "0,7.5,0"}, "not a finite number"},
        BadCase{{"elements", "--r", "0,0,0", "--v", "0,7.5,0"}, "r must not be zero"},
        BadCase{{"elements", "--r", "7000,0,0", "--v", "7.5,0,0"}, "parallel"},
        BadCase{{"elements", "--r", "7000,0,0", "--v", "0,0,0"}, "parallel"},
        BadCase{{"elements", "--r", "7000,0,0", "--v"}, "--v needs a value"},
        BadCase{{"elements", "--r", "7000,0,0", "--r", "7000,0,0", "--v", "0,7.5,0"}, "given twice"},
        BadCase{{"elements", "--r", "7000,0,0", "--v", "0,7.5,0", "--e", "0"}, "--e does not belong"},
        BadCase{{"elements", "7000,0,0"}, "unexpected argument"}, BadCase{E({"--p", "7000"}), "--a or --p, not both"},
        BadCase{{"state", "--e", "0.1", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "30"},
                "missing option --a"},
        BadCase{{"state", "--a", "7000", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "30"},
                "missing option --e"},
        BadCase{{"state", "--a", "7000", "--e", "-0.1", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "30"},
                "e must not be negative"},
        BadCase{{"state", "--a", "-7000", "--e", "0.1", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "30"},
                "a must be positive for e < 1"},
        BadCase{{"state", "--a", "0", "--e", "0.1", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "30"},
                "a must be positive for e < 1"},
        BadCase{{"state", "--a", "7000", "--e", "1.5", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "30"},
                "a must be negative for e > 1"},
        BadCase{{"state", "--a", "7000", "--e", "1", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "30"},
                "give --p"},
        BadCase{{"state", "--p", "-1", "--e", "0.1", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "30"},
                "p must be positive"},
        BadCase{{"state", "--p", "7000", "--e", "2", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "150"},
                "asymptote"},
        BadCase{E({"--dt", "5"}), "--dt does not belong"}, BadCase{E({"--j2"}), "--j2 belongs to propagate"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0"}, "missing option --dt"},
        BadCase{{"propagate", "--dt", "60"}, "missing the orbit"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--e", "0.1", "--dt", "60"}, "not both"},
        BadCase{{"propagate", "--r", "7000,0,0", "--dt", "60"}, "missing option --v"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "1h"}, "not a number: '1h'"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "60", "--step", "0"},
                "step must be positive"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "60", "--step", "-5"},
                "step must be positive"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "1e12", "--step", "1e-3"}, "too many rows"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "60", "--csv"}, "--csv needs --step"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "60", "--j2", "--j2"}, "given twice"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt=60", "--j2=yes"}, "takes no value"},
        // The Define screen's range of i, and its check that the orbit's
        // figures can be computed.
        BadCase{{"state", "--a", "7000", "--e", "0.1", "--i", "200", "--raan", "10", "--argp", "20", "--nu", "30"},
                "i must lie within 0 and 180"},
        BadCase{{"state", "--a", "7000", "--e", "0.1", "--i", "-30", "--raan", "10", "--argp", "20", "--nu", "30"},
                "i must lie within 0 and 180"},
        BadCase{{"state", "--a", "-7000", "--e", "1e300", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "0"},
                "out of range"},
        BadCase{{"propagate", "--a", "-7000", "--e", "1e300", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "0",
                 "--dt", "60"},
                "out of range"},
        BadCase{{"elements", "--r", "7000,0,0", "--v", "0,1e200,0"}, "out of range"},
        BadCase{{"elements", "--r", "4.9e-324,0,0", "--v", "0,7,0"}, "out of range"},
        BadCase{{"elements", "--r", "1e200,0,0", "--v", "0,1e200,0"}, "out of range"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "2e7", "--step", "1"}, "at most 10,000,000"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "60", "--dt", "70"}, "--dt is given twice"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "60", "--burn", "10,1,2"}, "four numbers"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "60", "--burn", "70,0,0,0"},
                "outside the run"},
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "-60", "--burn", "0,0,0,0"},
                "positive --dt"},
        BadCase{{"elements", "--r", "7000,0,0", "--v", "0,7.5,0", "--burn", "0,0,0,0"}, "--burn belongs to propagate"},
        BadCase{{"elements", "--r", "7000,0,0", "--v", "0,7.5,0", "--ar", "1"}, "--argp does not belong"},
        BadCase{{"elements", "-x", "7000,0,0"}, "unknown option '-x'"},
        BadCase{
            {"state", "--a", "7000", "--e", "0.1", "--i", "30", "--raan", "10", "--argp", "20", "--nu", "30", "--d"},
            "--dt needs a value"}));

// Matches from the start of a line and includes the " = ", so asking for "e" does not find
// "e_vec". For "a_km = 7000" it skips 4 + 3 characters and returns "7000"; a vector comes back as
// three words in one string. An absent name gives a text that shows up in a comparison and makes
// std::stod throw, so the test fails either way.
std::string Value(const std::string& out, const std::string& name) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(name + " = ")) return line.substr(name.size() + 3);
  return "<missing " + name + ">";
}

TEST(Batch, ElementsPrintsEveryFigureInOrder) {
  char v[64];
  // At the circular speed, the square root of mu / r or about 7.546 km/s here, the orbit is a
  // circle. Seventeen significant digits carry a double through text unchanged, so the program
  // reads back the very speed computed here.
  std::snprintf(v, sizeof v, "0,%.17g,0", std::sqrt(sim::kMu / 7000));
  const Result r = RunOrbit({"elements", "--r", "7000,0,0", "--v", v});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> names;
  std::istringstream in(r.out);
  // A line without " = " is kept whole, since find then gives npos, so a stray line shows up in
  // the comparison below.
  for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find(" = ")));
  // The names and their order are part of the output format: a figure added, renamed or moved
  // fails here and needs this list changed with it.
  EXPECT_EQ(names, (std::vector<std::string>{"p_km",
                                             "a_km",
                                             "e",
                                             "i_deg",
                                             "raan_deg",
                                             "argp_deg",
                                             "nu_deg",
                                             "u_deg",
                                             "true_longitude_deg",
                                             "period_s",
                                             "h_km2_s",
                                             "n_km2_s",
                                             "e_vec",
                                             "mean_motion_deg_s",
                                             "time_since_perigee_s",
                                             "time_to_perigee_s",
                                             "time_to_apogee_s",
                                             "ground_shift_deg",
                                             "raan_rate_deg_day",
                                             "argp_rate_deg_day"}));
  // A circular equatorial orbit through (7000, 0, 0): the conventions.
  EXPECT_NEAR(std::stod(Value(r.out, "a_km")), 7000, 1e-6);
  // A circular equatorial orbit has neither a node nor a perigee to measure from, so these angles
  // are set to zero by convention. They are compared as text, so "-0" or a tiny rounding remainder
  // would fail.
  EXPECT_EQ(Value(r.out, "raan_deg"), "0");
  EXPECT_EQ(Value(r.out, "argp_deg"), "0");
  EXPECT_EQ(Value(r.out, "i_deg"), "0");
  EXPECT_EQ(Split(Value(r.out, "h_km2_s")).size(), 3u);
}

TEST(Batch, ParabolaAndHyperbolaHaveInfiniteOrNegativeA) {
  // The escape speed at 7000 km, about 10.67 km/s, puts the energy at zero up to rounding. The
  // program has to treat a state that close as a parabola for the period to come out as "inf".
  const double vesc = std::sqrt(2 * sim::kMu / 7000);
  char v[64];
  std::snprintf(v, sizeof v, "0,%.17g,0", vesc);
  const Result parabola = RunOrbit({"elements", "--r", "7000,0,0", "--v", v});
  EXPECT_EQ(Value(parabola.out, "period_s"), "inf");
  // The speed squared is 144 + 1 = 145, above the escape value of about 113.9, so the energy is
  // positive and a comes out near -12,800 km.
  const Result hyperbola = RunOrbit({"elements", "--r", "7000,0,0", "--v", "0,12,1"});
  EXPECT_LT(std::stod(Value(hyperbola.out, "a_km")), 0);
  EXPECT_EQ(Value(hyperbola.out, "period_s"), "inf");
}

TEST(Batch, StateAndElementsAreInverse) {
  const Result s = RunOrbit(
      {"state", "--a", "26600", "--e", "0.74", "--i", "63.4", "--raan", "-10", "--argp", "270", "--nu", "400"});
  // The test must stop here on failure: Value would return "<missing r_km>", which splits into two
  // words, and join reads a third.
  ASSERT_EQ(s.status, 0) << s.err;
  const std::string rv = Value(s.out, "r_km"), vv = Value(s.out, "v_km_s");
  // Turns the printed form, three words with blanks between, into the comma form that --r and --v
  // take.
  auto join = [](const std::string& v) {
    auto w = Split(v);
    return w[0] + "," + w[1] + "," + w[2];
  };
  const Result el = RunOrbit({"elements", "--r", join(rv), "--v", join(vv)});
  ASSERT_EQ(el.status, 0) << el.err;
  EXPECT_NEAR(std::stod(Value(el.out, "a_km")), 26600, 1e-6);
  EXPECT_NEAR(std::stod(Value(el.out, "raan_deg")), 350, 1e-9);  // in [0, 360)
  // The 400 degrees given as nu come back as 40, since the state cannot tell whole turns apart.
  // The argument of latitude on the next line is argp + nu = 270 + 40 = 310.
  EXPECT_NEAR(std::stod(Value(el.out, "nu_deg")), 40, 1e-9);
  EXPECT_NEAR(std::stod(Value(el.out, "u_deg")), 310, 1e-9);
  // With p instead of a the same state.
  const Result p = RunOrbit({"state", "--p", std::to_string(26600 * (1 - 0.74 * 0.74)), "--e", "0.74", "--i", "63.4",
                             "--raan=-10", "--argp", "270", "--nu", "400"});
  // Here p = 26600 * (1 - 0.5476) = 12033.84. It passes through std::to_string, which keeps six
  // decimals, so the last digits of the position may differ and only the first eight characters
  // are compared. This run also covers a negative value joined to its option by "=".
  EXPECT_EQ(Split(Value(p.out, "r_km"))[0].substr(0, 8), Split(rv)[0].substr(0, 8));
}

TEST(Batch, PropagateTableHasRowsUpToAndIncludingDt) {
  const Result r = RunOrbit({"propagate", "--a", "7000", "--e", "0", "--i", "0", "--raan", "0", "--argp", "0", "--nu",
                             "0", "--dt", "250", "--step", "100"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One header and four rows. The test stops on any other count, because the lines are indexed
  // below.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "t_s x_km y_km z_km vx_km_s vy_km_s vz_km_s");
  std::vector<std::string> ts;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    // The time, three coordinates and three velocity components.
    ASSERT_EQ(Split(lines[k]).size(), 7u);
    ts.push_back(Split(lines[k])[0]);
  }
  // The end is not a multiple of the step, so the last interval is 50 s instead of 100 and the row
  // at --dt is still written. As text, this also fixes that whole seconds print without decimals.
  EXPECT_EQ(ts, (std::vector<std::string>{"0", "100", "200", "250"}));
  EXPECT_EQ(Split(lines[1])[1], "7000");
}

TEST(Batch, BackwardsCsvTable) {
  // The step stays positive for a run into the past; the sign of --dt gives the direction, so the
  // times go 0, -60, -120.
  const Result r =
      RunOrbit({"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "-120", "--step", "60", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "t_s,x_km,y_km,z_km,vx_km_s,vy_km_s,vz_km_s");
  // The newline in front and the comma behind tie the match to a whole entry in the time column,
  // so the -60 cannot be found inside another number.
  EXPECT_NE(r.out.find("\n-60,"), std::string::npos);
  EXPECT_NE(r.out.find("\n-120,"), std::string::npos);
}

TEST(Batch, PropagateAgreesWithTheLibraryAndJ2Differs) {
  const sim::State s0{{-2000, 6500, 500}, {-5.5, -1.5, 4.8}};
  const Result plain = RunOrbit({"propagate", "--r", "-2000,6500,500", "--v", "-5.5,-1.5,4.8", "--dt", "3600"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(Value(plain.out, "t_s"), "3600");
  const sim::State s = sim::PropagateTwoBody(s0, 3600);
  char x[40];
  std::snprintf(x, sizeof x, "%.15g", s.r.x);
  // Text equality over 15 digits holds because the option texts parse to the same doubles as the
  // literals in s0 and the program prints with the same precision. A change to the printed digits
  // breaks this line even when the position is right.
  EXPECT_EQ(Split(Value(plain.out, "r_km"))[0], x);
  const Result j2 = RunOrbit({"propagate", "--r", "-2000,6500,500", "--v", "-5.5,-1.5,4.8", "--dt", "3600", "--j2"});
  ASSERT_EQ(j2.status, 0);
  // Within an hour J2 must move x by more than 0.1 km, far above rounding, which shows that the
  // option reaches the propagation.
  EXPECT_GT(std::abs(std::stod(Split(Value(j2.out, "r_km"))[0]) - s.r.x), 0.1);
}

TEST(Batch, IntegratorFailureIsStatusOne) {
  // The body starts almost at rest, so it falls nearly straight to the centre and gets there after
  // about 1030 s, long before the end at 100000 s. There the pull grows without bound and the
  // integrator cannot hold its error limit. Status 1 marks a run that failed, as against 2 for
  // wrong arguments.
  const Result r = RunOrbit({"propagate", "--r", "7000,0,0", "--v", "-1e-5,1e-5,0", "--dt", "100000", "--j2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tolerance"), std::string::npos) << r.err;
}

// Times so long that the position cannot be computed: status 1, one line,
// never a position that is not one.
TEST(Batch, PositionBeyondReachIsStatusOne) {
  // A parabola and an ellipse. On the ellipse the position depends on what is left of 1e300 s
  // after whole periods, while neighbouring doubles of that size lie about 1.5e284 s apart, so
  // nothing of the phase survives.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"propagate", "--p", "7000", "--e", "1", "--i", "0", "--raan", "0",
                                              "--argp", "0", "--nu", "0", "--dt", "1e300"},
                                             {"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "1e300"}}) {
    const Result r = RunOrbit(args);
    // The fifth word tells the two runs apart in the message, so a run added to this list needs at
    // least five words.
    EXPECT_EQ(r.status, 1) << args[4] << " " << args.back() << ": " << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// Far out on a hyperbola the position is still computed, and right: it
// runs at the speed at infinity.
TEST(Batch, HyperbolaFarOutIsRight) {
  // Both directions in time, since the path is symmetric about the perigee where this run starts.
  for (const char* dt : {"1e300", "-1e300"}) {
    const Result r = RunOrbit({"propagate", "--r", "7000,0,0", "--v", "0,15,0", "--dt", dt});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto w = Split(Value(r.out, "r_km"));
    const double vInf = std::sqrt(225 - 2 * sim::kMu / 7000);
    // The speed at infinity is the root of 225 - 113.9, about 10.54 km/s, so the distance is near
    // 1e301 km. That fits in a double but its square does not, hence std::hypot, which scales
    // before it squares. The start at 7000 km is lost in rounding.
    EXPECT_NEAR(std::hypot(std::stod(w[0]), std::stod(w[1]), std::stod(w[2])) / (vInf * 1e300), 1, 1e-6);
  }
}

// As the other programs take them: an option by any start of its name
// that no other name shares; the full names that are starts of others (r, a,
// v) are those options themselves.
TEST(Batch, OptionsByAnUnambiguousStart) {
  // Here --d stands for --dt, --ste for --step and --cs for --csv, and a shortened name also takes
  // its value after "=". A new option that begins with one of these starts would make it ambiguous
  // and break this test.
  const Result table = RunOrbit({"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--d", "120", "--ste=60", "--cs"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_TRUE(table.out.starts_with("t_s,x_km,")) << table.out;
  EXPECT_NE(table.out.find("\n120,"), std::string::npos) << table.out;
  const Result full = RunOrbit(E({}));
  const Result shortened =
      RunOrbit({"state", "--a", "7000", "--e", "0.1", "--i", "30", "--ra", "10", "--ar", "20", "--n", "30"});
  ASSERT_EQ(shortened.status, 0) << shortened.err;
  // Equal output shows that each short form reached the option meant: --ra is --raan although --r
  // is an option of its own.
  EXPECT_EQ(shortened.out, full.out);
  EXPECT_EQ(RunOrbit({"--hel"}).out, RunOrbit({"--help"}).out);
  EXPECT_EQ(RunOrbit({"--vers"}).out, RunOrbit({"--version"}).out);
  EXPECT_TRUE(RunOrbit({"--help"}).out.ends_with("\nFull documentation: man orbit.exe\n"));
}

TEST(Batch, HelpAndVersion) {
  const Result h = RunOrbit({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_TRUE(h.out.starts_with("Usage: orbit.exe\n"));
  EXPECT_NE(h.out.find("--version"), std::string::npos);
  const Result v = RunOrbit({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_TRUE(v.out.starts_with("orbit.exe (orbit-tools) ")) << v.out;
  // Help wins over errors found in the same command line: "1,2" is one number short and --v is
  // absent, yet the status is 0 and nothing goes to the error stream.
  const Result late = RunOrbit({"elements", "--r", "1,2", "--help"});
  EXPECT_EQ(late.status, 0);
  EXPECT_EQ(late.out, h.out);
  EXPECT_EQ(late.err, "");
}

// The figures a student reaches for: times of the orbit and the J2 rates,
// the same with --j2 as without.
TEST(Batch, ElementsGiveTimeFiguresAndJ2Rates) {
  // The velocity is at right angles to the position and its square, 49 + 9 = 58, is a little above
  // the circular 56.9, so the body is at the perigee of a closed orbit with a near 7132 km. The
  // plane is tilted by about 23 degrees, which keeps the node defined.
  const Result r = RunOrbit({"elements", "--r", "7000,0,0", "--v", "0,7,3"});
  ASSERT_EQ(r.status, 0) << r.err;
  const sim::Orbit o = sim::OrbitFromState({{7000, 0, 0}, {0, 7, 3}});
  const sim::TimeFigures t = sim::TimeFiguresOf({{7000, 0, 0}, {0, 7, 3}});
  const double period = std::stod(Value(r.out, "period_s"));
  EXPECT_NEAR(std::stod(Value(r.out, "time_to_perigee_s")), period - std::stod(Value(r.out, "time_since_perigee_s")),
              1e-6);
  EXPECT_NEAR(std::stod(Value(r.out, "time_to_apogee_s")), t.toApogee, 1e-6);
  EXPECT_NEAR(std::stod(Value(r.out, "mean_motion_deg_s")), 360 / period, 1e-12);
  // The angle turned in one period at 7.292115e-5 rad/s, in degrees: about 25 for this period of
  // some 5995 s.
  EXPECT_NEAR(std::stod(Value(r.out, "ground_shift_deg")), period * 7.292115e-5 * 180 / std::numbers::pi, 1e-9);
  const sim::SecularRates rates = sim::SecularJ2Rates(o.a, o.el.e, o.el.i);
  // The library's rates are in radians per second; 86400 s and 180 / pi turn them into the printed
  // degrees per day.
  EXPECT_NEAR(std::stod(Value(r.out, "raan_rate_deg_day")), rates.raan * 86400 * 180 / std::numbers::pi, 1e-9);
  EXPECT_NEAR(std::stod(Value(r.out, "argp_rate_deg_day")), rates.argp * 86400 * 180 / std::numbers::pi, 1e-9);
  EXPECT_EQ(RunOrbit({"elements", "--r", "7000,0,0", "--v", "0,7,3", "--j2"}).out, r.out);
  const Result open = RunOrbit({"elements", "--r", "7000,0,0", "--v", "0,12,1"});
  // An open orbit has no secular rate, and the word "none" stands in its place, so a reader of the
  // output must not assume a number there.
  EXPECT_EQ(Value(open.out, "raan_rate_deg_day"), "none");
  EXPECT_EQ(open.out.find("nan"), std::string::npos) << open.out;
}

// A nearly radial bound orbit: a from the energy, not infinite.
TEST(Batch, NearlyRadialOrbitHasAFiniteA) {
  // With h = 7000 * 1e-11 = 7e-8, p is about 1.2e-20 km and e differs from 1 by far less than a
  // double can show, so p / (1 - e * e) would divide by zero. The energy still gives a: 1 / (2 /
  // 7000 - 49 / mu) = 6143.10 km.
  const Result r = RunOrbit({"elements", "--r", "7000,0,0", "--v", "7,1e-11,0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NEAR(std::stod(Value(r.out, "a_km")), 6143.10, 0.01);
  EXPECT_NE(Value(r.out, "period_s"), "inf");
  // Moving out from the centre: less than half a period since the perigee.
  const double since = std::stod(Value(r.out, "time_since_perigee_s"));
  EXPECT_GT(since, 0);
  EXPECT_LT(since, std::stod(Value(r.out, "period_s")) / 2);
  // The orbit is closed, yet the rate is still "none": the usual formula divides by p squared,
  // which is next to nothing here.
  EXPECT_EQ(Value(r.out, "raan_rate_deg_day"), "none");
}

// The hyperbola over 30 days: the true distance, not 5e59 km.
TEST(Batch, HyperbolaOverAMonth) {
  const Result r = RunOrbit({"propagate", "--a", "-3350", "--e", "3", "--i", "30", "--raan", "10", "--argp", "20",
                             "--nu", "0", "--dt", "2592000"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto w = Split(Value(r.out, "r_km"));
  // The expected distance is the speed at infinity, the root of mu / 3350 or about 10.91 km/s,
  // times 30 * 86400 = 2592000 s. The margin of half a percent takes up the rounding of 2.83e7 and
  // the faster stretch near the perigee.
  EXPECT_NEAR(std::hypot(std::stod(w[0]), std::stod(w[1]), std::stod(w[2])) / 2.83e7, 1, 0.005);
}

// Rows already written stay when a later one cannot be computed.
TEST(Batch, FailureKeepsTheRowsWritten) {
  const Result r =
      RunOrbit({"propagate", "--r", "7000,0,0", "--v", "-1e-5,1e-5,0", "--dt", "100000", "--step", "10", "--j2"});
  EXPECT_EQ(r.status, 1);
  // The message shows just the first 100 characters, as the table may already hold many rows when
  // the fall to the centre stops the run.
  EXPECT_TRUE(r.out.starts_with("t_s x_km")) << r.out.substr(0, 100);
  EXPECT_NE(r.out.find("\n10 "), std::string::npos);
}

// Column 0 is the time, 1 to 3 the position and 4 to 6 the velocity. It serves the table with
// blanks, not the CSV form.
std::vector<std::vector<std::string>> Rows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) rows.push_back(Split(line));
  return rows;
}

// A Hohmann transfer from the station's orbit to geostationary radius as
// two --burn options: the end is on the target circle.
TEST(Batch, HohmannTransferByTwoBurns) {
  const double r1 = sim::kEarthRadius + 420, r2 = 42164.17;
  const auto burns = sim::HohmannBurns(r1, r2);
  char b1[80], b2[80], dt[40], r[40];
  // The four numbers of --burn begin with the time, the prograde part and the normal part.
  // Seventeen digits keep the computed burns exact through the text.
  std::snprintf(b1, sizeof b1, "%.17g,%.17g,0,0", burns[0].t, burns[0].dv.prograde);
  std::snprintf(b2, sizeof b2, "%.17g,%.17g,0,0", burns[1].t, burns[1].dv.prograde);
  // An hour past the second burn, since a burn later than --dt is refused and the end should lie
  // on the final orbit.
  std::snprintf(dt, sizeof dt, "%.17g", burns[1].t + 3600);
  std::snprintf(r, sizeof r, "%.17g", r1);
  // Given out of time order: applied in time order.
  const Result end = RunOrbit({"propagate", "--a", r, "--e", "0", "--i", "0", "--raan", "0", "--argp", "0", "--nu", "0",
                               "--dt", dt, "--burn", b2, "--burn", b1});
  ASSERT_EQ(end.status, 0) << end.err;
  auto vec = [](const std::string& text) {
    const auto w = Split(text);
    return sim::Vec3{std::stod(w[0]), std::stod(w[1]), std::stod(w[2])};
  };
  const sim::Orbit o = sim::OrbitFromState({vec(Value(end.out, "r_km")), vec(Value(end.out, "v_km_s"))});
  // Both figures are needed: a alone would also fit an ellipse that merely has the right size, and
  // e near zero makes it the circle.
  EXPECT_NEAR(o.a / r2, 1, 1e-6);
  EXPECT_LT(o.el.e, 1e-6);

  // With --step: two rows at each burn's time, before and after.
  const Result table =
      RunOrbit({"propagate", "--a", r,      "--e", "0",      "--i", "0",      "--raan", "0",      "--argp", "0",
                "--nu",      "0",   "--dt", dt,    "--burn", b1,    "--burn", b2,       "--step", "3600"});
  ASSERT_EQ(table.status, 0) << table.err;
  const auto rows = Rows(table.out);
  // Guards the indexing of the first rows below.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0][0], "0");
  EXPECT_EQ(rows[1][0], "0");
  EXPECT_EQ(rows[0][1], rows[1][1]);  // the same place
  // Column 5 is vy. At nu = 0 in this plane the motion is along y, so a prograde burn changes this
  // component.
  EXPECT_NE(rows[0][5], rows[1][5]);  // a new speed
  EXPECT_EQ(rows[2][0], "3600");
  std::size_t second = 0;
  // Looks for two neighbouring rows with the same time. The pair of the first burn, at k = 1, is
  // skipped, and 0 stays if there is no other. The transfer takes about 19,060 s, so the hourly
  // rows up to 18000 come first and the later row of the second pair is at k = 8.
  for (std::size_t k = 1; k < rows.size(); ++k)
    if (rows[k][0] == rows[k - 1][0] && k > 1) second = k;
  ASSERT_GT(second, 2u);
  EXPECT_NEAR(std::stod(rows[second][0]), burns[1].t, 1e-6);
  // The row may show fewer digits than the 17 in dt, so only as many leading characters as it has
  // are compared.
  EXPECT_EQ(rows.back()[0], std::string(dt).substr(0, rows.back()[0].size()));
}

TEST(Batch, NormalBurnTurnsThePlane) {
  // The burn at time 0 lies on the edge of the run and still counts. With --dt at 1 s gravity has
  // hardly acted on vz, so the velocity read is nearly the one right after the burn.
  const Result r = RunOrbit({"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "1", "--burn", "0,0,1,0"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto w = Split(Value(r.out, "v_km_s"));
  EXPECT_NEAR(std::stod(w[2]), 1, 1e-3);  // along h = r x v, here K
}

}  // namespace
