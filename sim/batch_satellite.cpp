/*
 * Runs the commands that fly an element set or tie an orbit to clock time. RunSatelliteBatch
 * parses the options and leaves those of the orbit as text for the caller's readOrbit. MotionOf
 * turns each source of an orbit into one Motion: an epoch in UTC seconds and a function from
 * seconds after it to a State. Propagate and Passes work from that Motion, whichever model is
 * behind it. UsageError and Failure become a line on err and a return code in RunSatelliteBatch,
 * and other exceptions go on to the caller.
 */
#include "sim/batch_satellite.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/files.h"
#include "sim/batch_writer.h"
#include "sim/observer.h"
#include "sim/set_file.h"
#include "sim/sgp4.h"
#include "sim/sun.h"
#include "sim/tle.h"

namespace sim {
namespace {

constexpr std::string_view kProgram = "orbit.exe";
constexpr double kDeg = std::numbers::pi / 180;
constexpr double kMaxRows = 1e8;
constexpr double kMaxDays = 366;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// For a file that cannot be read or holds no usable element set; it ends in code 1. A wrong choice
// among sets that were read is a UsageError and ends in code 2.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// The options of these commands that take a value, and those that do not.
constexpr std::string_view kValued[] = {"tle",     "sat",  "dt",   "step",         "epoch",
                                        "station", "from", "days", "min-elevation"};
// A flag added here also needs its own branch where Parse picks the bool, because the last branch
// there takes every remaining name as j2.
constexpr std::string_view kFlags[] = {"csv", "ground", "j2"};
// The orbit options, read by the batch mode's own parser.
constexpr std::string_view kOrbitValued[] = {"r", "v", "a", "p", "e", "i", "raan", "argp", "nu"};

// Every option these commands know, for shortened names: the name itself,
// or any start of it that no other name shares.
constexpr std::string_view kAllNames[] = {
    "tle", "sat", "dt", "step", "epoch", "station", "from", "days", "min-elevation", "csv",  "ground", "j2", "r",
    "v",   "a",   "p",  "e",    "i",     "raan",    "argp", "nu",   "burn",          "orbit"};

// "e" is a full name and wins over epoch, while "st" fits both step and station and throws. A name
// that fits nothing comes back unchanged, for the caller to refuse. kAllNames has to hold the
// names of the other tables as well, or their short forms would not be found.
std::string_view FullName(std::string_view name) {
  std::string_view found;
  int starts = 0;
  for (std::string_view n : kAllNames) {
    if (n == name) return n;
    if (!name.empty() && n.starts_with(name)) {
      found = n;
      ++starts;
    }
  }
  if (starts > 1) throw UsageError("ambiguous option '--" + std::string(name) + "'");
  return starts == 1 ? found : name;
}

// Taking the array by reference lets the compiler deduce N, so the loop covers the whole table
// without a separate count.
template <std::size_t N>
bool Among(std::string_view name, const std::string_view (&names)[N]) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

// command is a view into the caller's arguments; the rest are copies. The orbit options are kept
// as text because readOrbit, not this parser, judges them.
struct Options {
  std::string_view command;
  std::map<std::string, std::string, std::less<>> values;
  bool csv = false, ground = false, j2 = false, burn = false;
  std::vector<std::string> orbit;  // the orbit options, as given
  bool Has(std::string_view name) const { return values.find(name) != values.end(); }
  // Follows the result of find without a test, so the option must be known to be present: call Has
  // first.
  const std::string& At(std::string_view name) const { return values.find(name)->second; }
};

Options Parse(std::span<const std::string_view> args) {
  Options o;
  o.command = args[0];
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    if (!arg.starts_with("--") || arg.size() == 2) throw UsageError("unexpected argument " + Quoted(arg));
    std::string_view name = arg.substr(2);
    // Empty means there was no "=", which differs from "--dt=", where the value is present but has
    // no characters. Only an option without "=" takes the next argument.
    std::optional<std::string_view> value;
    if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    name = FullName(name);
    if (Among(name, kFlags)) {
      if (value) throw UsageError("--" + std::string(name) + " takes no value");
      // Binds to the member itself, so the test and the assignment below act on the chosen flag.
      bool& flag = name == "csv" ? o.csv : name == "ground" ? o.ground : o.j2;
      if (flag) throw UsageError("--" + std::string(name) + " is given twice");
      flag = true;
      continue;
    }
    const bool mine = Among(name, kValued);
    if (mine || Among(name, kOrbitValued)) {
      if (!value) {
        if (k + 1 >= args.size()) throw UsageError("--" + std::string(name) + " needs a value");
        // The next argument is taken whatever it looks like, so a value with a leading minus, such
        // as "-33.9,18.4,50", needs no "=".
        value = args[++k];
      }
      if (mine) {
        if (o.Has(name)) throw UsageError("--" + std::string(name) + " is given twice");
        o.values.emplace(std::string(name), std::string(*value));
      } else {
        // Rewritten with the full name and the value joined on: "--ra 40" becomes "--raan=40".
        // readOrbit thus gets one piece for each of these options, and an option given twice is
        // left for it to refuse.
        o.orbit.push_back("--" + std::string(name) + "=" + std::string(*value));
      }
      continue;
    }
    // A manoeuvre or a saved definition is the orbit parser's to read.
    if (name != "burn" && name != "orbit") throw UsageError("unknown option " + Quoted(arg.substr(0, arg.find('='))));
    // Remembered apart from the text, so that MotionOf can refuse --burn beside --tle with a
    // message of its own.
    if (name == "burn") o.burn = true;
    o.orbit.push_back("--" + std::string(name) + (value ? "=" + std::string(*value) : ""));
    // A missing value is left for readOrbit to report. Only a double dash marks the next argument
    // as another option, so a value such as "-5,0,0,0" is still passed on.
    if (!value && k + 1 < args.size() && !args[k + 1].starts_with("--")) o.orbit.emplace_back(args[++k]);
  }
  return o;
}

// Leaves a finite value or throws: trailing text, overflow, "inf" and "nan" all end in the same
// message. A leading plus is dropped because from_chars does not accept one.
double Number(std::string_view option, std::string_view text) {
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double value = 0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(value))
    throw UsageError("--" + std::string(option) + ": not a finite number: " + Quoted(text));
  return value;
}

// "YYYY-MM-DDTHH:MM:SSZ" (the Z may be left out; a blank for the T too).
double Time(std::string_view option, std::string_view text) {
  std::string_view t = text;
  if (t.ends_with('Z')) t.remove_suffix(1);
  const std::optional<UtcTime> u = ParseUtc(t);
  if (!u) throw UsageError("--" + std::string(option) + ": not a time YYYY-MM-DDTHH:MM:SSZ: " + Quoted(text));
  return UtcSecondsOf(*u);
}

std::string TimeText(double utc) {
  // Rounding before the split lets 59.6 s carry into the next minute; rounding the seconds
  // afterwards could print 60.
  const UtcTime u = UtcTimeOf(std::round(utc));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", u.year, u.month, u.day, u.hour, u.minute,
                static_cast<int>(u.second));
  return buf;
}

Geodetic Station(std::string_view text) {
  std::vector<double> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(Number("station", text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Has to come before the tests below, which index all three parts.
  if (parts.size() != 3)
    throw UsageError("--station: needs LAT,LON,ALT_M (degrees, degrees, metres), got " + std::to_string(parts.size()) +
                     " numbers");
  if (std::abs(parts[0]) > 90) throw UsageError("--station: the latitude must lie within -90..90 degrees");
  if (parts[1] < -180 || parts[1] > 360) throw UsageError("--station: the longitude must lie within -180..360 degrees");
  if (parts[2] < -12000 || parts[2] > 1e8) throw UsageError("--station: the height is beyond reason");
  // Brings the longitude into -180..180: 350 becomes -10 and 270 becomes -90. The line after it
  // turns -180 into 180, so that meridian has one value.
  double lon = std::remainder(parts[1], 360.0);
  if (lon == -180) lon = 180;
  // Latitude and longitude go on in radians, and the height changes from metres to kilometres.
  return {parts[0] * kDeg, lon * kDeg, parts[2] / 1000};
}

// The satellite's motion, from its epoch.
struct Motion {
  double epoch = 0;  // UTC seconds
  std::string name;  // for warnings
  bool fromSet = false;
  std::optional<double> setEpoch;  // where it differs from epoch (a saved orbit's set)
  // Takes seconds from epoch, negative for times before it. The functions stored here hold their
  // state by value or their model by shared_ptr, so they stay valid after the function that built
  // them returns, and copies of a Motion share one model.
  std::function<State(double tSeconds)> at;
};

ElementSet ChooseSet(const Options& o, const BatchSink& err) {
  const std::string& path = o.At("tle");
  const auto bytes = host::Files().ReadWhole(path);
  if (!bytes) throw Failure(path + ": cannot read the file");
  std::vector<ElementSet> sets;
  try {
    sets = ReadElementSets(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  } catch (const TleFormatError& e) {
    throw Failure(path + ": " + e.what());
  }
  if (sets.empty()) throw Failure(path + ": the file holds no element set");
  if (!o.Has("sat")) {
    if (sets.size() > 1)
      throw UsageError(path + " holds " + std::to_string(sets.size()) +
                       " element sets: choose one with --sat NAME|NUMBER");
    return sets[0];
  }
  const std::string& want = o.At("sat");
  // Stays -1 unless --sat is all digits. The limit of eight digits keeps std::stoi within the
  // range of an int. Digits are still compared with the names too, so a satellite whose name is a
  // number can be found.
  int number = -1;
  if (!want.empty() && want.find_first_not_of("0123456789") == std::string::npos && want.size() < 9)
    number = std::stoi(want);
  // Compares names without regard to case. The cast is needed because std::tolower is undefined
  // for a negative char.
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
        return false;
    return true;
  };
  const ElementSet* chosen = nullptr;
  int matches = 0;
  for (const ElementSet& s : sets) {
    if (s.catalogNumber == number || same(s.name, want)) {
      ++matches;
      // Of several matches the latest epoch wins, and since the comparison is strict, equal epochs
      // keep the one that comes first in the file.
      if (!chosen || s.EpochDays1950() > chosen->EpochDays1950()) chosen = &s;
    }
  }
  if (!chosen) throw UsageError("--sat: no element set in " + path + " is named or numbered " + Quoted(want));
  if (matches > 1)
    err(std::string(kProgram) + ": warning: " + std::to_string(matches) + " element sets match " + Quoted(want) +
        "; using the one of the latest epoch\n");
  // Returned as a copy, because chosen points into sets, which ends with this function.
  return *chosen;
}

// A saved definition flies from its own epoch: an --epoch besides it is
// refused (the saved state belongs to that time). The element set it
// refers to flies by SGP4; otherwise its state by two-body motion, or J2
// where it or --j2 asks for it. Its planned burns are not made here.
Motion SavedMotion(const Options& o, const BatchSink& err, OrbitDefinition def, bool stepping) {
  if (o.Has("epoch")) throw UsageError("--epoch does not belong with --orbit: the saved orbit has its epoch");
  Motion m;
  m.name = def.name;
  if (!def.setFile.empty()) {
    if (o.j2) throw UsageError("--j2 cannot be used with a saved orbit that flies an element set");
    // A returned text is the reason for failure. def.set is dereferenced below, so this call and
    // its test have to come first.
    if (const auto why = FlyReferencedSet(def)) throw Failure("--orbit: the element set: " + *why);
    // t counts from the saved epoch, as for every saved orbit.
    auto model = std::make_shared<Sgp4>(*def.set);
    m.epoch = UtcSecondsOf(def.epoch);
    // The model counts minutes from the set's own epoch, so the gap to the saved epoch is added to
    // each time. If the saved epoch is 10800 s after the set's, start is 180, and t = 90 asks the
    // model for minute 181.5.
    const double start = (m.epoch - UtcSecondsOfEpoch1950(def.set->EpochDays1950())) / 60;
    m.fromSet = true;
    // WarnIfStale measures from the set's epoch, which the saved epoch in m.epoch may be far from.
    m.setEpoch = UtcSecondsOfEpoch1950(def.set->EpochDays1950());
    m.at = [model, start](double t) { return model->At(start + t / 60.0); };
    return m;
  }
  m.epoch = UtcSecondsOf(def.epoch);
  if (!def.burns.empty())
    err(std::string(kProgram) + ": warning: the burns planned in the saved orbit are left out here\n");
  if (o.j2 && !stepping) throw UsageError("--j2 belongs to propagate");
  if ((o.j2 || def.j2) && stepping) {
    auto j2 = std::make_shared<J2Propagator>(def.s);
    m.at = [j2](double t) { return j2->At(t); };
  } else {
    const State s0 = def.s;
    m.at = [s0](double t) { return PropagateTwoBody(s0, t); };
  }
  return m;
}

// stepping is true for propagate and false for passes, where an orbit without an element set flies
// by two-body motion. savedStation is written only when readOrbit returns a saved definition and
// the caller passed a pointer.
Motion MotionOf(const Options& o, const BatchSink& err, const OrbitOptionsReader& readOrbit, bool stepping,
                std::optional<Geodetic>* savedStation = nullptr) {
  Motion m;
  if (o.Has("tle")) {
    if (o.burn) throw UsageError("--tle cannot be used with --burn: the element set gives the motion");
    if (!o.orbit.empty())
      throw UsageError("give the orbit either by --tle or by its state or elements, not both (" + o.orbit[0] + ")");
    if (o.j2) throw UsageError("--tle cannot be used with --j2: the model of the element sets has its own forces");
    if (o.Has("epoch")) throw UsageError("--epoch does not belong with --tle: the element set has its epoch");
    const ElementSet set = ChooseSet(o, err);
    auto model = std::make_shared<Sgp4>(set);
    m.epoch = UtcSecondsOfEpoch1950(set.EpochDays1950());
    m.name = set.name.empty() ? std::to_string(set.catalogNumber) : set.name;
    m.fromSet = true;
    // Here t = 0 is the set's own epoch, so only the unit changes: 90 s become 1.5 minutes.
    m.at = [model](double t) { return model->At(t / 60.0); };
    return m;
  }
  if (o.Has("sat")) throw UsageError("--sat belongs with --tle");
  if (o.orbit.empty()) throw UsageError("missing the orbit: --tle FILE, or --r and --v, or the elements");
  // The views point into o.orbit, which outlives the call to readOrbit.
  std::vector<std::string_view> views(o.orbit.begin(), o.orbit.end());
  OrbitInput input = readOrbit(views);
  if (input.saved) {
    // Copied before SavedMotion is called, because the Motion it returns has no place for the
    // station.
    if (savedStation) *savedStation = input.saved->station;
    return SavedMotion(o, err, *input.saved, stepping);
  }
  const State s0 = input.s;
  if (!o.Has("epoch"))
    throw UsageError(std::string(o.command == "passes" ? "passes" : "--ground") +
                     " with a state or elements needs --epoch YYYY-MM-DDTHH:MM:SSZ");
  m.epoch = Time("epoch", o.At("epoch"));
  m.name = "the orbit";
  if (o.j2) {
    if (!stepping) throw UsageError("--j2 belongs to propagate");
    auto j2 = std::make_shared<J2Propagator>(s0);
    m.at = [j2](double t) { return j2->At(t); };
  } else {
    m.at = [s0](double t) { return PropagateTwoBody(s0, t); };
  }
  return m;
}

void WarnIfStale(const Motion& m, double from, double to, const BatchSink& err) {
  if (!m.fromSet) return;
  const double epoch = m.setEpoch.value_or(m.epoch);
  // The farthest moment of a span from the epoch is one of its two ends, so the larger distance is
  // enough: a span from 5 days before to 20 days after counts as 20. The ends may come in either
  // order, as they do for a negative --dt.
  const double days = std::max(std::abs(from - epoch), std::abs(to - epoch)) / 86400;
  if (days > kStaleSetDays) {
    char buf[200];
    std::snprintf(
        buf, sizeof buf,
        "%s: warning: the element set of %s is used %.0f days from its epoch; its predictions lose accuracy\n",
        std::string(kProgram).c_str(), m.name.c_str(), days);
    err(buf);
  }
}

using Text = BatchWriter;

// Sees only the options that take a value; flags are not in values, so the commands test those
// themselves.
void Refuse(const Options& o, std::initializer_list<std::string_view> names, std::string_view command) {
  for (std::string_view n : names)
    if (o.Has(n)) throw UsageError("--" + std::string(n) + " does not belong to " + std::string(command));
}

int Propagate(const Options& o, const BatchSink& out, const BatchSink& err, const OrbitOptionsReader& readOrbit) {
  Refuse(o, {"station", "from", "days", "min-elevation"}, "propagate");
  if (!o.Has("dt")) throw UsageError("missing option --dt");
  const double dt = Number("dt", o.At("dt"));
  std::optional<double> step;
  if (o.Has("step")) {
    step = Number("step", o.At("step"));
    if (!(*step > 0)) throw UsageError("--step: the step must be positive");
    if (std::abs(dt) / *step > kMaxRows) throw UsageError("--step: too many rows for --dt");
  }
  if (o.csv && !step) throw UsageError("--csv needs --step");
  if (o.ground && !step) throw UsageError("--ground needs --step");
  // With --tle the same option is let through here, so that MotionOf can refuse it with the reason
  // that fits an element set.
  if (o.Has("epoch") && !o.ground && !o.Has("tle")) throw UsageError("--epoch belongs with --ground");
  const Motion m = MotionOf(o, err, readOrbit, true);
  WarnIfStale(m, m.epoch, m.epoch + dt, err);
  Text w(out);
  if (!step) {
    const State s = m.at(dt);
    w << "t_s = " << dt << "\n";
    w << "r_km = " << s.r.x << " " << s.r.y << " " << s.r.z << "\n";
    w << "v_km_s = " << s.v.x << " " << s.v.y << " " << s.v.z << "\n";
    return kBatchOk;
  }
  const std::string_view sep = o.csv ? "," : " ";
  const char* names[] = {"t_s",     "x_km",    "y_km",    "z_km",    "vx_km_s",
                         "vy_km_s", "vz_km_s", "lat_deg", "lon_deg", "alt_km"};
  const int columns = o.ground ? 10 : 7;
  // The last three names belong to --ground, so seven columns are written without it and ten with
  // it. The first name gets no separator before it.
  for (int c = 0; c < columns; ++c) w << (c ? sep : "") << names[c];
  w << "\n";
  const double dir = dt < 0 ? -1 : 1;
  const double last = std::abs(dt);
  for (double k = 0;; ++k) {
    // Each time is computed from k, so rounding does not build up, and the last row is set to the
    // end exactly: a dt of 100 with a step of 40 gives 0, 40, 80 and 100. That assignment is also
    // what lets the test t == last end the loop.
    double t = k * *step;
    if (t >= last - 1e-9 * *step) t = last;
    const State s = m.at(dir * t);
    w << dir * t << sep << s.r.x << sep << s.r.y << sep << s.r.z << sep << s.v.x << sep << s.v.y << sep << s.v.z;
    if (o.ground) {
      // The Earth turns under the orbit, so the conversion needs the UTC time of the row and not
      // the seconds since the start.
      const Geodetic g = GeodeticOf(TemeToEarthFixed(s.r, m.epoch + dir * t));
      w << sep << g.latitude / kDeg << sep << g.longitude / kDeg << sep << g.altitude;
    }
    w << "\n";
    if (t == last) break;
  }
  return kBatchOk;
}

int Passes(const Options& o, const BatchSink& out, const BatchSink& err, const OrbitOptionsReader& readOrbit) {
  Refuse(o, {"dt", "step"}, "passes");
  if (o.ground) throw UsageError("--ground does not belong to passes");
  // With --tle the refusal is left to MotionOf, whose message says why J2 does not go with an
  // element set.
  if (o.j2 && !o.Has("tle")) throw UsageError("--j2 does not belong to passes");
  for (std::string_view n : {"from", "days"})
    if (!o.Has(n)) throw UsageError("missing option --" + std::string(n));
  PassSearch search;
  search.from = Time("from", o.At("from"));
  const double days = Number("days", o.At("days"));
  if (!(days > 0 && days <= kMaxDays)) throw UsageError("--days: must be more than 0 and at most 366");
  search.to = search.from + days * 86400;
  if (o.Has("min-elevation")) {
    // Converted to radians below. When the option is absent, the value that PassSearch starts with
    // stays in force.
    const double deg = Number("min-elevation", o.At("min-elevation"));
    if (deg < -90 || deg >= 90) throw UsageError("--min-elevation: must lie within -90..90 degrees");
    search.minElevation = deg * kDeg;
  }
  // The station of the command line, or else the saved orbit's.
  std::optional<Geodetic> savedStation;
  // Has to run before the station is looked at, because it fills savedStation from a saved orbit.
  const Motion m = MotionOf(o, err, readOrbit, false, &savedStation);
  if (!o.Has("station") && !savedStation) throw UsageError("missing option --station");
  const Geodetic station = o.Has("station") ? Station(o.At("station")) : *savedStation;
  WarnIfStale(m, search.from, search.to, err);
  // The search runs in UTC seconds, while m.at counts from the motion's epoch, so the epoch is
  // taken off: a moment ten minutes after it becomes 600.
  const std::vector<Pass> passes = FindPasses([&](double t) { return m.at(t - m.epoch).r; }, station, search);
  Text w(out);
  const std::string_view sep = o.csv ? "," : " ";
  // The header is written even when no pass is found, so an empty result is still a table with its
  // column names.
  w << "aos_utc" << sep << "max_utc" << sep << "los_utc" << sep << "max_elevation_deg" << sep << "sunlit\n";
  for (const Pass& p : passes) {
    char el[32];
    std::snprintf(el, sizeof el, "%.3f", p.maxElevation / kDeg);
    w << TimeText(p.aos) << sep << TimeText(p.max) << sep << TimeText(p.los) << sep << el << sep
      << (p.sunlit ? "yes" : "no") << "\n";
  }
  return kBatchOk;
}

}  // namespace

// Decides from the arguments alone and opens no file. Any start that fits only tle, ground or
// epoch counts, so "--gr" is enough; the other satellite options do not select these commands on
// their own.
bool IsSatelliteCommand(std::span<const std::string_view> args) {
  if (args.empty()) return false;
  if (args[0] == "passes") return true;
  if (args[0] != "propagate") return false;
  for (std::string_view a : args.subspan(1)) {
    if (!a.starts_with("--")) continue;
    try {
      // Without "=" find returns npos, and npos - 2 is still larger than any argument, so substr
      // takes everything after the dashes.
      const std::string_view name = FullName(a.substr(2, a.find('=') - 2));
      if (name == "tle" || name == "ground" || name == "epoch") return true;
    } catch (const UsageError&) {
      // An ambiguous start: the batch mode's own parser says so.
    }
  }
  return false;
}

int RunSatelliteBatch(std::span<const std::string_view> args, const BatchSink& out, const BatchSink& err,
                      const OrbitOptionsReader& readOrbit) {
  try {
    // Parse runs inside the try block, so its UsageError is reported like those of the commands.
    // Errors of other types, such as those of readOrbit, leave this function and are turned into a
    // code by RunBatch.
    const Options o = Parse(args);
    return o.command == "passes" ? Passes(o, out, err, readOrbit) : Propagate(o, out, err, readOrbit);
  } catch (const UsageError& e) {
    err(std::string(kProgram) + ": " + e.what() + "\n");
    return kBatchUsageError;
  } catch (const Failure& e) {
    err(std::string(kProgram) + ": " + e.what() + "\n");
    return kBatchComputeFailure;
  }
}

// BatchHelpText places this text between its own options and the exit status, so it carries its
// own heading and line ends.
std::string SatelliteHelpText() {
  return R"(Real satellites (element sets saved in a text file; nothing is fetched):
  orbit.exe propagate --tle FILE [--sat NAME|NUMBER] --dt SECONDS [--step S]
               the state in TEME after --dt seconds from the set's epoch,
               by SGP4/SDP4
  orbit.exe propagate ORBIT --epoch YYYY-MM-DDTHH:MM:SSZ --ground --dt S --step S
  orbit.exe passes (--tle FILE [--sat NAME|NUMBER] | ORBIT --epoch TIME
                   | --orbit FILE) --station LAT,LON,ALT_M
               --from YYYY-MM-DDTHH:MM:SSZ --days D [--min-elevation DEG] [--csv]
               the passes over the station: rise, highest point, set (UTC),
               the highest elevation and whether the satellite is sunlit
  --ground         add the geodetic latitude, longitude (degrees) and height
                   (km, WGS-84) under the satellite to each row
  --orbit FILE     a saved orbit brings its epoch (--epoch is refused with
                   it), its station (--station, if given, is used instead)
                   and the element set it flies, if any
)";
}

}  // namespace sim
