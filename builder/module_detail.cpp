/*
 * Edits one module record in place: a command loop hands the same record to the title, overview,
 * variable and interface editors, so there is no separate save step. The overview is stored as a
 * flat byte field and is unpacked into lines for display or editing, then packed back. Calls are
 * stored as flags by table position, so the interface editor needs a compacted table and the
 * module count that the module list last set. That editor works on display page 2 and returns to
 * page 0 when it ends.
 */
#include "builder/module_detail.h"

#include <algorithm>
#include <string_view>

#include "builder/module_list.h"
#include "builder/variable_editor.h"
#include "ui/boxes.h"
#include "ui/line_editor.h"
#include "ui/popups.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace builder {

using namespace ui;

namespace {

// Ends each line inside the stored overview; a zero byte ends the whole text.
constexpr std::uint8_t kCarriageReturn = 13;

ModuleTable& Table() { return State().modules; }

// The clamp keeps the box sizes and table positions derived from the count within the table's 30
// entries.
int ModuleCount() { return std::clamp<int>(CurrentModuleCount(), 0, MaxModules); }

// "SUB1  " gives "SUB1"; empty or all-blank text gives an empty view. The result points into the
// caller's text, which must outlive it.
std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Where the interface editor's boxes stand for a list of count modules: the
// copy of the module list box (15 columns), the Calls box (9 columns), both
// count + 5 rows from top with their titles on the row above, and the
// instruction box on rows 1..13.
struct CallLayout {
  int listLeft;
  int callsLeft;
  int top;
  int instructionsLeft;
  int instructionsRight;
  int boxRows;
  // The last row is part of the box: top 16 with 15 rows ends on row 30.
  int bottom() const { return top + boxRows - 1; }
};

constexpr int kLastRow = 43;
constexpr int kInstructionsBottom = 13;

// As designed, the copy stands 27 columns to the right of the original and
// 10 rows lower. A list too long for that is moved up just enough to end on
// the last row; one that would then reach into the instructions (more than
// 24 modules) stands at the left edge instead, the instructions beside it.
CallLayout CallListLayout(int count) {
  // 10 modules need 15 rows and stand at row 16. With 23 the box is 28 rows and ends exactly on
  // row 43; with 24 it has 29 rows and moves up to row 15.
  const int rows = count + 5;
  const int top = std::min(16, kLastRow - rows + 1);
  // The titles stand on row top - 1, so that row must also clear the instructions. For 24 modules
  // it is row 14, which is free; for 25 it is row 13, so the left-edge layout is used: list in
  // columns 1..15, calls in 17..25, instructions from 27.
  if (top - 1 > kInstructionsBottom) return {28, 44, top, 13, 67, rows};
  return {1, 17, top, 27, 80, rows};
}

// A window of the given width on which a text longer than it shows only the
// part that fits.
void WriteFitted(std::string_view text, int width) {
  // A negative width counts as 0; converted directly to size_t it would become huge and cut
  // nothing.
  Write(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
}

// Shows lines 1..11 of the overview in the large box.
void ShowOverviewLines(const ModuleRecord& record) {
  std::unique_ptr<PageLines> lines;
  const std::int16_t count = OverviewToLines(record, lines);
  // Takes the overview rule on row 13 as the top edge, so the inside is rows 14..24 and columns
  // 20..79. That is where the limits of 11 lines and 60 characters below come from.
  SetWindowInside(19, 13, 80, 25);
  for (int r = 1; r <= 11 && r <= count; ++r) {
    MoveCursor(1, r);
    WriteFitted((*lines)[static_cast<std::size_t>(r - 1)].view(), 60);
  }
  lines.reset();
  SetFullWindow();
}

void EditTitle(ModuleRecord& record) {
  const SavedRect keysBox(30, 27, 72, 36);
  ShowLineEditKeys(30, 27);
  // Row 12, column 30 is where ShowModuleHeader puts the title: third line inside a box whose top
  // is row 9, after an 11-character label that starts in column 19. Moving either one means moving
  // both.
  EditLine(record.title, 48, 12, 30);
}

// Unpacks the overview, edits the lines and packs them back. The field is rewritten from the lines
// even if nothing was changed, so text cut while unpacking does not return.
void EditOverview(ModuleRecord& record) {
  std::unique_ptr<PageLines> lines;
  std::int16_t count = OverviewToLines(record, lines);
  SavedRect keysBox(30, 27, 72, 36);
  ShowPageEditKeys(30, 27);
  EditPage(*lines, count, 19, 13, 79, 25);
  keysBox.Restore();
  LinesToOverview(record, lines, count);
  // The page editor's window ends one column short of the box: clear that
  // column, so that nothing of the text shown before the edit stays beside it.
  ClearArea(79, 14, 79, 24);
}

}  // namespace

// Type 6 takes keyword 6 - 2 = 4 and gives "INTEGER*2 Function". The keywords are padded to a
// common width, so blanks are dropped: type 3 gives "REAL*4 Function". KindIndex answers 3 for
// types 3..10 alone, which keeps the keyword index within 1..8; an unknown code reads as
// "Subroutine".
std::string ModuleKindText(std::int16_t moduleType) {
  const int kind = KindIndex(moduleType);
  if (kind != 3) return std::string(ModuleKindNames[static_cast<std::size_t>(kind)]);
  std::string keyword;
  for (char c : TypeKeywords[static_cast<std::size_t>(moduleType - 2)])
    if (c != ' ') keyword.push_back(c);
  return keyword + " Function";
}

void EditModuleDetail(ModuleRecord& record) {
  // A FORTRAN main program has no arguments, so its variables cannot be input or output. The type
  // editor does the same when it makes a module Main; repeating it on opening covers a type set by
  // another route.
  if (record.moduleType == module_type::Main) {
    for (auto& v : record.variables) v.usage = usage::Local;
  }
  ClearArea(18, 8, 80, 43);
  CommandBar bar;
  BuildCommandBar(
      bar, 8, 18, {"<T>itle", "<O>verview", "<V>ariables", "<I>nterface", "<H>elp", "<Q>uit"},
      {"Edit the Descriptive Title", "Edit the Overview Statement", "Define and Type (Classify) the Module Variables",
       "Define Modules that This Module Will Call or Use", "Get Additional Information on What's Happening",
       "Quit This Menu and Exit Back to Module Selection"});
  DrawCommandBar(bar);
  // The header goes first because it opens the box whose lower rows ShowOverviewLines then fills.
  ShowModuleHeader(record);
  std::int16_t selection = 1;
  ShowOverviewLines(record);
  for (;;) {
    RunCommandBar(bar, 2, selection);
    const char hot = bar.Hotkey(selection);
    // Tested before the switch, since a break inside the switch would not leave the loop.
    if (hot == 'Q') break;
    switch (hot) {
      case 'T':
        EditTitle(record);
        break;
      case 'O':
        EditOverview(record);
        break;
      case 'V':
        DeclareVariables(record);
        break;
      case 'I':
        EditModuleCalls(record);
        break;
      case 'H':
        ShowModuleHelp();
        break;
      default:
        break;
    }
  }
  ClearArea(18, 8, 80, 43);
}

void ShowModuleHeader(const ModuleRecord& record) {
  OpenBox(18, 9, 80, 25);
  MoveCursor(1, 1);
  Write("    Name : ");
  Write(record.name.view());
  MoveCursor(1, 2);
  Write("    Type : ");
  Write(ModuleKindText(record.moduleType));
  MoveCursor(1, 3);
  Write("   Title : ");
  Write(record.title.view());
  WriteCentred(4, "----------------- Overview -----------------");
  SetFullWindow();
}

// The bytes "AB", return, "C", zero give two lines, "AB" and "C". Two returns in a row give an
// empty line, and a return at the very end adds none. An overview that starts with zero gives a
// count of 0 and a buffer that is still allocated.
std::int16_t OverviewToLines(const ModuleRecord& record, std::unique_ptr<PageLines>& buffer) {
  buffer = std::make_unique<PageLines>();
  const auto& bytes = record.overview;
  std::size_t at = 0;
  int count = 0;
  while (at < bytes.size() && bytes[at] != 0 && count < PageMaxLines) {
    std::string line;
    while (at < bytes.size() && bytes[at] != 0 && bytes[at] != kCarriageReturn) {
      line.push_back(static_cast<char>(bytes[at]));
      ++at;
    }
    // Steps over the return; otherwise the inner loop would stop on it again and the rest of the
    // buffer would fill with empty lines.
    if (at < bytes.size() && bytes[at] == kCarriageReturn) ++at;
    (*buffer)[static_cast<std::size_t>(count)] = line;  // cut at 160 characters
    ++count;
  }
  return static_cast<std::int16_t>(count);
}

void LinesToOverview(ModuleRecord& record, std::unique_ptr<PageLines>& buffer, std::int16_t count) {
  auto& bytes = record.overview;
  // Clearing first supplies the ending zero and removes the tail of a longer earlier text. A text
  // that fills all 2048 bytes has no ending zero, which is why OverviewToLines also stops at the
  // field's size. A null buffer leaves the overview empty.
  bytes.fill(0);
  std::size_t at = 0;
  const int lines = std::clamp<int>(count, 0, PageMaxLines);
  for (int i = 0; i < lines && buffer; ++i) {
    for (char c : (*buffer)[static_cast<std::size_t>(i)].view()) {
      if (at < bytes.size()) bytes[at++] = static_cast<std::uint8_t>(c);
    }
    if (at < bytes.size()) bytes[at++] = kCarriageReturn;
  }
  buffer.reset();
}

void EditModuleCalls(ModuleRecord& record) {
  ModuleTable& table = Table();
  const int count = ModuleCount();
  const CallLayout layout = CallListLayout(count);
  const int top = layout.top, bottom = layout.bottom();
  const Frame kept = GetWindowFrame();
  // The module list of page 0, copied onto page 2 beside the calls.
  SavedRegion list;
  // Must be read before page 2 is selected, while the list is still on display. Rows 6..count + 10
  // are count + 5 rows, the same height as the layout's box, so the copy fits where it is
  // restored.
  SaveRect(1, 6, 15, count + 10, list);
  SelectTextPage(2);
  SetFullWindow();
  ClearWindow();

  ShowInstructions(layout.instructionsLeft, 1, layout.instructionsRight, kInstructionsBottom,
                   {{1, "Select Support Modules"},
                    {3, "To ADD a Module to Call List (On Right):"},
                    {4, "Highlight Module Name on Left With Up/Down Keys"},
                    {5, "Then Hit KeyPad <+> Key"},
                    {7, "To DELETE a Module from Call List (On Right):"},
                    {8, "HighLight Module Name on Left With Up/Down Keys"},
                    {9, "Then Hit KeyPad <-> Key"},
                    {11, "Hit <HOME> to Return to Menu"}});

  const int listRight = layout.listLeft + 14, callsRight = layout.callsLeft + 8;
  RestoreRect(layout.listLeft, top, listRight, bottom, list);
  ReverseVideo();
  MoveCursor(layout.listLeft + 1, top - 1);
  Write(" Select From ");
  MoveCursor(layout.callsLeft + 1, top - 1);
  Write(" Calls ");
  NormalVideo();

  OpenBox(layout.callsLeft, top, callsRight, bottom);
  ShowCallList(record);

  // Set after ShowCallList, so that the loop's cursor positions are relative to the copied list.
  // ShowCallList puts this window back whenever the loop calls it.
  SetWindowInside(static_cast<std::uint8_t>(layout.listLeft), static_cast<std::uint8_t>(top),
                  static_cast<std::uint8_t>(listRight), static_cast<std::uint8_t>(bottom));
  // The record does not hold its own table position, so a module recognises itself by name;
  // trailing blanks are removed on both sides because padding may differ.
  const std::string_view self = TrimTrailingBlanks(record.name.view());
  int index = 1;
  for (;;) {
    const ModuleTableEntry& entry = table.Entry(index);
    if (count > 0) {
      // The heading takes the first row inside the box and a blank row follows, so module 1 stands
      // on window row 3.
      MoveCursor(1, index + 2);
      ReverseVideo();
      Write(entry.name.view());
      NormalVideo();
    }
    const KeyCode key = AwaitKey({kc::kUp, kc::kDown, kc::kGreyPlus, kc::kGreyMinus, kc::kHome});
    if (key == kc::kHome) break;
    // Without this, Up in an empty list would set index to 0, which is no table position, and plus
    // would flag an empty entry.
    if (count == 0) continue;  // nothing to choose from
    auto& flag = record.calls[static_cast<std::size_t>(index - 1)];
    switch (key) {
      case kc::kUp:
      case kc::kDown:
        // Rewrites the old name in normal colours before index moves; entry still refers to the
        // old position.
        MoveCursor(1, index + 2);
        Write(entry.name.view());
        if (key == kc::kUp) {
          index = index > 1 ? index - 1 : count;
        } else {
          index = index < count ? index + 1 : 1;
        }
        break;
      case kc::kGreyPlus:
        if (entry.moduleType == module_type::Main) {
          ShowRefusal(6, 16, 74, 18, "Can NOT Call a MAIN Module... Hit Any Key to Continue");
        } else if (TrimTrailingBlanks(entry.name.view()) == self) {
          ShowRefusal(6, 16, 74, 18, "A Module Can't Call Itself ... Hit Any Key to Continue");
        } else {
          flag = 1;
          ShowCallList(record);
        }
        break;
      default:  // grey minus
        flag = 0;
        ShowCallList(record);
        break;
    }
  }
  SetWindowInside(kept);
  SelectTextPage(0);
}

// Lists the called modules in table order, not in the order they were added, and closes the gaps:
// flags at positions 2 and 5 appear on rows 1 and 2. The window in force on entry is restored, as
// the selection loop depends on it.
void ShowCallList(const ModuleRecord& record) {
  const ModuleTable& table = Table();
  const int count = ModuleCount();
  const CallLayout layout = CallListLayout(count);
  const int top = layout.top, bottom = layout.bottom();
  const Frame kept = GetWindowFrame();
  SetWindowInside(static_cast<std::uint8_t>(layout.callsLeft), static_cast<std::uint8_t>(top),
                  static_cast<std::uint8_t>(layout.callsLeft + 8), static_cast<std::uint8_t>(bottom));
  ClearWindow();
  // Both border rows are left out: a box on rows 16..30 holds 13 names.
  const int rows = bottom - top - 1;
  int row = 1;
  const int capacity = std::clamp<int>(table.capacity, 0, MaxModules);
  for (int j = 1; j <= capacity && row <= rows; ++j) {
    if (!IsCalled(record.calls[static_cast<std::size_t>(j - 1)])) continue;
    MoveCursor(1, row++);
    Write(table.Entry(j).name.view());
  }
  SetWindowInside(kept);
}

void ShowModuleHelp() {
  // Each number is the line on which the text stands in the help box; skipped numbers stay blank.
  static constexpr HelpLine kLines[] = {
      {1, "At This Point, You Have Selected a Specific Module For Further Definition"},
      {2, "This Module's Name and Type are Displayed in the Large Box (Center-Right)"},
      {4, "You Have 4 Objectives at This Level                                       "},
      {5, "    1. Provide a Descriptive Title for the Module.  This Description will "},
      {6, "       appear in Your Program in a COMMENT Block at the Head of the Module"},
      {7, "       The Descriptive Title Should Complement the Curt Module Name.      "},
      {9, "    2. Provide an Overview of the Purpose of the Module and Possibly a    "},
      {10, "       Brief Description of it's Logic.                                  "},
      {12, "    3. Declare All the Variables that Will be Used in This Module. The    "},
      {13, "       Declaration will include the Variable's Type, Useage, and a Brief "},
      {14, "       Summary of the Variable's Physical and/or Logical Purpose.        "},
      {16, "    4. List the Modules that This Module Will Execute                     "},
      {19, "To Perform #1 - Select <T> for TITLE and Edit the Descriptive Title       "},
      {21, "To Perform #2 - Select <O> for OVERVIEW and Edit the Overview             "},
      {23, "To Perform #3 - Select <V> and Access the Variable Declaration Menu       "},
      {25, "To Perform #4 - Select <I> for INTERFACE and Follow the Given Insructions."},
      {28, "Hit any Key to Continue"},
  };
  ShowHelpBox(kLines);
}

}  // namespace builder
