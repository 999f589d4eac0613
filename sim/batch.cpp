/*
 * Runs one command line of orbit.exe without a terminal and turns the result into text and an exit
 * code. RunBatch answers --help and --version, then hands element sets, ground tracks and passes
 * to RunSatelliteBatch, and otherwise looks the command up in kCommands and calls its function
 * with the parsed Arguments. Those functions check their options, get a start state from
 * StateFromArguments and write through a BatchWriter. Bad input travels as a UsageError up to
 * RunBatch, where exceptions become a line on err and a return code. Checks precede the first
 * write, so a refused command leaves out empty.
 */
#include "sim/batch.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "host/files.h"
#include "host/long_options.h"
#include "sim/batch_satellite.h"
#include "sim/batch_writer.h"
#include "sim/definition.h"
#include "sim/mechanics.h"
#include "sim/orbit_file.h"
#include "ui/command_line.h"

#ifndef OT_SIM_VERSION
#define OT_SIM_VERSION "1.0.0"
#endif

namespace sim {
namespace {

constexpr std::string_view kProgram = "orbit.exe";
// Multiplying by this turns degrees into radians, and dividing turns them back.
constexpr double kDeg = std::numbers::pi / 180;
// Marks the J2 rates of an open orbit, which WriteElements then prints as none.
constexpr double kInf = std::numeric_limits<double>::infinity();
// More rows than this is a mistake of the step, not a table anyone reads.
constexpr double kMaxRows = 1e7;

// Means the command line is at fault and ends in kBatchUsageError; any other std::exception that
// reaches RunBatch ends in kBatchComputeFailure. The satellite commands have a separate type of
// the same name in their own unnamed namespace, and a handler for one does not catch the other.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

double ParseNumber(std::string_view option, std::string_view text) {
  std::string_view t = text;
  // std::from_chars accepts no leading plus sign, so one is dropped first.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double value = 0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text has to be used up: "12km" stops at the k and is refused, although 12 was read.
  if (t.empty() || res.ec == std::errc::invalid_argument || res.ptr != t.data() + t.size())
    throw UsageError("--" + std::string(option) + ": not a number: " + Quoted(text));
  // from_chars also reads words such as "inf" and "nan", and reports "1e999" as out of range.
  // Refusing them here lets callers count on a finite value.
  if (res.ec == std::errc::result_out_of_range || !std::isfinite(value))
    throw UsageError("--" + std::string(option) + ": not a finite number: " + Quoted(text));
  return value;
}

// Each piece between commas goes through ParseNumber, so an empty piece, as in "1,,3" or "1,2,",
// is refused there before the count is looked at.
Vec3 ParseVector(std::string_view option, std::string_view text) {
  std::vector<double> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(ParseNumber(option, text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 3)
    throw UsageError("--" + std::string(option) + ": needs three numbers X,Y,Z, got " + std::to_string(parts.size()));
  return {parts[0], parts[1], parts[2]};
}

// Every option, as getopt_long takes them: the name itself, or any start of
// it that no other name shares. Only --burn may be given more than once.
constexpr host::LongOption kOptions[] = {
    {"r", true},     {"v", true},    {"a", true},   {"p", true},     {"e", true},        {"i", true},
    {"raan", true},  {"argp", true}, {"nu", true},  {"dt", true},    {"step", true},     {"burn", true},
    {"orbit", true}, {"csv", false}, {"j2", false}, {"help", false}, {"version", false},
};

// command is a view into the caller's arguments and must not outlive them, while values and burns
// are copies. std::less<> lets Has look up a string_view without building a string.
struct Arguments {
  std::string_view command;
  std::map<std::string, std::string, std::less<>> values;
  std::vector<std::string> burns;  // in the order given
  bool csv = false, j2 = false;
  bool Has(std::string_view name) const { return values.find(name) != values.end(); }
};

// The full name of the option given as name; empty when no option has it.
std::string_view FullName(std::string_view name) {
  // Every name starts with the empty text, so without this test "--=x" would be reported as
  // ambiguous.
  if (name.empty()) return {};
  std::string_view found;
  int starts = 0;
  for (const host::LongOption& o : kOptions) {
    const std::string_view full = o.name;
    // An exact name wins at once over longer names that share its start: "a" is --a although argp
    // begins with it, while "ar" can only be argp.
    if (full == name) return full;
    if (full.starts_with(name)) {
      found = full;
      ++starts;
    }
  }
  if (starts > 1) throw UsageError("ambiguous option '--" + std::string(name) + "'");
  return found;
}

// The option an argument names, without its "=value"; empty for anything
// that is not an option.
std::string_view OptionOf(std::string_view arg) {
  if (!arg.starts_with("--") || arg.size() == 2) return {};
  std::string_view name = arg.substr(2);
  return FullName(name.substr(0, name.find('=')));
}

// args[0] is taken as the command without a test, so args must not be empty. An error from
// ParseLongOptions is turned into a UsageError before the list of found options is touched.
Arguments Parse(std::span<const std::string_view> args) {
  Arguments a;
  a.command = args[0];
  auto parsed = host::ParseLongOptions(args, kOptions);
  if (const auto* error = std::get_if<host::OptionError>(&parsed)) {
    using Kind = host::OptionError::Kind;
    switch (error->kind) {
      case Kind::Unknown:
        throw UsageError("unknown option " + Quoted(error->text));
      case Kind::Ambiguous:
        throw UsageError("ambiguous option " + Quoted(error->text));
      case Kind::MissingValue:
        throw UsageError("--" + error->text + " needs a value");
      case Kind::UnexpectedValue:
        throw UsageError("--" + error->text + " takes no value");
      case Kind::NotAnOption:
        throw UsageError("unexpected argument " + Quoted(error->text));
    }
  }
  // Counts by position in kOptions, so a shortened and a full spelling of one option count
  // together: "--st 5 --step 5" gives step twice.
  std::vector<int> seen(std::size(kOptions), 0);
  for (const host::FoundOption& found : std::get<std::vector<host::FoundOption>>(parsed)) {
    const std::string name = kOptions[found.index].name;
    if (seen[found.index]++ > 0 && name != "burn") throw UsageError("--" + name + " is given twice");
    if (name == "csv") {
      a.csv = true;
    } else if (name == "j2") {
      a.j2 = true;
    } else if (name == "burn") {
      a.burns.push_back(found.value);
    } else {
      a.values.emplace(name, found.value);
    }
  }
  return a;
}

const char* kStateOptions[] = {"r", "v"};
const char* kElementOptions[] = {"e", "i", "raan", "argp", "nu"};

bool HasAnyElement(const Arguments& a) {
  if (a.Has("a") || a.Has("p")) return true;
  for (const char* o : kElementOptions)
    if (a.Has(o)) return true;
  return false;
}

// The orbit's figures must all be computable, as the Define screen
// requires of every orbit it takes.
State CheckedState(const State& s) {
  if (!Computable(s)) throw UsageError("the orbit is out of range: too large or too small to compute");
  return s;
}

// The saved orbit of --orbit FILE; a file that cannot be read or is no
// saved orbit is a bad argument.
OrbitDefinition SavedOrbit(const Arguments& a) {
  // at() throws std::out_of_range when --orbit is absent, which RunBatch would report as a failure
  // while computing, so callers ask Has("orbit") first.
  const std::string& path = a.values.at("orbit");
  // Only a regular file gets as far as ReadWhole, so a directory is refused with this message.
  if (host::Files().KindOf(path) != host::FileKind::Regular)
    throw UsageError("--orbit: " + Quoted(path) + " is no file that can be read");
  const auto bytes = host::Files().ReadWhole(path);
  if (!bytes) throw UsageError("--orbit: cannot read " + Quoted(path));
  auto parsed = ParseOrbitFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (const auto* why = std::get_if<std::string>(&parsed)) throw UsageError("--orbit: " + Quoted(path) + ": " + *why);
  return std::get<OrbitDefinition>(std::move(parsed));
}

// The three forms of an orbit exclude each other: a saved file, r with v, or the elements. One
// option is enough to pick a form, so --r alone is reported as a missing --v and not as a missing
// orbit.
State StateFromArguments(const Arguments& a) {
  if (a.Has("orbit")) {
    for (const char* o : {"r", "v", "a", "p", "e", "i", "raan", "argp", "nu"})
      if (a.Has(o)) throw UsageError("give --orbit or the orbit's figures, not both");
    return SavedOrbit(a).s;
  }
  const bool stateForm = a.Has("r") || a.Has("v");
  const bool elementForm = HasAnyElement(a);
  if (stateForm && elementForm) throw UsageError("give either --r and --v or the elements, not both");
  if (!stateForm && !elementForm) throw UsageError("missing the orbit: --r and --v, or the elements");
  if (stateForm) {
    for (const char* o : kStateOptions)
      if (!a.Has(o)) throw UsageError("missing option --" + std::string(o));
    State s{ParseVector("r", a.values.at("r")), ParseVector("v", a.values.at("v"))};
    if (Norm(s.r) == 0) throw UsageError("--r: r must not be zero");
    try {
      // The result is dropped; the call is here for its GeometryError. Turned into a UsageError,
      // it ends in code 2, where the plain GeometryError would give 1.
      OrbitFromState(s);
    } catch (const GeometryError& e) {
      throw UsageError(e.what());
    }
    return CheckedState(s);
  }
  if (a.Has("a") && a.Has("p")) throw UsageError("give --a or --p, not both");
  if (!a.Has("a") && !a.Has("p")) throw UsageError("missing option --a (or --p)");
  for (const char* o : kElementOptions)
    if (!a.Has(o)) throw UsageError("missing option --" + std::string(o));
  Elements el;
  el.e = ParseNumber("e", a.values.at("e"));
  const double iDeg = ParseNumber("i", a.values.at("i"));
  if (!(iDeg >= 0 && iDeg <= 180)) throw UsageError("--i: i must lie within 0 and 180");
  el.i = iDeg * kDeg;
  el.raan = ParseNumber("raan", a.values.at("raan")) * kDeg;
  el.argp = ParseNumber("argp", a.values.at("argp")) * kDeg;
  el.nu = ParseNumber("nu", a.values.at("nu")) * kDeg;
  if (el.e < 0) throw UsageError("--e: e must not be negative");
  if (a.Has("a")) {
    const double sa = ParseNumber("a", a.values.at("a"));
    // p = a(1 - e^2) is positive only when a and 1 - e^2 have the same sign: a = 10000 with e =
    // 0.5 gives 7500, and a = -10000 with e = 1.5 gives 12500. At e = 1 the product is 0 for every
    // a, so neither sign test applies and --p is required.
    if (el.e < 1 && !(sa > 0)) throw UsageError("--a: a must be positive for e < 1");
    if (el.e > 1 && !(sa < 0)) throw UsageError("--a: a must be negative for e > 1");
    if (el.e == 1) throw UsageError("--a: a parabola (e = 1) has no finite a; give --p");
    el.p = SemiLatusRectum(sa, el.e);
  } else {
    el.p = ParseNumber("p", a.values.at("p"));
    if (!(el.p > 0)) throw UsageError("--p: p must be positive");
  }
  // Finite figures can still overflow together: a = -1e308 with e = 10 would need a p near 1e310,
  // beyond what a double holds.
  if (!std::isfinite(el.p)) throw UsageError("the orbit is out of range: too large or too small to compute");
  try {
    return CheckedState(StateFromElements(el));
  } catch (const GeometryError& e) {
    throw UsageError(e.what());
  }
}

// Looks only at the options kept in values. The csv and j2 flags and the burns are held apart from
// them, so a command that refuses those tests them itself.
void RefuseExtra(const Arguments& a, std::initializer_list<std::string_view> allowed) {
  for (const auto& [name, value] : a.values) {
    bool ok = false;
    for (std::string_view o : allowed) ok = ok || o == name;
    if (!ok) throw UsageError("--" + name + " does not belong to this command");
  }
}

using Writer = BatchWriter;

double Degrees(double rad) {
  double d = Wrap2Pi(rad) / kDeg;
  // An angle just below a full turn can come out of the division as 360; it is printed as 0, the
  // same direction.
  if (d >= 360) d = 0;
  return d;
}

void WriteElements(Writer& w, const State& s) {
  const Orbit o = OrbitFromState(s);
  w.Line("p_km", o.el.p);
  w.Line("a_km", o.a);
  w.Line("e", o.el.e);
  w.Line("i_deg", o.el.i / kDeg);
  w.Line("raan_deg", Degrees(o.el.raan));
  w.Line("argp_deg", Degrees(o.el.argp));
  w.Line("nu_deg", Degrees(o.el.nu));
  w.Line("u_deg", Degrees(o.u));
  w.Line("true_longitude_deg", Degrees(o.trueLongitude));
  w.Line("period_s", o.period);
  w.Line("h_km2_s", o.h);
  w.Line("n_km2_s", o.n);
  w.Line("e_vec", o.eVec);
  const TimeFigures t = TimeFiguresOf(s);
  w.Line("mean_motion_deg_s", t.meanMotion / kDeg);
  w.Line("time_since_perigee_s", t.sincePerigee);
  w.Line("time_to_perigee_s", t.toPerigee);
  w.Line("time_to_apogee_s", t.toApogee);
  w.Line("ground_shift_deg", t.groundShift / kDeg);
  // The secular J2 rates belong to closed orbits only.
  const SecularRates rates = std::isfinite(o.period) ? SecularJ2Rates(o.a, o.el.e, o.el.i) : SecularRates{kInf, kInf};
  // For an open orbit SecularJ2Rates is not called and both rates are kInf, so this test fails and
  // both lines say none.
  if (std::isfinite(rates.raan) && std::isfinite(rates.argp)) {
    // The rates come in radians per second: 2e-7 is about 1.146e-5 degrees per second, and times
    // 86400 about 0.99 degrees per day.
    w.Line("raan_rate_deg_day", rates.raan / kDeg * 86400);
    w.Line("argp_rate_deg_day", rates.argp / kDeg * 86400);
  } else {
    w.Text("raan_rate_deg_day = none\nargp_rate_deg_day = none\n");
  }
}

void WriteRow(Writer& w, double t, const State& s, char sep) {
  const double cols[7] = {t, s.r.x, s.r.y, s.r.z, s.v.x, s.v.y, s.v.z};
  for (int k = 0; k < 7; ++k) {
    // The view covers just the one character at &sep, which has no terminating null.
    if (k > 0) w.Text(std::string_view(&sep, 1));
    w.Number(cols[k]);
  }
  w.Text("\n");
}

// The burns of --burn T,PROGRADE,NORMAL,RADIAL, in time order (burns at the
// same time in the order given); each within the run, which must go
// forwards.
std::vector<Burn> ParseBurns(const Arguments& a, double dt) {
  std::vector<Burn> burns;
  for (const std::string& text : a.burns) {
    std::vector<double> parts;
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = text.find(',', start);
      parts.push_back(ParseNumber(
          "burn", std::string_view(text).substr(start, comma == std::string::npos ? comma : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (parts.size() != 4)
      throw UsageError("--burn: needs four numbers T,PROGRADE,NORMAL,RADIAL, got " + std::to_string(parts.size()));
    // Tested before the range, which would otherwise blame the burn's time when the run itself
    // goes backwards.
    if (!(dt > 0)) throw UsageError("--burn needs a positive --dt");
    // Both ends count: with --dt 600 a burn at 0 or at 600 is accepted.
    if (parts[0] < 0 || parts[0] > dt)
      throw UsageError("--burn: the time " + Quoted(text.substr(0, text.find(','))) +
                       " lies outside the run (0 to --dt)");
    burns.push_back({parts[0], {parts[1], parts[2], parts[3]}});
  }
  std::stable_sort(burns.begin(), burns.end(), [](const Burn& x, const Burn& y) { return x.t < y.t; });
  return burns;
}

// The flight: two-body or J2 motion from the state after the latest burn.
class Flight {
 public:
  // Restart reads j2on_, so the flag is set in the initialiser, before the body calls it.
  Flight(const State& s0, bool j2) : j2on_(j2) { Restart(s0, 0); }
  // t counts from the start of the run, while the propagators count from the base state: after a
  // burn at 600, At(900) moves the state after that burn on by 300 s. Only the latest base is
  // kept, so a time before the last burn would follow the new orbit backwards. Callers therefore
  // ask for times in order.
  State At(double t) { return j2_ ? j2_->At(t - baseTime_) : PropagateTwoBody(base_, t - baseTime_); }
  // At(t) is evaluated on the old base before Restart replaces it, and the returned state is the
  // one just after the burn. Inside this class the name Burn means this method and hides the type.
  State Burn(const DeltaV& dv, double t) {
    Restart(ApplyBurn(At(t), dv), t);
    return base_;
  }

 private:
  void Restart(const State& s, double t) {
    base_ = s;
    baseTime_ = t;
    // The J2 propagator is built anew from each base state. j2_ is therefore filled exactly when
    // j2on_ is true, and At can choose the model by j2_ alone.
    if (j2on_) j2_.emplace(s);
  }
  bool j2on_;
  State base_;
  double baseTime_ = 0;
  std::optional<J2Propagator> j2_;
};

int Propagate(const Arguments& a, const State& s0, const BatchSink& out) {
  const double dt = ParseNumber("dt", a.values.at("dt"));
  std::optional<double> step;
  std::vector<Burn> burns = ParseBurns(a, dt);
  bool j2 = a.j2;
  if (a.Has("orbit")) {
    // A saved orbit brings its J2 switch and the burns it plans within
    // the run.
    const OrbitDefinition def = SavedOrbit(a);
    // The command line can add J2 to a saved orbit but cannot turn off what the file asks for.
    j2 = j2 || def.j2;
    // A saved burn after the end of the run is left out without a message, unlike a --burn there,
    // which ParseBurns refuses. A run with a dt of zero or less takes no saved burn.
    for (const Burn& b : def.burns)
      if (dt > 0 && b.t <= dt) burns.push_back(b);
    // The saved burns were appended after those of the command line, and the stable sort keeps
    // that order where times are equal.
    std::stable_sort(burns.begin(), burns.end(), [](const Burn& x, const Burn& y) { return x.t < y.t; });
  }
  if (a.Has("step")) {
    step = ParseNumber("step", a.values.at("step"));
    if (!(*step > 0)) throw UsageError("--step: the step must be positive");
    // Estimates the table before anything is written: a day at 60 s steps counts as 1440 rows, and
    // each burn adds a pair.
    if (std::abs(dt) / *step + 2.0 * static_cast<double>(burns.size()) > kMaxRows)
      throw UsageError("--step: too many rows for --dt (at most 10,000,000)");
  }
  if (a.csv && !step) throw UsageError("--csv needs --step");
  Flight flight(s0, j2);
  Writer w(out);
  std::size_t next = 0;  // the next burn
  if (!step) {
    // The burns go in time order because each one starts from the motion the one before it left. A
    // burn at dt itself is part of the printed state.
    for (; next < burns.size(); ++next) flight.Burn(burns[next].dv, burns[next].t);
    const State s = flight.At(dt);
    w.Line("t_s", dt);
    w.Line("r_km", s.r);
    w.Line("v_km_s", s.v);
    return kBatchOk;
  }
  const char sep = a.csv ? ',' : ' ';
  w.Text(a.csv ? "t_s,x_km,y_km,z_km,vx_km_s,vy_km_s,vz_km_s\n" : "t_s x_km y_km z_km vx_km_s vy_km_s vz_km_s\n");
  const double dir = dt < 0 ? -1 : 1;
  const double last = std::abs(dt);
  std::optional<double> written;  // the time of the last row
  // k is a whole number held in a double. Each time is computed afresh as k * step, so rounding
  // errors do not add up over a long table.
  for (double k = 0;; ++k) {
    // With a step of 60 and a dt of 150 the rows fall at 0, 60, 120 and 150: k = 3 gives 180,
    // which is cut to 150. The small tolerance folds a step that lands a rounding error short of
    // the end into the last row, which would otherwise appear twice.
    double t = k * *step;
    // The last row is at --dt itself, whether or not it falls on a step.
    if (t >= last - 1e-9 * *step) t = last;
    // Each burn up to this row: the state just before it and just after.
    for (; next < burns.size() && burns[next].t <= t; ++next) {
      const double tb = burns[next].t;
      // These two calls must keep their order: At still follows the motion before the burn, and
      // Burn switches to the motion after it. With 60 s rows, a burn at 90 gives rows at 0, 60,
      // 90, 90 and 120.
      WriteRow(w, tb, flight.At(tb), sep);
      WriteRow(w, tb, flight.Burn(burns[next].dv, tb), sep);
      written = tb;
    }
    // A burn exactly on this row has already written the state after it, so the row is not
    // repeated. An empty written differs from every t, so a run without burns gets all its rows.
    // dir restores the sign of a backward run; burns need none, as they occur only with a positive
    // dt.
    if (written != t) WriteRow(w, dir * t, flight.At(dir * t), sep);
    // The exact comparison works because t was assigned from last above.
    if (t == last) break;
  }
  return kBatchOk;
}

int RunElements(const Arguments& a, const BatchSink& out) {
  // With the elements refused here, StateFromArguments can take only its vector form or the saved
  // orbit.
  RefuseExtra(a, {"r", "v", "orbit"});
  if (!a.Has("orbit")) {
    if (!a.Has("r")) throw UsageError("missing option --r");
    if (!a.Has("v")) throw UsageError("missing option --v");
  }
  if (a.csv) throw UsageError("--csv belongs to propagate");
  if (!a.burns.empty()) throw UsageError("--burn belongs to propagate");
  const State s = StateFromArguments(a);
  Writer w(out);
  WriteElements(w, s);
  return kBatchOk;
}

int RunState(const Arguments& a, const BatchSink& out) {
  RefuseExtra(a, {"a", "p", "e", "i", "raan", "argp", "nu", "orbit"});
  if (a.csv || a.j2) throw UsageError(std::string(a.csv ? "--csv" : "--j2") + " belongs to propagate");
  if (!a.burns.empty()) throw UsageError("--burn belongs to propagate");
  if (!a.Has("orbit")) {
    if (a.Has("a") && a.Has("p")) throw UsageError("give --a or --p, not both");
    if (!a.Has("a") && !a.Has("p")) throw UsageError("missing option --a (or --p)");
  }
  const State s = StateFromArguments(a);
  Writer w(out);
  w.Line("r_km", s.r);
  w.Line("v_km_s", s.v);
  return kBatchOk;
}

int RunPropagate(const Arguments& a, const BatchSink& out) {
  // Propagate reads dt with at(), whose std::out_of_range would end in code 1; this test makes a
  // missing option end in code 2.
  if (!a.Has("dt")) throw UsageError("missing option --dt");
  const State s = StateFromArguments(a);
  return Propagate(a, s, out);
}

// The commands: a name and what runs it. A new command is one more line.
struct CommandSpec {
  std::string_view name;
  int (*run)(const Arguments&, const BatchSink&);
};
constexpr CommandSpec kCommands[] = {
    {"elements", RunElements},
    {"state", RunState},
    {"propagate", RunPropagate},
};

// Gives "elements, state, propagate or passes" for the error messages.
std::string CommandNames() {
  std::string names;
  const std::size_t count = std::size(kCommands);
  for (std::size_t k = 0; k < count; ++k) names += (k == 0 ? "" : ", ") + std::string(kCommands[k].name);
  // passes has its own file (sim/batch_satellite), before this table.
  return names + " or passes";
}

// Returns a reference into kCommands, which lasts as long as the program. The tests go from narrow
// to wide: "--r" is a known option with no command before it, "--foo" or "-x" is an unknown
// option, and anything else is an unknown command.
const CommandSpec& FindCommand(std::string_view cmd) {
  for (const CommandSpec& c : kCommands)
    if (c.name == cmd) return c;
  if (cmd.starts_with("--") && !OptionOf(cmd).empty())
    throw UsageError("missing the command (" + CommandNames() + ") before " + Quoted(cmd));
  if (cmd.starts_with("-")) throw UsageError("unknown option " + Quoted(cmd) + " (try --help)");
  throw UsageError("unknown command " + Quoted(cmd) + " (commands: " + CommandNames() + "; try --help)");
}

}  // namespace

// The row limit in this text, like the one in the --step message of Propagate, repeats kMaxRows by
// hand and has to change with it.
std::string BatchHelpText() {
  return R"(Usage: orbit.exe
  or:  orbit.exe elements --r X,Y,Z --v VX,VY,VZ
  or:  orbit.exe state (--a A | --p P) --e E --i I --raan O --argp W --nu NU
  or:  orbit.exe elements|state|propagate --orbit FILE ...
  or:  orbit.exe propagate ORBIT --dt SECONDS [--step S [--csv]] [--j2]
                 [--burn T,PROGRADE,NORMAL,RADIAL]...
  or:  orbit.exe propagate --tle FILE [--sat NAME|NUMBER] --dt SECONDS ...
  or:  orbit.exe passes (--tle FILE | ORBIT --epoch TIME | --orbit FILE) ...
Without arguments, run the graphic orbit simulation of the orbit tutorial:
define an orbit by its elements or state vectors and watch it fly.

Commands for scripts (no terminal needed; one "name = value" line per figure):
  elements     the classical elements of the state vectors r, v, with the
               time figures and the secular J2 rates of the node and perigee
  state        the state vectors r, v of the classical elements
  propagate    the state after --dt seconds (negative: backwards) from
               ORBIT, given as --r and --v, as the elements, or as --orbit

Options:
  --r X,Y,Z        position in the geocentric equatorial frame, km
  --v VX,VY,VZ     velocity, km/s
  --a A            semi-major axis, km (negative for a hyperbola)
  --p P            semi-latus rectum, km (in place of --a; needed for e = 1)
  --e E            eccentricity
  --i I            inclination, degrees, 0 to 180
  --raan O         right ascension of the ascending node, degrees
  --argp W         argument of perigee, degrees
  --nu NU          true anomaly, degrees
  --dt SECONDS     time to propagate over
  --step S         print a table of states every S seconds up to --dt
                   (at most 10,000,000 rows)
  --csv            the table as comma-separated values
  --orbit FILE     the orbit saved in FILE by the simulation's <S>ave (with
                   its J2 switch and planned burns for propagate)
  --burn T,P,N,R   at T seconds from the start, change the velocity by P
                   along v (prograde), N along r x v (normal) and R along
                   v x (r x v) (radial), km/s; may be given more than once;
                   with --step, rows just before and just after each burn
  --j2             include the Earth's oblateness (J2)
  --help           display this help and exit
  --version        output version information and exit

)" + SatelliteHelpText() +
         R"(
Exit status: 0 if OK (and after Quit in the simulation), 1 if a computation
failed or the terminal cannot be used, 2 for bad arguments, the code of a
run-time error (200 and up) after one.

Full documentation: man orbit.exe
)";
}

std::string BatchVersionText() { return ui::VersionText(kProgram, OT_SIM_VERSION); }

int RunBatch(std::span<const std::string_view> args, const BatchSink& out, const BatchSink& err) {
  try {
    // As GNU programs do, --help or --version anywhere answers at once.
    for (std::string_view a : args) {
      // Nothing has been parsed yet, so --help answers even when other arguments are wrong, and a
      // short form such as "--he" counts too.
      const std::string_view option = OptionOf(a);
      if (option == "help") {
        out(BatchHelpText());
        return kBatchOk;
      }
      if (option == "version") {
        out(BatchVersionText());
        return kBatchOk;
      }
    }
    // Element sets, the ground track and passes: their own file, with the
    // orbit options read here.
    // A saved orbit that flies an element set propagates by its model too.
    auto fliesSet = [&] {
      if (args[0] != "propagate") return false;
      for (std::string_view a : args)
        if (OptionOf(a) == "orbit") return true;
      return false;
    };
    bool satellite = IsSatelliteCommand(args);
    // IsSatelliteCommand looks at the arguments alone, so the saved orbit has to be opened here to
    // learn whether it names an element set. The && keeps the file from being read for other
    // commands.
    if (!satellite && fliesSet()) {
      const Arguments a = Parse(args);
      satellite = a.Has("orbit") && !SavedOrbit(a).setFile.empty();
    }
    if (satellite)
      return RunSatelliteBatch(args, out, err, [](std::span<const std::string_view> orbit) {
        // Parse takes the first entry as the command, and the orbit options arrive without one, so
        // a command name is put in front of them.
        std::vector<std::string_view> line = {"propagate"};
        line.insert(line.end(), orbit.begin(), orbit.end());
        const Arguments a = Parse(line);
        OrbitInput input{StateFromArguments(a), std::nullopt};
        // StateFromArguments hands back only the state, so the definition is read again to pass on
        // the rest, such as its epoch and station.
        if (a.Has("orbit")) input.saved = SavedOrbit(a);
        return input;
      });
    const CommandSpec& command = FindCommand(args[0]);
    const Arguments a = Parse(args);
    return command.run(a, out);
  } catch (const UsageError& e) {
    // A UsageError thrown by the orbit reader inside RunSatelliteBatch also ends here: the
    // handlers there know only their own types, so it passes through them.
    err(std::string(kProgram) + ": " + e.what() + "\n");
    return kBatchUsageError;
  } catch (const std::exception& e) {  // PropagationError, GeometryError: a number that cannot be trusted
    err(std::string(kProgram) + ": " + e.what() + "\n");
    return kBatchComputeFailure;
  }
}

}  // namespace sim
