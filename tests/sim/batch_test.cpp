// The batch mode's argument checks and output, run in the process.
#include "sim/batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/mechanics.h"

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

Result RunOrbit(std::vector<std::string> args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  Result r;
  r.status = sim::RunBatch(
      views, [&](std::string_view s) { r.out += s; }, [&](std::string_view s) { r.err += s; });
  return r;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

struct BadCase {
  std::vector<std::string> args;
  std::string says;  // a part of the message
};
void PrintTo(const BadCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << a << " ";
}

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, GiveStatusTwoAndOneLine) {
  const BadCase& c = GetParam();
  const Result r = RunOrbit(c.args);
  std::string all;
  for (const auto& a : c.args) all += a + " ";
  EXPECT_EQ(r.status, 2) << all;
  EXPECT_EQ(r.out, "") << all;
  ASSERT_FALSE(r.err.empty()) << all;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << all << ": " << r.err;
  EXPECT_TRUE(r.err.starts_with("orbit.exe: ")) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << all << ": " << r.err;
}

std::vector<std::string> E(std::vector<std::string> tail) {
  std::vector<std::string> v = {"state",  "--a", "7000",   "--e", "0.1",  "--i", "30",
                                "--raan", "10",  "--argp", "20",  "--nu", "30"};
  v.insert(v.end(), tail.begin(), tail.end());
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadArguments,
    ::testing::Values(
        BadCase{{"orbit"}, "unknown command 'orbit'"}, BadCase{{"--frobnicate"}, "unknown option '--frobnicate'"},
        BadCase{{"--r", "7000,0,0", "--v", "0,7.5,0"}, "missing the command (elements, state or propagate)"},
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
        BadCase{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt=60", "--j2=yes"}, "takes no value"}));

std::string Value(const std::string& out, const std::string& name) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(name + " = ")) return line.substr(name.size() + 3);
  return "<missing " + name + ">";
}

TEST(Batch, ElementsPrintsEveryFigureInOrder) {
  char v[64];
  std::snprintf(v, sizeof v, "0,%.17g,0", std::sqrt(sim::kMu / 7000));
  const Result r = RunOrbit({"elements", "--r", "7000,0,0", "--v", v});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> names;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find(" = ")));
  EXPECT_EQ(names, (std::vector<std::string>{"p_km", "a_km", "e", "i_deg", "raan_deg", "argp_deg", "nu_deg", "u_deg",
                                             "true_longitude_deg", "period_s", "h_km2_s", "n_km2_s", "e_vec"}));
  // A circular equatorial orbit through (7000, 0, 0): the conventions.
  EXPECT_NEAR(std::stod(Value(r.out, "a_km")), 7000, 1e-6);
  EXPECT_EQ(Value(r.out, "raan_deg"), "0");
  EXPECT_EQ(Value(r.out, "argp_deg"), "0");
  EXPECT_EQ(Value(r.out, "i_deg"), "0");
  EXPECT_EQ(Split(Value(r.out, "h_km2_s")).size(), 3u);
}

TEST(Batch, ParabolaAndHyperbolaHaveInfiniteOrNegativeA) {
  const double vesc = std::sqrt(2 * sim::kMu / 7000);
  char v[64];
  std::snprintf(v, sizeof v, "0,%.17g,0", vesc);
  const Result parabola = RunOrbit({"elements", "--r", "7000,0,0", "--v", v});
  EXPECT_EQ(Value(parabola.out, "period_s"), "inf");
  const Result hyperbola = RunOrbit({"elements", "--r", "7000,0,0", "--v", "0,12,1"});
  EXPECT_LT(std::stod(Value(hyperbola.out, "a_km")), 0);
  EXPECT_EQ(Value(hyperbola.out, "period_s"), "inf");
}

TEST(Batch, StateAndElementsAreInverse) {
  const Result s = RunOrbit(
      {"state", "--a", "26600", "--e", "0.74", "--i", "63.4", "--raan", "-10", "--argp", "270", "--nu", "400"});
  ASSERT_EQ(s.status, 0) << s.err;
  const std::string rv = Value(s.out, "r_km"), vv = Value(s.out, "v_km_s");
  auto join = [](const std::string& v) {
    auto w = Split(v);
    return w[0] + "," + w[1] + "," + w[2];
  };
  const Result el = RunOrbit({"elements", "--r", join(rv), "--v", join(vv)});
  ASSERT_EQ(el.status, 0) << el.err;
  EXPECT_NEAR(std::stod(Value(el.out, "a_km")), 26600, 1e-6);
  EXPECT_NEAR(std::stod(Value(el.out, "raan_deg")), 350, 1e-9);  // in [0, 360)
  EXPECT_NEAR(std::stod(Value(el.out, "nu_deg")), 40, 1e-9);
  EXPECT_NEAR(std::stod(Value(el.out, "u_deg")), 310, 1e-9);
  // With p instead of a the same state.
  const Result p = RunOrbit({"state", "--p", std::to_string(26600 * (1 - 0.74 * 0.74)), "--e", "0.74", "--i", "63.4",
                             "--raan=-10", "--argp", "270", "--nu", "400"});
  EXPECT_EQ(Split(Value(p.out, "r_km"))[0].substr(0, 8), Split(rv)[0].substr(0, 8));
}

TEST(Batch, PropagateTableHasRowsUpToAndIncludingDt) {
  const Result r = RunOrbit({"propagate", "--a", "7000", "--e", "0", "--i", "0", "--raan", "0", "--argp", "0", "--nu",
                             "0", "--dt", "250", "--step", "100"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "t_s x_km y_km z_km vx_km_s vy_km_s vz_km_s");
  std::vector<std::string> ts;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    ASSERT_EQ(Split(lines[k]).size(), 7u);
    ts.push_back(Split(lines[k])[0]);
  }
  EXPECT_EQ(ts, (std::vector<std::string>{"0", "100", "200", "250"}));
  EXPECT_EQ(Split(lines[1])[1], "7000");
}

TEST(Batch, BackwardsCsvTable) {
  const Result r =
      RunOrbit({"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "-120", "--step", "60", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "t_s,x_km,y_km,z_km,vx_km_s,vy_km_s,vz_km_s");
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
  EXPECT_EQ(Split(Value(plain.out, "r_km"))[0], x);
  const Result j2 = RunOrbit({"propagate", "--r", "-2000,6500,500", "--v", "-5.5,-1.5,4.8", "--dt", "3600", "--j2"});
  ASSERT_EQ(j2.status, 0);
  EXPECT_GT(std::abs(std::stod(Split(Value(j2.out, "r_km"))[0]) - s.r.x), 0.1);
}

TEST(Batch, IntegratorFailureIsStatusOne) {
  const Result r = RunOrbit({"propagate", "--r", "7000,0,0", "--v", "-1e-9,1e-9,0", "--dt", "100000", "--j2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tolerance"), std::string::npos) << r.err;
}

// Times so long that the position cannot be computed: status 1, one line,
// never a position that is not one.
TEST(Batch, PositionBeyondReachIsStatusOne) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"propagate", "--r", "7000,0,0", "--v", "0,15,0", "--dt", "1e300"},
                                             {"propagate", "--r", "7000,0,0", "--v", "0,15,0", "--dt", "-1e300"},
                                             {"propagate", "--p", "7000", "--e", "1", "--i", "0", "--raan", "0",
                                              "--argp", "0", "--nu", "0", "--dt", "1e300"},
                                             {"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--dt", "1e300"}}) {
    const Result r = RunOrbit(args);
    EXPECT_EQ(r.status, 1) << args[4] << " " << args.back() << ": " << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// As the other programs take them: an option by any start of its name
// that no other name shares; the full names that are starts of others (r, a,
// v) are those options themselves.
TEST(Batch, OptionsByAnUnambiguousStart) {
  const Result table = RunOrbit({"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--d", "120", "--ste=60", "--cs"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_TRUE(table.out.starts_with("t_s,x_km,")) << table.out;
  EXPECT_NE(table.out.find("\n120,"), std::string::npos) << table.out;
  const Result full = RunOrbit(E({}));
  const Result shortened =
      RunOrbit({"state", "--a", "7000", "--e", "0.1", "--i", "30", "--ra", "10", "--ar", "20", "--n", "30"});
  ASSERT_EQ(shortened.status, 0) << shortened.err;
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
  const Result late = RunOrbit({"elements", "--r", "1,2", "--help"});
  EXPECT_EQ(late.status, 0);
  EXPECT_EQ(late.out, h.out);
  EXPECT_EQ(late.err, "");
}

}  // namespace
