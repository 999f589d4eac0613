// The batch commands for element sets, the ground track and passes, run in
// the process on element sets written to a temporary folder.
#include "sim/batch_satellite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim/batch.h"
#include "sim/observer.h"
#include "sim/sun.h"

namespace {

// Runs the batch commands in the process and checks exit status, standard output and standard
// error apart from each other. A test writes its element sets or saved orbits into its own
// temporary folder, passes a command line to RunOrbit and splits the printed table with Rows.
// Results are held against published SGP4 figures, a separate ground point calculation, or a
// second command line that must give the same output. Status 0 means success, 2 a command line
// that is refused, and 1 a failure in a file or in the model.
constexpr double kDeg = std::numbers::pi / 180;

// The status starts at -1, a value that no test expects from a run.
struct Result {
  int status = -1;
  std::string out, err;
};

// The views point into args, which is taken by value and so lives until RunBatch has returned. The
// callbacks append, so output may arrive in several pieces, and the two streams stay separate for
// tests that require one of them to be empty.
Result RunOrbit(std::vector<std::string> args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  Result r;
  r.status = sim::RunBatch(
      views, [&](std::string_view s) { r.out += s; }, [&](std::string_view s) { r.err += s; });
  return r;
}

// The verification set's first case (its checksums are right) and a
// sun-synchronous satellite, in the three-line form.
const char* kVanguard =
    "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\n"
    "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667\n";
// CBERS 2 stands first, so a test that picks VANGUARD 1 shows that the choice was followed and not
// simply the first set taken. The second set is the same as kVanguard, so its known state can be
// used here as well.
const char* kTwo =
    "CBERS 2\n"
    "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n"
    "VANGUARD 1\n"
    "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\n"
    "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667\n";

// Gives each test a folder of its own, made before it and removed with its contents afterwards.
class SatelliteBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps folders of different tests apart. The name of a parameterized test
    // contains a slash, which makes a nested path, so create_directories is used to make every
    // level.
    dir_ = std::filesystem::temp_directory_path() /
           ("ot_sat_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps the line ends as written on every platform. The unnamed stream is closed
    // at the end of this statement, so the file is complete before its path is handed to a
    // command.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir_;
};

// Splits output into lines and cells. Empty cells are dropped, so several spaces in a row count as
// one separator; an empty CSV field would vanish too and move the later ones forward, which a
// check of the cell count reveals.
std::vector<std::vector<std::string>> Rows(const std::string& out, char sep = ' ') {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream l(line);
    while (std::getline(l, cell, sep))
      if (!cell.empty()) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

TEST_F(SatelliteBatch, PropagateGivesTheVerificationState) {
  const std::string f = Write("v.tle", kVanguard);
  // The verification set's state at 360 minutes.
  const Result r = RunOrbit({"propagate", "--tle", f, "--dt", "21600"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto rows = Rows(r.out);
  // One line each for the time, the position and the velocity.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"t_s", "=", "21600"}));
  ASSERT_EQ(rows[1].size(), 5u);
  // Cells 0 and 1 hold the label and the equals sign, so the three components start at index 2.
  EXPECT_NEAR(std::stod(rows[1][2]), -7154.03120202, 1e-6);
  EXPECT_NEAR(std::stod(rows[1][3]), -3783.17682504, 1e-6);
  EXPECT_NEAR(std::stod(rows[1][4]), -3536.19412294, 1e-6);
  EXPECT_NEAR(std::stod(rows[2][2]), 4.741887409, 1e-8);
}

TEST_F(SatelliteBatch, OptionsByAnUnambiguousStart) {
  const std::string f = Write("v.tle", kVanguard);
  const Result full = RunOrbit({"passes", "--tle", f, "--station", "0,0,0", "--from", "2000-06-28T00:00:00Z", "--days",
                                "1", "--min-elevation", "5"});
  ASSERT_EQ(full.status, 0) << full.err;
  // Covers both ways of giving a value, as the next argument and after an equals sign, with
  // shortened names.
  const Result shortened =
      RunOrbit({"passes", "--tl", f, "--sta=0,0,0", "--fr", "2000-06-28T00:00:00Z", "--da", "1", "--mi", "5"});
  EXPECT_EQ(shortened.status, 0) << shortened.err;
  EXPECT_EQ(shortened.out, full.out);
  // "--s" begins both --sat and --station, so it cannot be resolved; "--sta" above is long enough.
  const Result ambiguous = RunOrbit({"passes", "--tle", f, "--s", "0,0,0"});
  EXPECT_EQ(ambiguous.status, 2);
  EXPECT_NE(ambiguous.err.find("ambiguous option '--s'"), std::string::npos) << ambiguous.err;
}

TEST_F(SatelliteBatch, SatChosenByNameOrNumber) {
  const std::string f = Write("two.tle", kTwo);
  // The name is given in small letters although the file has capitals, so case must not matter.
  const Result byName = RunOrbit({"propagate", "--tle", f, "--sat", "vanguard 1", "--dt", "21600"});
  // The file writes the number as 00005; a plain 5 has to find it.
  const Result byNumber = RunOrbit({"propagate", "--tle", f, "--sat", "5", "--dt", "21600"});
  ASSERT_EQ(byName.status, 0) << byName.err;
  EXPECT_EQ(byName.out, byNumber.out);
  // The verification position again, cut to the digits that do not depend on rounding the last
  // one.
  EXPECT_NE(byName.out.find("-7154.0312020"), std::string::npos) << byName.out;
  const Result other = RunOrbit({"propagate", "--tle", f, "--sat", "28057", "--dt", "21600"});
  EXPECT_NE(other.out, byName.out);
}

// The ground point computed here from the Earth-fixed position by the
// 1982 sidereal angle and Bowring's iteration for the geodetic latitude.
struct Ground {
  // Latitude and longitude in degrees, altitude in kilometres above the ellipsoid.
  double lat, lon, alt;
};
// Takes an inertial position in kilometres and the time in UTC seconds from 2000-01-01 12:00. It
// shares no code with the program, so an error in the program's own conversion cannot cancel out
// in the comparison.
Ground IndependentGround(double x, double y, double z, double utc) {
  // Julian centuries of 36525 days since J2000.
  const double tu = utc / 86400.0 / 36525.0;
  // Sidereal time in seconds. The 876600 hours are the 36525 whole turns of a century; at tu = 0
  // there remain 67310.54841 s, or 18.697374558 hours.
  const double sec = 67310.54841 + (876600.0 * 3600 + 8640184.812866) * tu + 0.093104 * tu * tu - 6.2e-6 * tu * tu * tu;
  // A degree is 240 seconds of sidereal time, so the value at J2000 is about 280.46 degrees.
  const double g = std::fmod(sec / 240.0 * kDeg, 2 * std::numbers::pi);
  // Turns the position about the polar axis into the frame that rotates with the Earth; z is
  // unaffected.
  const double fx = std::cos(g) * x + std::sin(g) * y, fy = -std::sin(g) * x + std::cos(g) * y;
  // The WGS 84 ellipsoid: b is the polar radius, e2 and ep2 are the squares of the first and
  // second eccentricity.
  const double a = 6378.137, f = 1 / 298.257223563, b = a * (1 - f), e2 = f * (2 - f), ep2 = e2 / (1 - e2);
  const double p = std::hypot(fx, fy);
  double lat = std::atan2(z, p * (1 - e2));
  // Each round derives the reduced latitude beta from the current latitude and improves the
  // latitude with it. The number of rounds is fixed, so no convergence test is needed.
  for (int k = 0; k < 10; ++k) {
    const double beta = std::atan2((1 - f) * std::sin(lat), std::cos(lat));
    lat = std::atan2(z + ep2 * b * std::pow(std::sin(beta), 3), p - e2 * a * std::pow(std::cos(beta), 3));
  }
  const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
  // This form has no division by the cosine of the latitude, so it also holds near the poles. On
  // the equator n equals a, and a radius of 7000 km gives 7000 - 6378.137 = 621.863 km.
  const double alt = p * std::cos(lat) + z * std::sin(lat) - a * a / n;
  return {lat / kDeg, std::atan2(fy, fx) / kDeg, alt};
}

TEST_F(SatelliteBatch, GroundColumnsAgreeWithAnIndependentComputation) {
  const std::string f = Write("v.tle", kVanguard);
  const Result r = RunOrbit({"propagate", "--tle", f, "--dt", "20000", "--step", "1000", "--ground", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = Rows(r.out, ',');
  // The header and 21 samples, from 0 to 20000 s with both ends included.
  ASSERT_EQ(rows.size(), 22u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"t_s", "x_km", "y_km", "z_km", "vx_km_s", "vy_km_s", "vz_km_s",
                                               "lat_deg", "lon_deg", "alt_km"}));
  // The epoch 2000 day 179.78495062 in the scale of UTC seconds from J2000.
  const double epoch = (179.78495062 - 1) * 86400 - 43200;
  // Row 0 is the header. In the epoch above, 1 is taken off because 1 January is day 1, and 43200
  // s because J2000 falls at noon; the result is about 15403819.73 s. The times in the table count
  // from that epoch, so epoch + t is the moment at which the Earth's rotation is needed.
  for (std::size_t k = 1; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 10u);
    const double t = std::stod(rows[k][0]);
    const Ground g = IndependentGround(std::stod(rows[k][1]), std::stod(rows[k][2]), std::stod(rows[k][3]), epoch + t);
    EXPECT_NEAR(std::stod(rows[k][7]), g.lat, 1e-7) << t;
    // Longitudes are compared modulo a full turn, so 359.9 and -0.1 count as equal.
    EXPECT_NEAR(std::remainder(std::stod(rows[k][8]) - g.lon, 360.0), 0, 1e-7) << t;
    EXPECT_NEAR(std::stod(rows[k][9]), g.alt, 1e-6) << t;
  }
}

TEST_F(SatelliteBatch, GroundOfElementsTakesTheEpoch) {
  // A circular orbit in the equator's plane with all angles zero puts the satellite on the
  // inertial x axis, 7000 km from the centre, so its ground point follows from the sidereal angle
  // alone.
  const std::vector<std::string> orbit = {"--a",    "7000", "--e",    "0", "--i",  "0",
                                          "--raan", "0",    "--argp", "0", "--nu", "0"};
  std::vector<std::string> args = {"propagate", "--ground", "--dt",    "0",
                                   "--step",    "10",       "--epoch", "2000-01-01T12:00:00Z"};
  args.insert(args.end(), orbit.begin(), orbit.end());
  const Result r = RunOrbit(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = Rows(r.out);
  // With --dt 0 the table has a header and the single sample at the start.
  ASSERT_EQ(rows.size(), 2u);
  // On the equator, 621.863 km up, under longitude -GMST of J2000 noon.
  EXPECT_NEAR(std::stod(rows[1][7]), 0, 1e-9);
  // 18.697374558 hours at 15 degrees each are 280.4606 degrees, so the longitude expected is
  // 79.5394 degrees east.
  EXPECT_NEAR(std::stod(rows[1][8]), 360 - 18.697374558 * 15, 1e-6);
  EXPECT_NEAR(std::stod(rows[1][9]), 7000 - 6378.137, 1e-6);
}

TEST_F(SatelliteBatch, PassesTable) {
  const std::string f = Write("two.tle", kTwo);
  const Result r = RunOrbit({"passes", "--tle", f, "--sat", "CBERS 2", "--station", "48.2,16.37,200", "--from",
                             "2006-06-26T19:00:00Z", "--days", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::istringstream in(r.out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "aos_utc max_utc los_utc max_elevation_deg sunlit");
  // Single spaces between the columns are part of the format; the groups are the three times, the
  // elevation and the sunlit flag.
  const std::regex row(R"((\S+Z) (\S+Z) (\S+Z) (-?[0-9.]+) (yes|no))");
  const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  int passes = 0;
  std::string last;
  while (std::getline(in, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, row)) << line;
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(std::regex_match(m[k].str(), time)) << line;
    // Times of this fixed width sort as text in the order of time, so comparing the strings is
    // enough.
    EXPECT_LT(m[1].str(), m[2].str());
    EXPECT_LT(m[2].str(), m[3].str());
    // last is empty before the first row and so less than any time. Afterwards each pass must
    // begin later than the end of the one before, which rules out overlaps and wrong order.
    EXPECT_LT(last, m[1].str());
    last = m[3].str();
    const double el = std::stod(m[4].str());
    EXPECT_GE(el, 0);
    EXPECT_LE(el, 90);
    ++passes;
  }
  // A sun-synchronous orbit at 780 km is seen four to six times a day there,
  // and more often near its low passes.
  EXPECT_GE(passes, 5);
  EXPECT_LE(passes, 10);
  const Result csv = RunOrbit({"passes", "--tle", f, "--sat", "28057", "--station", "48.2,16.37,200", "--from",
                               "2006-06-26T19:00:00Z", "--days", "1", "--csv", "--min-elevation", "30"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_TRUE(csv.out.starts_with("aos_utc,max_utc,los_utc,max_elevation_deg,sunlit\n")) << csv.out;
  for (const auto& cells : Rows(csv.out, ',')) {
    // The header is the first row that Rows returns and holds no number to convert.
    if (cells[0] == "aos_utc") continue;
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_GE(std::stod(cells[3]), 30);
  }
}

TEST_F(SatelliteBatch, OldSetWarnsOnStandardErrorOnly) {
  const std::string f = Write("v.tle", kVanguard);
  // The set's epoch is day 179.78 of 2000, the evening of 27 June, so this search starts about 60
  // days after it. That is old enough for a warning but still a successful run.
  const Result r =
      RunOrbit({"passes", "--tle", f, "--station", "0,0,0", "--from", "2000-08-27T00:00:00Z", "--days", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("aos_utc max_utc los_utc max_elevation_deg sunlit\n"));
  EXPECT_EQ(r.out.find("warning"), std::string::npos);
  // Only the first digit of the age is matched, so the test does not depend on how the days are
  // rounded.
  EXPECT_NE(r.err.find("warning: the element set of 5 is used 6"), std::string::npos) << r.err;
}

TEST_F(SatelliteBatch, PassesOfElementsWithAnEpoch) {
  const Result r = RunOrbit({"passes",
                             "--a",
                             "7000",
                             "--e",
                             "0.001",
                             "--i",
                             "51.6",
                             "--raan",
                             "0",
                             "--argp",
                             "0",
                             "--nu",
                             "0",
                             "--epoch",
                             "2024-03-01T00:00:00Z",
                             "--station",
                             "40,-105,1600",
                             "--from",
                             "2024-03-01T00:00:00Z",
                             "--days",
                             "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The header and at least three passes.
  EXPECT_GE(Rows(r.out).size(), 4u) << r.out;
}

// One refused command line with the status and a part of the message it must give. Besides the two
// marks explained below, "!" stands for a file with a wrong checksum and "?" for a path at which
// nothing was written.
struct Bad {
  std::vector<std::string> args;  // "@" stands for the file of two sets, "%" for one
  int status;
  std::string says;
};
// GoogleTest finds this function by its name and parameter type and prints the arguments when a
// case fails, in place of the raw bytes of the struct.
void PrintTo(const Bad& b, std::ostream* os) {
  for (const auto& a : b.args) *os << a << " ";
}

// Adds the table's parameter to the fixture, so each row runs with its own temporary folder.
class SatelliteBatchRefuses : public SatelliteBatch, public ::testing::WithParamInterface<Bad> {};

TEST_P(SatelliteBatchRefuses, WithItsStatusAndOneLine) {
  const std::string two = Write("two.tle", kTwo), one = Write("one.tle", kVanguard);
  const std::string badSum = Write("bad.tle", std::string(kVanguard).replace(68, 1, "4"));
  std::vector<std::string> args;
  for (const auto& a : GetParam().args)
    args.push_back(a == "@" ? two : a == "%" ? one : a == "!" ? badSum : a == "?" ? (dir_ / "none.tle").string() : a);
  const Result r = RunOrbit(args);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  // A refusal must leave standard output empty, so that a script reading it never takes an error
  // for data.
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("orbit.exe: ")) << r.err;
  // The first line end has to be the last character, which means exactly one complete line.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
}

const std::vector<std::string> kPass = {"--station", "48,16,0", "--from", "2000-06-28T00:00:00Z", "--days", "1"};
// Builds a passes command with the case's own options between the command and the ordinary station
// and times. An option of kPass that also appears in head is thereby given twice, which is how the
// case of the repeated --station arises.
std::vector<std::string> Passes(std::vector<std::string> head) {
  head.insert(head.begin(), "passes");
  head.insert(head.end(), kPass.begin(), kPass.end());
  return head;
}

// Mistakes in the command line itself, a wrong choice of set among them, give status 2. The two
// rows whose file cannot be read or fails its checksum give status 1.
INSTANTIATE_TEST_SUITE_P(
    Table, SatelliteBatchRefuses,
    ::testing::Values(
        Bad{{"propagate", "--tle", "%", "--dt", "60", "--j2"}, 2, "--tle cannot be used with --j2"},
        Bad{{"propagate", "--tle", "%", "--dt", "60", "--burn", "1,0,0"}, 2, "--tle cannot be used with --burn"},
        Bad{{"propagate", "--tle", "%", "--dt", "60", "--ground"}, 2, "--ground needs --step"},
        Bad{{"propagate", "--tle", "%", "--dt", "60", "--csv"}, 2, "--csv needs --step"},
        Bad{{"propagate", "--tle", "%"}, 2, "missing option --dt"},
        Bad{{"propagate", "--tle", "%", "--dt", "x"}, 2, "--dt: not a finite number"},
        Bad{{"propagate", "--tle", "@", "--dt", "60"}, 2, "holds 2 element sets: choose one with --sat"},
        Bad{{"propagate", "--tle", "@", "--sat", "ISS", "--dt", "60"}, 2, "no element set in"},
        Bad{{"propagate", "--tle", "%", "--r", "7000,0,0", "--dt", "60"}, 2, "not both"},
        Bad{{"propagate", "--tle", "%", "--dt", "60", "--epoch", "2000-01-01T00:00:00Z"}, 2, "--epoch does not belong"},
        Bad{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--ground", "--dt", "60", "--step", "10"},
            2,
            "needs --epoch"},
        Bad{{"propagate", "--r", "7000,0,0", "--v", "0,7.5,0", "--sat", "5", "--ground", "--dt", "60", "--step", "10",
             "--epoch", "2000-01-01T00:00:00Z"},
            2,
            "--sat belongs with --tle"},
        Bad{{"propagate", "--r", "7000,0,0", "--vv", "0,7.5,0", "--ground", "--dt", "60", "--step", "10", "--epoch",
             "2000-01-01T00:00:00Z"},
            2,
            "unknown option '--vv'"},
        Bad{{"propagate", "--tle", "?", "--dt", "60"}, 1, "cannot read the file"},
        Bad{{"propagate", "--tle", "!", "--dt", "60"}, 1, "line 1, column 69: checksum"},
        Bad{Passes({"--tle", "%", "--station", "1,2"}), 2, "--station is given twice"},
        Bad{{"passes", "--tle", "%", "--station", "1,2", "--from", "2000-06-28T00:00:00Z", "--days", "1"},
            2,
            "--station: needs LAT,LON,ALT_M"},
        Bad{{"passes", "--tle", "%", "--station", "91,2,0", "--from", "2000-06-28T00:00:00Z", "--days", "1"},
            2,
            "latitude"},
        Bad{{"passes", "--tle", "%", "--station", "1,2,0", "--from", "2000-06-28", "--days", "1"},
            2,
            "--from: not a time"},
        Bad{{"passes", "--tle", "%", "--station", "1,2,0", "--from", "2000-06-28T00:00:00Z", "--days", "0"},
            2,
            "--days"},
        Bad{{"passes", "--tle", "%", "--from", "2000-06-28T00:00:00Z", "--days", "1"}, 2, "missing option --station"},
        Bad{Passes({"--tle", "%", "--min-elevation", "95"}), 2, "--min-elevation"},
        Bad{Passes({"--tle", "%", "--step", "10"}), 2, "--step does not belong to passes"},
        Bad{Passes({"--r", "7000,0,0", "--v", "0,7.5,0"}), 2, "passes with a state or elements needs --epoch"},
        Bad{Passes({"--r", "7000,0,0", "--v", "0,7.5,0", "--j2", "--epoch", "2000-06-28T00:00:00Z"}), 2,
            "--j2 does not belong to passes"},
        Bad{Passes({}), 2, "missing the orbit"}));

TEST_F(SatelliteBatch, ModelFaultIsAFailureNotAState) {
  // Heavy drag on a low orbit: the model stops within days.
  std::string l1 = "1 99999U 24001A   24001.00000000  .00000000  00000-0  50000-1 0    00";
  std::string l2 = "2 99999  51.6000 100.0000 0005000  90.0000 270.0000 16.20000000    00";
  // Both lines end in a placeholder 0 that is replaced by the true checksum, since otherwise the
  // set would be refused on reading and never reach the model. Over the first 68 columns each
  // digit counts its value, a minus sign 1 and anything else nothing. The second line adds up to
  // 92, so its last digit becomes 2.
  for (std::string* l : {&l1, &l2}) {
    int sum = 0;
    for (int k = 0; k < 68; ++k)
      sum += std::isdigit(static_cast<unsigned char>((*l)[k])) ? (*l)[k] - '0' : (*l)[k] == '-';
    (*l)[68] = static_cast<char>('0' + sum % 10);
  }
  const std::string f = Write("decay.tle", l1 + "\n" + l2 + "\n");
  // Thirty days, well past the point at which the model gives up.
  const Result r = RunOrbit({"propagate", "--tle", f, "--dt", "2592000"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // A bad file also gives status 1, so the message has to show that the model was the one to stop.
  EXPECT_NE(r.err.find("SGP4: "), std::string::npos) << r.err;
}

}  // namespace

namespace {

// A saved orbit brings its epoch and station to passes and --ground: the
// same table as the figures given on the command line; --epoch is refused
// beside it, --station replaces the saved one.
TEST_F(SatelliteBatch, SavedOrbitBringsItsEpochAndStation) {
  // The epoch is written without a zone here and is expected to mean the same moment as the time
  // ending in Z on the command line.
  const std::string saved = Write("mine.orb",
                                  "format = orbit.exe-orbit 1\n"
                                  "name = Mine\n"
                                  "epoch = 2026-06-01 12:00:00\n"
                                  "station = 48.2,16.37,200\n"
                                  "a_km = 6878\ne = 0.001\ni_deg = 60\nraan_deg = 40\nargp_deg = 0\nnu_deg = 0\n");
  // The same six elements as in the file, so the two runs can differ only in where the figures
  // come from.
  const std::vector<std::string> figures = {"--a",    "6878", "--e",    "0.001", "--i",  "60",
                                            "--raan", "40",   "--argp", "0",     "--nu", "0"};
  const std::vector<std::string> search = {"--from", "2026-06-01T12:00:00Z", "--days", "1"};
  std::vector<std::string> byHand = {"passes", "--epoch", "2026-06-01T12:00:00Z", "--station", "48.2,16.37,200"};
  byHand.insert(byHand.end(), figures.begin(), figures.end());
  byHand.insert(byHand.end(), search.begin(), search.end());
  const Result expected = RunOrbit(byHand);
  ASSERT_EQ(expected.status, 0) << expected.err;
  // At least two passes besides the header, so the comparison below is not between two empty
  // tables.
  ASSERT_GE(Rows(expected.out).size(), 3u) << expected.out;
  std::vector<std::string> fromFile = {"passes", "--orbit", saved};
  fromFile.insert(fromFile.end(), search.begin(), search.end());
  const Result r = RunOrbit(fromFile);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected.out);
  // Another station on the command line is taken instead.
  std::vector<std::string> elsewhere = fromFile;
  // The value begins with a minus sign and must still be taken as the station and not as an
  // option. The file's own station gives way without the complaint about an option given twice.
  elsewhere.insert(elsewhere.end(), {"--station", "-33.9,151.2,58"});
  const Result there = RunOrbit(elsewhere);
  ASSERT_EQ(there.status, 0) << there.err;
  EXPECT_NE(there.out, expected.out);
  // The ground track from the saved epoch.
  const Result ground = RunOrbit({"propagate", "--orbit", saved, "--ground", "--dt", "600", "--step", "600"});
  std::vector<std::string> groundByHand = {"propagate", "--ground", "--dt",    "600",
                                           "--step",    "600",      "--epoch", "2026-06-01T12:00:00Z"};
  groundByHand.insert(groundByHand.end(), figures.begin(), figures.end());
  ASSERT_EQ(ground.status, 0) << ground.err;
  EXPECT_EQ(ground.out, RunOrbit(groundByHand).out);
  // Refused: an epoch besides the saved one; no station anywhere.
  std::vector<std::string> withEpoch = fromFile;
  withEpoch.insert(withEpoch.end(), {"--epoch", "2026-06-02T00:00:00Z"});
  const Result refused = RunOrbit(withEpoch);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--epoch does not belong with --orbit"), std::string::npos) << refused.err;
  // This file holds a position and velocity in place of elements and names no station, so the
  // search has nowhere to take one from.
  const std::string bare = Write("bare.orb",
                                 "format = orbit.exe-orbit 1\nepoch = 2026-06-01 12:00:00\n"
                                 "r_km = 6878 0 0\nv_km_s = 0 4 6\n");
  const Result noStation = RunOrbit({"passes", "--orbit", bare, "--from", "2026-06-01T12:00:00Z", "--days", "1"});
  EXPECT_EQ(noStation.status, 2);
  EXPECT_NE(noStation.err.find("missing option --station"), std::string::npos) << noStation.err;
}

// A saved orbit that flies an element set passes by SGP4 from its file: the
// same passes as --tle gives.
TEST_F(SatelliteBatch, SavedOrbitOfASetFliesBySgp4) {
  const std::string sets = Write("two.tle", kTwo);
  // The position and velocity stored here are not those of CBERS 2. Equal tables therefore show
  // that the passes come from the element set and not from the stored state.
  const std::string saved = Write("cbers.orb",
                                  "format = orbit.exe-orbit 1\nname = CBERS 2\n"
                                  "epoch = 2006-06-26 19:00:00\nstation = 48.2,16.37,200\n"
                                  "r_km = 7000 0 0\nv_km_s = 0 1 7.5\ntle_file = " +
                                      sets + "\ntle_sat = 28057\n");
  const Result bySet = RunOrbit({"passes", "--tle", sets, "--sat", "28057", "--station", "48.2,16.37,200", "--from",
                                 "2006-06-26T19:00:00Z", "--days", "1"});
  const Result r = RunOrbit({"passes", "--orbit", saved, "--from", "2006-06-26T19:00:00Z", "--days", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, bySet.out);
  // propagate from the saved epoch by the set's model.
  const Result at = RunOrbit({"propagate", "--orbit", saved, "--dt", "0"});
  ASSERT_EQ(at.status, 0) << at.err;
  // 26 June 2006 is day 177, so the saved epoch of 19:00 is day 177.791667. The set's epoch is
  // 177.786158, which makes the difference about 475.92 s; --tle counts from the set's epoch,
  // while --orbit with --dt 0 starts at the saved one.
  const Result model = RunOrbit({"propagate", "--tle", sets, "--sat", "28057", "--dt",
                                 std::to_string((177.0 + 19.0 / 24 - 177.78615833) * 86400)});
  ASSERT_EQ(model.status, 0) << model.err;
  const auto mine = Rows(at.out)[1], theirs = Rows(model.out)[1];  // r_km = X Y Z
  ASSERT_EQ(mine.size(), 5u);
  // The tolerance is one metre. The loop starts at 2 to pass over the label and the equals sign.
  for (std::size_t k = 2; k < 5; ++k) EXPECT_NEAR(std::stod(mine[k]), std::stod(theirs[k]), 1e-3) << k;
  // A set that is not in its file: a failure.
  const std::string lost = Write("lost.orb",
                                 "format = orbit.exe-orbit 1\nepoch = 2006-06-26 19:00:00\n"
                                 "r_km = 7000 0 0\nv_km_s = 0 1 7.5\ntle_file = " +
                                     sets + "\ntle_sat = 99999\n");
  // The station is given because lost.orb has none; without it the run could be refused for that
  // reason before the set is looked for.
  const Result missing =
      RunOrbit({"passes", "--orbit", lost, "--station", "0,0,0", "--from", "2006-06-26T19:00:00Z", "--days", "1"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("No Set Numbered 99999"), std::string::npos) << missing.err;
}

TEST(SatelliteBatchHelp, ListsTheSatelliteCommands) {
  const Result help = RunOrbit({"--help"});
  EXPECT_NE(help.out.find("orbit.exe passes"), std::string::npos);
  EXPECT_NE(help.out.find("--tle FILE"), std::string::npos);
  // Options may be shortened but commands may not: "pass" is refused although it begins "passes".
  const Result unknown = RunOrbit({"pass"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("elements, state, propagate or passes"), std::string::npos) << unknown.err;
}

}  // namespace
