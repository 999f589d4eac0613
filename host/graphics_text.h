// The page's 8 x 8 text as the terminal's own characters in a picture of
// cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/graphics.h"

namespace host {

// Where the page's 8 x 8 text goes in a symbol picture of `columns` x `rows`
// cells, so that every line reads. A run takes one cell per character, its
// blanks included, from the cell nearest its left edge (a line centred on
// the page: centred), moved inside the picture where it would reach past
// its edge, in the cell row that holds most of its glyph pixels. A
// character may go into a cell that is free or holds a blank of an earlier
// run. When that row has no room (an earlier run's characters are there),
// the run goes to the nearest row that has; the symbols there give way. A
// run drawn over or right after an earlier one in the same pixel rows (a
// subscript after its letter or in the blanks of the line above) goes into
// that run's row, beside its characters as on the page; a line just below the line placed before it
// takes the row after that one where this is near its own, so that no
// blank rows open inside a paragraph. Only a run for which no row has room
// stays symbols.
struct TextPlacement {
  std::vector<char32_t> symbol;      // per cell, row by row; 0: no character
  std::vector<std::uint8_t> colour;  // per cell: the character's colour
  std::vector<std::size_t> shown;    // indices of the runs shown as text
};
//
// Over an image narrower than the cells (its characters wider than the
// page's), the picture spans `picture` of the columns: a run starts at the
// cell of its scaled place in it, and where an earlier run's characters
// are there it moves right along its row, as far as it needs within a
// limit, before it tries other rows.
struct PictureSpan {
  int first = 0;
  int columns = -1;  // -1: all the columns
  bool operator==(const PictureSpan&) const = default;
};
TextPlacement PlaceTextRuns(const std::vector<pc::TextRun>& runs, int columns, int rows, PictureSpan picture = {});
// Whether two characters of runs are the same character drawn alike.
bool SameChar(const pc::TextRunChar& a, const pc::TextRunChar& b);
// Whether two lists of runs are the same text in the same places.
bool SameRuns(const std::vector<pc::TextRun>& a, const std::vector<pc::TextRun>& b);
// A character placed in a cell: the cell, and which run's which character.
struct PlacedChar {
  std::size_t cell, run, index;
};
// PlaceTextRuns, computed again only when the runs or the cells changed.
// Where only characters changed (a value in a label) and every character
// keeps its blankness and every line its cell row, the characters are
// those placed before: only their symbols are replaced.
//
// A placement whose first lines are those the last one began with goes on
// from where the last one had placed them (a figure's labels drawn after
// a page's unchanged text).
class TextPlacer {
 public:
  TextPlacer();
  ~TextPlacer();
  TextPlacer(TextPlacer&&) noexcept;
  TextPlacer& operator=(TextPlacer&&) noexcept;
  const TextPlacement& Place(const std::vector<pc::TextRun>& runs, int columns, int rows, PictureSpan picture = {});

 private:
  // Whether runs, in the places of runs_, differ from them only in
  // characters that keep their blankness, and the cell rows of their pixel
  // rows stay.
  bool OnlyCharactersChanged(const std::vector<pc::TextRun>& runs);
  std::vector<pc::TextRun> runs_;
  int columns_ = -1, rows_ = -1;
  PictureSpan picture_;
  TextPlacement placement_;
  std::vector<PlacedChar> placed_;  // the non-blank characters placed
  bool placed_known_ = false;
  std::vector<int> best_rows_;  // per group of pixel rows of runs_
  bool best_rows_known_ = false;
  std::vector<int> new_best_rows_, weight_;
  std::vector<std::array<int, 10>> groups_;  // top, scale, pixels per glyph row

 public:
  struct Resume;

 private:
  std::unique_ptr<Resume> resume_;
};
// Appends a character as UTF-8 (up to U+FFFF, all that the runs hold).
void AppendUtf8(std::string& out, char32_t c);
// What a terminal shows for one character of a run.
char32_t RunCharacter(const pc::TextRunChar& c);
// Paints the glyph pixels of the given runs in the colour that most of the
// rest of each glyph's box has, so that the characters shown in their place
// leave no traces of them in the symbols around.
void EraseGlyphs(std::vector<std::uint8_t>& page, const std::vector<pc::TextRun>& runs,
                 const std::vector<std::size_t>& which);
// Undoes EraseGlyphs: the boxes of the given runs again as in `pixels`, the
// page they were erased in.
void RestoreRuns(std::vector<std::uint8_t>& page, const std::uint8_t* pixels, const std::vector<pc::TextRun>& runs,
                 const std::vector<std::size_t>& which);

}  // namespace host
