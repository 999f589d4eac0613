/*
 * Edits a page of text in place through a key loop. Act handles each key by changing the caller's
 * lines and count directly and redrawing the rows it touched, and the loop then places the cursor
 * from column_ and row_. The cursor's text line and window row are kept side by side, and their
 * difference gives the scroll position, so no top line is stored. Lines, rows and columns count
 * from 1. EditPage sets the window to the frame's interior before the run and puts the caller's
 * window back after it.
 */
#include "builder/page_editor.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "ui/boxes.h"
#include "ui/screen.h"

namespace builder {

using namespace ui;

namespace {

// Works on references to the caller's text and count, so nothing has to be copied back at the end.
// Enter in overwrite mode can take cur_ beyond count_, which is why Type and Enter call
// JoinCurrentLine before they store text.
class PageEditor {
 public:
  // Turns the frame's corners into its interior: left 1 and right 80 give columns 2 to 79, a width
  // of 78.
  PageEditor(PageLines& lines, std::int16_t& count, int left, int top, int right, int bottom)
      : lines_(lines),
        count_(count),
        left_(left + 1),
        top_(top + 1),
        right_(right - 1),
        width_(right - left - 1),
        height_(bottom - top - 1) {}

  void Run() {
    column_ = 1;
    row_ = 1;
    cur_ = 1;
    // A count of 0 becomes 1, so there is a line for the cursor to stand on.
    count_ = static_cast<std::int16_t>(std::clamp<int>(count_, 1, PageMaxLines));
    insert_ = true;
    InsertCursor();
    RestoreCursor();
    KeyCode key{};
    do {
      MoveCursor(column_, row_);
      key = ReadKey();
      Act(key);
    } while (key != kc::kHome);
    cur_ = row_ = 1;  // the text from its first line
    ClearWindow();
    for (int r = 1; r <= height_ && r <= count_; ++r) WriteRow(r);
  }

 private:
  // --- text -------------------------------------------------------------------
  std::string Line(int i) const { return i >= 1 && i <= PageMaxLines ? lines_[Index(i)].str() : std::string(); }
  // An index outside 1..100 is dropped without notice, so Enter and Type check for room before a
  // line is opened.
  void SetLine(int i, std::string_view text) {
    if (i >= 1 && i <= PageMaxLines) lines_[Index(i)] = text;
  }
  static std::size_t Index(int i) { return static_cast<std::size_t>(i - 1); }
  int Length(int i) const { return static_cast<int>(Line(i).size()); }
  // The text line shown in row 1: with cur_ 12 on row 4 it is 9. Redraws find their lines through
  // this value, so cur_ and row_ must agree before one starts.
  int TopLine() const { return cur_ - row_ + 1; }

  // Opens an empty line after line `after`; the lines behind it move down.
  void OpenLineAfter(int after) {
    for (int i = count_; i > after; --i) SetLine(i + 1, Line(i));
    SetLine(after + 1, "");
    ++count_;
  }
  // Removes line i; the lines behind it move up and the last becomes empty.
  void RemoveLine(int i) {
    // The vacated last slot is emptied because the cursor can still reach it in overwrite mode and
    // would otherwise bring old text back.
    for (int j = i; j < count_; ++j) SetLine(j, Line(j + 1));
    SetLine(count_, "");
    --count_;
  }
  // A line beyond the text joins it when the user puts something on it.
  void JoinCurrentLine() {
    if (cur_ > count_) count_ = static_cast<std::int16_t>(cur_);
  }

  // --- screen -----------------------------------------------------------------
  void ClearRows(int first, int last) { ClearArea(left_, top_ + first - 1, right_, top_ + last - 1); }
  // A line longer than the window shows the part that fits.
  void WriteLineAt(int r) {
    MoveCursor(1, r);
    const std::string text = Line(TopLine() + r - 1);
    Write(std::string_view(text).substr(0, static_cast<std::size_t>(std::max(width_, 0))));
  }
  void WriteRow(int r) {
    ClearRows(r, r);
    WriteLineAt(r);
  }
  // Clears down to the last row, so that rows left over after a line was removed do not keep old
  // text.
  void RedrawFrom(int r) {
    ClearRows(r, height_);
    for (int k = r; k <= height_ && TopLine() + k - 1 <= count_; ++k) WriteLineAt(k);
  }
  void WriteAllRows() {
    for (int r = 1; r <= height_; ++r) WriteLineAt(r);
  }

  // --- cursor movement between lines --------------------------------------------
  void NextLine() {
    // Moves the line before the row is drawn: on the last row row_ stays, TopLine grows by one,
    // and WriteRow then fetches the line that scrolled in. Callers check that a next line may be
    // entered.
    ++cur_;
    if (row_ < height_) {
      ++row_;
    } else {
      ScrollWindowUp(1);
      WriteRow(height_);
    }
  }
  void PreviousLine() {
    --cur_;
    if (row_ > 1) {
      --row_;
    } else {
      ScrollWindowDown(1);
      WriteRow(1);
    }
  }

  void Act(KeyCode key) {
    switch (key) {
      case kc::kRight:
        // The cursor may stand one column past the text, where typing appends. From there it goes
        // to the next line, or back to column 1 on the last line.
        if (column_ <= Length(cur_)) {
          ++column_;
        } else if (cur_ < count_) {
          column_ = 1;
          NextLine();
        } else {
          column_ = 1;
        }
        break;
      case kc::kLeft:
        if (column_ > 1) {
          --column_;
        } else if (cur_ > 1) {
          PreviousLine();
          column_ = Length(cur_) + 1;
        }
        break;
      case kc::kDown:
        // Moving up or down keeps column_, even on a shorter line, so the column can lie beyond
        // the text. Type fills such a gap with blanks.
        if (cur_ < count_) NextLine();
        break;
      case kc::kUp:
        if (cur_ > 1) PreviousLine();
        break;
      case kc::kShiftRight:
        column_ = Length(cur_) + 1;
        break;
      case kc::kShiftLeft:
        column_ = 1;
        break;
      case kc::kPgUp: {
        ClearWindow();
        int top = TopLine();
        top = top > height_ + 1 ? top - (height_ - 1) : 1;
        cur_ = top + row_ - 1;
        WriteAllRows();
        break;
      }
      case kc::kPgDn: {
        ClearWindow();
        int top = TopLine();
        // Moves a whole page while more than that remains, otherwise shows the last full window.
        // With 10 rows and 50 lines, top 1 becomes 10, while top 35 becomes 41. The cursor keeps
        // its row.
        if (top + 2 * (height_ - 1) < count_) {
          top += height_ - 1;
        } else {
          top = std::max(count_ - height_ + 1, 1);
        }
        cur_ = top + row_ - 1;
        WriteAllRows();
        break;
      }
      case kc::kIns:
        insert_ = !insert_;
        if (insert_) {
          InsertCursor();
        } else {
          NormalCursor();
        }
        break;
      case kc::kEnter:
        Enter();
        break;
      case kc::kBackSpace:
        BackSpace();
        break;
      case kc::kDel: {
        std::string line = Line(cur_);
        if (column_ <= static_cast<int>(line.size())) {
          line.erase(static_cast<std::size_t>(column_ - 1), 1);
          SetLine(cur_, line);
        }
        HideCursor();
        WriteRow(row_);
        RestoreCursor();
        break;
      }
      case kc::kGreyMinus:
        HideCursor();
        GreyMinus();
        RestoreCursor();
        break;
      default:
        if (IsTextKey(key)) Type(static_cast<char>(key));
        break;
    }
  }

  void Enter() {
    HideCursor();
    if (insert_) {
      // Checked before anything changes, because opening a line in a full text would push the last
      // one out of the array.
      if (std::max<int>(count_, cur_) >= PageMaxLines) {
        Beep();
        RestoreCursor();
        return;
      }
      JoinCurrentLine();
      const std::string line = Line(cur_);
      // A cursor beyond the text splits at its end, which leaves the new line empty. Otherwise
      // "HELLO" at column 3 becomes "HE" and "LLO".
      const std::size_t at = std::min(line.size(), static_cast<std::size_t>(column_ - 1));
      OpenLineAfter(cur_);
      SetLine(cur_ + 1, line.substr(at));
      SetLine(cur_, line.substr(0, at));
      if (row_ < height_) {
        RedrawFrom(row_);
        ++cur_;
        ++row_;
      } else {
        // The shortened line is redrawn while it is still on the last row, since NextLine scrolls
        // it up and draws just the new line.
        WriteRow(row_);
        NextLine();
      }
    } else {
      if (cur_ >= PageMaxLines) {
        Beep();
        RestoreCursor();
        return;
      }
      NextLine();
    }
    column_ = 1;
    RestoreCursor();
  }

  void BackSpace() {
    if (column_ > 1) {
      // Beyond the end of the text the cursor steps left and no character is removed.
      --column_;
      std::string line = Line(cur_);
      if (column_ <= static_cast<int>(line.size())) {
        line.erase(static_cast<std::size_t>(column_ - 1), 1);
        SetLine(cur_, line);
      }
      HideCursor();
      WriteRow(row_);
      RestoreCursor();
      return;
    }
    if (cur_ == 1) return;
    HideCursor();
    const int joined = cur_;
    if (row_ == 1) {
      ScrollWindowDown(1);
    } else {
      --row_;
    }
    --cur_;
    // Taken before the lines are joined, so the cursor lands on the seam: joining "AB" and "CD"
    // leaves it at column 3, on the C.
    column_ = Length(cur_) + 1;
    // A line beyond the text is empty: leaving it changes nothing.
    if (joined <= count_) {
      SetLine(cur_, Line(cur_) + Line(joined));
      RemoveLine(joined);
    }
    RedrawFrom(row_);
    RestoreCursor();
  }

  // Cuts the line from the cursor on. In column 1 it removes the whole line instead, and when that
  // was the last line the cursor goes to the end of the one before. A sole line is kept as it is.
  void GreyMinus() {
    if (column_ > 1) {
      std::string line = Line(cur_);
      if (static_cast<int>(line.size()) >= column_)
        SetLine(cur_, line.substr(0, static_cast<std::size_t>(column_ - 1)));
      // A cursor beyond the window's last column has nothing of the row to clear.
      if (column_ <= width_) {
        MoveCursor(column_, row_);
        ClearToLineEnd();
      }
    } else if (cur_ < count_) {
      RemoveLine(cur_);
      RedrawFrom(row_);
    } else if (cur_ == count_ && count_ > 1) {
      SetLine(cur_, "");
      ClearRows(row_, row_);
      --count_;
      --cur_;
      if (row_ == 1) {
        ScrollWindowDown(1);
        WriteRow(1);
      } else {
        --row_;
      }
      column_ = Length(cur_) + 1;
    }
  }

  void Type(char ch) {
    std::string line = Line(cur_);
    // Pads up to the cursor: a character typed at column 5 of "AB" is stored after two added
    // blanks.
    if (static_cast<int>(line.size()) < column_ - 1) line.resize(static_cast<std::size_t>(column_ - 1), ' ');
    if (!insert_ && line.size() > 1 && column_ <= static_cast<int>(line.size())) {
      line.erase(static_cast<std::size_t>(column_ - 1), 1);
    }
    const std::size_t at = std::min(line.size(), static_cast<std::size_t>(column_ - 1));
    line.insert(at, 1, ch);
    if (line.size() > static_cast<std::size_t>(PageLineLength)) line.resize(PageLineLength);
    const bool wraps = static_cast<int>(line.size()) >= width_;
    // The edit has been made on a local copy so far, so returning here leaves the text unchanged.
    if (wraps && std::max<int>(count_, cur_) >= PageMaxLines) {
      Beep();  // no room for the line the wrap needs
      return;
    }
    JoinCurrentLine();
    SetLine(cur_, line);
    // Where the cursor belongs: just after the typed character.
    const int after = static_cast<int>(at) + 2;
    if (column_ < width_) ++column_;
    if (!wraps) {
      // The row needs no clearing here, because typing does not make the line shorter and the new
      // text covers the old.
      HideCursor();
      MoveCursor(1, row_);
      Write(line);
      RestoreCursor();
      return;
    }
    Wrap(line, after);
  }

  // Splits the current line after a typed character made it too long for the
  // window: at its last blank (which is dropped), or, without a blank, after
  // the longest part that fits. The cursor follows the typed character.
  void Wrap(const std::string& line, int after) {
    // Type has already made sure that there is room for one more line. In a window 10 wide, "THE
    // QUICKX" splits into "THE" and "QUICKX", while "ABCDEFGHIJ" splits after nine characters.
    HideCursor();
    const std::size_t blank = line.rfind(' ');
    std::size_t headLength = 0, tailStart = 0;  // tailStart is 0-based
    if (blank != std::string::npos) {
      headLength = blank;
      tailStart = blank + 1;
    } else {
      headLength = static_cast<std::size_t>(std::max(width_ - 1, 1));
      tailStart = headLength;
    }
    OpenLineAfter(cur_);
    SetLine(cur_ + 1, line.substr(tailStart));
    SetLine(cur_, line.substr(0, headLength));
    // Tells whether the typed character went into the tail. For "THE QUICKX" with the X just
    // typed, after is 11 and tailStart 4, so the cursor moves to column 7 of the new line.
    const bool follows = after > static_cast<int>(tailStart);
    if (row_ < height_) {
      RedrawFrom(row_);
      if (follows) {
        ++cur_;
        ++row_;
        column_ = after - static_cast<int>(tailStart);
      } else {
        column_ = after;
      }
    } else if (follows) {
      WriteRow(row_);
      NextLine();
      column_ = after - static_cast<int>(tailStart);
    } else {
      WriteRow(row_);
      column_ = after;
    }
    RestoreCursor();
  }

  PageLines& lines_;
  std::int16_t& count_;
  const int left_, top_, right_;  // the window, absolute
  const int width_, height_;
  int cur_ = 1, row_ = 1, column_ = 1;
  bool insert_ = true;
};

}  // namespace

void EditPage(PageLines& lines, std::int16_t& lineCount, int left, int top, int right, int bottom) {
  // Kept because the editor's cursor positions are relative to the window set next.
  const Frame kept = GetWindowFrame();
  SetWindowInside(static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(right),
                  static_cast<std::uint8_t>(bottom));
  PageEditor(lines, lineCount, left, top, right, bottom).Run();
  SetWindowInside(kept);
}

void ShowPageEditKeys(int left, int top) {
  static constexpr std::string_view kLines[8] = {
      " CURSOR:  <Left> <Right> <Up> <Down>    ", "        <PgUp> <PgDn> <Shf-Lf>,<Shf-Rt> ",
      " EDIT:   Insert/Overwrite Mode <Ins>    ", "        Delete Char Under Cursor <Del>  ",
      "       Delete Char To Left  <BackSpace> ", "       Delete to End of Line <Grey \"-\"> ",
      "                                        ", "           When Done Hit <Home>         "};
  ReverseVideo();
  DrawBox(left, top, left + 41, top + 9);
  MoveCursor(left + 13, top);
  Write(" Edit Page Keys ");
  NormalVideo();
  // The eight lines fill the rows between the top and bottom borders.
  for (int i = 1; i <= 8; ++i) {
    MoveCursor(left + 1, top + i);
    Write(kLines[i - 1]);
  }
}

}  // namespace builder
