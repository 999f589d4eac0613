// The text half of the terminal presenter, without the terminal: turns the
// machine's active text page and its palette into the runs of cells that
// changed since the last frame, each cell a glyph and a terminal colour
// pair, and keeps the table of colour pairs within what the terminal has.
// The terminal host hands the runs to its screen library; tests hand them to
// a recording sink.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/terminal_colour.h"
#include "pc/machine.h"

namespace host {

// How a cell is shown: a colour pair and, where colours fall short, bold
// (bright foregrounds on eight colours) or reverse video (no colours).
struct CellStyle {
  int pair = 0;
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

struct TextCell {
  char32_t glyph = U' ';
  CellStyle style;
  bool operator==(const TextCell&) const = default;
};

// Where the frame goes.
class TextFrameSink {
 public:
  virtual ~TextFrameSink() = default;
  // Colour pair `pair` is to show foreground fg on background bg (terminal
  // colour numbers, 24-bit values on direct-colour terminals). Pair 0 is
  // defined only where the table needs every pair (eight colours): it then
  // replaces the terminal's own colours.
  virtual void DefinePair(int pair, int fg, int bg) = 0;
  // The whole terminal is to be blanked in pair 0 before the runs that follow.
  virtual void Erase() = 0;
  // Cells from row, column (0-based) to the right.
  virtual void PutRun(int row, int column, std::span<const TextCell> cells) = 0;
};

// The colour pairs handed out so far. A new foreground/background gets the
// next free pair; when the terminal has no more, the pair whose colours are
// nearest is used again, so that no cell falls back to the terminal's own
// colours. On eight-colour terminals with at least 64 pairs all 64
// combinations are defined at once, pair 0 included.
class PairTable {
 public:
  PairTable(ColourDepth depth, int terminal_pairs);
  int PairFor(int fg, int bg, TextFrameSink& sink);
  // Forgets the pairs handed out; the next PairFor defines them again.
  void Reset();
  // Whether pair 0 was given colours of its own (eight colours).
  bool PairZeroDefined() const { return fixed_defined_; }
  // Whether fewer than `count` pairs are left to hand out.
  bool Short(int count) const;
  // What a pair shows, as the table defined it; {-1, -1} for none.
  std::pair<int, int> ColoursOf(int pair) const;

 private:
  pc::Rgb RgbOf(int colour) const;
  int Nearest(int fg, int bg) const;

  ColourDepth depth_;
  int terminal_pairs_;
  bool fixed_eight_;
  bool fixed_defined_ = false;
  std::unordered_map<std::uint64_t, int> pairs_;
  std::vector<std::pair<int, int>> defined_;  // by pair number
  int next_ = 1;
};

class TextFrame {
 public:
  // glyphs: what each code page 437 code is shown as.
  TextFrame(ColourDepth depth, int terminal_pairs, const std::array<char32_t, 256>& glyphs);

  // The next Draw repaints everything (after a resize, a hand-over, a
  // message or a graphics page).
  void Invalidate() { valid_ = false; }
  bool Valid() const { return valid_; }
  // Draws rows x columns cells of the machine's active page (cut to 80
  // columns), sending only the runs that changed since the last Draw; a
  // palette change or an invalid frame erases and repaints all.
  void Draw(const pc::Machine& machine, int rows, int columns, TextFrameSink& sink);

  // Every pair is defined again before it is used next (the terminal's
  // pairs were changed behind the frame's back); repaints too.
  void ResetPairs() {
    pairs_.Reset();
    styles_valid_ = false;
    valid_ = false;
  }
  bool PairZeroDefined() const { return pairs_.PairZeroDefined(); }

  // The style of a foreground and background colour, defining its pair if
  // needed (graphics symbols use it too).
  CellStyle StyleOf(pc::Rgb fg, pc::Rgb bg, TextFrameSink& sink);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  ColourDepth depth() const { return depth_; }

 private:
  void BuildStyles(const std::array<std::uint8_t, 16>& palette, TextFrameSink& sink);

  ColourDepth depth_;
  PairTable pairs_;
  std::array<char32_t, 256> glyphs_;
  std::array<CellStyle, 256> styles_{};
  std::array<std::uint8_t, 16> styles_palette_{};
  bool styles_valid_ = false;
  std::vector<std::uint16_t> frame_;  // character low, attribute high
  int rows_ = 0, columns_ = 0;
  bool valid_ = false;
};

// The message shown instead of the program while the terminal is smaller
// than it needs, word-wrapped to the terminal's width and cut to its height.
std::vector<std::string> TooSmallMessage(const std::string& program, int required_columns, int required_rows,
                                         int columns, int rows);

}  // namespace host
