// Saved orbits: the file's text and back, a table of bad and foreign files,
// the Define screen's Save and Load on the headless host, and the batch
// mode's --orbit.
#include "sim/orbit_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/headless.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "sim/batch.h"
#include "sim/define_screen.h"
#include "sim/run_screen.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/graphics_snapshot.h"
#include "tests/support/scratch_dir.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace {

using sim::OrbitDefinition;

OrbitDefinition Sample() {
  OrbitDefinition d = sim::DefaultDefinition({2026, 6, 1, 12, 30, 15.25});
  sim::ApplyHohmannPreset(d);
  d.j2 = true;
  d.s.v.x = 1.0 / 3;  // a number with all its bits in use
  return d;
}

// The parser returns either a definition or the reason for refusal. An accepted file gives an
// empty string here, so a bad file that slips through fails the search for its message.
std::string Reason(std::string_view text) {
  const auto parsed = sim::ParseOrbitFile(text);
  const auto* why = std::get_if<std::string>(&parsed);
  return why ? *why : "";
}

TEST(OrbitFile, GivesTheDefinitionBackIdentical) {
  const OrbitDefinition d = Sample();
  const auto parsed = sim::ParseOrbitFile(sim::FormatOrbitFile(d));
  // The streamed std::get runs only when the assertion fails. On success the variant holds no
  // string and the call would throw.
  ASSERT_TRUE(std::holds_alternative<OrbitDefinition>(parsed)) << std::get<std::string>(parsed);
  const OrbitDefinition& back = std::get<OrbitDefinition>(parsed);
  // Equality, not nearness: the text must carry enough digits to rebuild each double bit for bit,
  // up to 17 significant ones for a value such as 1/3.
  EXPECT_EQ(back.s.r, d.s.r);
  EXPECT_EQ(back.s.v, d.s.v);
  EXPECT_EQ(back.name, d.name);
  EXPECT_EQ(back.j2, true);
  EXPECT_EQ(sim::FormatUtc(back.epoch), sim::FormatUtc(d.epoch));
  EXPECT_EQ(back.epoch.second, 15.25);
  // Asserted, not expected, because the lines below index the second burn.
  ASSERT_EQ(back.burns.size(), 2u);
  EXPECT_EQ(back.burns[1].t, d.burns[1].t);
  EXPECT_EQ(back.burns[1].dv.prograde, d.burns[1].dv.prograde);
}

// Room for what later versions add: keys this one does not know are passed
// over; the elements serve in place of the state vectors.
TEST(OrbitFile, TakesElementsAndPassesOverUnknownKeys) {
  // The text also mixes line endings and puts a comment ahead of the format line. The key e has to
  // be matched whole, as element_set begins with the same letter. No j2 line is given, and the
  // definition must then have it off.
  const auto parsed = sim::ParseOrbitFile(
      "# a key of a later version (element_set) beside a station\n"
      "format = orbit.exe-orbit 1\r\n"
      "name = By Hand\n"
      "epoch = 2026-01-01 00:00:00\n"
      "station = 52.5,13.4,0.034\n"
      "element_set = ISS (ZARYA) 25544\n"
      "a_km = 7000\ne = 0.1\ni_deg = 30\nraan_deg = 10\nargp_deg = 20\nnu_deg = 30\n");
  ASSERT_TRUE(std::holds_alternative<OrbitDefinition>(parsed)) << std::get<std::string>(parsed);
  const sim::Orbit o = sim::OrbitFromState(std::get<OrbitDefinition>(parsed).s);
  EXPECT_NEAR(o.a, 7000, 1e-6);
  EXPECT_NEAR(o.el.i, 30 * std::numbers::pi / 180, 1e-12);
  EXPECT_FALSE(std::get<OrbitDefinition>(parsed).j2);
}

// One row of the table: name becomes the end of the test's name, so it must be unique and made of
// letters, digits and underscores; says is a part of the message that the refusal must contain.
struct BadFile {
  std::string name, text, says;
};
// GoogleTest finds this function by the argument's type and prints the case's name with it, in
// place of a dump of the struct's bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreRefusedWithAReason) {
  const std::string why = Reason(GetParam().text);
  // The brackets make an empty reason, meaning the file was accepted, visible in the failure
  // message.
  EXPECT_NE(why.find(GetParam().says), std::string::npos) << "[" << why << "]";
}

// The starting point for most damaged files: it parses as it stands, so the one edit made to it is
// what gets it refused.
std::string Good() { return sim::FormatOrbitFile(Sample()); }
// Changes the first match only and returns the text untouched when there is none. If the file's
// wording moves on, the case is left with a good file and fails on the empty reason instead of
// passing unnoticed.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
// The shortest complete file with state vectors. The numbers are passed as text so that nan, 1e999
// and the like reach the parser as written.
std::string StateFile(const std::string& r, const std::string& v) {
  return "format = orbit.exe-orbit 1\nepoch = 2026-01-01 00:00:00\nr_km = " + r + "\nv_km_s = " + v + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadFiles,
    ::testing::Values(
        BadFile{"empty", "", "Not a Saved Orbit"}, BadFile{"truncated_header", "format = orbit.e", "Not a Saved Orbit"},
        BadFile{"truncated_in_r", Good().substr(0, Good().find("r_km") + 12), "Missing"},
        BadFile{"truncated_before_v", Good().substr(0, Good().find("v_km_s")), "v_km_s Is Missing"},
        BadFile{"no_orbit", "format = orbit.exe-orbit 1\nepoch = 2026-01-01 00:00:00\n", "The Orbit Is Missing"},
        BadFile{"foreign_png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "Control Characters"},
        BadFile{"foreign_text", "PROGRAM MAIN\n      END\n", "Not a Saved Orbit"},
        BadFile{"foreign_key_value", "colour = blue\nformat = orbit.exe-orbit 1\n", "Not a Saved Orbit"},
        BadFile{"later_format", Replace(Good(), "orbit 1", "orbit 7"), "Later orbit.exe"},
        BadFile{"bad_format_number", Replace(Good(), "orbit 1", "orbit x"), "Bad Format Line"},
        BadFile{"hostile_nul", Replace(Good(), "name = ", std::string("name = \0", 8)), "Control Characters"},
        BadFile{"hostile_escape", Replace(Good(), "name = ", "name = \x1b[2J\x1b]0;pwned\x07"), "Control Characters"},
        BadFile{"hostile_huge", Good() + std::string(70000, '#'), "Too Large"},
        BadFile{"hostile_long_name", Replace(Good(), "name = ", "name = " + std::string(300, 'x')), "Too Long"},
        BadFile{"hostile_key", Replace(Good(), "j2 =", "j\xff\xfe ="), "Bad Key"},
        BadFile{"no_equals", Replace(Good(), "j2 = on", "j2 on"), "Line 5 Is Not"},
        BadFile{"twice", Good() + "epoch = 2027-01-01 00:00:00\n", "Given Twice"},
        BadFile{"bad_epoch", Replace(Good(), "2026-06-01", "2026-02-30"), "No Date and Time"},
        BadFile{"bad_j2", Replace(Good(), "j2 = on", "j2 = yes"), "on or off"},
        BadFile{"nan", StateFile("nan 0 0", "0 7.5 0"), "Three Numbers"},
        BadFile{"overflow", StateFile("1e999 0 0", "0 7.5 0"), "Three Numbers"},
        BadFile{"r_zero", StateFile("0 0 0", "0 7.5 0"), "Not Be Zero"},
        BadFile{"v_along_r", StateFile("7000 0 0", "7.5 0 0"), "parallel"},
        BadFile{"r_denormal", StateFile("4.9e-324 0 0", "0 7 0"), "ut of range"},
        BadFile{"v_huge", StateFile("7000 0 0", "0 1e200 0"), "ut of range"},
        BadFile{"both_forms", Good() + "e = 0.1\n", "Not Both"},
        BadFile{"i_200",
                "format = orbit.exe-orbit 1\nepoch = 2026-01-01 00:00:00\na_km = 7000\ne = 0.1\ni_deg = 200\n"
                "raan_deg = 0\nargp_deg = 0\nnu_deg = 0\n",
                "Within 0 and 180"},
        BadFile{"a_negative_ellipse",
                "format = orbit.exe-orbit 1\nepoch = 2026-01-01 00:00:00\na_km = -7000\ne = 0.1\ni_deg = 20\n"
                "raan_deg = 0\nargp_deg = 0\nnu_deg = 0\n",
                "ositive"},
        BadFile{"e_1e300",
                "format = orbit.exe-orbit 1\nepoch = 2026-01-01 00:00:00\na_km = -7000\ne = 1e300\ni_deg = 20\n"
                "raan_deg = 0\nargp_deg = 0\nnu_deg = 0\n",
                "Positive"},
        BadFile{"burn_backwards", Good() + "burn = -5,1,0,0\n", "A Burn Needs"}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return p.param.name; });

// Letters are put in lower case, blanks and punctuation dropped, and the rest cut to eight
// characters: "Lessons' Ellipse" becomes lessonsellipse, then lessonse. A name with nothing left
// falls back to orbit.
TEST(OrbitFile, NamesFromTheOrbit) {
  EXPECT_EQ(sim::OrbitFileName("Space Station"), "spacesta.orb");
  EXPECT_EQ(sim::OrbitFileName("Lessons' Ellipse"), "lessonse.orb");
  EXPECT_EQ(sim::OrbitFileName("*** ///"), "orbit.orb");
}

// --- The Define screen's Save and Load ---------------------------------------

struct SavedOrbits : sim_testing::SimScreenTest {
  // GoogleTest builds a new fixture for each test, so files saved by one test do not turn up in
  // another's list.
  testing_support::ScratchDir dir;
  std::string before;
  // The Define screen saves and lists bare names in the working directory, so the test moves into
  // its scratch directory. That directory belongs to the whole process, which is why the old one
  // is kept for TearDown.
  void SetUp() override {
    SimScreenTest::SetUp();
    char cwd[PATH_MAX];
    before = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  }
  // Runs before the members are destroyed, so the process has left the scratch directory by the
  // time dir goes away.
  void TearDown() override {
    SimScreenTest::TearDown();
    ASSERT_EQ(::chdir(before.c_str()), 0);
  }
  std::string Screen() const { return host::PageText(machine, 0, 1, 25); }
  // Binary mode gives the bytes as saved, fit for comparison with FormatOrbitFile. A file that
  // cannot be opened gives an empty string, which fails the checks made on it.
  std::string Read(const std::string& name) const {
    std::ifstream in(dir.File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(SavedOrbits, SaveThenLoadGivesTheOrbitBack) {
  OrbitDefinition d = Sample();
  const OrbitDefinition saved = d;
  // Save under the proposed name; Presets -> Geo; Load it from the list.
  host.Keys({pc::key::CharWord('s'), pc::key::kEnter, pc::key::kEnter});  // the name; the "Saved in" message
  // The preset replaces the orbit between Save and Load. Without it d would still equal saved, and
  // a Load that did nothing would pass.
  host.Keys({pc::key::CharWord('p'), pc::key::CharWord('g')});
  host.Keys({pc::key::CharWord('l'), pc::key::kEnter, pc::key::CharWord('q')});
  // The keys are queued beforehand because Define runs the screen until Q ends it. It works on d
  // itself, so the checks below see what Load left there.
  Define(d);
  // The proposed name comes from the orbit's: "Hohmann to GEO Radius" loses its blanks and is cut
  // to hohmannt.
  EXPECT_EQ(Read("hohmannt.orb"), sim::FormatOrbitFile(saved));
  EXPECT_EQ(d.s.r, saved.s.r);
  EXPECT_EQ(d.s.v, saved.s.v);
  EXPECT_EQ(d.name, saved.name);
  EXPECT_EQ(d.burns.size(), 2u);
}

TEST_F(SavedOrbits, TheNameFieldTakesAPathAndAnOldFileIsKeptOnN) {
  OrbitDefinition d = Sample();
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
  // Given without an extension; the file is then looked for as mine.orb, so the screen has to add
  // it.
  const std::string path = dir.File("sub/mine");
  host.Keys({pc::key::CharWord('s')});
  // The typed path must take the place of the proposed name. Were it added to that name, the file
  // would not be found under sub.
  host.Type(path);
  host.Keys({pc::key::kEnter, pc::key::kEnter, pc::key::CharWord('q')});
  Define(d);
  ASSERT_NE(Read("sub/mine.orb").find("name = Hohmann"), std::string::npos);
  // Again: the question, answered N keeps the old file.
  d.name = "Changed";
  host.Keys({pc::key::CharWord('s')});
  host.Type(path);
  // The first Enter accepts the path and brings up the question, N refuses, and Q leaves. Had the
  // file been written again it would hold the name Changed.
  host.Keys({pc::key::kEnter, pc::key::CharWord('n'), pc::key::CharWord('q')});
  Define(d);
  EXPECT_EQ(host.bells(), 1);  // the question's box
  const std::string text = Read("sub/mine.orb");
  EXPECT_NE(text.find("name = Hohmann to GEO Radius"), std::string::npos) << text;
}

TEST_F(SavedOrbits, ABadFileGetsAMessageAndChangesNothing) {
  // r_km has two numbers where three are needed. The unnamed stream is closed at the end of the
  // statement, so the text is on disk before the screen reads it.
  std::ofstream(dir.File("bad.orb")) << "format = orbit.exe-orbit 1\nepoch = 2026-01-01 00:00:00\nr_km = 1 2\n";
  OrbitDefinition d = Sample();
  const OrbitDefinition kept = d;
  // The bad file is the only one in the scratch directory, so Enter on the list picks it.
  host.Keys({pc::key::CharWord('l'), pc::key::kEnter});
  host.Keys({pc::key::CharWord(' '), pc::key::CharWord('q')});
  Define(d);
  EXPECT_EQ(host.bells(), 1);  // the message's box
  EXPECT_EQ(d.s.r, kept.s.r);
  EXPECT_EQ(d.name, kept.name);
  // The menu must still be there after the message is closed, so a bad file does not end the
  // screen.
  EXPECT_NE(Screen().find("<E>dit"), std::string::npos);
}

// --- The batch mode's --orbit -----------------------------------------------

using Result = sim_testing::BatchResult;
Result Batch(const std::vector<std::string>& args) { return sim_testing::RunBatchArgs(args); }

TEST(OrbitFileBatch, CommandsTakeASavedOrbit) {
  testing_support::ScratchDir dir;
  OrbitDefinition d = Sample();
  // A plain orbit, without burns or J2; flying saved burns is left to the next test.
  d.burns.clear();
  d.j2 = false;
  std::ofstream(dir.File("s.orb")) << sim::FormatOrbitFile(d);
  const Result state = Batch({"state", "--orbit", dir.File("s.orb")});
  ASSERT_EQ(state.status, 0) << state.err;
  char x[40];
  // The output has to open with r_km and the file's x to 15 significant digits. Only the start is
  // compared, so y, z and the lines after them are free.
  std::snprintf(x, sizeof x, "r_km = %.15g", d.s.r.x);
  EXPECT_TRUE(state.out.starts_with(x)) << state.out;
  EXPECT_EQ(Batch({"elements", "--orbit", dir.File("s.orb")}).status, 0);
  EXPECT_EQ(Batch({"propagate", "--orbit", dir.File("s.orb"), "--dt", "60"}).status, 0);
  std::ofstream(dir.File("bad.orb")) << "PROGRAM MAIN\n";
  const Result bad = Batch({"state", "--orbit", dir.File("bad.orb")});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("Not a Saved Orbit"), std::string::npos) << bad.err;
  EXPECT_EQ(Batch({"state", "--orbit", dir.File("none.orb")}).status, 2);
  // Status 2 covers a foreign file, a missing one and, here, an element given beside --orbit: the
  // two ways of naming an orbit do not mix.
  EXPECT_EQ(Batch({"state", "--orbit", dir.File("s.orb"), "--e", "0.1"}).status, 2);
}

// A saved Hohmann plan flies from the file: the end is on the target
// circle.
TEST(OrbitFileBatch, SavedBurnsAreFlown) {
  testing_support::ScratchDir dir;
  OrbitDefinition d = sim::DefaultDefinition({2026, 6, 1, 12, 0, 0});
  sim::ApplyHohmannPreset(d);
  std::ofstream(dir.File("h.orb")) << sim::FormatOrbitFile(d);
  char dt[40];
  // Ten minutes past the second burn, so both have been flown. The 17 digits hand the time to the
  // command line without loss.
  std::snprintf(dt, sizeof dt, "%.17g", d.burns[1].t + 600);
  const Result r = Batch({"propagate", "--orbit", dir.File("h.orb"), "--dt", dt});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::string line, rLine, vLine;
  while (std::getline(in, line)) {
    // The counts are the lengths of the prefixes, 7 for "r_km = " and 9 for "v_km_s = ", leaving
    // just the numbers for the streams below.
    if (line.starts_with("r_km = ")) rLine = line.substr(7);
    if (line.starts_with("v_km_s = ")) vLine = line.substr(9);
  }
  sim::Vec3 rv, vv;
  std::istringstream(rLine) >> rv.x >> rv.y >> rv.z;
  std::istringstream(vLine) >> vv.x >> vv.y >> vv.z;
  const sim::Orbit o = sim::OrbitFromState({rv, vv});
  // The elements are worked out again from the printed state. The radius may be off by one part in
  // a million, about 0.04 km, and the eccentricity must be close to zero; with either burn left
  // out the orbit would not be this circle.
  EXPECT_NEAR(o.a / 42164.17, 1, 1e-6);
  EXPECT_LT(o.el.e, 1e-6);
}

}  // namespace
