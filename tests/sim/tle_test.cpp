// Reading element sets: the fields of a good set, the two- and three-line
// forms, and a table of malformed sets, each refused with its line and
// column named.
#include "sim/tle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Feeds text built from one good pair of lines to sim::ReadElementSets and checks the fields it
// returns or the position its sim::TleFormatError names. Most malformed cases change a few
// characters of this pair through With and join the lines again with Set, so the columns written
// in the table are this pair's columns. Resummed then mends column 69, which lets a changed field
// be judged by itself and not by the checksum. Changing either constant shifts the expected
// values, columns and checksums throughout.
const std::string kLine1 = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753";
// The mean motion ends at column 63 and the revolution number follows with no blank: "10.82419157"
// then "41366", and the final 7 is the checksum.
const std::string kLine2 = "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667";

// The line with its checksum made right again.
std::string Resummed(std::string line) {
  // Index 68 is column 69. The old digit there does not disturb the new sum, since TleChecksum
  // leaves that column out. A shorter line has no such column and comes back unchanged.
  if (line.size() >= 69) line[68] = static_cast<char>('0' + sim::TleChecksum(line));
  return line;
}

TEST(Tle, ReadsEveryFieldOfATwoLineSet) {
  const auto sets = sim::ReadElementSets(kLine1 + "\n" + kLine2 + "\n");
  ASSERT_EQ(sets.size(), 1u);
  const sim::ElementSet& s = sets[0];
  EXPECT_EQ(s.name, "");
  EXPECT_EQ(s.catalogNumber, 5);
  EXPECT_EQ(s.classification, 'U');
  EXPECT_EQ(s.designator, "58002B");
  EXPECT_EQ(s.epochYear, 2000);
  EXPECT_DOUBLE_EQ(s.epochDay, 179.78495062);
  EXPECT_DOUBLE_EQ(s.meanMotionDot, 0.00000023);
  EXPECT_DOUBLE_EQ(s.meanMotionDdot, 0.0);
  EXPECT_DOUBLE_EQ(s.bstar, 0.28098e-4);
  // Columns 65 to 68 hold " 475"; the 3 after them is the checksum and must not be read into the
  // number.
  EXPECT_EQ(s.elementNumber, 475);
  EXPECT_DOUBLE_EQ(s.inclinationDeg, 34.2682);
  EXPECT_DOUBLE_EQ(s.raanDeg, 348.7242);
  EXPECT_DOUBLE_EQ(s.eccentricity, 0.1859667);
  EXPECT_DOUBLE_EQ(s.argPerigeeDeg, 331.7664);
  EXPECT_DOUBLE_EQ(s.meanAnomalyDeg, 19.3264);
  EXPECT_DOUBLE_EQ(s.meanMotion, 10.82419157);
  EXPECT_EQ(s.revolution, 41366);
  EXPECT_EQ(s.firstLine, 1);
  // 2000-01-01 0h is Julian date 2451544.5, 18263 days after 1949-12-31 0h
  // (2433281.5); day 1.0 of the year is that instant.
  EXPECT_NEAR(s.EpochDays1950(), 2451544.5 - 2433281.5 + 179.78495062 - 1, 1e-9);
}

TEST(Tle, ThreeLineFormNamesEachSetAndSkipsCommentsAndBlanks) {
  // Mixes CRLF and LF endings and leaves the last line without one. The leading "0 " and the
  // trailing blanks are no part of the name.
  const std::string text = "# saved by hand\r\n\r\n0 VANGUARD 1   \r\n" + kLine1 + "\r\n" + kLine2 + "\r\nSECOND\n" +
                           kLine1 + "\n" + kLine2 + "\n" + kLine1 + "\n" + kLine2;
  const auto sets = sim::ReadElementSets(text);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].name, "VANGUARD 1");
  EXPECT_EQ(sets[0].firstLine, 4);
  EXPECT_EQ(sets[1].name, "SECOND");
  // A name belongs to one set only: SECOND must not carry over to the unnamed pair after it.
  EXPECT_EQ(sets[2].name, "");
  EXPECT_EQ(sets[2].line2, kLine2);
}

TEST(Tle, PackedExponentsAndSignsAndAlpha5) {
  std::string l1 = kLine1, l2 = kLine2;
  // These offsets count from 0, so 33 is column 34, unlike the columns given to With. Each
  // replacement is as long as the text it covers, which keeps the later fields in place.
  l1.replace(33, 10, "-.00012345");
  l1.replace(44, 8, "-12345-5");
  l1.replace(53, 8, " 12345+1");
  // The letter stands for the leading digits, A being 10: 10 * 10000 + 5 = 100005. Both lines need
  // it, because differing numbers are refused.
  l1.replace(2, 5, "A0005");
  l2.replace(2, 5, "A0005");
  const auto sets = sim::ReadElementSets(Resummed(l1) + "\n" + Resummed(l2));
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_DOUBLE_EQ(sets[0].meanMotionDot, -0.00012345);
  EXPECT_DOUBLE_EQ(sets[0].meanMotionDdot, -0.12345e-5);
  EXPECT_DOUBLE_EQ(sets[0].bstar, 0.12345e1);
  EXPECT_EQ(sets[0].catalogNumber, 100005);
}

struct Malformed {
  std::string what;  // what the case shows
  std::string text;
  // Both count from 1, and the line counts every line of the text, comments and names included.
  int line, column;
  std::string says;  // a part of the message
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Malformed; a failing case is then shown by its description.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.what; }

// Line 1 or 2 of the good set with the text at column (from 1) put in.
std::string With(const std::string& line, int column, const std::string& text, bool resum = true) {
  std::string l = line;
  l.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return resum ? Resummed(l) : l;
}
std::string Set(const std::string& l1, const std::string& l2) { return l1 + "\n" + l2 + "\n"; }

class MalformedSet : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedSet, IsRefusedWithItsLineAndColumn) {
  const Malformed& m = GetParam();
  try {
    const auto sets = sim::ReadElementSets(m.text);
    // Reached only when nothing was thrown; without it, a malformed set that was accepted would
    // pass the test.
    FAIL() << m.what << ": taken, " << sets.size() << " sets";
  } catch (const sim::TleFormatError& e) {
    EXPECT_EQ(e.line(), m.line) << m.what << ": " << e.what();
    EXPECT_EQ(e.column(), m.column) << m.what << ": " << e.what();
    const std::string msg = e.what();
    // The text must carry the same position as line() and column(), in this exact form.
    EXPECT_TRUE(msg.starts_with("line " + std::to_string(m.line) + ", column " + std::to_string(m.column) + ": "))
        << msg;
    EXPECT_NE(msg.find(m.says), std::string::npos) << m.what << ": " << msg;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedSet,
    ::testing::Values(
        Malformed{"wrong checksum on line 1", Set(With(kLine1, 69, "5", false), kLine2), 1, 69, "checksum"},
        Malformed{"wrong checksum on line 2", Set(kLine1, With(kLine2, 69, "0", false)), 2, 69, "checksum"},
        Malformed{"no checksum digit", Set(kLine1, With(kLine2, 69, "x", false)), 2, 69, "checksum"},
        Malformed{"line 1 cut short", Set(kLine1.substr(0, 60), kLine2), 1, 61, "ends after 60 columns"},
        Malformed{"text after column 69", Set(kLine1 + " 12", kLine2), 1, 70, "after column 69"},
        Malformed{"letter in the epoch", Set(With(kLine1, 27, "x"), kLine2), 1, 27, "epoch day"},
        Malformed{"epoch point moved", Set(With(kLine1, 21, "1797.849506"), kLine2), 1, 24, "epoch day"},
        Malformed{"day 400", Set(With(kLine1, 21, "400"), kLine2), 1, 21, "not a day of the year"},
        Malformed{"no blank after the epoch", Set(With(kLine1, 33, "1"), kLine2), 1, 33, "after the epoch"},
        Malformed{"exponent sign missing", Set(With(kLine1, 60, "x"), kLine2), 1, 60, "exponent's sign"},
        Malformed{"bad classification", Set(With(kLine1, 8, "X"), kLine2), 1, 8, "classification"},
        Malformed{"bad satellite number", Set(With(kLine1, 5, "a"), kLine2), 1, 5, "satellite number"},
        Malformed{"numbers differ", Set(kLine1, With(kLine2, 7, "6")), 2, 3, "differs from line 1's 5"},
        Malformed{"inclination beyond 180", Set(kLine1, With(kLine2, 9, "194.2682")), 2, 9, "inclination"},
        Malformed{"letter in the eccentricity", Set(kLine1, With(kLine2, 30, "O")), 2, 30, "eccentricity"},
        Malformed{"decimal point in the eccentricity", Set(kLine1, With(kLine2, 27, ".859667")), 2, 27, "eccentricity"},
        Malformed{"mean motion zero", Set(kLine1, With(kLine2, 53, " 0.00000000")), 2, 53, "mean motion"},
        Malformed{"minus in the mean anomaly", Set(kLine1, With(kLine2, 44, " -9.3264")), 2, 45, "mean anomaly"},
        Malformed{"line 2 missing", kLine1 + "\n", 2, 1, "ends before line 2"},
        Malformed{"line 2 missing between sets", Set(kLine1, kLine1), 2, 1, "expected line 2"},
        Malformed{"line 2 without line 1", "# c\n" + kLine2 + "\n", 2, 1, "without its line 1"},
        Malformed{"two names", "ONE\nTWO\n" + Set(kLine1, kLine2), 2, 1, "named on line 1"},
        Malformed{"name at the end", Set(kLine1, kLine2) + "LAST\n", 4, 1, "ends before the set named on line 3"},
        Malformed{"tab in line 1", Set(With(kLine1, 18, "\t", false), kLine2), 1, 18, "control"},
        Malformed{"second set faulty", Set(kLine1, kLine2) + "NAME\n" + Set(kLine1, With(kLine2, 12, "7", false)), 5,
                  12, "inclination"}));

TEST(Tle, RelaxedChecksumsStillCheckTheColumns) {
  sim::TleReadOptions relaxed;
  relaxed.checkChecksums = false;
  EXPECT_EQ(sim::ReadElementSets(Set(With(kLine1, 69, "5", false), kLine2), relaxed).size(), 1u);
  // Even with the comparison off, column 69 must hold a digit.
  EXPECT_THROW(sim::ReadElementSets(Set(With(kLine1, 69, "x", false), kLine2), relaxed), sim::TleFormatError);
  EXPECT_THROW(sim::ReadElementSets(Set(With(kLine1, 27, "x", false), kLine2), relaxed), sim::TleFormatError);
}

TEST(Tle, ChecksumCountsDigitsAndMinuses) {
  EXPECT_EQ(sim::TleChecksum(kLine1), 3);
  EXPECT_EQ(sim::TleChecksum(kLine2), 7);
  // 1 + 1 + 1 + 9 = 12, of which the last digit is kept; blanks add nothing, nor do the letters
  // and points of the lines above.
  EXPECT_EQ(sim::TleChecksum("1 -- 9"), 2);
}

}  // namespace
