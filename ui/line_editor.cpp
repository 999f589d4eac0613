/*
 * Edits a one-line field on a working copy, which reaches the caller's text only on Enter or Home.
 * Each pass of the loop places the cursor, reads a key, and lets the switch handle movement and
 * deletion; text keys are handled after it. Both the copy and the cursor stay within maxLength
 * columns.
 */
#include "ui/line_editor.h"

#include "ui/boxes.h"
#include "ui/screen.h"

namespace ui {

namespace {

struct Field {
  int maxLength, row, column;

  // Blanking is needed after a deletion, when the shorter text would leave old characters at its
  // right end.
  void Redraw(const std::string& text, bool blanking) const {
    HideCursor();
    if (blanking) {
      MoveCursor(column, row);
      Write(std::string(static_cast<std::size_t>(maxLength), ' '));
    }
    MoveCursor(column, row);
    Write(text);
    RestoreCursor();
  }
};

}  // namespace

void EditLine(std::string& text, int maxLength, int row, int column) {
  maxLength = std::clamp(maxLength, 1, MaxLineLength);
  const Field field{maxLength, row, column};
  // A text longer than the field is edited from its first maxLength
  // characters; Ctrl-X still gives the caller's text back whole.
  std::string working = text.substr(0, static_cast<std::size_t>(maxLength));
  // 1-based, from 1 to maxLength, and at most one past the last character; the string index is one
  // less.
  int position = 1;
  RestoreCursor();
  bool insertMode = false;
  KeyCode key{};
  do {
    const int length = static_cast<int>(working.size());
    MoveCursor(column + position - 1, row);
    if (insertMode) {
      InsertCursor();
    } else {
      NormalCursor();
    }
    key = ReadKey();
    const auto at = static_cast<std::size_t>(position - 1);
    switch (key) {
      case kc::kRight:
        // On the field's last column Right does nothing, without a beep.
        if (position < maxLength) {
          if (position <= length) {
            ++position;
          } else {
            Beep();
          }
        }
        break;
      case kc::kLeft:
        if (position > 1) {
          --position;
        } else {
          Beep();
        }
        break;
      case kc::kShiftRight:
        // With maxLength 10, a text of 4 puts the cursor at 5, ready to append, but a text of 10
        // puts it on 10.
        position = length < maxLength ? length + 1 : maxLength;
        break;
      case kc::kShiftLeft:
        position = 1;
        break;
      case kc::kIns:
        insertMode = !insertMode;
        break;
      case kc::kBackSpace:
        if (position > 1) {
          --position;
          working.erase(static_cast<std::size_t>(position - 1), 1);
          field.Redraw(working, true);
        } else {
          Beep();
        }
        break;
      case kc::kDel:
        if (position <= length) working.erase(at, 1);
        field.Redraw(working, true);
        break;
      case kc::kGreyMinus:
        if (position <= length) working.erase(at);
        field.Redraw(working, true);
        break;
      case kc::kHome:
        key = kc::kEnter;
        break;
      default:
        break;
    }
    if (IsTextKey(key)) {
      // Overwriting removes the old character first, so a full field still accepts a key, while
      // insert mode beeps there. Typing X at position 2 of ABC gives AXC and moves to position 3.
      if (!insertMode && position <= static_cast<int>(working.size())) working.erase(at, 1);
      if (static_cast<int>(working.size()) < maxLength) {
        working.insert(at, 1, static_cast<char>(key));
        if (position < maxLength) ++position;
        field.Redraw(working, false);
      } else {
        Beep();
      }
    }
  } while (key != kc::kEnter && key != kc::kCtrlX);
  if (key == kc::kEnter) text = working;
  // The whole field is cleared because after Ctrl-X the caller's text may be shorter than the
  // edited one on screen.
  MoveCursor(column, row);
  Write(std::string(static_cast<std::size_t>(maxLength), ' '));
  MoveCursor(column, row);
  Write(text);
}

void ShowLineEditKeys(int left, int top) {
  static constexpr const char* kLines[8] = {
      " Move Cursor 1 space  <Left>  <Right>  ", " Front/End of line <Shft-Lf>,<Shft-Rt> ",
      " Insert/Overwrite Mode <Ins>           ", " Delete Character Under Cursor <Del>   ",
      " Delete Character To Left  <BackSpace> ", " Delete to End of Line   <Grey \"-\">    ",
      "                                       ", "    When Done Hit <Return> or <Home>   "};
  // The box has absolute coordinates, so the full window is set for drawing and the caller's
  // window put back afterwards.
  const Frame kept = GetWindowFrame();
  SetFullWindow();
  ReverseVideo();
  DrawBox(left, top, left + 40, top + 9);
  MoveCursor(left + 13, top);
  Write(" Edit Line Keys ");
  NormalVideo();
  for (int i = 1; i <= 8; ++i) {
    MoveCursor(left + 1, top + i);
    Write(kLines[i - 1]);
  }
  SetWindowInside(kept);
}

}  // namespace ui
