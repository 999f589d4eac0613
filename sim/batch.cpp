#include "sim/batch.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <vector>

#include "sim/batch_satellite.h"
#include "sim/mechanics.h"
#include "ui/command_line.h"

#ifndef OT_SIM_VERSION
#define OT_SIM_VERSION "1.0.0"
#endif

namespace sim {
namespace {

constexpr std::string_view kProgram = "orbit.exe";
constexpr double kDeg = std::numbers::pi / 180;
// More rows than this is a mistake of the step, not a table anyone reads.
constexpr double kMaxRows = 1e8;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

double ParseNumber(std::string_view option, std::string_view text) {
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double value = 0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || res.ec == std::errc::invalid_argument || res.ptr != t.data() + t.size())
    throw UsageError("--" + std::string(option) + ": not a number: " + Quoted(text));
  if (res.ec == std::errc::result_out_of_range || !std::isfinite(value))
    throw UsageError("--" + std::string(option) + ": not a finite number: " + Quoted(text));
  return value;
}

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

enum class Command { Elements, State, Propagate };

struct Arguments {
  Command command = Command::Elements;
  std::map<std::string, std::string, std::less<>> values;
  bool csv = false, j2 = false;
  bool Has(std::string_view name) const { return values.find(name) != values.end(); }
};

const std::array<std::string_view, 11> kValueOptions = {"r",    "v",    "a",  "p",  "e",   "i",
                                                        "raan", "argp", "nu", "dt", "step"};

bool TakesValue(std::string_view name) {
  for (std::string_view o : kValueOptions)
    if (o == name && !o.empty()) return true;
  return false;
}

// Every option's name, as the GNU style takes them: the name itself, or any
// start of it that no other name shares.
const std::array<std::string_view, 15> kAllOptions = {"r",  "v",  "a",    "p",   "e",  "i",    "raan",   "argp",
                                                      "nu", "dt", "step", "csv", "j2", "help", "version"};

// The full name of the option given as name; empty when no option has it.
std::string_view FullName(std::string_view name) {
  if (name.empty()) return {};
  std::string_view found;
  int starts = 0;
  for (std::string_view o : kAllOptions) {
    if (o == name) return o;
    if (o.starts_with(name)) {
      found = o;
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

Arguments Parse(std::span<const std::string_view> args) {
  Arguments a;
  const std::string_view cmd = args[0];
  if (cmd == "elements") {
    a.command = Command::Elements;
  } else if (cmd == "state") {
    a.command = Command::State;
  } else if (cmd == "propagate") {
    a.command = Command::Propagate;
  } else if (cmd.starts_with("--") && !OptionOf(cmd).empty()) {
    throw UsageError("missing the command (elements, state or propagate) before " + Quoted(cmd));
  } else if (cmd.starts_with("-")) {
    throw UsageError("unknown option " + Quoted(cmd) + " (try --help)");
  } else {
    throw UsageError("unknown command " + Quoted(cmd) + " (commands: elements, state, propagate; try --help)");
  }
  for (std::size_t k = 1; k < args.size(); ++k) {
    std::string_view arg = args[k];
    if (!arg.starts_with("--") || arg.size() == 2) throw UsageError("unexpected argument " + Quoted(arg));
    std::string_view name = arg.substr(2);
    std::optional<std::string_view> value;
    if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const std::string_view given = name;
    name = FullName(name);
    if (name.empty()) throw UsageError("unknown option " + Quoted(arg.substr(0, 2 + given.size())));
    if (name == "csv" || name == "j2") {
      if (value) throw UsageError("--" + std::string(name) + " takes no value");
      if (a.command != Command::Propagate) throw UsageError("--" + std::string(name) + " belongs to propagate");
      bool& flag = name == "csv" ? a.csv : a.j2;
      if (flag) throw UsageError("--" + std::string(name) + " is given twice");
      flag = true;
      continue;
    }
    if (!TakesValue(name)) throw UsageError("unknown option " + Quoted(arg.substr(0, 2 + name.size())));
    if (!value) {
      if (k + 1 >= args.size()) throw UsageError("--" + std::string(name) + " needs a value");
      value = args[++k];
    }
    if (a.Has(name)) throw UsageError("--" + std::string(name) + " is given twice");
    a.values.emplace(std::string(name), std::string(*value));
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

State StateFromArguments(const Arguments& a) {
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
      OrbitFromState(s);
    } catch (const GeometryError& e) {
      throw UsageError(e.what());
    }
    return s;
  }
  if (a.Has("a") && a.Has("p")) throw UsageError("give --a or --p, not both");
  if (!a.Has("a") && !a.Has("p")) throw UsageError("missing option --a (or --p)");
  for (const char* o : kElementOptions)
    if (!a.Has(o)) throw UsageError("missing option --" + std::string(o));
  Elements el;
  el.e = ParseNumber("e", a.values.at("e"));
  el.i = ParseNumber("i", a.values.at("i")) * kDeg;
  el.raan = ParseNumber("raan", a.values.at("raan")) * kDeg;
  el.argp = ParseNumber("argp", a.values.at("argp")) * kDeg;
  el.nu = ParseNumber("nu", a.values.at("nu")) * kDeg;
  if (el.e < 0) throw UsageError("--e: e must not be negative");
  if (a.Has("a")) {
    const double sa = ParseNumber("a", a.values.at("a"));
    if (el.e < 1 && !(sa > 0)) throw UsageError("--a: a must be positive for e < 1");
    if (el.e > 1 && !(sa < 0)) throw UsageError("--a: a must be negative for e > 1");
    if (el.e == 1) throw UsageError("--a: a parabola (e = 1) has no finite a; give --p");
    el.p = SemiLatusRectum(sa, el.e);
  } else {
    el.p = ParseNumber("p", a.values.at("p"));
    if (!(el.p > 0)) throw UsageError("--p: p must be positive");
  }
  try {
    return StateFromElements(el);
  } catch (const GeometryError& e) {
    throw UsageError(e.what());
  }
}

void RefuseExtra(const Arguments& a, std::initializer_list<std::string_view> allowed) {
  for (const auto& [name, value] : a.values) {
    bool ok = false;
    for (std::string_view o : allowed) ok = ok || o == name;
    if (!ok) throw UsageError("--" + name + " does not belong to this command");
  }
}

class Writer {
 public:
  explicit Writer(const BatchSink& sink) : sink_(sink) {}
  ~Writer() { Flush(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  void Text(std::string_view s) {
    buf_ += s;
    if (buf_.size() > 1 << 16) Flush();
  }
  void Number(double v) {
    if (v == 0) v = 0;  // no "-0"
    char tmp[40];
    const int n = std::snprintf(tmp, sizeof tmp, "%.15g", v);
    buf_.append(tmp, static_cast<std::size_t>(n));
  }
  void Line(std::string_view name, double v) {
    Text(name);
    Text(" = ");
    Number(v);
    Text("\n");
  }
  void Line(std::string_view name, const Vec3& v) {
    Text(name);
    Text(" = ");
    Number(v.x);
    Text(" ");
    Number(v.y);
    Text(" ");
    Number(v.z);
    Text("\n");
  }
  void Flush() {
    if (!buf_.empty()) sink_(buf_);
    buf_.clear();
  }

 private:
  const BatchSink& sink_;
  std::string buf_;
};

double Degrees(double rad) {
  double d = Wrap2Pi(rad) / kDeg;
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
}

void WriteRow(Writer& w, double t, const State& s, char sep) {
  const double cols[7] = {t, s.r.x, s.r.y, s.r.z, s.v.x, s.v.y, s.v.z};
  for (int k = 0; k < 7; ++k) {
    if (k > 0) w.Text(std::string_view(&sep, 1));
    w.Number(cols[k]);
  }
  w.Text("\n");
}

int Propagate(const Arguments& a, const State& s0, const BatchSink& out) {
  const double dt = ParseNumber("dt", a.values.at("dt"));
  std::optional<double> step;
  if (a.Has("step")) {
    step = ParseNumber("step", a.values.at("step"));
    if (!(*step > 0)) throw UsageError("--step: the step must be positive");
    if (std::abs(dt) / *step > kMaxRows) throw UsageError("--step: too many rows for --dt");
  }
  if (a.csv && !step) throw UsageError("--csv needs --step");
  std::optional<J2Propagator> j2;
  if (a.j2) j2.emplace(s0);
  auto at = [&](double t) { return j2 ? j2->At(t) : PropagateTwoBody(s0, t); };
  Writer w(out);
  if (!step) {
    const State s = at(dt);
    w.Line("t_s", dt);
    w.Line("r_km", s.r);
    w.Line("v_km_s", s.v);
    return kBatchOk;
  }
  const char sep = a.csv ? ',' : ' ';
  w.Text(a.csv ? "t_s,x_km,y_km,z_km,vx_km_s,vy_km_s,vz_km_s\n" : "t_s x_km y_km z_km vx_km_s vy_km_s vz_km_s\n");
  const double dir = dt < 0 ? -1 : 1;
  const double last = std::abs(dt);
  for (double k = 0;; ++k) {
    double t = k * *step;
    // The last row is at --dt itself, whether or not it falls on a step.
    if (t >= last - 1e-9 * *step) t = last;
    WriteRow(w, dir * t, at(dir * t), sep);
    if (t == last) break;
  }
  return kBatchOk;
}

}  // namespace

std::string BatchHelpText() {
  return R"(Usage: orbit.exe
  or:  orbit.exe elements --r X,Y,Z --v VX,VY,VZ
  or:  orbit.exe state (--a A | --p P) --e E --i I --raan O --argp W --nu NU
  or:  orbit.exe propagate ORBIT --dt SECONDS [--step S [--csv]] [--j2]
Without arguments, run the graphic orbit simulation of the orbit tutorial:
define an orbit by its elements or state vectors and watch it fly.

Commands for scripts (no terminal needed; one "name = value" line per figure):
  elements     the classical elements of the state vectors r, v
  state        the state vectors r, v of the classical elements
  propagate    the state after --dt seconds (negative: backwards) from
               ORBIT, given as --r and --v or as the elements

Options:
  --r X,Y,Z        position in the geocentric equatorial frame, km
  --v VX,VY,VZ     velocity, km/s
  --a A            semi-major axis, km (negative for a hyperbola)
  --p P            semi-latus rectum, km (in place of --a; needed for e = 1)
  --e E            eccentricity
  --i I            inclination, degrees
  --raan O         right ascension of the ascending node, degrees
  --argp W         argument of perigee, degrees
  --nu NU          true anomaly, degrees
  --dt SECONDS     time to propagate over
  --step S         print a table of states every S seconds up to --dt
  --csv            the table as comma-separated values
  --j2             include the Earth's oblateness (J2)
  --help           display this help and exit
  --version        output version information and exit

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
    if (IsSatelliteCommand(args))
      return RunSatelliteBatch(args, out, err, [](std::span<const std::string_view> orbit) {
        std::vector<std::string_view> line = {"propagate"};
        line.insert(line.end(), orbit.begin(), orbit.end());
        return StateFromArguments(Parse(line));
      });
    const Arguments a = Parse(args);
    switch (a.command) {
      case Command::Elements: {
        RefuseExtra(a, {"r", "v"});
        if (!a.Has("r")) throw UsageError("missing option --r");
        if (!a.Has("v")) throw UsageError("missing option --v");
        const State s = StateFromArguments(a);
        Writer w(out);
        WriteElements(w, s);
        return kBatchOk;
      }
      case Command::State: {
        RefuseExtra(a, {"a", "p", "e", "i", "raan", "argp", "nu"});
        if (a.Has("a") && a.Has("p")) throw UsageError("give --a or --p, not both");
        if (!a.Has("a") && !a.Has("p")) throw UsageError("missing option --a (or --p)");
        const State s = StateFromArguments(a);
        Writer w(out);
        w.Line("r_km", s.r);
        w.Line("v_km_s", s.v);
        return kBatchOk;
      }
      case Command::Propagate: {
        if (!a.Has("dt")) throw UsageError("missing option --dt");
        const State s = StateFromArguments(a);
        return Propagate(a, s, out);
      }
    }
  } catch (const UsageError& e) {
    err(std::string(kProgram) + ": " + e.what() + "\n");
    return kBatchUsageError;
  } catch (const PropagationError& e) {
    err(std::string(kProgram) + ": " + e.what() + "\n");
    return kBatchComputeFailure;
  }
  return kBatchOk;
}

}  // namespace sim
