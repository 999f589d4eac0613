/*
 * Shows an orbit definition as elements and state vectors on a text screen and lets the user edit,
 * load or save it, fly a satellite's element set and start the graphic run. RunDefineScreen holds
 * the loop: the command bar gives a hotkey, a handler works on the caller's definition by
 * reference, and DrawOrbitPanel shows the result. Derived figures are worked out from the
 * definition at each drawing and not stored. Loading an orbit or a set works on a copy that is
 * assigned at the end. The page shown and the clock behind Present() are the state kept outside
 * the definition.
 */
#include "sim/define_screen.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/dirs.h"
#include "host/files.h"
#include "sim/orbit_file.h"
#include "sim/run_screen.h"
#include "sim/set_file.h"
#include "sim/sgp4.h"
#include "sim/sun.h"
#include "ui/boxes.h"
#include "ui/exit.h"
#include "ui/line_editor.h"
#include "ui/overwrite.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace sim {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

// Where each field is shown: its label and value, absolute screen cells.
struct FieldPlace {
  Field field;
  int labelColumn, row, valueColumn, width;
  std::string_view label;
};
// The order matters to EditFields, which moves through this table by index: the eight fields of
// the left column first, top to bottom, then the right column.
constexpr std::array<FieldPlace, kFieldCount> kPlaces = {{
    {Field::SemiMajorAxis, 3, 8, 27, 13, "a  Semi-Major Axis   km"},
    {Field::PerigeeAltitude, 3, 9, 27, 13, "   Perigee Altitude  km"},
    {Field::ApogeeAltitude, 3, 10, 27, 13, "   Apogee Altitude   km"},
    {Field::Eccentricity, 3, 11, 27, 13, "e  Eccentricity"},
    {Field::Inclination, 3, 12, 27, 13, "i  Inclination     deg"},
    {Field::Raan, 3, 13, 27, 13, "\xEA  Right Asc. Node deg"},
    {Field::Argp, 3, 14, 27, 13, "w  Arg. of Perigee deg"},
    {Field::TrueAnomaly, 3, 15, 27, 13, "nu True Anomaly    deg"},
    {Field::Rx, 43, 8, 60, 17, "r  along I    km"},
    {Field::Ry, 43, 9, 60, 17, "   along J    km"},
    {Field::Rz, 43, 10, 60, 17, "   along K    km"},
    {Field::Vx, 43, 11, 60, 17, "v  along I  km/s"},
    {Field::Vy, 43, 12, 60, 17, "   along J  km/s"},
    {Field::Vz, 43, 13, 60, 17, "   along K  km/s"},
    {Field::Epoch, 43, 15, 58, 19, "Epoch UTC"},
}};

constexpr std::string_view kEditHint = "Arrows Select   <RETURN> Change   <HOME> Back to the Command Bar";
constexpr std::string_view kBarHint = "Choose a Command Above";
constexpr std::string_view kTypeHint = "Type a New Value, or an Arrow Key First to Change This One";

void WriteAt(int column, int row, std::string_view text) {
  ui::MoveCursor(column, row);
  ui::Write(text);
}

// A text longer than the field loses its end, so it never runs over the neighbouring cells.
std::string RightAligned(const std::string& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text.substr(0, static_cast<std::size_t>(width));
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// An infinite figure shows as a word; every other value goes through FormatFigure.
std::string Num(const char* format, double v) { return std::isinf(v) ? "none" : FormatFigure(format, v); }

// Gives 5,561 s as 01:32:41 and 90,061 s as 1d 01:01:01.
std::string Period(double s) {
  if (!std::isfinite(s)) return "none (open)";
  if (s >= 1e6 * 86400) {  // beyond days and hours
    // Fewer digits where a three-digit exponent leaves no room for the unit.
    const std::string t = Num("%.6g s", s);
    return t.ends_with(" s") ? t : Num("%.5g s", s);
  }
  // Rounded before it is split, so 59.6 s becomes 00:01:00 and the seconds never show 60.
  const long t = std::lround(s);
  char buf[40];
  if (t >= 86400) {
    std::snprintf(buf, sizeof buf, "%ldd %02ld:%02ld:%02ld", t / 86400, t / 3600 % 24, t / 60 % 60, t % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
  }
  return buf;
}

void DrawValue(const OrbitDefinition& def, const FieldPlace& place, bool highlighted) {
  if (highlighted) ui::ReverseVideo();
  WriteAt(place.valueColumn, place.row, RightAligned(FieldText(def, place.field), place.width));
  ui::NormalVideo();
}

// What the elements say about the orbit in one line.
std::string OrbitNote(const Orbit& o) {
  // The first case that holds wins, so the order counts: impact goes before escape, and circular
  // with equatorial before either alone, or its own line would never be reached.
  if (o.rPerigee <= kEarthRadius) return "The Perigee is Inside the Earth: the Run Ends at Impact";
  if (o.el.e >= 1) return o.el.e == 1 ? "A Parabola: the Satellite Escapes" : "A Hyperbola: the Satellite Escapes";
  if (o.circular && o.equatorial) return "Circular and Equatorial: \xEA = w = 0, nu is the True Longitude";
  if (o.circular) return "Circular: w = 0, nu is the Argument of Latitude";
  if (o.equatorial) return "Equatorial: \xEA = 0, w is the Longitude of Perigee";
  return "";
}

// Which page of derived figures the Define screen shows: 0 the geometry,
// 1 the times and the J2 rates, 2 (for a set flown) the set's own mean
// elements.
int g_page = 0;

// The third page needs the set it describes; DrawOrbitPanel and the F command both take their
// limit from here.
int PageCount(const OrbitDefinition& def) { return def.set ? 3 : 2; }

std::string PageMark(const OrbitDefinition& def, int page) {
  return "(" + std::to_string(page + 1) + "/" + std::to_string(PageCount(def)) + ") ";
}

// The one clock object, given out by reference so that SetPresentClock can replace it and
// PresentTime read it. It is made at the first call, so the clock may be set before any screen
// runs.
PresentClock& Present() {
  static PresentClock clock;
  return clock;
}

// A clock that was set is taken as it is; otherwise the host's time is cut down to whole seconds.
UtcTime PresentTime() {
  if (Present()) return Present()();
  UtcTime t = NowUtc();
  t.second = std::floor(t.second);
  return t;
}

// A label and its value on one row, the value right-aligned in 13 columns.
void Figure(int labelColumn, int valueColumn, int row, std::string_view label, const std::string& value) {
  WriteAt(labelColumn, row, label);
  WriteAt(valueColumn, row, RightAligned(value, 13));
}

void DrawDerived(const OrbitDefinition& def) {
  WriteAt(4, 16, " DERIVED " + PageMark(def, 0));
  const Orbit o = OrbitFromState(def.s);
  Figure(3, 27, 17, "p  Semi-Latus Rectum km", Num("%.3f", o.el.p));
  Figure(3, 27, 18, "rp Perigee Radius    km", Num("%.3f", o.rPerigee));
  Figure(3, 27, 19, "ra Apogee Radius     km", Num("%.3f", o.rApogee));
  Figure(43, 64, 17, "Period", Period(o.period));
  Figure(43, 64, 18, "Energy        km2/s2", Num("%.6f", o.energy));
  Figure(43, 64, 19, "Flight-Path Angle deg", Num("%.4f", o.flightPathAngle / kDeg));
  WriteAt(3, 20, "h  Angular Momentum  km2/s");
  WriteAt(30, 20, FormatVector(o.h));
  WriteAt(3, 21, "n  Node Vector       km2/s");
  WriteAt(30, 21, FormatVector(o.n));
  WriteAt(3, 22, "e  Eccentricity Vector");
  WriteAt(30, 22, FormatVector(o.eVec));
  const std::string note = OrbitNote(o);
  // A warning or remark on the orbit goes before the line about the set; with neither, the row
  // gets an empty text.
  ui::WriteCentred(23,
                   !note.empty() || !def.set ? note : "Osculating Elements of the Set's SGP4 State; <F>igures: Mean");
}

// A time in days, hours, minutes and seconds; signed for an open orbit.
std::string Duration(double s) {
  if (!std::isfinite(s)) return "none";
  // Period splits a time of zero or more, so the sign is set apart: -90 s becomes -00:01:30.
  return s < 0 ? "-" + Period(-s) : Period(s);
}

void DrawTimesAndRates(const OrbitDefinition& def) {
  WriteAt(4, 16, " DERIVED: TIMES AND J2 RATES " + PageMark(def, 1));
  const Orbit o = OrbitFromState(def.s);
  const TimeFigures t = TimeFiguresOf(def.s);
  const bool closed = std::isfinite(o.period);
  // An open orbit has no revolution to average over, so SecularJ2Rates is not called; the zeros in
  // its place are never shown, as the two rate rows below print "none" instead.
  const SecularRates rates = closed ? SecularJ2Rates(o.a, o.el.e, o.el.i) : SecularRates{};
  Figure(3, 27, 17, "n  Mean Motion    deg/s", Num("%.8f", t.meanMotion / kDeg));
  Figure(3, 27, 18, "Time Since Perigee", Duration(t.sincePerigee));
  Figure(3, 27, 19, "Time to Perigee", Duration(t.toPerigee));
  Figure(3, 27, 20, "Time to Apogee", Duration(t.toApogee));
  Figure(43, 64, 17, "Ground Shift/Rev  deg", Num("%.4f", t.groundShift / kDeg));
  // From radians a second to degrees a day: 1.991e-7 rad/s shows as 0.985616.
  Figure(43, 64, 18, "\xEA Rate (J2)  deg/day", closed ? Num("%.6f", rates.raan / kDeg * 86400) : "none");
  Figure(43, 64, 19, "w Rate (J2)   deg/day", closed ? Num("%.6f", rates.argp / kDeg * 86400) : "none");
  // A flown set overrules the J2 switch, whichever way it stands.
  Figure(43, 64, 20, "J2 in the Run", def.set ? "SGP4" : def.j2 ? "On" : "Off");
  ui::WriteCentred(22, "The Rates Are the Secular J2 Formulas; the Run Shows \xEA and w Drift");
  ui::WriteCentred(23, "<F>igures Shows the Other Page");
}

// The set's own mean elements at its epoch, as published, and its age.
void DrawSetElements(const OrbitDefinition& def) {
  // Needs def.set: DrawOrbitPanel comes here for page 2 alone, and that page exists while a set is
  // flown.
  const ElementSet& set = *def.set;
  WriteAt(4, 16, " ELEMENT SET: MEAN ELEMENTS AT ITS EPOCH " + PageMark(def, 2));
  const UtcTime epoch = UtcTimeOf(UtcSecondsOfEpoch1950(set.EpochDays1950()));
  Figure(3, 27, 17, "Catalogue Number", std::to_string(set.catalogNumber));
  WriteAt(3, 18, "Set Epoch UTC");
  WriteAt(21, 18, RightAligned(FormatUtc(epoch), 19));
  Figure(3, 27, 19, "Age of the Set    days", Num("%.3f", SetAgeDays(def)));
  Figure(3, 27, 20, "n  Mean Motion rev/day", Num("%.8f", set.meanMotion));
  Figure(3, 27, 21, "e  Mean Eccentricity", Num("%.7f", set.eccentricity));
  Figure(3, 27, 22, "B* Drag Term     1/ER", Num("%.4e", set.bstar));
  Figure(43, 64, 17, "i  Mean Incl.      deg", Num("%.4f", set.inclinationDeg));
  Figure(43, 64, 18, "\xEA  Mean R.A. Node deg", Num("%.4f", set.raanDeg));
  Figure(43, 64, 19, "w  Mean Arg. Peri. deg", Num("%.4f", set.argPerigeeDeg));
  Figure(43, 64, 20, "M  Mean Anomaly   deg", Num("%.4f", set.meanAnomalyDeg));
  Figure(43, 64, 21, "Designator", set.designator);
  Figure(43, 64, 22, "Model", Sgp4(set).DeepSpace() ? "SDP4" : "SGP4");
  ui::WriteCentred(23, std::abs(SetAgeDays(def)) > kStaleSetDays ? "The Set Is Old: Its Predictions Lose Accuracy"
                                                                 : "The Run Flies This Set by SGP4 from the Epoch");
}

// Everything below the bars: the fields, the derived figures, the note.
void DrawOrbitPanel(const OrbitDefinition& def, int highlighted) {
  // A highlighted index of -1 matches no field, which is how the panel is drawn while the command
  // bar has the keys.
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  ui::DrawBox(1, 6, 80, 25);
  // Clear what an editor's key box or a longer name left behind.
  ui::ClearArea(2, 7, 79, 15);
  WriteAt(4, 6, " ELEMENTS ");
  WriteAt(44, 6, " STATE VECTORS (I, J, K) ");
  // Cut to 36 characters, the texts of this panel end at column 38 on the left and 78 on the
  // right, inside the box.
  WriteAt(3, 7, def.name.substr(0, 36));
  if (def.set) {
    const std::size_t slash = def.setFile.find_last_of('/');
    const std::string file = slash == std::string::npos ? def.setFile : def.setFile.substr(slash + 1);
    WriteAt(43, 7, ("By SGP4: Set " + std::to_string(def.set->catalogNumber) + " of " + file).substr(0, 36));
  }
  if (def.station) {
    char buf[48];
    const double lat = def.station->latitude / kDeg, lon = def.station->longitude / kDeg;
    // The sign turns into a letter: latitude -33.9 shows as 33.900S. A height of more than seven
    // digits would pass 36 characters, hence the cut below.
    std::snprintf(buf, sizeof buf, "Station %7.3f%c %8.3f%c %6.0f m", std::abs(lat), lat < 0 ? 'S' : 'N', std::abs(lon),
                  lon < 0 ? 'W' : 'E', def.station->altitude * 1000);
    WriteAt(43, 14, std::string(buf).substr(0, 36));
  }
  for (std::size_t k = 0; k < kPlaces.size(); ++k) {
    WriteAt(kPlaces[k].labelColumn, kPlaces[k].row, kPlaces[k].label);
    DrawValue(def, kPlaces[k], static_cast<int>(k) == highlighted);
  }
  ui::MoveCursor(2, 16);
  // Drawn before the page, whose title is written over this line.
  for (int c = 2; c < 80; ++c) ui::WriteChar(static_cast<std::uint8_t>(ui::kBoxHorizontal));
  ui::SetFullWindow();
  // Takes in row 24, so a hint standing there goes with the old figures.
  ui::ClearArea(2, 17, 79, 24);
  // An edit or a load may have taken the set away while page 2 was showing; DrawSetElements would
  // then read an empty optional.
  if (g_page >= PageCount(def)) g_page = 0;
  if (g_page == 0) {
    DrawDerived(def);
  } else if (g_page == 1) {
    DrawTimesAndRates(def);
  } else {
    DrawSetElements(def);
  }
}

void Hint(std::string_view text) {
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  ui::ClearArea(2, 24, 79, 24);
  WriteAt(40 - static_cast<int>(text.size()) / 2, 24, text);
}

// Edits a number as a calculator's display does: a character typed first
// replaces the old text; any other key first (an arrow, Del, Ins, Home)
// goes on editing the old text. The shared line editor does the editing,
// from an empty field when the first key waiting is a character; an empty
// result (Ctrl-X, or everything deleted) keeps the old text. The keys are
// only looked at, and go back into the keyboard buffer in their order.
void EditNumber(std::string& text, int width, int row, int column) {
  pc::Machine& m = ui::Machine();
  // PumpKeys comes before the test, and the wait follows only when nothing has arrived, so a key
  // typed ahead is not waited for.
  for (;;) {
    ui::Host().PumpKeys(m);
    if (m.KeyWaiting()) break;
    ui::Host().WaitForKey(m);
  }
  std::vector<std::uint16_t> words;
  while (m.KeyWaiting()) words.push_back(m.ReadKeyWord());
  // Put back in the order read, so EditLine sees the keys as if nobody had looked.
  for (std::uint16_t w : words) m.PushKey(w);
  // A word with a scan code of the main keyboard is the character it holds.
  const std::uint16_t first = words.front();
  // The high byte is the scan code. 0x1E61, the letter a, has code 30 and counts as a character;
  // 0x4800, the Up arrow, has code 72 and leaves the old text in place for editing.
  const bool character = (first >> 8) <= 58 && ui::IsTextKey(ui::KeyCode{static_cast<std::uint8_t>(first & 0xFF)});
  if (!character) {
    ui::EditLine(text, width, row, column);
    return;
  }
  ui::MoveCursor(column, row);
  ui::Write(std::string(static_cast<std::size_t>(width), ' '));
  std::string typed;
  ui::EditLine(typed, width, row, column);
  // EditLine works on a separate string here, so an empty result leaves the old text alone.
  if (!typed.empty()) text = typed;
  ui::MoveCursor(column, row);
  ui::Write(std::string(static_cast<std::size_t>(width), ' '));
  ui::MoveCursor(column, row);
  ui::Write(text);
}

void Refuse(const std::string& why) {
  ui::Beep();
  ui::MessageBox(why + " - Previous Value Kept");
}

// Up and Down move through a column, Left and Right between the columns;
// Enter edits the highlighted figure; Home returns to the bar.
void EditFields(OrbitDefinition& def) {
  int current = 0;
  Hint(kEditHint);
  DrawOrbitPanel(def, current);
  while (true) {
    ui::HideCursor();
    const ui::KeyCode key = ui::ReadKey();
    // Must match the number of left-hand entries at the head of kPlaces.
    const int leftCount = 8;
    if (key == ui::kc::kHome || key == ui::kc::kEsc) break;
    // Up and Down run through the whole table and wrap: below the True Anomaly comes the first
    // position component, above the first field the Epoch.
    if (key == ui::kc::kUp) {
      current = current == 0 ? kFieldCount - 1 : current - 1;
    } else if (key == ui::kc::kDown) {
      current = (current + 1) % kFieldCount;
    } else if (key == ui::kc::kLeft || key == ui::kc::kRight) {
      // The column changes and the place in it stays: 2 goes to 10 and back. The right column has
      // one field less, so 7 is held to 14, and from 14 the way back leads to 6.
      current = current < leftCount ? std::min(leftCount + current, kFieldCount - 1)
                                    : std::min(current - leftCount, leftCount - 1);
    } else if (key == ui::kc::kEnter) {
      const FieldPlace& place = kPlaces[static_cast<std::size_t>(current)];
      std::string text = FieldText(def, place.field);
      // The editor's keys beside the field, the text left-aligned in it.
      Hint(kTypeHint);
      // The box of keys covers the other column, so the field being edited stays in view;
      // DrawOrbitPanel clears it afterwards.
      ui::ShowLineEditKeys(current < leftCount ? 40 : 2, 14);
      ui::ReverseVideo();
      ui::MoveCursor(place.valueColumn, place.row);
      ui::Write(std::string(static_cast<std::size_t>(place.width), ' '));
      ui::MoveCursor(place.valueColumn, place.row);
      ui::Write(text);
      EditNumber(text, place.width, place.row, place.valueColumn);
      ui::NormalVideo();
      // Noted before the edit, because ApplyField may drop the set; comparing before and after
      // tells when to say so.
      const bool flown = def.set.has_value();
      if (const auto why = ApplyField(def, place.field, text)) {
        Refuse(*why);
      } else if (flown && !def.set) {
        ui::MessageBox("Your Own Orbit Now: the Element Set Is No Longer Flown");
      }
    }
    DrawOrbitPanel(def, current);
    Hint(kEditHint);
  }
  Hint(kBarHint);
  DrawOrbitPanel(def, -1);
}

// A second command bar on row 5, under the main one: its hotkey chosen.
char RunSubBar(const ui::CommandBar& bar) {
  // Row 5 is cleared here before the bar is drawn, and again by the callers once the choice is
  // made.
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  ui::MoveCursor(1, 5);
  ui::ClearToLineEnd();
  ui::DrawCommandBar(bar);
  std::int16_t selection = 1;
  ui::RunCommandBar(bar, 2, selection);
  return bar.Hotkey(selection);
}

void ChoosePreset(OrbitDefinition& def) {
  ui::CommandBar bar;
  ui::BuildCommandBar(
      bar, 5, 2, {"<S>tation", "<G>eo", "<T>ransfer", "<C>ritical", "S<u>n_Sync", "<L>esson", "<H>ohmann", "<Q>uit"},
      {"A Space Station: Circular, 420 km High, i 51.6 deg", "Geostationary: a 42,164 km, e 0, i 0",
       "Transfer Orbit: Perigee 250 km, Apogee 35,786 km High, i 28.5 deg",
       "Twelve Hours at the Critical Inclination: e 0.74, i 63.4 deg, w 270 deg",
       "Sun-Synchronous: 700 km High, e 0.001, the Node Turns with the Sun", "The Lessons' Ellipse: e 0.5, a 20,000 km",
       "From the Station's Orbit to Geostationary Radius: Two Burns, Five Hours", "Back to the Main Command Bar"});
  const char hot = RunSubBar(bar);
  // A letter's place here is the index of its preset, C giving 3, so the order must follow
  // Presets(). H and Q are not found, and H has a call of its own.
  constexpr std::string_view kOrder = "SGTCUL";
  const std::size_t k = kOrder.find(hot);
  if (k != std::string_view::npos) ApplyPreset(def, Presets()[k]);
  if (hot == 'H') ApplyHohmannPreset(def);
  ui::SetFullWindow();
  ui::MoveCursor(1, 5);
  ui::ClearToLineEnd();
  DrawOrbitPanel(def, -1);
  Hint(kBarHint);
}

void ShowHelp(const OrbitDefinition& def) {
  ui::SetColors(15, 3);
  // Rows 6 to 24 leave 17 lines between the borders, as many as kLines holds; a further line needs
  // a larger box.
  ui::OpenBox(5, 6, 75, 24);
  static constexpr std::string_view kLines[] = {
      "DEFINING AND RUNNING AN ORBIT",
      "<E>dit: Up/Down/Left/Right choose a figure, <RETURN> changes it:",
      "type a new value, or an arrow key first to change the old one.",
      "Change an element and the others stay, r and v follow; change r or v",
      "and the elements follow. Perigee and apogee altitudes keep each other.",
      "<P>resets gives ready-made orbits; <F>igures times and J2 rates.",
      "<S>ave, <L>oad: an orbit in a file in the folder you started in.",
      "<T>rack: <L>oad element sets, fly one; <G>round: your station.",
      "<R>un shows the orbit in graphics. Keys while it runs:",
      // One width, so that the centred lines stand in columns.
      "Faster  grey +, + or Up       Slower  grey -, - or Down",
      "Pause   Space or P            Step    S                ",
      "View    V or Tab              J2      J (On and Off)   ",
      "Burn    B (Delta-v in m/s)    Figures F (Next Page)    ",
      "Turn    Left/Right or < >     Tilt    PgUp/PgDn or [ ] ",
      "Camera  C Resets It           Back    Home, Esc or D   ",
      "<Q>uit or <HOME> returns to the tutorial.",
      "Hit Any Key to Continue",
  };
  int row = 1;
  for (std::string_view line : kLines) ui::WriteCentred(row++, line);
  ui::ReadKey();
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  ui::ClearArea(1, 6, 80, 25);
  DrawOrbitPanel(def, -1);
}

// --- Saved orbits ------------------------------------------------------------

// The red two-line box of the file messages, over the orbit's panel.
ui::KeyCode FileMessage3(std::string_view first, std::string_view second, std::string_view third) {
  ui::Beep();
  // Taken before OpenBox draws, while the panel's cells are still there to save.
  const ui::SavedRect saved(18, 7, 62, 13);
  ui::SetColors(15, 4);
  ui::OpenBox(18, 7, 62, 13);
  // Two lines stand on rows 2 and 4, three on rows 1, 3 and 5. The cut to 41 keeps long file names
  // within the box.
  ui::WriteCentred(third.empty() ? 2 : 1, first.substr(0, 41));
  ui::WriteCentred(third.empty() ? 4 : 3, second.substr(0, 41));
  if (!third.empty()) ui::WriteCentred(5, third.substr(0, 41));
  const ui::KeyCode key = ui::ReadKey();
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  return key;
}

// Has the two-text form that ConfirmOverwrite is given in SaveOrbit; the key comes back so that
// the caller can act on it.
ui::KeyCode FileMessage(std::string_view first, std::string_view second) { return FileMessage3(first, second, {}); }

// Asks for a file name (a path may be given) in a box, from text; empty
// when the user leaves it empty.
std::string AskFileName(std::string_view title, std::string text) {
  const ui::SavedRect saved(8, 9, 72, 15);
  ui::SetColors(0, 3);
  ui::OpenBox(8, 9, 72, 15);
  ui::WriteCentred(1, title);
  ui::WriteCentred(4, "A Name or a Path; <RETURN> Takes It, an Empty Name Gives Up");
  ui::SetColors(15, 1);
  ui::MoveCursor(3, 2);
  ui::Write(std::string(58, ' '));
  ui::MoveCursor(3, 2);
  ui::Write(text);
  EditNumber(text, 58, 2, 3);  // a character typed first replaces the proposal
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  // Spaces around the name are dropped and those within it stay; a name of spaces alone counts as
  // empty.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  return text;
}

void SaveOrbit(const OrbitDefinition& def) {
  std::string name = AskFileName("SAVE THIS ORBIT AS", OrbitFileName(def.name));
  if (name.empty()) return;
  // A name without an extension gets the saved orbits' own.
  const std::size_t slash = name.find_last_of('/');
  // The dot is looked for after the last slash, so a folder's dot does not count: v1.2/leo still
  // gets the extension.
  if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) name += kOrbitFileExtension;
  // The kind is asked once the name is complete, so this check and the question about overwriting
  // concern the file that will be written.
  const host::FileKind kind = host::Files().KindOf(name);
  if (kind == host::FileKind::Directory || kind == host::FileKind::Special) {
    FileMessage(name + " Is Not a Regular File", "Nothing Saved - Hit Any Key");
    return;
  }
  if (!ui::ConfirmOverwrite(name, FileMessage)) return;
  auto writer = host::Files().CreateForWriting(name);
  if (!writer) {
    FileMessage("Can Not Create " + name, "Nothing Saved - Hit Any Key");
    return;
  }
  // Both steps must succeed. After a failed Write, Commit is not tried, and either failure gives
  // the writer up through Abandon before the user is told.
  if (!writer->Write(FormatOrbitFile(def)) || !writer->Commit()) {
    writer->Abandon();
    FileMessage("Disk Error in Writing " + name, "The Old File Is Kept - Hit Any Key");
    return;
  }
  ui::MessageBox("Saved in " + name);
}

// A list in a box to choose a line from by Up, Down and Return: the
// index chosen, or -1 when Home or Esc gives up. The box's place is
// restored.
int ChooseFromList(std::string_view title, const std::vector<std::string>& names, int current, int left = 26,
                   int right = 54) {
  const int kLeft = left, kTop = 8, kRight = right, kBottom = 21;
  // Ten lines show at a time, and a line is 25 characters wide with the default columns.
  const int kShown = kBottom - kTop - 3;
  const int width = kRight - kLeft - 3;
  ui::SavedRect saved(kLeft, kTop, kRight, kBottom);
  ui::SetColors(15, 3);
  ui::OpenBox(kLeft, kTop, kRight, kBottom);
  ui::WriteCentred(1, title);
  int first = 0;
  while (true) {
    // Scrolls by the least needed: with first at 0, moving to entry 10 makes first 1, so entries 1
    // to 10 show.
    if (current < first) first = current;
    if (current >= first + kShown) first = current - kShown + 1;
    for (int k = 0; k < kShown; ++k) {
      const int index = first + k;
      ui::MoveCursor(2, 3 + k);
      if (index == current) ui::ReverseVideo();
      // Rows past the last name are blank, and padding each to the full width wipes what stood
      // there before the scroll.
      std::string line = index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : "";
      line.resize(static_cast<std::size_t>(width), ' ');
      ui::Write(line);
      ui::NormalVideo();
    }
    ui::HideCursor();
    const ui::KeyCode key = ui::ReadKey();
    if (key == ui::kc::kHome || key == ui::kc::kEsc) {
      current = -1;
      break;
    }
    if (key == ui::kc::kUp && current > 0) --current;
    if (key == ui::kc::kDown && current + 1 < static_cast<int>(names.size())) ++current;
    // Return gives the index as it stands, so names must hold at least one entry.
    if (key == ui::kc::kEnter) break;
  }
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  saved.Restore();
  return current;
}

// The files of the current folder that match the masks in a list; the
// first line asks for a name or path instead. Empty when Home or Esc gives
// up.
std::string ChooseFile(std::string_view title, std::string_view askTitle,
                       std::initializer_list<std::string_view> masks) {
  std::vector<std::string> names = {"(Type a Name or Path)"};
  for (std::string_view mask : masks)
    if (auto search = host::Dirs().StartSearch(mask)) {
      while (auto n = search->Next()) names.push_back(*n);
    }
  const int current = ChooseFromList(title, names, names.size() > 1 ? 1 : 0);
  if (current < 0) return "";
  if (current == 0) return AskFileName(askTitle, "");
  const std::string& chosen = names[static_cast<std::size_t>(current)];
  // A name with the cut mark at its end is not whole, so it can not be used to open the file.
  if (chosen.ends_with(host::kCutMark)) {
    FileMessage("This Name Is Too Long for the List:", "Type It Instead - Hit Any Key");
    return "";
  }
  return chosen;
}

// Loads the file chosen into def; a bad or foreign file changes nothing.
void LoadOrbit(OrbitDefinition& def) {
  const std::string name = ChooseFile("LOAD A SAVED ORBIT", "LOAD THE ORBIT SAVED IN", {"*.orb"});
  if (name.empty()) return;
  const host::FileKind kind = host::Files().KindOf(name);
  if (kind != host::FileKind::Regular) {
    FileMessage(kind == host::FileKind::Missing ? "There Is No File " + name : name + " Is Not a Regular File",
                "Nothing Changed - Hit Any Key");
    return;
  }
  const auto bytes = host::Files().ReadWhole(name);
  if (!bytes) {
    FileMessage("Can Not Read " + name, "Nothing Changed - Hit Any Key");
    return;
  }
  const auto parsed = ParseOrbitFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (const auto* why = std::get_if<std::string>(&parsed)) {
    FileMessage(*why, "Nothing Changed - Hit Any Key");
    return;
  }
  // Everything below works on this copy, so def changes once, at the end.
  OrbitDefinition loaded = std::get<OrbitDefinition>(parsed);
  if (!loaded.setFile.empty()) {
    // The set it flew, from its file, flies again from the saved epoch;
    // without it the saved state flies by two-body motion.
    if (const auto why = FlyReferencedSet(loaded)) {
      FileMessage3("The Element Set Is Not at Hand:", *why, "Flown as Saved, by Two-Body - Hit Any Key");
      // The reference goes, so that the orbit does not name a set it is not flying.
      loaded.setFile.clear();
      loaded.setNumber = 0;
    }
  }
  def = std::move(loaded);
}

// --- Real satellites and the station ------------------------------------------

// The reason of a fault in a file of sets, without its "line L, column C: ".
std::string FaultReason(const SetFileFault& fault) {
  const std::size_t colon = fault.line > 0 ? fault.what.find(": ") : std::string::npos;
  std::string why = colon == std::string::npos ? fault.what : fault.what.substr(colon + 2);
  // toupper takes no negative values, which a plain char above 127 may be, hence the cast.
  if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  return why;
}

// Loads a file of element sets, lets the student choose a satellite, and
// flies it from the present time. A bad file or a set the model cannot fly
// now changes nothing.
void LoadSets(OrbitDefinition& def) {
  const std::string name = ChooseFile("LOAD ELEMENT SETS", "LOAD THE ELEMENT SETS IN", {"*.tle", "*.txt"});
  if (name.empty()) return;
  auto read = ReadSetFile(name);
  if (const auto* fault = std::get_if<SetFileFault>(&read)) {
    if (fault->line == 0) {
      FileMessage(fault->what, "Nothing Changed - Hit Any Key");
    } else {
      // The file's own name, without its folders: the place in it is what counts.
      const std::string base =
          name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
      FileMessage3(base + ": Line " + std::to_string(fault->line) + ", Column " + std::to_string(fault->column),
                   FaultReason(*fault), "Nothing Changed - Hit Any Key");
    }
    return;
  }
  // Refers into read, as set does below, so read has to outlive both.
  const auto& sets = std::get<std::vector<ElementSet>>(read);
  std::vector<std::string> lines;
  for (const ElementSet& set : sets) {
    char number[16];
    std::snprintf(number, sizeof number, "%6d  ", set.catalogNumber);
    lines.push_back(number + (set.name.empty() ? "(No Name)" : set.name));
  }
  const int chosen = ChooseFromList("CHOOSE A SATELLITE", lines, 0, 20, 60);
  if (chosen < 0) return;
  const ElementSet& set = sets[static_cast<std::size_t>(chosen)];
  // FlySet fills a copy; should it fail halfway, def still holds the old orbit.
  OrbitDefinition flown = def;
  if (const auto why = FlySet(flown, set, name, PresentTime())) {
    FileMessage3("The Model Can Not Fly This Set Now:", *why, "Nothing Changed - Hit Any Key");
    return;
  }
  def = std::move(flown);
  const double age = SetAgeDays(def);
  // The age is negative when the flight starts before the set's epoch, and both ways are measured
  // by the same limit.
  if (std::abs(age) > kStaleSetDays) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "This Set Is %.0f Days %s", std::abs(age), age > 0 ? "Old" : "Before Its Epoch");
    FileMessage3(buf, "Its Predictions Lose Accuracy", "Flown All the Same - Hit Any Key");
  }
}

// The text of a station figure for its editor: degrees or metres.
std::string StationText(double value) {
  char buf[32];
  // Six significant digits hide the rounding of the way to radians and back, so 51.5 is offered as
  // 51.5.
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return buf;
}

// The box that asks for the station: latitude, longitude and height by the
// programs' line editor. An empty latitude takes the station away; a
// figure out of range keeps the old station.
void EditStation(OrbitDefinition& def) {
  constexpr int kLeft = 14, kTop = 7, kRight = 66, kBottom = 18;
  const ui::SavedRect saved(kLeft, kTop, kRight, kBottom);
  ui::SetColors(15, 3);
  ui::OpenBox(kLeft, kTop, kRight, kBottom);
  ui::WriteCentred(1, "YOUR GROUND STATION (WGS-84)");
  constexpr std::string_view kLabels[] = {"Latitude  deg (North +)", "Longitude deg (East +)", "Height    m"};
  std::array<std::string, 3> texts;
  if (def.station)
    texts = {StationText(def.station->latitude / kDeg), StationText(def.station->longitude / kDeg),
             StationText(def.station->altitude * 1000)};
  const int column = 34;
  for (int k = 0; k < 3; ++k) {
    WriteAt(5, 3 + k, kLabels[k]);
    WriteAt(column, 3 + k, texts[static_cast<std::size_t>(k)]);
  }
  ui::WriteCentred(7, "Type Each Number, <RETURN> for the Next;");
  ui::WriteCentred(8, "An Empty Latitude Takes the Station Away");
  double values[3] = {};
  for (int k = 0; k < 3; ++k) {
    std::string& text = texts[static_cast<std::size_t>(k)];
    ui::ReverseVideo();
    WriteAt(column, 3 + k, std::string(12, ' '));
    WriteAt(column, 3 + k, text);
    ui::EditLine(text, 12, 3 + k, column);
    ui::NormalVideo();
    // A blank takes the station away for the latitude alone; the other two figures go on to the
    // number check.
    if (k == 0 && text.find_first_not_of(' ') == std::string::npos) {
      ui::SetColors(15, 1);
      ui::SetFullWindow();
      def.station.reset();
      return;
    }
    const auto value = ParseFieldNumber(text);
    constexpr double kLow[] = {-90, -180, -12000}, kHigh[] = {90, 360, 1e8};
    // The missing number is tested first, as the comparisons read it. def.station is written after
    // all three figures have passed, so leaving here keeps the old one whole.
    if (!value || *value < kLow[k] || *value > kHigh[k]) {
      ui::SetColors(15, 1);
      ui::SetFullWindow();
      ui::Beep();
      constexpr std::string_view kWhy[] = {"The Latitude Must Lie Within -90 and 90",
                                           "The Longitude Must Lie Within -180 and 360",
                                           "The Height Must Lie Within -12,000 m and 100,000 km"};
      ui::MessageBox(std::string(value ? kWhy[k] : "Not a Number") + " - Station Kept");
      return;
    }
    values[k] = *value;
  }
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  // Brings 0 to 360 into -180 to 180: 190 becomes -170 and 360 becomes 0. The next line turns -180
  // into 180, so that meridian has one value.
  double lon = std::remainder(values[1], 360.0);
  if (lon == -180) lon = 180;
  // Kept in radians and kilometres, though typed in degrees and metres.
  def.station = Geodetic{values[0] * kDeg, lon * kDeg, values[2] / 1000};
}

void ChooseTracking(OrbitDefinition& def) {
  ui::CommandBar bar;
  ui::BuildCommandBar(
      bar, 5, 2, {"<L>oad Sets", "<G>round Station", "<Q>uit"},
      {"Load a File of Two-Line Element Sets and Fly a Satellite from Now, by SGP4",
       "Your Place: Latitude, Longitude and Height, for Passes and the Ground Track", "Back to the Main Command Bar"});
  const char hot = RunSubBar(bar);
  ui::SetFullWindow();
  ui::MoveCursor(1, 5);
  ui::ClearToLineEnd();
  if (hot == 'L') LoadSets(def);
  if (hot == 'G') EditStation(def);
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  DrawOrbitPanel(def, -1);
  Hint(kBarHint);
}

// Used at the start and after a run; elsewhere redrawing the panel is enough, since the main bar
// above it stays.
void DrawScreen(const OrbitDefinition& def, const ui::CommandBar& bar) {
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  ui::ClearWindow();
  ui::DrawExplanationBox();
  ui::DrawCommandBar(bar);
  DrawOrbitPanel(def, -1);
  Hint(kBarHint);
}

}  // namespace

void RunDefineScreen(OrbitDefinition& def) {
  // g_page outlives a call, so each visit starts again at the geometry.
  g_page = 0;
  ui::CommandBar bar;
  ui::BuildCommandBar(
      bar, 4, 2, {"<E>dit", "<P>resets", "<R>un", "<F>igures", "<S>ave", "<L>oad", "<T>rack", "<H>elp", "<Q>uit"},
      {"Change the Orbit: its Elements, State Vectors or Epoch", "Start from a Ready-Made Orbit",
       "Watch the Satellite Fly: Define and Run a Graphic Deziv Simulation",
       "The Other Page of Derived Figures: Times and J2 Rates, or the Geometry", "Save This Orbit in a File",
       "Load a Saved Orbit", "A Real Satellite from Element Sets; Your Ground Station",
       "Get Information on Defining and Running an Orbit", "Quit and Return to the Tutorial"});
  DrawScreen(def, bar);
  std::int16_t selection = 1;
  while (true) {
    ui::RunCommandBar(bar, 2, selection);
    switch (bar.Hotkey(selection)) {
      case 'E':
        EditFields(def);
        // Moves on to Run, the third command, so that Return flies the orbit just changed.
        selection = 3;
        break;
      case 'P':
        ChoosePreset(def);
        selection = 3;
        break;
      case 'R':
        RunOrbit(def);
        // The run uses the screen for graphics, so the bar has to come back as well as the panel.
        DrawScreen(def, bar);
        break;
      case 'F':
        // Goes round: 0, 1, 0 without a set and 0, 1, 2, 0 with one.
        g_page = (g_page + 1) % PageCount(def);
        DrawOrbitPanel(def, -1);
        break;
      case 'S':
        SaveOrbit(def);
        DrawOrbitPanel(def, -1);
        break;
      case 'L':
        LoadOrbit(def);
        DrawOrbitPanel(def, -1);
        break;
      case 'T':
        // ChooseTracking redraws the panel itself, as EditFields, ChoosePreset and ShowHelp do.
        ChooseTracking(def);
        break;
      case 'H':
        ShowHelp(def);
        selection = 1;
        break;
      case 'Q':
        // def is the caller's, so the orbit as last changed stays with it.
        return;
      default:
        break;
    }
  }
}

// An empty clock brings the host's time back, since PresentTime tests it at each call.
void SetPresentClock(PresentClock clock) { Present() = std::move(clock); }

void RunSimulation() {
  ui::InitScreen(ui::Profile::Tutorial);
  ui::ClearWindow();
  ui::SelectRows25();
  ui::SetPaletteRegister(7, 62);
  // The definition lives for this one call; an orbit not saved by its end is gone.
  OrbitDefinition def = DefaultDefinition(PresentTime());
  RunDefineScreen(def);
  ui::RestoreScreenAtExit();
}

}  // namespace sim
