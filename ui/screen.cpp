/*
 * Turns calls for text, windows, cursor and keys into operations on the bound PC machine and its
 * host. Bind has to come first, then InitScreen, which sets the profile that many functions branch
 * on. Text passes through ConsoleOutput to WriteChar or WriteGlyph, which draw at the machine's
 * cursor with the window's attribute and step on through MoveCursor. The window's edges are
 * absolute and count from 1, while the machine counts from 0, hence the many subtractions of one.
 * Keys travel from the host into the machine's buffer and leave through PollKey as KeyCode values.
 */
#include "ui/screen.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "pc/keys.h"
#include "ui/exit.h"
#include "ui/saved.h"

namespace ui {

namespace {

// Both pointers are borrowed, so the machine and host must outlive every call here. Only Machine()
// and Host() check for null; the other functions use the pointers directly.
pc::Machine* g_machine = nullptr;
host::Host* g_host = nullptr;
TextWindow g_window;
Profile g_profile = Profile::Builder;
StartupVideoState g_startup;

std::uint8_t U8(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

// The CRTC's underline-location register: the scan line the adapter draws
// underlines on, set with each character height.
constexpr int kCrtcUnderlineLocation = 0x14;
// Cursor start line 20h: bit 5 set switches the cursor off.
constexpr std::uint8_t kCursorOff = 0x20;
// The EGA information byte's bit 0: cursor-size emulation off.
constexpr std::uint8_t kEgaNoCursorEmulation = 1;
// Display codes of extended keys: the scan code with bit 7 set; keypad 6 and
// 4 with Num Lock (the programs' Shift-Right and Shift-Left) also get bit 5,
// apart from Right and Left. Scan codes up to 58 (Caps Lock) are keys that
// type a character and give it instead.
constexpr std::uint8_t kLastCharacterScan = 58;
constexpr std::uint8_t kExtendedCode = 0x80;
constexpr std::uint8_t kShiftedArrowCode = 0x20;

bool AdapterPresent() { return g_startup.egaPresent || g_startup.vgaPresent; }

bool TutorialInGraphics() { return g_profile == Profile::Tutorial && g_machine->IsGraphicsMode(); }

// The attribute that cleared cells get.
std::uint8_t ClearAttribute() { return TutorialInGraphics() ? 0 : g_window.attribute; }

// Sets the cursor's scan lines with the BIOS's cursor-size emulation held off
// for the duration of the call.
void ShapeWithEmulationOff(std::uint8_t start, std::uint8_t end) {
  // A reference into the machine: the writes below change the byte that SetCursorShape sees, and
  // the last one puts all its bits back.
  std::uint8_t& info = g_machine->EgaInfo();
  const std::uint8_t saved = info;
  info = static_cast<std::uint8_t>(info | kEgaNoCursorEmulation);
  g_machine->SetCursorShape(start, end);
  info = saved;
}

// The builder's row modes: a ROM font, the cursor lines set with the
// emulation held off, the underline row, and the cleared 80-column window.
void BuilderRowMode(int fontHeight, std::uint8_t rows, std::uint8_t cursorStart, std::uint8_t cursorEnd,
                    std::uint8_t underline) {
  g_machine->LoadRomFont(fontHeight);
  g_window.rows = rows;
  ShapeWithEmulationOff(cursorStart, cursorEnd);
  g_machine->WriteCrtc(kCrtcUnderlineLocation, underline);
  // Set by hand because SetFullWindow would give the builder 43 rows even in the 25-row mode. The
  // edges must be in place before ClearWindow, which clears just what they enclose.
  g_window.left = 1;
  g_window.right = 80;
  g_window.top = 1;
  g_window.bottom = rows;
  ClearWindow();
}

// A scroll by 0 lines blanks the whole rectangle, as in the BIOS. The arguments are absolute,
// count from 1 and include both ends.
void Clear(int top, int left, int bottom, int right) {
  g_machine->ScrollUp(0, ClearAttribute(), top - 1, left - 1, bottom - 1, right - 1);
}

}  // namespace

ConsoleOutputDevice ConsoleOutput;

void Bind(pc::Machine& machine, host::Host& host) {
  g_machine = &machine;
  g_host = &host;
}

pc::Machine& Machine() {
  if (g_machine == nullptr) throw std::logic_error("screen used before Bind");
  return *g_machine;
}

host::Host& Host() {
  if (g_host == nullptr) throw std::logic_error("screen used before Bind");
  return *g_host;
}

Profile CurrentProfile() { return g_profile; }
TextWindow& Window() { return g_window; }
StartupVideoState& StartupState() { return g_startup; }

void InitScreen(Profile profile) {
  // Called only for its check, so that a missing Bind throws before any state changes.
  Machine();
  g_profile = profile;
  g_window = TextWindow{};
  g_window.rows = U8(g_machine->Rows());
  if (profile == Profile::Tutorial) {
    g_startup = StartupVideoState{};
    // Codes 4 and 5 mean an EGA, 7 and 8 a VGA, 1 and 2 the older MDA and CGA. Any other code
    // leaves the decision to the EGA information call, where a clear bit 3 marks the EGA as the
    // active adapter.
    const int code = g_machine->DisplayCombinationCode();
    if (code == 4 || code == 5) {
      g_startup.egaPresent = true;
    } else if (code == 7 || code == 8) {
      g_startup.vgaPresent = true;
    } else if (code != 1 && code != 2) {
      if (g_machine->EgaInformation() && (g_machine->EgaInfo() & 8) == 0) g_startup.egaPresent = true;
    }
    g_startup.startMode = g_machine->VideoMode();
    g_startup.startPage = g_machine->ActivePage();
    g_startup.startEgaInfo = g_machine->EgaInfo();
    // Adding 256 records a start with more than 25 rows without touching the low byte that holds
    // the mode: mode 3 becomes 259, which SetVideoMode reads as mode 3 with dense rows.
    if (AdapterPresent() && g_machine->RowsQuery() > 24)
      g_startup.startMode = static_cast<std::uint16_t>(g_startup.startMode + 256);
    g_startup.currentMode = g_startup.startMode;
    // The attribute is the high byte of the cell under the cursor. It has to be read before
    // SelectRows25 below clears the screen.
    g_startup.startAttribute = U8(g_machine->ReadCharAttr(g_startup.startPage) >> 8);
    ConsoleOutput.Open();
    SelectTextPage(0);
    SetColors(role::Plain);
    SelectRows25();
    SetFullWindow();
    g_window.insertCursor = false;
    ClearSavedRows();
    InstallExitHandler(RestoreScreenAtExit);
  } else {
    // The builder's start neither clears the screen nor sets colours: the attribute stays 0 from
    // the fresh TextWindow until SetColors is called.
    ConsoleOutput.Open();
    SelectTextPage(0);
    g_window.left = 1;
    g_window.right = 80;
    g_window.top = 1;
    g_window.bottom = 25;
    g_window.insertCursor = false;
  }
}

// --- Colours ---------------------------------------------------------------

void SetColors(std::uint8_t foreground, std::uint8_t background) {
  g_window.foreground = foreground;
  g_window.background = background;
  // Foreground in the low four bits, background above: white on blue is 15 + 16 * 1 = 31.
  g_window.attribute = U8(foreground + 16 * background);
}

std::pair<std::uint8_t, std::uint8_t> GetColors() { return {g_window.foreground, g_window.background}; }

// Changes only the attribute, so NormalVideo can rebuild it from the kept colours. The mask drops
// the bright bit, which has no place in a background: white on blue becomes 1 + 16 * 7 = 113, blue
// on light grey.
void ReverseVideo() { g_window.attribute = U8(g_window.background + 16 * (g_window.foreground & 7)); }

void NormalVideo() { g_window.attribute = U8(g_window.foreground + 16 * g_window.background); }

// --- Window ------------------------------------------------------------------

void SetFullWindow() {
  g_window.left = 1;
  g_window.right = 80;
  g_window.top = 1;
  g_window.bottom = g_profile == Profile::Tutorial ? g_window.rows : 43;
}

// Takes the frame's position and sets the window one cell inside it; GetWindowFrame is the
// inverse, so a kept frame brings back the same window.
void SetWindowInside(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
  g_window.left = U8(left + 1);
  g_window.top = U8(top + 1);
  g_window.right = U8(right - 1);
  g_window.bottom = U8(bottom - 1);
}

Frame GetWindowFrame() {
  return Frame{U8(g_window.left - 1), U8(g_window.top - 1), U8(g_window.right + 1), U8(g_window.bottom + 1)};
}

// --- Cursor ------------------------------------------------------------------

void MoveCursor(int column, int row) {
  // Cut to 16 bits before the lower limit applies, so 40000 turns negative and ends as 1.
  const auto c16 = static_cast<std::int16_t>(column);
  const auto r16 = static_cast<std::int16_t>(row);
  const int c = c16 < 1 ? 1 : c16;
  const int r = r16 < 1 ? 1 : r16;
  std::uint8_t abs_row = U8(g_window.top + r - 1);
  if (abs_row > g_window.bottom) abs_row = g_window.bottom;
  std::uint8_t abs_col = U8(g_window.left + c - 1);
  if (abs_col > g_window.right) abs_col = g_window.right;
  g_machine->SetCursorPos(g_window.page, abs_row - 1, abs_col - 1);
}

std::pair<int, int> GetCursor() {
  const pc::CursorPos p = g_machine->GetCursorPos(g_window.page);
  // A machine cursor outside the window is reported as the nearest cell inside it; the cursor
  // itself does not move.
  const int col = std::clamp(p.column + 1, static_cast<int>(g_window.left), static_cast<int>(g_window.right));
  const int row = std::clamp(p.row + 1, static_cast<int>(g_window.top), static_cast<int>(g_window.bottom));
  return {col - g_window.left + 1, row - g_window.top + 1};
}

void NormalCursor() {
  // Remembers the choice for RestoreCursor. HideCursor leaves this flag alone, which is how the
  // right shape returns after hiding.
  g_window.insertCursor = false;
  if (g_profile == Profile::Builder) {
    ShapeWithEmulationOff(7, 7);
  } else if (AdapterPresent()) {
    // The scan lines follow the character height: more than 25 rows use the 8-line font, 25 rows
    // the 14-line one.
    if (g_window.rows > 25) {
      ShapeWithEmulationOff(6, 7);
    } else {
      ShapeWithEmulationOff(11, 13);
    }
  } else {
    g_machine->SetCursorShape(6, 7);
  }
}

void InsertCursor() {
  g_window.insertCursor = true;
  if (g_profile == Profile::Builder) {
    g_machine->SetCursorShape(0, 7);
  } else if (AdapterPresent()) {
    if (g_window.rows > 25) {
      ShapeWithEmulationOff(0, 7);
    } else {
      ShapeWithEmulationOff(0, 13);
    }
  } else {
    g_machine->SetCursorShape(0, 7);
  }
}

void HideCursor() { g_machine->SetCursorShape(kCursorOff, kCursorOff); }

void RestoreCursor() {
  if (g_window.insertCursor) {
    InsertCursor();
  } else {
    NormalCursor();
  }
}

// --- Clearing and scrolling ------------------------------------------------------

void ClearWindow() {
  Clear(g_window.top, g_window.left, g_window.bottom, g_window.right);
  MoveCursor(1, 1);
}

void ClearToLineEnd() {
  const pc::CursorPos p = g_machine->GetCursorPos(g_window.page);
  const int row = p.row + 1;
  // Starts no further left than the window's edge; a cursor beyond the right edge clears nothing.
  // The cursor stays where it is.
  const int col = std::max(p.column + 1, static_cast<int>(g_window.left));
  if (col <= g_window.right) Clear(row, col, row, g_window.right);
}

void ClearToWindowEnd() {
  ClearToLineEnd();
  const pc::CursorPos p = g_machine->GetCursorPos(g_window.page);
  const int row = p.row + 1;
  if (row < g_window.bottom) Clear(row + 1, g_window.left, g_window.bottom, g_window.right);
}

void ClearArea(int left, int top, int right, int bottom) {
  // Rows below the screen are cut off. If nothing is left of the rectangle, nothing is cleared,
  // but the cursor still moves.
  bottom = std::min(bottom, static_cast<int>(g_window.rows));
  if (left <= right && top <= bottom) Clear(top, left, bottom, right);
  MoveCursor(left, top);
}

void ScrollWindowUp(int lines) {
  g_machine->ScrollUp(lines, ClearAttribute(), g_window.top - 1, g_window.left - 1, g_window.bottom - 1,
                      g_window.right - 1);
}

void ScrollWindowDown(int lines) {
  g_machine->ScrollDown(lines, ClearAttribute(), g_window.top - 1, g_window.left - 1, g_window.bottom - 1,
                        g_window.right - 1);
}

// --- Screen modes ------------------------------------------------------------------

void SelectTextPage(std::uint8_t page) {
  g_machine->SelectActivePage(page);
  g_window.page = page;
}

void SelectDenseRows() {
  if (g_profile == Profile::Builder) {
    BuilderRowMode(8, 43, 7, 7, 0x07);
    return;
  }
  if (!AdapterPresent()) return;
  g_machine->LoadRomFont(8);
  // Unlike ShapeWithEmulationOff, this leaves the bit set after the call; SelectRows25 clears it
  // again.
  g_machine->EgaInfo() = static_cast<std::uint8_t>(g_machine->EgaInfo() | kEgaNoCursorEmulation);
  g_machine->SetCursorShape(7, 7);
  g_machine->WriteCrtc(kCrtcUnderlineLocation, 0x07);
  // With 8-line characters, 400 scan lines on a VGA hold 50 rows and 350 on an EGA hold 43.
  g_window.rows = g_startup.vgaPresent ? 50 : 43;
  g_window.bottom = g_window.rows;
  ClearWindow();
}

void SelectRows25() {
  if (g_profile == Profile::Builder) {
    BuilderRowMode(14, 25, 11, 13, 0x0D);
    return;
  }
  if (AdapterPresent()) {
    g_machine->LoadRomFont(14);
    g_machine->EgaInfo() = static_cast<std::uint8_t>(g_machine->EgaInfo() & ~kEgaNoCursorEmulation);
    g_machine->SetCursorShape(6, 7);
    g_machine->WriteCrtc(kCrtcUnderlineLocation, 0x0D);
  }
  g_window.rows = 25;
  g_window.bottom = 25;
  ClearWindow();
}

// The low byte is the mode for the machine, and any value from 8 up, including one with 256 added,
// selects dense rows. The attribute is set before the row selection because that clears the window
// with it in text modes.
void SetVideoMode(std::uint16_t mode) {
  g_startup.currentMode = mode;
  g_machine->SetMode(U8(mode));
  SetFullWindow();
  g_window.attribute = g_startup.startAttribute;
  if (mode >= 8) {
    SelectDenseRows();
  } else {
    SelectRows25();
  }
}

void SetPaletteRegister(std::uint8_t reg, std::uint8_t value) { g_machine->SetPaletteRegister(reg, value); }

// --- Output ----------------------------------------------------------------------

void WriteGlyph(std::uint8_t ch) {
  const auto [column, row] = GetCursor();
  g_machine->WriteCharAttr(g_window.page, ch, g_window.attribute, 1);
  // At the window's right edge MoveCursor holds the cursor in place, so text does not wrap and
  // further glyphs overwrite the last cell.
  MoveCursor(column + 1, row);
}

void WriteChar(std::uint8_t ch) {
  const auto [column, row] = GetCursor();
  const std::uint8_t page = g_window.page;
  if (g_profile == Profile::Builder) {
    if (ch >= 32) {
      WriteGlyph(ch);
    } else {
      // GetCursor may have clamped the position; this brings the real cursor there before the
      // teletype acts on it.
      MoveCursor(column, row);
      const auto beeps = g_machine->Beeps();
      g_machine->Teletype(ch, g_window.attribute);
      // The beep count tells whether the teletype sounded, so the host's bell rings just for those
      // codes.
      if (g_machine->Beeps() != beeps) g_host->Bell();
    }
    return;
  }
  // In graphics modes this undoes a ReverseVideo before each character.
  if (g_machine->IsGraphicsMode()) NormalVideo();
  if (ch >= 32) {
    g_machine->WriteCharAttr(page, ch, g_window.attribute, 1);
    MoveCursor(column + 1, row);
    return;
  }
  switch (ch) {
    case 13:
      MoveCursor(1, row);
      break;
    case 10:
      // The row is relative to the window, so it is compared with the window's height; on the last
      // row the text scrolls and the cursor stays.
      if (row < g_window.bottom - g_window.top + 1) {
        MoveCursor(column, row + 1);
      } else {
        ScrollWindowUp(1);
      }
      break;
    case 7:
      Beep();
      break;
    case 12:
      ClearWindow();
      break;
    case 8:
      // Backspace steps left and then blanks that cell; in column 1 it blanks the cell it is on.
      if (column > 1) MoveCursor(column - 1, row);
      g_machine->WriteCharAttr(page, ' ', g_window.attribute, 1);
      break;
    default:
      g_machine->Teletype(ch, g_window.attribute);
      // Undoes whatever movement the teletype made, so other control codes take no room.
      MoveCursor(column, row);
      break;
  }
}

ConsoleOutputDevice& ConsoleOutputDevice::Write(std::string_view text) {
  if (g_profile == Profile::Builder) {
    // The cast keeps characters above 127 from becoming negative where char is signed.
    for (char c : text) WriteGlyph(static_cast<std::uint8_t>(c));
  } else {
    for (char c : text) WriteChar(static_cast<std::uint8_t>(c));
  }
  return *this;
}

ConsoleOutputDevice& ConsoleOutputDevice::Write(char ch) {
  WriteChar(static_cast<std::uint8_t>(ch));
  return *this;
}

ConsoleOutputDevice& ConsoleOutputDevice::Write(long value, int width) {
  char buf[32];
  // Width 5 and value 42 give three blanks and "42"; a longer number is not cut to the width. The
  // buffer limits the result to 31 characters.
  std::snprintf(buf, sizeof buf, "%*ld", width, value);
  return Write(std::string_view(buf));
}

ConsoleOutputDevice& ConsoleOutputDevice::WriteLn(std::string_view text) {
  Write(text);
  // Goes to WriteChar directly because in the builder a string would draw 13 and 10 as glyphs.
  WriteChar(13);
  WriteChar(10);
  return *this;
}

// --- Keyboard and sound -------------------------------------------------------------

KeyCode PollKey() {
  g_host->PumpKeys(*g_machine);
  if (!g_machine->KeyWaiting()) return KeyCode{0};
  const std::uint16_t word = g_machine->ReadKeyWord();
  std::uint8_t scan = U8(word >> 8);
  // Enter, scan code 28, returns its character 13, while F1, scan code 59, goes on to become 59 +
  // 128 = 187.
  if (scan <= kLastCharacterScan) return KeyCode{U8(word)};
  // Right has scan code 77 and gives 205; with bit 5 added, Shift-Right gives 237.
  if (word == pc::key::kShiftRight || word == pc::key::kShiftLeft) scan = U8(scan | kShiftedArrowCode);
  return KeyCode{U8(scan | kExtendedCode)};
}

KeyCode FoldCase(KeyCode key) { return (key >= 'a' && key <= 'z') ? KeyCode{U8(key - 'a' + 'A')} : key; }

KeyCode AwaitKey(std::span<const KeyCode> keys) {
  const auto takes = [&](KeyCode k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
  // A set with a text key may want '+' or '-' for itself, so the substitution is off for it. With
  // grey plus and Esc alone, a typed '+' (43) becomes 206.
  const bool textFree = std::none_of(keys.begin(), keys.end(), IsTextKey);
  const bool plainPlus = textFree && takes(kc::kGreyPlus);
  const bool plainMinus = textFree && takes(kc::kGreyMinus);
  for (;;) {
    KeyCode key = FoldCase(ReadKey());
    if (plainPlus && key == '+') key = kc::kGreyPlus;
    if (plainMinus && key == '-') key = kc::kGreyMinus;
    // Keys outside the set are dropped without a beep, and an empty set accepts no key at all.
    if (takes(key)) return key;
  }
}

KeyCode ReadKey() {
  for (;;) {
    const KeyCode k = PollKey();
    // A key whose code comes out as 0 looks like no key and is passed over.
    if (k != 0) return k;
    g_host->WaitForKey(*g_machine);
  }
}

void Beep() {
  g_machine->SoundBeep();
  g_host->Bell();
}

}  // namespace ui
