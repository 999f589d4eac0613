// SGP4/SDP4 against the model's published verification set: its element
// sets (with the start, stop and step of each case after column 69) and the
// states the reference implementation gives at those times.
#include "sim/sgp4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/tle.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string VerificationFile(const char* name) {
  const std::string dir = OT_SGP4_VERIFICATION_DIR;
  if (dir.empty()) return {};
  return ReadFile(dir + "/" + name);
}

struct Expected {
  double t;
  double r[3], v[3];
};

// The expected states of each satellite, in the file's order of cases (a
// satellite may come twice, so a list of cases rather than a map).
std::vector<std::pair<int, std::vector<Expected>>> ReadExpected(const std::string& text) {
  std::vector<std::pair<int, std::vector<Expected>>> cases;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find("xx") != std::string::npos) {
      cases.push_back({std::stoi(line), {}});
      continue;
    }
    std::istringstream fields(line);
    Expected e{};
    if (fields >> e.t >> e.r[0] >> e.r[1] >> e.r[2] >> e.v[0] >> e.v[1] >> e.v[2]) cases.back().second.push_back(e);
  }
  return cases;
}

// The times of a case, as the reference's test driver takes them: 0, then
// start to stop by step (0 not twice), and stop itself when the steps miss it.
std::vector<double> CaseTimes(const sim::ElementSet& set) {
  std::istringstream tail(set.line2.substr(69));
  double start = 0, stop = 0, step = 0;
  tail >> start >> stop >> step;
  std::vector<double> times = {0.0};
  double t = start;
  while (t <= stop) {
    if (!(t == 0.0 && start == 0.0)) times.push_back(t);
    t += step;
  }
  if (t - stop < step - 1e-6) times.push_back(stop);
  return times;
}

TEST(Sgp4, VerificationSet) {
  const std::string tle = VerificationFile("SGP4-VER.TLE");
  const std::string out = VerificationFile("tcppver.out");
  ASSERT_FALSE(tle.empty() || out.empty()) << "the verification set of python3-sgp4 was not found";
  sim::TleReadOptions relaxed;
  relaxed.checkChecksums = false;
  relaxed.allowTrailingText = true;
  const std::vector<sim::ElementSet> sets = sim::ReadElementSets(tle, relaxed);
  const auto expected = ReadExpected(out);
  ASSERT_EQ(sets.size(), expected.size());
  std::vector<int> faults;
  int compared = 0, deep = 0;
  const Expected* previous = nullptr;
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const sim::ElementSet& set = sets[k];
    ASSERT_EQ(set.catalogNumber, expected[k].first);
    const sim::Sgp4 model(set);
    deep += model.DeepSpace();
    const std::vector<double> times = CaseTimes(set);
    std::vector<Expected> rows = expected[k].second;
    ASSERT_LE(rows.size(), times.size()) << set.catalogNumber;
    // The reference's driver prints its last state again at 0 when the
    // model fails at the epoch itself: such a line is no state of this case.
    if (previous && rows.size() == 1 && std::equal(rows[0].r, rows[0].r + 3, previous->r) &&
        std::equal(rows[0].v, rows[0].v + 3, previous->v))
      rows.clear();
    if (!expected[k].second.empty()) previous = &expected[k].second.back();
    for (std::size_t j = 0; j < rows.size(); ++j) {
      ASSERT_NEAR(times[j], rows[j].t, 1e-9) << set.catalogNumber;
      const sim::Sgp4::Outcome o = model.Evaluate(times[j]);
      ASSERT_EQ(o.fault, sim::Sgp4Fault::None) << set.catalogNumber << " at " << times[j];
      ASSERT_TRUE(o.teme.has_value());
      const double got[6] = {o.teme->r.x, o.teme->r.y, o.teme->r.z, o.teme->v.x, o.teme->v.y, o.teme->v.z};
      const double want[6] = {rows[j].r[0], rows[j].r[1], rows[j].r[2], rows[j].v[0], rows[j].v[1], rows[j].v[2]};
      for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(got[c], want[c], 2e-7) << set.catalogNumber << " at " << times[j] << " min, component " << c;
      ++compared;
    }
    // Where the expected states stop early, the model must report a fault
    // at the next time, and give no state.
    if (rows.size() < times.size()) {
      const sim::Sgp4::Outcome o = model.Evaluate(times[rows.size()]);
      EXPECT_NE(o.fault, sim::Sgp4Fault::None) << set.catalogNumber << " at " << times[rows.size()];
      EXPECT_FALSE(o.teme.has_value());
      faults.push_back(static_cast<int>(o.fault));
      EXPECT_THROW(model.At(times[rows.size()]), sim::Sgp4Error);
    }
  }
  // The faults the reference reports, in the order of the cases.
  EXPECT_EQ(faults, (std::vector<int>{1, 1, 6, 6, 4, 3, 6}));
  EXPECT_GT(compared, 500);
  EXPECT_GT(deep, 10);
}

TEST(Sgp4, VerificationSetKeepsItsWrongChecksumsRefused) {
  const std::string tle = VerificationFile("SGP4-VER.TLE");
  ASSERT_FALSE(tle.empty()) << "the verification set of python3-sgp4 was not found";
  sim::TleReadOptions trailing;
  trailing.allowTrailingText = true;
  try {
    sim::ReadElementSets(tle, trailing);
    FAIL() << "a wrong checksum was taken";
  } catch (const sim::TleFormatError& e) {
    EXPECT_EQ(e.column(), 69);
    // Case 33333's first line.
    const std::size_t at = tle.find("1 33333U");
    ASSERT_NE(at, std::string::npos);
    int line = 1;
    for (std::size_t k = 0; k < at; ++k) line += tle[k] == '\n';
    EXPECT_EQ(e.line(), line);
    EXPECT_NE(std::string(e.what()).find("checksum"), std::string::npos) << e.what();
  }
}

TEST(Sgp4, FaultIsAnErrorNeverAState) {
  // A low orbit with heavy drag decays within days.
  const std::string text =
      "1 99999U 24001A   24001.00000000  .00000000  00000-0  50000-1 0    09\n"
      "2 99999  51.6000 100.0000 0005000  90.0000 270.0000 16.20000000    04\n";
  sim::TleReadOptions relaxed;
  relaxed.checkChecksums = false;
  const sim::Sgp4 model(sim::ReadElementSets(text, relaxed).at(0));
  EXPECT_EQ(model.Evaluate(0).fault, sim::Sgp4Fault::None);
  double t = 0;
  sim::Sgp4::Outcome o;
  for (; t < 30 * 1440; t += 10) {
    o = model.Evaluate(t);
    if (o.fault != sim::Sgp4Fault::None) break;
  }
  ASSERT_NE(o.fault, sim::Sgp4Fault::None) << "no fault within 30 days";
  EXPECT_FALSE(o.teme.has_value());
  try {
    model.At(t);
    FAIL();
  } catch (const sim::Sgp4Error& e) {
    EXPECT_EQ(e.fault(), o.fault);
    EXPECT_NE(std::string(e.what()).find("SGP4"), std::string::npos);
  }
}

}  // namespace

namespace {

// The resonance's steps are kept as they are met: the states must not
// depend on the order of the calls, and a time far out must end.
TEST(Sgp4, ResonanceStepsDoNotDependOnTheOrderOfCalls) {
  // A geostationary satellite (one-day resonance) and a Molniya (half-day).
  const std::string text =
      "1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190\n"
      "2 28626   0.0019 286.9433 0000004  13.7918  55.6504  1.00270176  4891\n"
      "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813\n"
      "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656\n";
  sim::TleReadOptions relaxed;
  relaxed.checkChecksums = false;
  for (const sim::ElementSet& set : sim::ReadElementSets(text, relaxed)) {
    const double times[] = {50000.5, -3000.25, 719.9, 720.0, 1440.0, 12345.0, -720.0, 0.0};
    const sim::Sgp4 forward(set);
    std::vector<sim::State> first;
    for (double t : times) first.push_back(forward.At(t));
    const sim::Sgp4 fresh(set);
    for (int k = 7; k >= 0; --k) {
      const sim::State s = sim::Sgp4(set).At(times[k]);
      const sim::State again = fresh.At(times[k]);
      EXPECT_EQ(s.r, first[static_cast<std::size_t>(k)].r) << set.catalogNumber << " at " << times[k];
      EXPECT_EQ(again.r, first[static_cast<std::size_t>(k)].r) << set.catalogNumber << " at " << times[k];
      EXPECT_EQ(again.v, first[static_cast<std::size_t>(k)].v) << set.catalogNumber << " at " << times[k];
    }
    EXPECT_EQ(forward.Evaluate(2e9).fault, sim::Sgp4Fault::OutOfReach);
  }
}

}  // namespace
