// The terminal host's display: the ncurses screen on the terminal, its
// colours and glyphs, the text frame drawn through it, and the cursor
// (visibility, place and shape). Graphics presenters draw cells through it
// (PutCell); the bytes the host sends itself go around it.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal_colour.h"
#include "host/text_frame.h"
#include "pc/machine.h"

struct screen;

namespace host {

class TerminalDisplay {
 public:
  // Opens the screen of terminal type `term` (empty: $TERM) on the two
  // descriptors; write sends bytes around ncurses. Throws
  // std::runtime_error with a message for the user when the type is unknown
  // or cannot place the cursor.
  TerminalDisplay(const std::string& term, int input_fd, int output_fd, std::function<void(std::string_view)> write);
  ~TerminalDisplay();
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // A terminfo string capability, empty when the terminal has none; a
  // parameterised one filled in.
  static std::string Capability(const char* name);
  static std::string Filled(const std::string& capability, int a, int b = 0);
  // The terminal type's name as ncurses took it.
  const std::string& TerminalType() const { return term_; }

  ColourDepth Depth() const { return depth_; }
  int Columns() const;
  int Rows() const;
  // Makes the screen this size (no change: nothing).
  void Resize(int columns, int rows);

  // Everything is drawn again at the next update (after a resize, a
  // hand-over, a mode change or a message).
  void Invalidate();
  // Draws the machine's text page where it changed and places the cursor;
  // false when nothing was to be done.
  bool DrawText(const pc::Machine& machine);
  // Lines of plain text from the top-left corner on a blank screen, no
  // cursor (the too-small message).
  void ShowLines(const std::vector<std::string>& lines);
  // The screen is given to a graphics page: blanked, colour pairs made again.
  void BeginGraphics();
  // One symbol cell of a graphics page, and a short note where no page can
  // be drawn.
  void PutCell(int row, int column, char32_t symbol, pc::Rgb fg, pc::Rgb bg);
  void PutNote(const char* text);
  // Sends what was drawn since the last update.
  void Update();
  // Moves the terminal's cursor to where ncurses believes it is.
  std::string CursorHome() const;
  // The program's last frame leaves the screen: where there is no alternate
  // screen (GNU screen by default) the shell's prompt then follows on a
  // clean screen, at its bottom.
  void ClearForLeaving();
  // The cursor's visibility and shape are unknown (the terminal was away).
  void ForgetCursor();
  void SetCursorVisible(bool visible);
  // Every colour pair is defined again (pair 0 went back to the terminal).
  void ResetPairs();
  // Gives the terminal back in its own modes: the cursor shown, ncurses'
  // modes ended (the alternate screen left).
  void Leave();
  // Takes it again after Leave: ncurses' modes and the alternate screen
  // back; where ncurses believes the cursor is, as (row, column).
  std::pair<int, int> Return();
  // After Return: keys typed meanwhile dropped, and every cell drawn anew
  // at the next update (the other program drew over them).
  void DrawAllAnew();

 private:
  void CloseFiles();
  void DetectColours();
  void BuildGlyphs();
  void PlaceCursor(const pc::Machine& machine);
  void SendCursorShape();

  std::function<void(std::string_view)> write_;
  std::string term_;
  struct screen* screen_ = nullptr;
  FILE* out_file_ = nullptr;
  FILE* in_file_ = nullptr;
  ColourDepth depth_ = ColourDepth::Mono;
  std::string ss_;
  std::array<char32_t, 256> glyphs_{};
  std::optional<TextFrame> text_;
  std::unique_ptr<TextFrameSink> sink_;
  std::uint64_t last_generation_ = 0;

  int cursor_visible_ = -1;  // -1 unknown
  int cursor_shape_ = -1;    // DECSCUSR value sent, -1 unknown
  int wanted_shape_ = 2;
};

}  // namespace host
