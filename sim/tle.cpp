#include "sim/tle.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace sim {
namespace {

// A line of the text, with its number, columns counted from 1.
struct Line {
  // A view into the caller's text, not a copy, so a Line must not outlive that text.
  std::string_view text;
  int number = 0;
  // Columns outside the text read as a blank, so the field readers need no bounds checks of their
  // own.
  char At(int column) const {
    return column >= 1 && column <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(column - 1)] : ' ';
  }
};

// Never returns: code after a failed check's call may rely on the check having passed.
[[noreturn]] void Fail(const Line& line, int column, const std::string& what) {
  throw TleFormatError(line.number, column, what);
}

std::string Shown(char c) {
  if (c == ' ') return "a blank";
  // The casts keep bytes above 127 from comparing as negative numbers where char is signed.
  if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return "a control or non-ASCII byte";
  return std::string("'") + c + "'";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void Expect(const Line& line, int column, char want, std::string_view what) {
  const char c = line.At(column);
  if (c != want)
    Fail(line, column,
         std::string(what) + ": expected " + (want == ' ' ? std::string("a blank") : "'" + std::string(1, want) + "'") +
             ", found " + Shown(c));
}

// An unsigned whole number in columns first..last, right-justified (leading
// blanks; all blanks is 0).
int WholeNumber(const Line& line, int first, int last, std::string_view what) {
  int value = 0;
  bool started = false;
  for (int c = first; c <= last; ++c) {
    const char ch = line.At(c);
    // Blanks are padding only until the first digit: "  12" gives 12, while "1 2" fails at its
    // blank.
    if (ch == ' ' && !started) continue;
    if (!IsDigit(ch)) Fail(line, c, std::string(what) + ": expected a digit, found " + Shown(ch));
    started = true;
    // The fields read this way have at most five columns, so the int cannot overflow.
    value = value * 10 + (ch - '0');
  }
  return value;
}

// A decimal number in columns first..last with its point at column point:
// leading blanks, an optional sign where signed, digits around the point.
double FixedPoint(const Line& line, int first, int last, int point, bool signed_, std::string_view what) {
  // The point is checked first, since both digit loops below rely on its place.
  Expect(line, point, '.', what);
  int c = first;
  while (c < point && line.At(c) == ' ') ++c;
  // The sign is kept apart from the digits, so it survives a whole part of zero or none:
  // "-.00002182" has no digit before the point, reads 2182 / 10^8 after it and gives -0.00002182.
  double sign = 1;
  if (signed_ && c < point && (line.At(c) == '-' || line.At(c) == '+')) {
    if (line.At(c) == '-') sign = -1;
    ++c;
  }
  double value = 0;
  for (; c < point; ++c) {
    if (!IsDigit(line.At(c))) Fail(line, c, std::string(what) + ": expected a digit, found " + Shown(line.At(c)));
    value = value * 10 + (line.At(c) - '0');
  }
  // The digits after the point, read as one whole number so that the value
  // is the nearest double to the written decimal.
  double fraction = 0, scale = 1;
  for (c = point + 1; c <= last; ++c) {
    if (!IsDigit(line.At(c))) Fail(line, c, std::string(what) + ": expected a digit, found " + Shown(line.At(c)));
    fraction = fraction * 10 + (line.At(c) - '0');
    scale *= 10;
  }
  return sign * (value + fraction / scale);
}

// The packed form "±ddddd±e" of columns first..first+7: ±0.ddddd × 10^±e.
double PackedExponent(const Line& line, int first, std::string_view what) {
  double sign = 1;
  const char s = line.At(first);
  if (s == '-') {
    sign = -1;
  } else if (s != ' ' && s != '+') {
    Fail(line, first, std::string(what) + ": expected a sign or a blank, found " + Shown(s));
  }
  double mantissa = 0;
  bool started = false;
  for (int c = first + 1; c <= first + 5; ++c) {
    const char ch = line.At(c);
    // Leading blanks are skipped, so a blank mantissa counts as 0, though the exponent's digit is
    // still required.
    if (ch == ' ' && !started) continue;
    if (!IsDigit(ch)) Fail(line, c, std::string(what) + ": expected a digit, found " + Shown(ch));
    started = true;
    mantissa = mantissa * 10 + (ch - '0');
  }
  const char es = line.At(first + 6);
  if (es != '-' && es != '+' && es != ' ')
    Fail(line, first + 6, std::string(what) + ": expected the exponent's sign, found " + Shown(es));
  const char ed = line.At(first + 7);
  if (!IsDigit(ed)) Fail(line, first + 7, std::string(what) + ": expected the exponent's digit, found " + Shown(ed));
  // A blank exponent sign counts as plus.
  const int exponent = (es == '-' ? -1 : 1) * (ed - '0');
  // The mantissa was read as a whole number, and 1e-5 puts the point before its five digits: "
  // 12345-4" gives 12345 x 1e-5 x 1e-4 = 0.000012345.
  return sign * mantissa * 1e-5 * std::pow(10.0, exponent);
}

// Columns 3-7: five digits, or a letter and four digits (Alpha-5).
int CatalogNumber(const Line& line) {
  const char c = line.At(3);
  if (c >= 'A' && c <= 'Z' && c != 'I' && c != 'O') {
    const int letter = c < 'I' ? c - 'A' + 10 : c < 'O' ? c - 'A' + 9 : c - 'A' + 8;
    // WholeNumber would accept leading blanks, but after a letter all four places must be digits.
    for (int k = 4; k <= 7; ++k)
      if (!IsDigit(line.At(k))) Fail(line, k, "satellite number: expected a digit, found " + Shown(line.At(k)));
    return letter * 10000 + WholeNumber(line, 4, 7, "satellite number");
  }
  // Rejects a blank field, which WholeNumber would read as satellite 0.
  if (line.At(7) == ' ') Fail(line, 7, "satellite number: expected a digit, found a blank");
  return WholeNumber(line, 3, 7, "satellite number");
}

// Runs before any field is read, so that the readers can count on 69 printable columns. A short
// line is reported at its first missing column; allowed text after column 69 is not examined.
void CheckLength(const Line& line, const TleReadOptions& options) {
  const int n = static_cast<int>(line.text.size());
  if (n < 69)
    Fail(line, n + 1, "the line ends after " + std::to_string(n) + " columns; a line of an element set has 69");
  if (n > 69 && !options.allowTrailingText) Fail(line, 70, "text after column 69, where a line of an element set ends");
  for (int c = 1; c <= 69; ++c) {
    const auto b = static_cast<unsigned char>(line.At(c));
    if (b < 32 || b > 126) Fail(line, c, "a control or non-ASCII byte");
  }
}

void CheckSum(const Line& line, const TleReadOptions& options) {
  const char c = line.At(69);
  if (!IsDigit(c)) Fail(line, 69, "checksum: expected a digit, found " + Shown(c));
  // Column 69 must hold a digit even when the sums themselves are not compared.
  if (!options.checkChecksums) return;
  const int sum = TleChecksum(line.text);
  if (c - '0' != sum)
    Fail(line, 69,
         "checksum: the line gives " + std::string(1, c) + " but its columns 1-68 sum to " + std::to_string(sum));
}

void CheckRange(const Line& line, int column, double value, double low, double high, std::string_view what) {
  // Written as a negated test so that a NaN would fail too; both limits are allowed values.
  if (!(value >= low && value <= high)) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "%s: %g is outside %g..%g", std::string(what).c_str(), value, low, high);
    Fail(line, column, buf);
  }
}

void ReadLine1(const Line& line, ElementSet& set, const TleReadOptions& options) {
  CheckLength(line, options);
  Expect(line, 1, '1', "line number");
  Expect(line, 2, ' ', "after the line number");
  set.catalogNumber = CatalogNumber(line);
  const char cls = line.At(8);
  if (cls != 'U' && cls != 'C' && cls != 'S' && cls != ' ')
    Fail(line, 8, "classification: expected U, C or S, found " + Shown(cls));
  set.classification = cls == ' ' ? 'U' : cls;
  Expect(line, 9, ' ', "after the classification");
  set.designator.clear();
  // Drops the blanks wherever they stand in the field, so "98067A  " becomes "98067A".
  for (int c = 10; c <= 17; ++c)
    if (line.At(c) != ' ') set.designator += line.At(c);
  Expect(line, 18, ' ', "after the international designator");
  for (int c = 19; c <= 20; ++c)
    if (!IsDigit(line.At(c))) Fail(line, c, "epoch year: expected a digit, found " + Shown(line.At(c)));
  const int yy = WholeNumber(line, 19, 20, "epoch year");
  // The two-digit year turns over at 57: 57 gives 1957 and 56 gives 2056.
  set.epochYear = yy < 57 ? 2000 + yy : 1900 + yy;
  set.epochDay = FixedPoint(line, 21, 32, 24, false, "epoch day");
  const bool leap = (set.epochYear % 4 == 0 && set.epochYear % 100 != 0) || set.epochYear % 400 == 0;
  // The upper limit is exclusive because the day carries a fraction: 365.99 is still 31 December
  // of a common year, and 366.99 of a leap year.
  if (!(set.epochDay >= 1 && set.epochDay < (leap ? 367 : 366)))
    Fail(line, 21, "epoch day: " + std::string(line.text.substr(20, 12)) + " is not a day of the year");
  Expect(line, 33, ' ', "after the epoch");
  set.meanMotionDot = FixedPoint(line, 34, 43, 35, true, "first derivative of the mean motion");
  Expect(line, 44, ' ', "after the first derivative of the mean motion");
  set.meanMotionDdot = PackedExponent(line, 45, "second derivative of the mean motion");
  Expect(line, 53, ' ', "after the second derivative of the mean motion");
  set.bstar = PackedExponent(line, 54, "drag term (B*)");
  Expect(line, 62, ' ', "after the drag term");
  // The ephemeris type is only checked; the set does not keep it.
  if (line.At(63) != ' ' && !IsDigit(line.At(63)))
    Fail(line, 63, "ephemeris type: expected a digit, found " + Shown(line.At(63)));
  Expect(line, 64, ' ', "after the ephemeris type");
  set.elementNumber = WholeNumber(line, 65, 68, "element set number");
  // The checksum comes last, so a malformed column is reported at its own place and not as a wrong
  // sum.
  CheckSum(line, options);
}

void ReadLine2(const Line& line, ElementSet& set, const TleReadOptions& options) {
  CheckLength(line, options);
  Expect(line, 1, '2', "line number");
  Expect(line, 2, ' ', "after the line number");
  const int number = CatalogNumber(line);
  // Needs the number ReadLine1 stored in the same set; this keeps lines of two satellites from
  // being joined.
  if (number != set.catalogNumber)
    Fail(line, 3,
         "satellite number " + std::to_string(number) + " differs from line 1's " + std::to_string(set.catalogNumber));
  Expect(line, 8, ' ', "after the satellite number");
  set.inclinationDeg = FixedPoint(line, 9, 16, 12, false, "inclination");
  CheckRange(line, 9, set.inclinationDeg, 0, 180, "inclination");
  Expect(line, 17, ' ', "after the inclination");
  set.raanDeg = FixedPoint(line, 18, 25, 21, false, "right ascension of the node");
  CheckRange(line, 18, set.raanDeg, 0, 360, "right ascension of the node");
  Expect(line, 26, ' ', "after the right ascension of the node");
  // Seven digits after an implied "0.".
  double e = 0;
  for (int c = 27; c <= 33; ++c) {
    const char ch = line.At(c);
    if (!IsDigit(ch) && ch != ' ') Fail(line, c, "eccentricity: expected a digit, found " + Shown(ch));
    // A blank counts as the digit 0 in its place. "0006703" gives 6703 / 1e7 = 0.0006703, and
    // seven digits can never reach 1.
    e = e * 10 + (ch == ' ' ? 0 : ch - '0');
  }
  set.eccentricity = e / 1e7;
  Expect(line, 34, ' ', "after the eccentricity");
  set.argPerigeeDeg = FixedPoint(line, 35, 42, 38, false, "argument of perigee");
  CheckRange(line, 35, set.argPerigeeDeg, 0, 360, "argument of perigee");
  Expect(line, 43, ' ', "after the argument of perigee");
  set.meanAnomalyDeg = FixedPoint(line, 44, 51, 47, false, "mean anomaly");
  CheckRange(line, 44, set.meanAnomalyDeg, 0, 360, "mean anomaly");
  Expect(line, 52, ' ', "after the mean anomaly");
  set.meanMotion = FixedPoint(line, 53, 63, 55, false, "mean motion");
  // FixedPoint takes no sign here, so this only has to catch zero.
  if (!(set.meanMotion > 0)) Fail(line, 53, "mean motion: must be more than 0 revolutions a day");
  set.revolution = WholeNumber(line, 64, 68, "revolution number");
  CheckSum(line, options);
}

// Removes the carriage return of CRLF texts and trailing padding. Leading blanks stay, because
// columns are counted from the line's start.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

TleFormatError::TleFormatError(int line, int column, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what),
      line_(line),
      column_(column) {}

int TleChecksum(std::string_view line) {
  int sum = 0;
  // Stops before column 69, so the checksum digit is not added to its own sum. Letters, blanks,
  // points and plus signs count 0: "1 25544U" sums to 21 and gives 1.
  for (std::size_t k = 0; k < 68 && k < line.size(); ++k) {
    if (IsDigit(line[k])) sum += line[k] - '0';
    if (line[k] == '-') sum += 1;
  }
  return sum % 10;
}

double ElementSet::EpochDays1950() const {
  // As the model's published revision takes the epoch: the Julian date of
  // the epoch's calendar day at 0h plus the time of day from its hours,
  // minutes and seconds, so that the rounding is the reference's (the
  // deep-space terms of highly eccentric orbits feel it).
  const bool leap = (epochYear % 4 == 0 && epochYear % 100 != 0) || epochYear % 400 == 0;
  const int dayOfYear = static_cast<int>(std::floor(epochDay));
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 1, day = dayOfYear;
  // Takes whole months off the day of the year: day 32 leaves day 1 of month 2. The loop stops at
  // December, so the table is never read past its end.
  while (month < 12 && day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0)) {
    day -= kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
    ++month;
  }
  double temp = (epochDay - dayOfYear) * 24.0;
  const double hour = std::floor(temp);
  temp = (temp - hour) * 60.0;
  const double minute = std::floor(temp);
  const double second = (temp - minute) * 60.0;
  const double y = epochYear, m = month;
  // The calendar formula has no century correction and holds from March 1900 to February 2100,
  // which covers the years the reader yields, 1957 to 2056. For day 32.5 of 2000 it gives
  // 2451575.5; adding the half day and subtracting 2433281.5 returns 18294.5.
  const double jd = 367.0 * y - std::floor((7 * (y + std::floor((m + 9) / 12.0))) * 0.25) + std::floor(275 * m / 9.0) +
                    day + 1721013.5;
  const double fraction = (second + minute * 60.0 + hour * 3600.0) / 86400.0;
  return (jd + fraction) - 2433281.5;
}

std::vector<ElementSet> ReadElementSets(std::string_view text, const TleReadOptions& options) {
  std::vector<Line> lines;
  // Comments and blank lines are numbered too, so faults name the line as it stands in the text. A
  // final line needs no line end.
  for (std::size_t pos = 0, number = 1; pos < text.size(); ++number) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back({Trimmed(text.substr(pos, end - pos)), static_cast<int>(number)});
    pos = end + 1;
  }
  std::vector<ElementSet> sets;
  // The name line waiting for its set; number 0 when none waits.
  Line name;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line& line = lines[k];
    const bool comment = line.text.empty() || line.text.front() == '#';
    const bool first = line.text.starts_with("1 ");
    if (name.number != 0 && !first)
      Fail(line, 1, "expected line 1 of the set named on line " + std::to_string(name.number));
    if (comment) continue;
    if (line.text.starts_with("2 ")) Fail(line, 1, "line 2 of a set without its line 1 before it");
    if (!first) {
      // A name line: "0 " before the name is the form some catalogues use.
      std::string_view n = line.text;
      // The prefix also lets a name begin with "1 " or "2 ", which would otherwise be taken for an
      // element line.
      if (n.starts_with("0 ")) n.remove_prefix(2);
      while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
      for (std::size_t c = 0; c < n.size(); ++c) {
        const auto b = static_cast<unsigned char>(n[c]);
        // The removed prefix is added back, so the column is the one in the line as written.
        if (b < 32 || b > 126)
          Fail(line, static_cast<int>(line.text.size() - n.size() + c + 1), "a control or non-ASCII byte in the name");
      }
      name = {n, line.number};
      continue;
    }
    ElementSet set;
    ReadLine1(line, set, options);
    if (k + 1 >= lines.size()) {
      // A made-up empty line gives the fault a place just past the end of the text.
      Line after{std::string_view(), line.number + 1};
      Fail(after, 1, "the text ends before line 2 of the set begun on line " + std::to_string(line.number));
    }
    // Takes the very next line and moves the loop past it; a comment or blank line here is a
    // fault.
    const Line& second = lines[++k];
    if (!second.text.starts_with("2"))
      Fail(second, 1, "expected line 2 of the set begun on line " + std::to_string(line.number));
    ReadLine2(second, set, options);
    if (name.number != 0) set.name = std::string(name.text);
    // Copied into strings, so the finished set no longer depends on the caller's text.
    set.line1 = std::string(line.text);
    set.line2 = std::string(second.text);
    set.firstLine = line.number;
    sets.push_back(std::move(set));
    // Without this reset the next set would inherit the name.
    name = {};
  }
  if (name.number != 0) {
    Line after{std::string_view(), name.number + 1};
    Fail(after, 1, "the text ends before the set named on line " + std::to_string(name.number));
  }
  return sets;
}

}  // namespace sim
