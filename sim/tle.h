// Two-line element sets, the form in which the mean elements of every
// tracked satellite are published: two lines of 69 columns, optionally after
// a line with the satellite's name (the three-line form). Reading checks
// every column that has a fixed meaning and each line's checksum; a fault
// is named by its line and column and nothing of the text is taken.
//
// Lines that start with '#' are comments; blank lines are skipped.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One element set as written, in the units of the format.
struct ElementSet {
  std::string name;           // from the line before the set; empty in the two-line form
  int catalogNumber = 0;      // the satellite's number (Alpha-5 letters count on from 100000)
  char classification = 'U';  // U, C or S
  std::string designator;     // international designator, blanks removed
  int epochYear = 2000;       // four digits (two-digit years 57..99 are 19xx)
  double epochDay = 1;        // day of the year with its fraction, 1.0 = 1 January 0h UTC
  double meanMotionDot = 0;   // first derivative of the mean motion / 2, rev/day^2
  double meanMotionDdot = 0;  // second derivative / 6, rev/day^3
  double bstar = 0;           // drag term, 1 / Earth radii
  int elementNumber = 0;      // element set number
  double inclinationDeg = 0;  // degrees
  double raanDeg = 0;         // right ascension of the ascending node, degrees
  double eccentricity = 0;    // 0 <= e < 1
  double argPerigeeDeg = 0;   // argument of perigee, degrees
  double meanAnomalyDeg = 0;  // degrees
  double meanMotion = 0;      // revolutions per day
  int revolution = 0;         // revolution number at epoch
  std::string line1, line2;   // the two lines as read (without the line end)
  int firstLine = 0;          // where line 1 stands in the text, from 1

  // The epoch as days since 1949-12-31 0h UTC, the count the model uses.
  double EpochDays1950() const;
};

// A fault in a text of element sets; line and column count from 1.
class TleFormatError : public std::runtime_error {
 public:
  TleFormatError(int line, int column, const std::string& what);
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_, column_;
};

struct TleReadOptions {
  // Each line's column 69 must be its checksum: the sum of its digits, a
  // minus counting 1, modulo 10.
  bool checkChecksums = true;
  // Text after column 69 is allowed (the model's verification set keeps its
  // start, stop and step times there).
  bool allowTrailingText = false;
};

// Every set of the text, in order. Throws TleFormatError on the first fault.
std::vector<ElementSet> ReadElementSets(std::string_view text, const TleReadOptions& options = {});

// The checksum digit of a line: the sum of its first 68 columns' digits, a
// minus counting 1, modulo 10.
int TleChecksum(std::string_view line);

}  // namespace sim
