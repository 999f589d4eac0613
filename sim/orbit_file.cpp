/*
 * Writes an orbit definition as "key = value" text, reads such text back, and derives a short file
 * name from an orbit's name. Reading runs in two stages: the lines are first gathered into a map,
 * with burns in a list of their own, and then the values are checked and converted in a fixed
 * order, whatever their order in the text. The first problem found ends the reading, and its
 * message is returned in place of the definition. Text carries degrees and metres for angles and
 * station height, while the definition holds radians and kilometres.
 */
#include "sim/orbit_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

namespace sim {
namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr std::string_view kMagic = "orbit.exe-orbit";

std::string Exact(double v) {
  // Negative zero compares equal to zero, so this assignment replaces it with plain zero.
  if (v == 0) v = 0;  // no "-0"
  char buf[40];
  // Seventeen significant digits are enough for a double to be read back as the same value.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Takes a carriage return off the end only, which lets lines ending in CR LF parse like those
// ending in LF.
std::string Trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
  return std::string(t);
}

// Numbers parted by blanks or commas; nothing when any is no finite number
// or their count is not the one asked for.
std::optional<std::vector<double>> Numbers(std::string_view text, std::size_t count) {
  std::vector<double> out;
  std::string word;
  auto flush = [&]() -> bool {
    // An empty word is no error, so separators may come in a row: "1, 2" gives two numbers, the
    // comma ending the first and the blank after it ending nothing.
    if (word.empty()) return true;
    const auto v = ParseFieldNumber(word);
    word.clear();
    if (!v) return false;
    out.push_back(*v);
    return true;
  };
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!flush()) return std::nullopt;
    } else {
      word += c;
    }
  }
  // The last word has no separator after it, so it is flushed here before the count is compared.
  if (!flush() || out.size() != count) return std::nullopt;
  return out;
}

std::string FormatEpoch(const UtcTime& t) {
  // Whole seconds take the common format; a fraction is written in full so that the epoch is not
  // rounded. With second = 5.25 the "0" is put in front and the field reads 05.25.
  if (t.second == std::floor(t.second)) return FormatUtc(t);
  char buf[60];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%s%s", t.year, t.month, t.day, t.hour, t.minute,
                t.second < 10 ? "0" : "", Exact(t.second).c_str());
  return buf;
}

}  // namespace

std::string FormatOrbitFile(const OrbitDefinition& def) {
  std::string out = "# orbit.exe saved orbit\n";
  out += "format = " + std::string(kMagic) + " " + std::to_string(kOrbitFormatVersion) + "\n";
  out += "name = " + def.name + "\n";
  out += "epoch = " + FormatEpoch(def.epoch) + "\n";
  out += std::string("j2 = ") + (def.j2 ? "on" : "off") + "\n";
  out += "r_km = " + Exact(def.s.r.x) + " " + Exact(def.s.r.y) + " " + Exact(def.s.r.z) + "\n";
  out += "v_km_s = " + Exact(def.s.v.x) + " " + Exact(def.s.v.y) + " " + Exact(def.s.v.z) + "\n";
  if (def.station)
    out += "station = " + Exact(def.station->latitude / kDeg) + "," + Exact(def.station->longitude / kDeg) + "," +
           Exact(def.station->altitude * 1000) + "\n";
  if (!def.setFile.empty()) {
    out += "tle_file = " + def.setFile + "\n";
    out += "tle_sat = " + std::to_string(def.setNumber) + "\n";
  }
  for (const Burn& b : def.burns)
    out += "burn = " + Exact(b.t) + "," + Exact(b.dv.prograde) + "," + Exact(b.dv.normal) + "," + Exact(b.dv.radial) +
           "\n";
  return out;
}

std::variant<OrbitDefinition, std::string> ParseOrbitFile(std::string_view text) {
  if (text.size() > kMaxOrbitFileSize) return "Too Large for a Saved Orbit";
  // Text only: a control character or a byte beyond code page 437's
  // letters in a key is no saved orbit (and would garble the screen).
  for (char c : text) {
    // Where char is signed, bytes above 127 are negative and would count as control characters
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    if ((u < 32 && c != '\n' && c != '\r' && c != '\t') || u == 127) return "Not a Saved Orbit (Control Characters)";
  }
  std::map<std::string, std::string> values;
  std::vector<std::string> burns;
  bool formatSeen = false;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline ends at the end of the text; start then passes text.size() and
    // the loop stops.
    if (end == std::string_view::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank and comment lines are skipped, so messages give the line's place in the
    // file.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    // Splits at the first equals sign, so a value may itself contain one.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      if (!formatSeen) return "Not a Saved Orbit";
      return "Line " + std::to_string(lineNumber) + " Is Not \"key = value\"";
    }
    const std::string key = Trim(std::string_view(line).substr(0, eq));
    const std::string value = Trim(std::string_view(line).substr(eq + 1));
    if (!formatSeen) {
      // The first line that is no comment says what the file is.
      if (key != "format" || !value.starts_with(kMagic)) return "Not a Saved Orbit";
      const auto version = ParseFieldNumber(std::string_view(value).substr(kMagic.size()));
      if (!version || *version < 1 || *version != std::floor(*version)) return "Not a Saved Orbit (Bad Format Line)";
      // A higher version gets its own message, before any of its keys are judged by the rules of
      // this one.
      if (*version > kOrbitFormatVersion)
        return "Saved by a Later orbit.exe (Format " + Trim(value.substr(kMagic.size())) + ")";
      formatSeen = true;
      continue;
    }
    for (unsigned char c : key)
      if (!(std::isalnum(c) || c == '_')) return "Line " + std::to_string(lineNumber) + " Has a Bad Key";
    // Burns may repeat and so bypass the map, where a second entry of the same key is refused.
    // Keys that nothing below asks for are stored and ignored.
    if (key == "burn") {
      burns.push_back(value);
      continue;
    }
    if (!values.emplace(key, value).second) return "The Key " + key + " Is Given Twice";
  }
  if (!formatSeen) return "Not a Saved Orbit";
  // Asks without inserting. Indexing the map with a missing key would add an empty value and make
  // later checks find it, so each lookup below follows a check.
  auto has = [&](const char* k) { return values.count(k) > 0; };
  OrbitDefinition def;
  // The name, shown on the screens: a line of text of some length.
  def.name = has("name") ? values["name"] : "Loaded Orbit";
  if (def.name.size() > 60) return "The Name Is Too Long";
  if (!has("epoch")) return "The Epoch Is Missing";
  const auto epoch = ParseUtc(values["epoch"]);
  if (!epoch) return "The Epoch Is No Date and Time";
  def.epoch = *epoch;
  if (has("j2")) {
    const std::string& j2 = values["j2"];
    if (j2 != "on" && j2 != "off") return "j2 Must Be on or off";
    def.j2 = j2 == "on";
  }
  // One key is enough to select a form; whatever else that form needs is then reported as missing.
  // This holds for a definition with an element set too.
  const bool stateForm = has("r_km") || has("v_km_s");
  const char* elementKeys[] = {"e", "i_deg", "raan_deg", "argp_deg", "nu_deg"};
  bool elementForm = has("a_km") || has("p_km");
  for (const char* k : elementKeys) elementForm = elementForm || has(k);
  if (stateForm && elementForm) return "Give the State Vectors or the Elements, Not Both";
  if (!stateForm && !elementForm) return "The Orbit Is Missing (r_km and v_km_s, or the Elements)";
  if (stateForm) {
    if (!has("r_km") || !has("v_km_s")) return std::string(has("r_km") ? "v_km_s" : "r_km") + " Is Missing";
    const auto r = Numbers(values["r_km"], 3), v = Numbers(values["v_km_s"], 3);
    if (!r || !v) return "r_km and v_km_s Need Three Numbers Each";
    def.s = {{(*r)[0], (*r)[1], (*r)[2]}, {(*v)[0], (*v)[1], (*v)[2]}};
    if (Norm(def.s.r) == 0) return "r Must Not Be Zero";
  } else {
    if (has("a_km") == has("p_km")) return "Give a_km or p_km (One of Them)";
    for (const char* k : elementKeys)
      if (!has(k)) return std::string(k) + " Is Missing";
    double x[5];
    for (int k = 0; k < 5; ++k) {
      const auto n = Numbers(values[elementKeys[k]], 1);
      if (!n) return std::string(elementKeys[k]) + " Is Not a Number";
      x[k] = (*n)[0];
    }
    // The values follow the order of elementKeys; p stays 0 until the size is read below.
    Elements el{0, x[0], x[1] * kDeg, x[2] * kDeg, x[3] * kDeg, x[4] * kDeg};
    if (!(el.e >= 0)) return "e Must Not Be Negative";
    if (!(x[1] >= 0 && x[1] <= 180)) return "i Must Lie Within 0 and 180";
    const auto size = Numbers(values[has("a_km") ? "a_km" : "p_km"], 1);
    if (!size) return std::string(has("a_km") ? "a_km" : "p_km") + " Is Not a Number";
    try {
      // With a = 7000 and e = 0.1, p is 7000 * 0.99 = 6930. For a hyperbola a is negative: -7000
      // with e = 1.2 gives 3080.
      el.p = has("a_km") ? SemiLatusRectum((*size)[0], el.e) : (*size)[0];
      if (!(el.p > 0) || !std::isfinite(el.p)) return "p Must Be Positive";
      def.s = StateFromElements(el);
    } catch (const GeometryError& e) {
      std::string why = e.what();
      if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
      return why;
    }
  }
  // Called only for its exception; the result is dropped. Both forms pass here, so vectors typed
  // in directly are held to the same geometry, such as v not parallel to r.
  try {
    OrbitFromState(def.s);
  } catch (const GeometryError& e) {
    std::string why = e.what();
    if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    return why;
  }
  if (!Computable(def.s)) return "Out of Range: Too Large or Too Small to Compute";
  if (has("station")) {
    const auto n = Numbers(values["station"], 3);
    if (!n) return "The Station Needs LAT_DEG,LON_DEG,HEIGHT_M";
    if (std::abs((*n)[0]) > 90 || std::abs((*n)[1]) > 360 || (*n)[2] < -12000 || (*n)[2] > 1e8)
      return "The Station Lies Beyond the Earth";
    // Brings the longitude into (-180, 180]: 270 becomes -90, and -180, which remainder can
    // return, is turned into 180.
    double lon = std::remainder((*n)[1], 360.0);
    if (lon == -180) lon = 180;
    def.station = Geodetic{(*n)[0] * kDeg, lon * kDeg, (*n)[2] / 1000};
  }
  if (has("tle_file") != has("tle_sat")) return "tle_file and tle_sat Belong Together";
  if (has("tle_file")) {
    const auto n = Numbers(values["tle_sat"], 1);
    // The upper bound and the test for a whole number come before the cast, so the number fits an
    // int and loses nothing.
    if (!n || (*n)[0] < 0 || (*n)[0] > 1e9 || (*n)[0] != std::floor((*n)[0]))
      return "tle_sat Must Be a Catalogue Number";
    if (values["tle_file"].empty()) return "tle_file Names No File";
    def.setFile = values["tle_file"];
    def.setNumber = static_cast<int>((*n)[0]);
  }
  for (const std::string& b : burns) {
    const auto n = Numbers(b, 4);
    if (!n || (*n)[0] < 0) return "A Burn Needs T,PROGRADE,NORMAL,RADIAL (T Not Negative)";
    def.burns.push_back({(*n)[0], {(*n)[1], (*n)[2], (*n)[3]}});
  }
  // Burns may stand in any order in the file; those with equal times keep the order in which they
  // were written.
  std::stable_sort(def.burns.begin(), def.burns.end(), [](const Burn& a, const Burn& b) { return a.t < b.t; });
  if (!def.setFile.empty() && (def.j2 || !def.burns.empty())) return "J2 and Burns Do Not Apply to an Element Set";
  return def;
}

// Keeps the first eight ASCII letters and digits in lower case: "Sun-Sync Orbit 5" gives
// "sunsynco" before the extension. Different names can therefore give the same file name, and a
// name without such characters becomes "orbit".
std::string OrbitFileName(std::string_view orbitName) {
  std::string base;
  for (char c : orbitName) {
    if (base.size() == 8) break;
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 128) base += static_cast<char>(std::tolower(u));
  }
  if (base.empty()) base = "orbit";
  return base + std::string(kOrbitFileExtension);
}

}  // namespace sim
