// The lowest layer of the shared text interface: the screen state, windows,
// colours, cursor, clearing and scrolling, character output, keys and beep.
// Every operation reads and changes the one library-owned TextWindow.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "host/host.h"
#include "pc/machine.h"

namespace ui {

enum class Profile { Tutorial, Builder };

// A key as the programs see it: the character of a character key, or 128 +
// the scan code of a key without one (see kc). Not the BIOS key word the
// keyboard buffer holds: PollKey turns one into the other, and a word cannot
// stand for a KeyCode by accident. It compares with characters as they are.
enum KeyCode : std::uint16_t {};

// The KeyCode of a character key.
constexpr KeyCode CharKey(char c) { return KeyCode{static_cast<unsigned char>(c)}; }

// KeyCode values of the keys beyond the character keys.
namespace kc {
inline constexpr KeyCode kBackSpace{8}, kTab{9}, kEnter{13}, kCtrlX{24}, kEsc{27};
inline constexpr KeyCode kF1{187}, kF10{196};
inline constexpr KeyCode kHome{199}, kUp{200}, kPgUp{201}, kGreyMinus{202}, kLeft{203}, kRight{205}, kGreyPlus{206},
    kEnd{207}, kDown{208}, kPgDn{209}, kIns{210}, kDel{211}, kShiftLeft{235}, kShiftRight{237};
}  // namespace kc

// The sixteen colours of the text attribute (background colours 0..7).
namespace color {
inline constexpr std::uint8_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6, LightGrey = 7,
                              DarkGrey = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11, LightRed = 12,
                              LightMagenta = 13, Yellow = 14, White = 15;
}  // namespace color

// The colours as the screens use them: each pair is a role, named once.
struct ColourPair {
  std::uint8_t foreground, background;
};
namespace role {
// The working screen: its text, boxes, fields and command bars.
inline constexpr ColourPair Window{color::White, color::Blue};
// A refusal, a warning, an error and the prompts that wait for a key.
inline constexpr ColourPair Alert{color::White, color::Red};
// The frame and title of an error box.
inline constexpr ColourPair AlertFrame{color::Yellow, color::Black};
// Help boxes and the introductions.
inline constexpr ColourPair Help{color::White, color::Cyan};
// Instruction boxes beside an editor.
inline constexpr ColourPair Instructions{color::Black, color::Cyan};
// The plain screen of the operating system the programs start and end on.
inline constexpr ColourPair Plain{color::LightGrey, color::Black};
// The chosen item of a list.
inline constexpr ColourPair Chosen{color::Blue, color::LightGrey};
// A failure named inside a help box.
inline constexpr ColourPair Failure{color::Red, color::LightGrey};
}  // namespace role

// The graphics pages' colours by role, as palette registers.
namespace page_role {
// The frame round a page and the line between its panels.
inline constexpr std::uint8_t Frame = color::Yellow;
// The lesson's figure panel above, its text panel below.
inline constexpr std::uint8_t FigurePanel = color::LightGrey;
inline constexpr std::uint8_t TextPanel = color::Blue;
inline constexpr std::uint8_t TitleBackground = color::Blue;
inline constexpr std::uint8_t Credits = color::LightCyan;
}  // namespace page_role

struct TextWindow {
  std::uint8_t top = 1, bottom = 25, left = 1, right = 80;
  std::uint8_t foreground = 0, background = 0, attribute = 0;
  std::uint8_t page = 0;
  std::uint8_t rows = 25;
  bool insertCursor = false;
};

// The tutorial's start-up video state, used by the exit handler.
struct StartupVideoState {
  bool egaPresent = false, vgaPresent = false;
  std::uint16_t startMode = 3, currentMode = 3;
  std::uint8_t startPage = 0, startAttribute = 7, startEgaInfo = 0;
};

struct Frame {
  std::uint8_t left, top, right, bottom;
};

// Binds the library to a machine and a host; done by main and by tests
// before InitScreen.
void Bind(pc::Machine& machine, host::Host& host);
pc::Machine& Machine();
host::Host& Host();

void InitScreen(Profile profile);
Profile CurrentProfile();
TextWindow& Window();
StartupVideoState& StartupState();

// Colours.
void SetColors(std::uint8_t foreground, std::uint8_t background);
inline void SetColors(ColourPair pair) { SetColors(pair.foreground, pair.background); }
std::pair<std::uint8_t, std::uint8_t> GetColors();
void ReverseVideo();
void NormalVideo();

// Window.
void SetFullWindow();
void SetWindowInside(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom);
Frame GetWindowFrame();
inline void SetWindowInside(const Frame& f) { SetWindowInside(f.left, f.top, f.right, f.bottom); }

// Cursor (window-relative, 1-based).
void MoveCursor(int column, int row);
std::pair<int, int> GetCursor();
void NormalCursor();
void InsertCursor();
void HideCursor();
void RestoreCursor();

// Clearing and scrolling.
void ClearWindow();
void ClearToLineEnd();
void ClearToWindowEnd();
void ClearArea(int left, int top, int right, int bottom);
void ScrollWindowUp(int lines);
void ScrollWindowDown(int lines);

// Screen modes.
void SelectTextPage(std::uint8_t page);
void SelectRows25();
void SelectDenseRows();
void SetVideoMode(std::uint16_t mode);
void SetPaletteRegister(std::uint8_t reg, std::uint8_t value);

// Output.
// One character at the cursor; control codes act as the profile's output
// does (the builder's through the BIOS teletype: 7 beeps, 8, 10, 13 move).
void WriteChar(std::uint8_t ch);
// One character drawn as its code page 437 glyph, as a direct video write
// shows it, control codes included; the cursor moves one cell on, staying
// in the window.
void WriteGlyph(std::uint8_t ch);

// The standard text output bound to WriteChar: strings, characters, numbers
// right-justified in a field, and line ends (13 then 10). In the builder a
// string is drawn glyph by glyph: its strings carry names, titles, overviews
// and file names from files and directories, whose bytes 0..31 must show as
// what they are and never move the cursor; line ends (WriteLn) stay line
// ends.
class ConsoleOutputDevice {
 public:
  ConsoleOutputDevice& Write(std::string_view text);
  ConsoleOutputDevice& Write(char ch);
  ConsoleOutputDevice& Write(long value, int width = 0);
  ConsoleOutputDevice& WriteLn(std::string_view text = {});
  void Open() { open_ = true; }
  void Close() { open_ = false; }
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
};
extern ConsoleOutputDevice ConsoleOutput;
// Shorthand for ConsoleOutput.Write(text).
inline void Write(std::string_view text) { ConsoleOutput.Write(text); }

// Keyboard and sound.
// The next key, or KeyCode{0} when none is waiting.
KeyCode PollKey();
KeyCode ReadKey();
// A letter key in upper case; any other key as it is.
KeyCode FoldCase(KeyCode key);
// True for a key that a text field takes as text: printable ASCII. The
// 8-bit characters never are (a multiplexer gives Alt+'+', Alt+'=' and
// Alt+'-' as U+00AB, U+00BD and U+00AD; neither those nor their code page
// 437 or Latin-1 bytes are text).
constexpr bool IsTextKey(KeyCode key) { return key >= 32 && key <= 126; }
// Reads keys until one of the set comes, letters taken in either case (the
// set names them in upper case). A set that waits for grey plus or grey
// minus and takes no text key also takes the main keyboard's '+' or '-' for
// them: many terminals send those for the keypad keys.
KeyCode AwaitKey(std::span<const KeyCode> keys);
inline KeyCode AwaitKey(std::initializer_list<KeyCode> keys) {
  return AwaitKey(std::span<const KeyCode>(keys.begin(), keys.size()));
}
void Beep();

}  // namespace ui
