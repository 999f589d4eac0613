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

std::string RightAligned(const std::string& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text.substr(0, static_cast<std::size_t>(width));
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string Num(const char* format, double v) { return std::isinf(v) ? "none" : FormatFigure(format, v); }

std::string Period(double s) {
  if (!std::isfinite(s)) return "none (open)";
  if (s >= 1e6 * 86400) {  // beyond days and hours
    // Fewer digits where a three-digit exponent leaves no room for the unit.
    const std::string t = Num("%.6g s", s);
    return t.ends_with(" s") ? t : Num("%.5g s", s);
  }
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
  if (o.rPerigee <= kEarthRadius) return "The Perigee is Inside the Earth: the Run Ends at Impact";
  if (o.el.e >= 1) return o.el.e == 1 ? "A Parabola: the Satellite Escapes" : "A Hyperbola: the Satellite Escapes";
  if (o.circular && o.equatorial) return "Circular and Equatorial: \xEA = w = 0, nu is the True Longitude";
  if (o.circular) return "Circular: w = 0, nu is the Argument of Latitude";
  if (o.equatorial) return "Equatorial: \xEA = 0, w is the Longitude of Perigee";
  return "";
}

// Which page of derived figures the Define screen shows: 0 the geometry,
// 1 the times and the J2 rates.
int g_page = 0;

// A label and its value on one row, the value right-aligned in 13 columns.
void Figure(int labelColumn, int valueColumn, int row, std::string_view label, const std::string& value) {
  WriteAt(labelColumn, row, label);
  WriteAt(valueColumn, row, RightAligned(value, 13));
}

void DrawDerived(const OrbitDefinition& def) {
  WriteAt(4, 16, " DERIVED (1/2) ");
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
  ui::WriteCentred(23, OrbitNote(o));
}

// A time in days, hours, minutes and seconds; signed for an open orbit.
std::string Duration(double s) {
  if (!std::isfinite(s)) return "none";
  return s < 0 ? "-" + Period(-s) : Period(s);
}

void DrawTimesAndRates(const OrbitDefinition& def) {
  WriteAt(4, 16, " DERIVED: TIMES AND J2 RATES (2/2) ");
  const Orbit o = OrbitFromState(def.s);
  const TimeFigures t = TimeFiguresOf(def.s);
  const bool closed = std::isfinite(o.period);
  const SecularRates rates = closed ? SecularJ2Rates(o.a, o.el.e, o.el.i) : SecularRates{};
  Figure(3, 27, 17, "n  Mean Motion    deg/s", Num("%.8f", t.meanMotion / kDeg));
  Figure(3, 27, 18, "Time Since Perigee", Duration(t.sincePerigee));
  Figure(3, 27, 19, "Time to Perigee", Duration(t.toPerigee));
  Figure(3, 27, 20, "Time to Apogee", Duration(t.toApogee));
  Figure(43, 64, 17, "Ground Shift/Rev  deg", Num("%.4f", t.groundShift / kDeg));
  Figure(43, 64, 18, "\xEA Rate (J2)  deg/day", closed ? Num("%.6f", rates.raan / kDeg * 86400) : "none");
  Figure(43, 64, 19, "w Rate (J2)   deg/day", closed ? Num("%.6f", rates.argp / kDeg * 86400) : "none");
  Figure(43, 64, 20, "J2 in the Run", def.j2 ? "On" : "Off");
  ui::WriteCentred(22, "The Rates Are the Secular J2 Formulas; the Run Shows \xEA and w Drift");
  ui::WriteCentred(23, "<F>igures Shows the Other Page");
}

// Everything below the bars: the fields, the derived figures, the note.
void DrawOrbitPanel(const OrbitDefinition& def, int highlighted) {
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  ui::DrawBox(1, 6, 80, 25);
  // Clear what an editor's key box or a longer name left behind.
  ui::ClearArea(2, 7, 79, 15);
  WriteAt(4, 6, " ELEMENTS ");
  WriteAt(44, 6, " STATE VECTORS (I, J, K) ");
  WriteAt(3, 7, def.name.substr(0, 36));
  for (std::size_t k = 0; k < kPlaces.size(); ++k) {
    WriteAt(kPlaces[k].labelColumn, kPlaces[k].row, kPlaces[k].label);
    DrawValue(def, kPlaces[k], static_cast<int>(k) == highlighted);
  }
  ui::MoveCursor(2, 16);
  for (int c = 2; c < 80; ++c) ui::WriteChar(static_cast<std::uint8_t>(ui::kBoxHorizontal));
  ui::SetFullWindow();
  ui::ClearArea(2, 17, 79, 24);
  if (g_page == 0) {
    DrawDerived(def);
  } else {
    DrawTimesAndRates(def);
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
  for (;;) {
    ui::Host().PumpKeys(m);
    if (m.KeyWaiting()) break;
    ui::Host().WaitForKey(m);
  }
  std::vector<std::uint16_t> words;
  while (m.KeyWaiting()) words.push_back(m.ReadKeyWord());
  for (std::uint16_t w : words) m.PushKey(w);
  // A word with a scan code of the main keyboard is the character it holds.
  const std::uint16_t first = words.front();
  const bool character = (first >> 8) <= 58 && ui::IsTextKey(ui::KeyCode{static_cast<std::uint8_t>(first & 0xFF)});
  if (!character) {
    ui::EditLine(text, width, row, column);
    return;
  }
  ui::MoveCursor(column, row);
  ui::Write(std::string(static_cast<std::size_t>(width), ' '));
  std::string typed;
  ui::EditLine(typed, width, row, column);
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
    const int leftCount = 8;
    if (key == ui::kc::kHome || key == ui::kc::kEsc) break;
    if (key == ui::kc::kUp) {
      current = current == 0 ? kFieldCount - 1 : current - 1;
    } else if (key == ui::kc::kDown) {
      current = (current + 1) % kFieldCount;
    } else if (key == ui::kc::kLeft || key == ui::kc::kRight) {
      current = current < leftCount ? std::min(leftCount + current, kFieldCount - 1)
                                    : std::min(current - leftCount, leftCount - 1);
    } else if (key == ui::kc::kEnter) {
      const FieldPlace& place = kPlaces[static_cast<std::size_t>(current)];
      std::string text = FieldText(def, place.field);
      // The editor's keys beside the field, the text left-aligned in it.
      Hint(kTypeHint);
      ui::ShowLineEditKeys(current < leftCount ? 40 : 2, 14);
      ui::ReverseVideo();
      ui::MoveCursor(place.valueColumn, place.row);
      ui::Write(std::string(static_cast<std::size_t>(place.width), ' '));
      ui::MoveCursor(place.valueColumn, place.row);
      ui::Write(text);
      EditNumber(text, place.width, place.row, place.valueColumn);
      ui::NormalVideo();
      if (const auto why = ApplyField(def, place.field, text)) Refuse(*why);
    }
    DrawOrbitPanel(def, current);
    Hint(kEditHint);
  }
  Hint(kBarHint);
  DrawOrbitPanel(def, -1);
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
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  ui::MoveCursor(1, 5);
  ui::ClearToLineEnd();
  ui::DrawCommandBar(bar);
  std::int16_t selection = 1;
  ui::RunCommandBar(bar, 2, selection);
  const char hot = bar.Hotkey(selection);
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
  ui::OpenBox(5, 6, 75, 24);
  static constexpr std::string_view kLines[] = {
      "DEFINING AND RUNNING AN ORBIT",
      "<E>dit: Up/Down/Left/Right choose a figure, <RETURN> changes it:",
      "type a new value, or an arrow key first to change the old one.",
      "Change an element and the others stay, r and v follow; change r or v",
      "and the elements follow. Perigee and apogee altitudes keep each other.",
      "<P>resets gives ready-made orbits; <F>igures times and J2 rates.",
      "<S>ave, <L>oad: an orbit in a file in the folder you started in.",
      "<R>un shows the orbit in graphics. Keys while it runs:",
      // One width, so that the centred lines stand in columns.
      "Faster  grey +, + or Up       Slower  grey -, - or Down",
      "Pause   Space or P            Step    S                ",
      "View    V or Tab              J2      J (On and Off)   ",
      "Burn    B (Delta-v in m/s)    Figures F (Other Page)   ",
      "Turn    Left/Right or < >     Tilt    PgUp/PgDn or [ ] ",
      "Camera  C Resets It           Back    Home, Esc or D   ",
      "",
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
ui::KeyCode FileMessage(std::string_view first, std::string_view second) {
  ui::Beep();
  const ui::SavedRect saved(18, 7, 62, 13);
  ui::SetColors(15, 4);
  ui::OpenBox(18, 7, 62, 13);
  ui::WriteCentred(2, first.substr(0, 41));
  ui::WriteCentred(4, second.substr(0, 41));
  const ui::KeyCode key = ui::ReadKey();
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  return key;
}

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
  if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) name += kOrbitFileExtension;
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
  if (!writer->Write(FormatOrbitFile(def)) || !writer->Commit()) {
    writer->Abandon();
    FileMessage("Disk Error in Writing " + name, "The Old File Is Kept - Hit Any Key");
    return;
  }
  ui::MessageBox("Saved in " + name);
}

// The saved orbits of the current folder in a list; the first line asks
// for a name or path instead. Empty when Home or Esc gives up.
std::string ChooseOrbitFile() {
  std::vector<std::string> names = {"(Type a Name or Path)"};
  if (auto search = host::Dirs().StartSearch("*.orb")) {
    while (auto n = search->Next()) names.push_back(*n);
  }
  constexpr int kLeft = 26, kTop = 8, kRight = 54, kBottom = 21;
  constexpr int kShown = kBottom - kTop - 3;
  ui::SavedRect saved(kLeft, kTop, kRight, kBottom);
  ui::SetColors(15, 3);
  ui::OpenBox(kLeft, kTop, kRight, kBottom);
  ui::WriteCentred(1, "LOAD A SAVED ORBIT");
  int current = names.size() > 1 ? 1 : 0, first = 0;
  while (true) {
    if (current < first) first = current;
    if (current >= first + kShown) first = current - kShown + 1;
    for (int k = 0; k < kShown; ++k) {
      const int index = first + k;
      ui::MoveCursor(2, 3 + k);
      if (index == current) ui::ReverseVideo();
      std::string line = index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : "";
      line.resize(25, ' ');
      ui::Write(line);
      ui::NormalVideo();
    }
    ui::HideCursor();
    const ui::KeyCode key = ui::ReadKey();
    if (key == ui::kc::kHome || key == ui::kc::kEsc) {
      ui::SetColors(15, 1);
      ui::SetFullWindow();
      return "";
    }
    if (key == ui::kc::kUp && current > 0) --current;
    if (key == ui::kc::kDown && current + 1 < static_cast<int>(names.size())) ++current;
    if (key == ui::kc::kEnter) break;
  }
  ui::SetColors(15, 1);
  ui::SetFullWindow();
  saved.Restore();
  if (current == 0) return AskFileName("LOAD THE ORBIT SAVED IN", "");
  const std::string& chosen = names[static_cast<std::size_t>(current)];
  if (chosen.ends_with(host::kCutMark)) {
    FileMessage("This Name Is Too Long for the List:", "Type It Instead - Hit Any Key");
    return "";
  }
  return chosen;
}

// Loads the file chosen into def; a bad or foreign file changes nothing.
void LoadOrbit(OrbitDefinition& def) {
  const std::string name = ChooseOrbitFile();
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
  def = std::get<OrbitDefinition>(parsed);
}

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
  g_page = 0;
  ui::CommandBar bar;
  ui::BuildCommandBar(
      bar, 4, 2, {"<E>dit", "<P>resets", "<R>un", "<F>igures", "<S>ave", "<L>oad", "<H>elp", "<Q>uit"},
      {"Change the Orbit: its Elements, State Vectors or Epoch", "Start from a Ready-Made Orbit",
       "Watch the Satellite Fly: Define and Run a Graphic Deziv Simulation",
       "The Other Page of Derived Figures: Times and J2 Rates, or the Geometry", "Save This Orbit in a File",
       "Load a Saved Orbit", "Get Information on Defining and Running an Orbit", "Quit and Return to the Tutorial"});
  DrawScreen(def, bar);
  std::int16_t selection = 1;
  while (true) {
    ui::RunCommandBar(bar, 2, selection);
    switch (bar.Hotkey(selection)) {
      case 'E':
        EditFields(def);
        selection = 3;
        break;
      case 'P':
        ChoosePreset(def);
        selection = 3;
        break;
      case 'R':
        RunOrbit(def);
        DrawScreen(def, bar);
        break;
      case 'F':
        g_page = 1 - g_page;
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
      case 'H':
        ShowHelp(def);
        selection = 1;
        break;
      case 'Q':
        return;
      default:
        break;
    }
  }
}

void RunSimulation() {
  ui::InitScreen(ui::Profile::Tutorial);
  ui::ClearWindow();
  ui::SelectRows25();
  ui::SetPaletteRegister(7, 62);
  OrbitDefinition def = DefaultDefinition(NowUtc());
  RunDefineScreen(def);
  ui::RestoreScreenAtExit();
}

}  // namespace sim
