// The Define screen's <T>rack bar and what the Run screen makes of it: a
// file of element sets loaded, a satellite chosen and flown by SGP4 from
// the present time, the station edited, refusals that change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

#include "host/png.h"
#include "pc/keys.h"
#include "sim/orbit_file.h"
#include "sim/sgp4.h"
#include "sim/sun.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace key = pc::key;
constexpr double kDeg = std::numbers::pi / 180;
const std::string kSets = std::string(OT_TEST_DATA) + "/sim/sets.tle";
const sim::UtcTime kPresent{2026, 12, 20, 12, 0, 0};

struct Track : sim_testing::SimScreenTest {
  sim::OrbitDefinition d = sim::DefaultDefinition(kPresent);
  void SetUp() override {
    SimScreenTest::SetUp();
    sim::SetPresentClock([] { return kPresent; });
  }
  void TearDown() override {
    sim::SetPresentClock(nullptr);
    SimScreenTest::TearDown();
  }
  // <T>rack <L>oad, the list's first line (type a name), the path typed.
  void LoadSets(const std::string& path) {
    host.Keys({key::CharWord('t'), key::CharWord('l'), key::kUp, key::kEnter});
    host.Type(path);
    host.Keys({key::kEnter});
  }
  bool Shown(std::string_view text) const {
    for (const auto& shot : host.shots)
      if (shot.textRow6_9.find(text) != std::string::npos) return true;
    return false;
  }
  const testing_support::Shot* LastGraphics() const {
    const testing_support::Shot* last = nullptr;
    for (const auto& shot : host.shots)
      if (shot.graphics) last = &shot;
    return last;
  }
};

TEST_F(Track, ChosenSatelliteFliesFromNowBySgp4) {
  LoadSets(kSets);
  host.Keys({key::kEnter});  // the first satellite of the list
  // The second page of figures, then the set's own mean elements.
  host.Keys({key::CharWord('f'), key::CharWord('f'), key::CharWord('q')});
  Define(d);
  ASSERT_TRUE(d.set.has_value());
  EXPECT_EQ(d.set->catalogNumber, 25544);
  EXPECT_EQ(d.name, "ISS (TEST)");
  EXPECT_EQ(d.setFile, kSets);
  EXPECT_EQ(sim::FormatUtc(d.epoch), "2026-12-20 12:00:00");
  // The state is the model's at the present time, 4 days after the epoch.
  const sim::State model = sim::Sgp4(*d.set).At(4 * 1440);
  EXPECT_NEAR(sim::Norm(d.s.r - model.r), 0, 1e-6);
  EXPECT_NEAR(sim::Norm(d.s.v - model.v), 0, 1e-9);
  // Osculating elements in the fields; the mean ones on the third page.
  EXPECT_NE(Row(7).find("ISS (TEST)"), std::string::npos);
  EXPECT_NE(Row(7).find("By SGP4: Set 25544 of sets.tle"), std::string::npos) << Row(7);
  EXPECT_NE(Row(16).find("ELEMENT SET: MEAN ELEMENTS AT ITS EPOCH (3/3)"), std::string::npos) << Row(16);
  EXPECT_NE(Row(20).find("15.50000000"), std::string::npos) << Row(20);
  EXPECT_NE(Row(17).find("25544"), std::string::npos);
  EXPECT_NE(Row(19).find("4.000"), std::string::npos) << Row(19);
  const sim::Orbit o = sim::OrbitFromState(d.s);
  EXPECT_NEAR(o.el.i / kDeg, 51.64, 0.1);
  EXPECT_NE(Row(12).find(sim::FormatFigure("%.4f", o.el.i / kDeg)), std::string::npos);
  EXPECT_FALSE(Shown("Days Old"));
}

TEST_F(Track, OldSetGetsAWarningAndStillFlies) {
  LoadSets(kSets);
  host.Keys({key::kDown, key::kDown, key::kEnter, key::CharWord(' '), key::CharWord('q')});  // Vanguard 1, 2000
  Define(d);
  EXPECT_TRUE(Shown("This Set Is 9672 Days Old")) << host.shots.back().textRow6_9;
  ASSERT_TRUE(d.set.has_value());
  EXPECT_EQ(d.set->catalogNumber, 5);
  EXPECT_EQ(d.name, "VANGUARD 1");
}

struct BadSetFile {
  std::string name, text, says;
};
void PrintTo(const BadSetFile& c, std::ostream* os) { *os << c.name; }

class BadSets : public Track, public ::testing::WithParamInterface<BadSetFile> {};

TEST_P(BadSets, NameTheLineAndColumnAndChangeNothing) {
  testing_support::ScratchDir dir;
  const std::string path = dir.File("bad.tle");
  std::ofstream(path, std::ios::binary) << GetParam().text;
  const sim::OrbitDefinition before = d;
  LoadSets(path);
  host.Keys({key::CharWord(' '), key::CharWord('q')});
  Define(d);
  std::string all;
  for (const auto& shot : host.shots) all += shot.textRow6_9;
  EXPECT_TRUE(Shown(GetParam().says)) << all;
  EXPECT_GE(host.bells(), 1);
  EXPECT_FALSE(d.set.has_value());
  EXPECT_EQ(d.s.r, before.s.r);
  EXPECT_EQ(d.name, before.name);
}

const std::string kIss1 = "1 25544U 98067A   26350.50000000  .00000000  00000-0  00000-0 0  9991";
const std::string kIss2 = "2 25544  51.6400 200.0000 0005000  90.0000 270.0000 15.50000000 10005";

INSTANTIATE_TEST_SUITE_P(Table, BadSets,
                         ::testing::Values(BadSetFile{"checksum", "ISS\n" + kIss1 + "\n" + kIss2.substr(0, 68) + "4\n",
                                                      "bad.tle: Line 3, Column 69"},
                                           BadSetFile{"letter_in_inclination",
                                                      kIss1 + "\n" + kIss2.substr(0, 9) + "x" + kIss2.substr(10) + "\n",
                                                      "Line 2, Column"},
                                           BadSetFile{"missing_second_line", kIss1 + "\n", "bad.tle: Line 2, Column 1"},
                                           BadSetFile{"no_sets", "# nothing here\n", "Holds No Element Set"}),
                         [](const ::testing::TestParamInfo<BadSetFile>& p) { return p.param.name; });

TEST_F(Track, MissingFileChangesNothing) {
  LoadSets("/nonexistent/sets.tle");
  host.Keys({key::CharWord(' '), key::CharWord('q')});
  Define(d);
  EXPECT_TRUE(Shown("There Is No File /nonexistent/sets.tle"));
  EXPECT_FALSE(d.set.has_value());
}

// <T>rack <G>round: three numbers; a bad one keeps the old station, an
// empty latitude takes it away.
TEST_F(Track, StationIsEditedKeptAndTakenAway) {
  host.Keys({key::CharWord('t'), key::CharWord('g')});
  host.Type("52.2");
  host.Keys({key::kEnter});
  host.Type("-1.5");
  host.Keys({key::kEnter});
  host.Type("120");
  host.Keys({key::kEnter, key::CharWord('q')});
  Define(d);
  ASSERT_TRUE(d.station.has_value());
  EXPECT_NE(Row(14).find("Station  52.200N    1.500W    120 m"), std::string::npos) << Row(14);
  EXPECT_NEAR(d.station->latitude / kDeg, 52.2, 1e-12);
  EXPECT_NEAR(d.station->longitude / kDeg, -1.5, 1e-12);
  EXPECT_NEAR(d.station->altitude, 0.12, 1e-12);

  const sim::Geodetic kept = *d.station;
  host.Keys({key::CharWord('t'), key::CharWord('g'), key::kEnter, key::kEnter});
  host.Type("abc");  // over the height: no number
  host.Keys({key::kEnter, key::CharWord(' '), key::CharWord('q')});
  Define(d);
  EXPECT_TRUE(Shown("Not a Number - Station Kept"));
  ASSERT_TRUE(d.station.has_value());
  EXPECT_EQ(d.station->latitude, kept.latitude);

  host.Keys({key::CharWord('t'), key::CharWord('g'), key::kDel, key::kDel, key::kDel, key::kDel, key::kEnter,
             key::CharWord('q')});
  Define(d);
  EXPECT_FALSE(d.station.has_value());
}

// An element changed by hand makes the orbit the student's own; the epoch
// changed keeps the set flying from the new time.
TEST_F(Track, EditsAfterASet) {
  ASSERT_FALSE(sim::FlySet(d, sim::ReadElementSets(kIss1 + "\n" + kIss2 + "\n")[0], "x.tle", kPresent));
  ASSERT_FALSE(sim::ApplyField(d, sim::Field::Epoch, "2026-12-21 12:00:00"));
  ASSERT_TRUE(d.set.has_value());
  EXPECT_NEAR(sim::Norm(d.s.r - sim::Sgp4(*d.set).At(5 * 1440).r), 0, 1e-6);
  ASSERT_FALSE(sim::ApplyField(d, sim::Field::Inclination, "60"));
  EXPECT_FALSE(d.set.has_value());
  EXPECT_EQ(d.setFile, "");
  EXPECT_EQ(d.name, "Your Orbit");
}

// The Run screen of a set: SGP4 in the status, J2 and burns refused, the
// third page with the Sun and the station's next pass.
TEST_F(Track, RunFliesTheSetAndShowsTheNextPass) {
  ASSERT_FALSE(sim::FlySet(d, sim::ReadElementSets(kIss1 + "\n" + kIss2 + "\n")[0], "x.tle", kPresent));
  d.station = sim::Geodetic{52.2 * kDeg, 0.12 * kDeg, 0.02};
  host.Keys({key::CharWord('r')});
  host.Ticks(10);
  host.Keys({key::CharWord(' '), key::CharWord('j'), key::CharWord('b'), key::CharWord('v'), key::CharWord('v'),
             key::CharWord('f'), key::CharWord('f')});
  host.Keys({key::kHome, key::CharWord('q')});
  Define(d);
  const testing_support::Shot* last = LastGraphics();
  ASSERT_NE(last, nullptr);
  bool refused = false, noJ2 = false;
  for (const auto& shot : host.shots) {
    if (!shot.graphics) continue;
    refused = refused || testing_support::TextAt(shot, 57 * 8, 18 * 14 + 3, "No Burns for a Set", 12, false);
    noJ2 = noJ2 || testing_support::TextAt(shot, 57 * 8, 18 * 14 + 3, "J2: SGP4 Has Its Own", 12, false);
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(noJ2);
  // The ground track with the station, its circle and the night, to look at.
  ASSERT_TRUE(host::WriteIndexedPng((testing_support::SnapshotDir() / "sim_run_set_track.png").string(), 640, 350,
                                    last->pixels, last->palette));
  EXPECT_TRUE(testing_support::TextAt(*last, 57 * 8, 3, "GROUND TRACK", 14, false));
  EXPECT_TRUE(testing_support::TextAt(*last, 57 * 8, 2 * 14 + 3, "Page 3/3", 11, false));
  EXPECT_TRUE(testing_support::TextAt(*last, 66 * 8, 17 * 14 + 3, "SGP4", 14, false));
  EXPECT_TRUE(testing_support::TextAt(*last, 57 * 8, 10 * 14 + 3, "AOS", 11, false));
  EXPECT_TRUE(testing_support::TextAt(*last, 57 * 8, 12 * 14 + 3, "LOS", 11, false));
  // The pass shown is the model's next over the station.
  sim::PassSearch search;
  search.from = sim::UtcSecondsOf(kPresent);
  search.to = search.from + 86400;
  const sim::Sgp4 model(*d.set);
  const double epoch = sim::UtcSecondsOfEpoch1950(d.set->EpochDays1950());
  const auto passes = sim::FindPasses([&](double utc) { return model.At((utc - epoch) / 60).r; }, *d.station, search);
  ASSERT_FALSE(passes.empty());
  const sim::UtcTime aos = sim::UtcTimeOf(std::round(passes[0].aos));
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d:%02d", aos.month, aos.day, aos.hour, aos.minute,
                static_cast<int>(aos.second));
  EXPECT_TRUE(testing_support::TextAt(*last, 61 * 8, 10 * 14 + 3, text, 15, false)) << text;
  EXPECT_FALSE(d.j2);
  EXPECT_TRUE(d.burns.empty());
}

// A hand orbit with J2 on looks ahead for its passes too (the integrator
// goes forwards only; the search looks back to refine its crossings).
TEST_F(Track, RunWithJ2FindsTheNextPass) {
  d.j2 = true;
  d.station = sim::Geodetic{52.2 * kDeg, 0.12 * kDeg, 0.02};
  host.Keys({key::CharWord('r')});
  host.Ticks(5);
  host.Keys({key::CharWord(' '), key::CharWord('f'), key::CharWord('f'), key::kHome, key::CharWord('q')});
  Define(d);
  const testing_support::Shot* last = LastGraphics();
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(testing_support::TextAt(*last, 66 * 8, 17 * 14 + 3, "J2 on", 14, false));
  EXPECT_TRUE(testing_support::TextAt(*last, 57 * 8, 9 * 14 + 3, "Next Pass (UTC)", 14, false) ||
              testing_support::TextAt(*last, 57 * 8, 9 * 14 + 3, "Pass Now (UTC)", 14, false));
}

// Saved with a station and the set's reference, loaded back: the set flies
// again from the saved epoch.
TEST(TrackFile, StationAndSetReferenceRoundTrip) {
  sim::OrbitDefinition d = sim::DefaultDefinition(kPresent);
  ASSERT_FALSE(sim::FlySet(d, sim::ReadElementSets(kIss1 + "\n" + kIss2 + "\n")[0], kSets, kPresent));
  d.station = sim::Geodetic{-33.9 * kDeg, 151.2 * kDeg, 0.058};
  const std::string text = sim::FormatOrbitFile(d);
  EXPECT_NE(text.find("tle_file = " + kSets + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("tle_sat = 25544\n"), std::string::npos);
  const auto parsed = sim::ParseOrbitFile(text);
  ASSERT_TRUE(std::holds_alternative<sim::OrbitDefinition>(parsed)) << std::get<std::string>(parsed);
  sim::OrbitDefinition back = std::get<sim::OrbitDefinition>(parsed);
  ASSERT_TRUE(back.station.has_value());
  EXPECT_EQ(back.station->latitude, d.station->latitude);
  EXPECT_EQ(back.station->longitude, d.station->longitude);
  EXPECT_EQ(back.station->altitude, d.station->altitude);
  EXPECT_EQ(back.setFile, kSets);
  EXPECT_EQ(back.setNumber, 25544);
  EXPECT_EQ(back.s.r, d.s.r);
  // A file of the first version, without these keys, loads without them.
  const std::string old =
      "format = orbit.exe-orbit 1\nepoch = 2026-01-01 00:00:00\nr_km = 7000 0 0\nv_km_s = 0 7.5 0\n";
  const auto plain = sim::ParseOrbitFile(old);
  ASSERT_TRUE(std::holds_alternative<sim::OrbitDefinition>(plain));
  EXPECT_FALSE(std::get<sim::OrbitDefinition>(plain).station.has_value());
  EXPECT_TRUE(std::get<sim::OrbitDefinition>(plain).setFile.empty());
  // Refusals: a station off the Earth, half a reference, burns with a set.
  for (const auto& [bad, says] : std::vector<std::pair<std::string, std::string>>{
           {old + "station = 91,0,0\n", "Station Lies Beyond"},
           {old + "station = 1,2\n", "LAT_DEG,LON_DEG,HEIGHT_M"},
           {old + "tle_file = a.tle\n", "Belong Together"},
           {old + "tle_file = a.tle\ntle_sat = 1.5\n", "Catalogue Number"},
           {old + "tle_file = a.tle\ntle_sat = 5\nburn = 10,0.1,0,0\n", "Do Not Apply"}}) {
    const auto r = sim::ParseOrbitFile(bad);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << bad;
    EXPECT_NE(std::get<std::string>(r).find(says), std::string::npos) << std::get<std::string>(r);
  }
}

}  // namespace
