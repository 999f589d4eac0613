/*
 * Lets the user declare the variables of one module in a scrolling list, with a separate editor
 * for each column. DeclareVariables compacts the record, draws the list and hands the count to the
 * chosen editor; only the name editor takes it by reference, because adding and emptying names
 * changes it. An editor builds a VariableList, draws its instructions, sets the list window and
 * moves the highlight until Home, when the list is drawn again from slot 1. Changes go straight
 * into the caller's ModuleRecord, so leaving an editor neither saves nor undoes anything.
 */
#include "builder/variable_editor.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builder/module_detail.h"
#include "ui/boxes.h"
#include "ui/line_editor.h"
#include "ui/popups.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace builder {

using namespace ui;

namespace {

constexpr int kListTop = 11;  // screen row of list row 1
// These are screen columns. Code that writes inside the list window uses them less one, because
// that window starts in screen column 2.
constexpr int kNameColumn = 2, kTypeColumn = 23, kUseColumn = 33, kDescriptionColumn = 40;
constexpr int kNameWidth = 20, kDescriptionWidth = 40;

// Slots count from 1, so slot 1 is variables[0]. Nothing is checked here; callers must keep the
// slot within 1 and MaxVariables.
VariableEntry& Slot(ModuleRecord& record, int slot) { return record.variables[static_cast<std::size_t>(slot - 1)]; }
const VariableEntry& Slot(const ModuleRecord& record, int slot) {
  return record.variables[static_cast<std::size_t>(slot - 1)];
}

// Cuts or fills the text to exactly width characters, so that writing it over a longer one leaves
// no old letters behind.
std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

// The type column; a code that no menu gives shows as blanks.
std::string_view TypeText(std::int16_t varType) {
  // Nine blanks, as wide as the TYPE heading, are returned instead of an empty text so that an
  // older entry on the screen is covered.
  if (varType < fortran_type::Real4 || varType > fortran_type::Complex8) return "         ";
  return TypeKeywords[static_cast<std::size_t>(varType)];
}
// The use column; any other code counts as local, as in the generated source.
std::string_view UsageText(std::int16_t usage) {
  if (usage < usage::Input || usage > usage::Local) return UsageNames[usage::Local];
  return UsageNames[static_cast<std::size_t>(usage)];
}

enum class Field { Name, Type, Use, Description };

// The cursor model that the list editors share: the highlighted slot cur on
// list row row, the view scrolled by cur - row slots. The name, type and use
// editors scroll only the columns left of their instruction box; the
// description column is then redrawn beside it so that every column stays
// in step.
class VariableList {
 public:
  // Keeps a reference to the record, which must outlive the list, but only a copy of the count:
  // after a change the editor has to call SetCount. boxBottom is the last screen row of the
  // instruction box; the description editor passes 0, as it has no box beside the list.
  VariableList(ModuleRecord& record, int count, Field field, int boxBottom)
      : record_(record), count_(count), field_(field), boxBottom_(boxBottom) {}

  // The two change together except when the view scrolls. With cur 40 on row 32 the offset is 8,
  // and list row 1 shows slot 9.
  int cur = 1, row = 1;
  int Offset() const { return cur - row; }
  int Count() const { return count_; }
  void SetCount(int count) { count_ = count; }
  bool Narrow() const { return field_ != Field::Description; }

  void SetWindow() const {
    if (Narrow()) {
      // The frame columns 1 and 39 leave columns 2 to 38 for scrolling. The instruction box starts
      // in column 39 and so does not move, but neither do the descriptions, which
      // KeepDescriptionsInStep has to redraw.
      SetWindowInside(1, 10, 39, 43);
    } else {
      SetWindowInside(1, 10, 80, 43);
    }
  }

  void WriteField(bool highlighted) const {
    // Works on cur and row as they stand, so a highlight must be taken off before either of them
    // changes.
    const VariableEntry& v = Slot(record_, cur);
    if (highlighted) ReverseVideo();
    switch (field_) {
      case Field::Name:
        MoveCursor(kNameColumn - 1, row);
        Write(Padded(v.name.view(), kNameWidth));
        break;
      case Field::Type:
        MoveCursor(kTypeColumn - 1, row);
        Write(TypeText(v.varType));
        break;
      case Field::Use:
        MoveCursor(kUseColumn - 1, row);
        Write(UsageText(v.usage));
        break;
      case Field::Description:
        MoveCursor(kDescriptionColumn - 1, row);
        Write(v.description.view());
        break;
    }
    if (highlighted) NormalVideo();
  }

  // The slot on a list row, or an empty row past the last variable.
  void ShowRow(int slot, int listRow) const {
    if (slot >= 1 && slot <= count_) {
      ShowVariableRow(record_, slot, listRow);
      return;
    }
    // The area to clear is given in screen coordinates, where list row 1 is row 11. The caller's
    // window is kept and set again, because the editors go on writing relative to it.
    const Frame kept = GetWindowFrame();
    SetFullWindow();
    ClearArea(2, listRow + 10, 79, listRow + 10);
    SetWindowInside(kept);
  }

  // Name, type and use of the highlighted slot, left of the instruction box.
  void ShowNarrowRow() const {
    // Used where ShowRow would not do, since that draws the full width and would run over the
    // instruction box.
    const VariableEntry& v = Slot(record_, cur);
    MoveCursor(kNameColumn - 1, row);
    Write(Padded(v.name.view(), kNameWidth));
    MoveCursor(kTypeColumn - 1, row);
    Write(TypeText(v.varType));
    MoveCursor(kUseColumn - 1, row);
    Write(UsageText(v.usage));
  }

  void Up() {
    if (row > 1) {
      // Above row 1 the offset stays the same, so only the old highlight has to go; the editor's
      // loop draws the new one on its next round.
      WriteField(false);
      --cur;
      --row;
    } else if (Offset() > 0) {
      // Drawing the row plain removes its highlight before the scroll carries it to row 2.
      // Afterwards row 1 is free for the slot above.
      ShowRow(cur, 1);
      ScrollWindowDown(1);
      --cur;
      ShowRow(cur, 1);
      KeepDescriptionsInStep();
    }
  }

  void Down() {
    // This also covers an empty list, and a highlight that stands on the free slot after the last
    // variable.
    if (cur >= count_) return;
    WriteField(false);
    if (row < VariableListRows) {
      ++cur;
      ++row;
    } else {
      ScrollUpOne();
    }
  }

  // The view moves one slot down; the highlight stays on the last row.
  void ScrollUpOne() {
    // The caller must have removed the highlight first, or it would scroll up with the old row.
    ScrollWindowUp(1);
    ++cur;
    // The new slot may lie beyond count_, as when a variable is being added; ShowRow then leaves
    // the row empty.
    ShowRow(cur, VariableListRows);
    KeepDescriptionsInStep();
  }

  // Every row of the view again, the instruction box kept as it is.
  void Redraw() const {
    // Rows are drawn across columns 2 to 79 and so over the box. The optional stands outside the
    // if so that the saved box lives until the last row is drawn.
    std::optional<SavedRect> box;
    if (Narrow()) box.emplace(39, 12, 80, boxBottom_);
    for (int r = 1; r <= VariableListRows; ++r) ShowRow(Offset() + r, r);
  }

  // Home: the list from slot 1 and the full-screen window.
  void End() const {
    // Only the screen goes back to slot 1; cur and row keep their values, so the list object is
    // not meant for further moves after this.
    SetFullWindow();
    ClearArea(2, kListTop, 79, kListTop + VariableListRows - 1);
    for (int i = 1; i <= count_ && i <= VariableListRows; ++i) ShowVariableRow(record_, i, i);
    SetFullWindow();
  }

 private:
  // After a scroll of the narrow columns: the descriptions of the rows above
  // and below the instruction box follow.
  void KeepDescriptionsInStep() const {
    if (!Narrow()) return;
    const Frame kept = GetWindowFrame();
    SetFullWindow();
    for (int r = 1; r <= VariableListRows; ++r) {
      const int screenRow = r + 10;
      // These rows belong to the instruction box. With boxBottom_ 25, screen rows 12 to 25 are
      // left out, and list rows 1 and 16 to 32 get their descriptions again.
      if (screenRow >= 12 && screenRow <= boxBottom_) continue;
      ClearArea(39, screenRow, 79, screenRow);
      const int slot = Offset() + r;
      if (slot >= 1 && slot <= count_) {
        MoveCursor(kDescriptionColumn, screenRow);
        Write(Slot(record_, slot).description.view());
      }
    }
    SetWindowInside(kept);
  }

  ModuleRecord& record_;
  int count_;
  Field field_;
  int boxBottom_;
};

void MakeBlank(VariableEntry& v) { v = VariableEntry{}; }

bool StartsWithIToN(std::string_view name) {
  if (name.empty()) return false;
  const char c = static_cast<char>(FoldCase(CharKey(name[0])));
  return c >= 'I' && c <= 'N';
}

// Edits a variable's name on its list row, the line editor's keys shown
// beside it meanwhile.
void EditName(VariableEntry& v, int listRow) {
  // The screen area is saved before the key list is drawn over it.
  const SavedRect keysBox(30, 15, 70, 24);
  ShowLineEditKeys(30, 15);
  EditLine(v.name, kNameWidth, listRow, kNameColumn - 1);
  HideCursor();
}

int ClampCount(int count) { return std::clamp(count, 0, MaxVariables); }

// The loop of the type and usage columns: Up and Down move the highlight, a
// letter of the set is given to the highlighted slot (then the highlight
// moves down), Home ends; other keys are ignored.
template <typename Apply>
void ChooseByLetter(VariableList& list, std::int16_t count, std::string_view letters, Apply apply) {
  std::vector<KeyCode> keys = {kc::kUp, kc::kDown, kc::kHome};
  for (char letter : letters) keys.push_back(CharKey(letter));
  // The count does not change in here, so the test only keeps an empty list from being entered:
  // there is no slot to highlight or change.
  while (count > 0) {
    list.WriteField(true);
    const KeyCode key = AwaitKey(keys);
    if (key == kc::kHome) break;
    if (key == kc::kUp) {
      list.Up();
    } else if (key == kc::kDown) {
      list.Down();
    } else {
      // Home, Up and Down are dealt with above, so the key is one of the letters.
      apply(static_cast<char>(key));
      // Written plain after apply, so the row shows the new value before the highlight leaves it.
      // On the last variable Down does nothing and the highlight stays.
      list.WriteField(false);
      list.Down();
    }
  }
}

}  // namespace

std::int16_t CompactVariableList(ModuleRecord& record) {
  // Brings every name to the same width, including one just edited, so callers also run this when
  // no slot has become free.
  for (auto& v : record.variables) v.name = Padded(v.name.view(), kNameWidth);
  int count = 0;
  for (int i = 1; i <= MaxVariables; ++i) {
    VariableEntry& v = Slot(record, i);
    // The name alone decides whether a slot is in use; a type or description left in a slot
    // without a name does not count.
    if (IsBlank(v.name)) continue;
    ++count;
    // Until the first gap a variable already stands in its place. Going on would copy it onto
    // itself and then blank it.
    if (count == i) continue;
    // count is below i here, so no slot still to be read is overwritten. With A, blank, B in slots
    // 1 to 3, B moves to slot 2, slot 3 is blanked and the result is 2.
    Slot(record, count) = v;
    v.name = std::string(kNameWidth, ' ');
    v.varType = fortran_type::Real4;
    v.usage = usage::Local;
    v.description = std::string(kDescriptionWidth, ' ');
  }
  return static_cast<std::int16_t>(count);
}

void ShowVariableRow(const ModuleRecord& record, int slot, int row) {
  // The limit is the size of the array, not the number in use. A caller that wants free slots to
  // look empty must test for that itself, as VariableList::ShowRow does.
  if (slot < 1 || slot > MaxVariables) return;
  const VariableEntry& v = Slot(record, slot);
  const Frame kept = GetWindowFrame();
  SetFullWindow();
  const int screenRow = row + 10;
  ClearArea(2, screenRow, 79, screenRow);
  MoveCursor(kNameColumn, screenRow);
  Write(Padded(v.name.view(), kNameWidth));
  MoveCursor(kTypeColumn, screenRow);
  Write(TypeText(v.varType));
  MoveCursor(kUseColumn, screenRow);
  Write(UsageText(v.usage));
  MoveCursor(kDescriptionColumn, screenRow);
  Write(v.description.view());
  SetWindowInside(kept);
}

void DeclareVariables(ModuleRecord& record) {
  // Everything below is drawn on page 1, so the screen on page 0 is still there when the user
  // quits.
  SelectTextPage(1);
  SetFullWindow();
  ClearWindow();
  DrawExplanationBox();
  MoveCursor(26, 4);
  ReverseVideo();
  Write(" VARIABLE DECLARATION MENU ");
  NormalVideo();
  WriteCentred(5, "For " + ModuleKindText(record.moduleType) + " " + record.name.str());

  OpenBox(1, 8, 80, 43);
  SetFullWindow();
  ReverseVideo();
  MoveCursor(2, 9);
  Write("[  VARIABLE NAME   ]");
  MoveCursor(23, 9);
  Write("[ TYPE  ]");
  MoveCursor(33, 9);
  Write("[USE ]");
  MoveCursor(40, 9);
  Write("[             DESCRIPTION              ]");
  NormalVideo();
  SetWindowInside(1, 10, 80, 43);
  // Must come before the rows are drawn: afterwards slots 1 to count are exactly the variables in
  // use.
  std::int16_t count = CompactVariableList(record);
  for (int i = 1; i <= count && i <= VariableListRows; ++i) ShowVariableRow(record, i, i);
  SetFullWindow();

  CommandBar bar;
  BuildCommandBar(bar, 7, 2, {"<N>ame", "<T>ype", "<U>seage", "<D>escription", "<H>elp", "<Q>uit"},
                  {"Add, Delete, And Edit Variable Names", "Declare the Variable's Type",
                   "Declare How the Variable is Used", "Add Additional Comments to Help Describe the Variable",
                   "Get Additional Information on What's Happening", "Quit This Menu and Exit Back to Last Menu"});
  DrawCommandBar(bar);
  // Declared outside the loop so that the last choice is still known when the bar runs again.
  std::int16_t selection = 1;
  for (;;) {
    RunCommandBar(bar, 2, selection);
    // Commands are told apart by their letter, not by their place in the bar. The letters here
    // must match those in angle brackets above.
    const char hot = bar.Hotkey(selection);
    if (hot == 'Q') break;
    switch (hot) {
      case 'N':
        EditVariableNames(record, count);
        break;
      case 'T':
        EditVariableTypes(record, count);
        break;
      case 'U':
        EditVariableUsage(record, count);
        break;
      case 'D':
        EditVariableDescriptions(record, count);
        break;
      case 'H':
        ShowVariableHelp();
        break;
      default:
        break;
    }
  }
  SelectTextPage(0);
}

void EditVariableNames(ModuleRecord& record, std::int16_t& count) {
  count = CompactVariableList(record);
  // 25 is also the bottom row of the box drawn next. The two must agree, or scrolling would skip
  // the wrong descriptions or write over the box.
  VariableList list(record, count, Field::Name, 25);
  ShowInstructions(39, 12, 79, 25,
                   {{1, "To EDIT; HighLight Variable Name"},
                    {2, "Using Up/Down Arrow Keys"},
                    {3, "Hit <RETURN> and Edit Variable Name"},
                    {5, "To ADD a New Variable"},
                    {6, "Hit Keypad <+> and Enter New Name"},
                    {8, "To DELETE a Variable,  Highlight and"},
                    {9, "Hit Keypad <-> Key"},
                    {12, "Hit <HOME> to Return to Menu"}});
  list.SetWindow();
  SetColors(role::Window);

  for (;;) {
    // With no variables there is nothing to highlight, so the loop acts as if plus had been hit
    // and asks for a name at once.
    KeyCode key = kc::kGreyPlus;
    if (count > 0) {
      list.WriteField(true);
      key = AwaitKey({kc::kEnter, kc::kUp, kc::kDown, kc::kHome, kc::kGreyPlus});
    }
    if (key == kc::kHome) break;
    if (key == kc::kUp) {
      list.Up();
    } else if (key == kc::kDown) {
      list.Down();
    } else if (key == kc::kEnter) {
      list.WriteField(false);
      VariableEntry& v = Slot(record, list.cur);
      EditName(v, list.row);
      // Emptying the name deletes the variable: the whole slot is reset, and the compaction that
      // follows closes the gap.
      if (IsBlank(v.name)) MakeBlank(v);
      const std::int16_t now = CompactVariableList(record);
      // The number can change both ways: down when a name was emptied, up when the free slot after
      // the last variable was given one. SetCount must come before Redraw, which uses it to tell
      // variables from empty rows.
      if (now != count) {
        count = now;
        list.SetCount(count);
        list.Redraw();
      }
      // After an edit the highlight moves on, possibly to the free slot behind the last variable.
      // Slot 50 has none behind it, so the highlight goes to the top of the view: from row 32 the
      // offset is 18, which gives slot 19 on row 1. cur is set first because Offset() still needs
      // the old row.
      if (list.cur == MaxVariables) {
        list.cur = list.Offset() + 1;
        list.row = 1;
      } else if (list.row == VariableListRows) {
        list.ScrollUpOne();
      } else {
        ++list.cur;
        ++list.row;
      }
    } else if (count < MaxVariables) {  // grey plus: a new variable
      if (count > 0) list.WriteField(false);
      const int before = list.Offset();
      // Counted before it has a name; if the name stays blank, the compaction below takes the
      // number back.
      ++count;
      list.cur = count;
      list.row = std::min<int>(count, VariableListRows);
      // One step further can be scrolled: from slot 32 on row 32, slot 33 changes the offset from
      // 0 to 1. From the top of a list of 40, slot 41 needs offset 9, and the whole view is drawn
      // again.
      if (list.Offset() == before + 1) {
        --list.cur;  // ScrollUpOne moves on to the new slot
        list.ScrollUpOne();
      } else if (list.Offset() != before) {
        list.Redraw();
      }
      VariableEntry& v = Slot(record, list.cur);
      EditName(v, list.row);
      // Other names leave the type that the free slot already had.
      if (StartsWithIToN(v.name.view())) v.varType = fortran_type::Integer4;
      count = CompactVariableList(record);
      list.SetCount(count);
      // If the name was left blank, cur is now one past the last variable and there is nothing to
      // show.
      if (list.cur <= count) list.ShowNarrowRow();
    } else {
      ShowRefusal(8, 16, 72, 18, "Sorry... Max Limit is 50 Variables.  Hit Any Key to Continue");
    }
  }
  list.End();
}

void EditVariableTypes(ModuleRecord& record, std::int16_t count) {
  // The count is used for slot numbers, so it is kept within the array whatever the caller passes.
  count = static_cast<std::int16_t>(ClampCount(count));
  VariableList list(record, count, Field::Type, 27);
  ShowInstructions(39, 12, 79, 27,
                   {{1, "Highlight With Up/Down Keys"},
                    {3, "Hit the Following Letters to Declare Type"},
                    {5, "R = REAL*4 (Single Precision)"},
                    {6, "D = REAL*8 (Double Precision)"},
                    {7, "I = INTEGER*4                "},
                    {8, "S = INTEGER*2 (SHORT Integer)"},
                    {9, "C = CHARACTER STRING         "},
                    {10, "L = LOGICAL                  "},
                    {11, "Z = COMPLEX                  "},
                    {12, "X = Double Precision COMPLEX "},
                    {14, "Hit <HOME> to Return to Menu"}});
  list.SetWindow();
  SetColors(role::Window);
  ChooseByLetter(list, count, "RDISLCZX",
                 [&](char letter) { Slot(record, list.cur).varType = FortranTypeForLetter(letter); });
  list.End();
}

void EditVariableUsage(ModuleRecord& record, std::int16_t count) {
  // Left before any box is drawn, so the list stays on the screen as it was.
  if (record.moduleType == module_type::Main) {
    ShowRefusal(2, 12, 79, 14, "All Variables are LOCAL in Main Module... Hit Any Key to Continue");
    return;
  }
  count = static_cast<std::int16_t>(ClampCount(count));
  VariableList list(record, count, Field::Use, 27);
  ShowInstructions(39, 12, 79, 27,
                   {{1, "Highlight With Up/Down Keys"},
                    {3, "Select These Keys to Declare"},
                    {5, "I = INPUT Variable - Passed In "},
                    {6, "      But Not Changed in Module"},
                    {8, "O = OUTPUT Variable- Assigned  "},
                    {9, "      in Module and Passed OUT "},
                    {11, "L = LOCAL Variable - Used Only "},
                    {12, "                     in Module "},
                    {14, "Hit <HOME> to Return to Menu"}});
  list.SetWindow();
  SetColors(role::Window);
  ChooseByLetter(list, count, "IOL", [&](char letter) { Slot(record, list.cur).usage = UsageForLetter(letter); });
  list.End();
}

void EditVariableDescriptions(ModuleRecord& record, std::int16_t count) {
  count = static_cast<std::int16_t>(ClampCount(count));
  VariableList list(record, count, Field::Description, 0);
  // This box covers the top right corner of the menu screen, above the list. End() redraws only
  // list rows, so the corner is saved here and restored at the end.
  SavedRect corner(40, 1, 80, 7);
  ShowInstructions(40, 1, 80, 7,
                   {{1, "To EDIT; HighLight Description"},
                    {2, "Using Up/Down Arrow Keys"},
                    {3, "Hit <RETURN> and Edit Description"},
                    {5, "Hit <HOME> to Return to Menu"}});
  list.SetWindow();
  SetColors(role::Window);
  for (;;) {
    list.WriteField(true);
    const KeyCode key = AwaitKey({kc::kEnter, kc::kUp, kc::kDown, kc::kHome});
    if (key == kc::kHome) break;
    if (key == kc::kUp) {
      list.Up();
    } else if (key == kc::kDown) {
      list.Down();
    } else {
      list.WriteField(false);
      {
        // The key list partly covers the instruction box. The inner block limits the saved area to
        // the time of the edit, before the highlight moves on.
        const SavedRect keysBox(30, 1, 70, 10);
        ShowLineEditKeys(30, 1);
        EditLine(Slot(record, list.cur).description, kDescriptionWidth, list.row, kDescriptionColumn - 1);
        HideCursor();
      }
      list.Down();
    }
  }
  list.End();
  corner.Restore();
}

void ShowVariableHelp() {
  static constexpr HelpLine kLines[] = {
      {1, "At this Level You will Declare the Module's Variables."},
      {3, "Variable Declaration Involves:                                            "},
      {4, "    1. Naming the Variable - Select <N>                                   "},
      {5, "    2. Typing the Variable - Select <T>                                   "},
      {6, "    3. Stating the Useage of the Variable - Select <U>                    "},
      {7, "    4. Providing a Brief Description for Documentation - Select <D>       "},
      {9, "To Declare Arrays (Matrices, Strings, etc.) include the Array Dimension in"},
      {10, "the Variable NAME.  For example, to Declare a two-dimensional array of    "},
      {11, "8 Rows and 10 Columns with a root_name say of RMat, Name the variable     "},
      {12, "\"RMat(8,10)\""},
      {13, "If You want to Declare a 14 Character String called FNAME then name this  "},
      {14, "variable \"FNAME*14\""},
      {16, "A Variable's USEAGE is only Relavent in Subroutines and Functions.       "},
      {17, "In a Subprogram, it is important to differentiate between variables that  "},
      {18, "are passed in/out through the argument list from ones that are only used  "},
      {19, "locally within the routine.  Further, it important to differentiate be-   "},
      {20, "tween argument list variables.  Argument list variables that are passed in"},
      {21, "only for information and are not changed within the routine are considered"},
      {22, "\"INPUT\" variables.  Argument List variables that are either initially as- "},
      {23, "signed a value or have their value changed in the routine are considered  "},
      {24, "\"OUTPUT\" variables.  All non-argument list variables are considered LOCAL."},
      {25, "Note.  FORTRAN supports passing Variables through COMMON.  COMMON is not  "},
      {26, "recommended nor supported in this program.                                "},
      {28, "Hit any Key to Continue"},
  };
  ShowHelpBox(kLines);
}

}  // namespace builder
