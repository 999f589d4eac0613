/*
 * Keeps the list of modules on screen and in the table in step while names and types are edited,
 * and opens a chosen module for detail. Modules occupy positions 1..count without gaps, so an edit
 * that may blank or add a name is followed by compaction and a redraw. Name and type are held both
 * in the table entry and in the record, and each edit writes both. The count is shared with the
 * interface editor through CurrentModuleCount, which is valid once ShowModuleList has run.
 */
#include "builder/module_list.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "builder/disk_menu.h"
#include "builder/model.h"
#include "builder/module_detail.h"
#include "ui/boxes.h"
#include "ui/line_editor.h"
#include "ui/popups.h"
#include "ui/saved.h"
#include "ui/screen.h"

namespace builder {

using namespace ui;

namespace {

// The Create menu's module count, refreshed by ShowModuleList.
std::int16_t menuCount = 0;

// Absolute screen columns, for use with the full window; ShowModuleList converts them to its own
// window.
constexpr int kNameColumn = 2;
constexpr int kTypeColumn = 9;
// Module i of the list stands on screen row i + kListRowOffset.
constexpr int kListRowOffset = 8;

ModuleTable& Table() { return State().modules; }

// The short type name; a code that no editor gives shows as "????".
std::string_view TypeTag(std::int16_t moduleType) {
  // Guards the array index below, as the tags cover codes 1..10.
  if (moduleType < module_type::Main || moduleType > module_type::LastFunction) return "????";
  return ModuleTypeTags[static_cast<std::size_t>(moduleType)];
}

// One pass of the list editors' highlight loop: shows the item highlighted,
// reads keys until one of the editor's (letters in upper case), and puts the
// item back in the normal colours.
KeyCode AwaitListKey(int index, int column, std::string_view text, std::initializer_list<KeyCode> keys) {
  MoveCursor(column, index + kListRowOffset);
  ReverseVideo();
  Write(text);
  NormalVideo();
  const KeyCode key = AwaitKey(keys);
  MoveCursor(column, index + kListRowOffset);
  Write(text);
  return key;
}

// Up and Down, wrapping at both ends; an empty list keeps the highlight on
// the first entry.
void MoveHighlight(KeyCode key, int& index, int count) {
  // With three modules, Up from 1 goes to 3 and Down from 3 goes to 1. Any key other than Up
  // counts as Down, so callers filter the keys first.
  if (count < 1) {
    index = 1;
  } else if (key == kc::kUp) {
    index = index > 1 ? index - 1 : count;
  } else {
    index = index < count ? index + 1 : 1;
  }
}

// Also returns 1 when index lies beyond count, as after the last module is deleted, and when the
// list is empty.
int Advance(int index, int count) { return index < count ? index + 1 : 1; }

// Edits the name of the table entry in place on the list row; a name left
// blank empties the entry and its record.
void EditEntryName(int position, int row) {
  // The position may be one past the last module but not beyond the table's capacity, because its
  // record is used. A blanked name leaves a gap here; the caller closes it with
  // CompactModuleTable.
  ModuleTable& table = Table();
  SavedRect keysBox(20, 8, 60, 17);
  ShowLineEditKeys(20, 8);
  ModuleTableEntry& entry = table.Entry(position);
  EditLine(entry.name, 6, row, kNameColumn);
  ModuleRecord& record = table.Record(position);
  record.name = entry.name;
  if (IsBlank(entry.name)) {
    // Back to the default type, so that a deleted Main does not still count as the one Main
    // allowed.
    entry.moduleType = module_type::Subroutine;
    ClearModuleRecord(record);
  }
  HideCursor();
}

// Both copies must agree: the interface editor checks the entry's type to refuse a Main, while the
// detail editor reads the record's.
void SetType(int position, std::int16_t moduleType) {
  Table().Entry(position).moduleType = moduleType;
  Table().Record(position).moduleType = moduleType;
}

void WriteTypeTag(int index) {
  MoveCursor(kTypeColumn, index + kListRowOffset);
  Write(TypeTag(Table().Entry(index).moduleType));
}

}  // namespace

// Lets the interface editor size its boxes for the list as last compacted; 0 until the list has
// first been shown.
std::int16_t CurrentModuleCount() { return menuCount; }

void ShowModuleList() {
  const ModuleTable& table = Table();
  // Clears down to the tallest list the store can hold, since the list drawn before may have been
  // longer than the new one.
  ClearArea(1, 6, 15, table.capacity + 10);
  // Compaction comes before drawing because the rows follow table positions, and a gap would show
  // as an empty line and cut off the last module.
  const std::int16_t count = CompactModuleTable();
  menuCount = count;
  // Three modules give a box on rows 6..13: headings on row 7, modules on rows 9..11 and a blank
  // row above the border.
  DrawBox(1, 6, 15, count + 10);
  MoveCursor(4, 6);
  Write(" MODULES ");
  SetWindowInside(1, 6, 15, static_cast<std::uint8_t>(count + 10));
  // The window starts at column 2, row 7: positions below are written
  // window-relative for the absolute places of the list.
  ReverseVideo();
  MoveCursor(kNameColumn - 1, 7 - 6);
  Write(" Name ");
  MoveCursor(kTypeColumn - 1, 7 - 6);
  Write(" Type ");
  NormalVideo();
  for (int i = 1; i <= count; ++i) {
    MoveCursor(kNameColumn - 1, i + kListRowOffset - 6);
    Write(table.Entry(i).name);
    MoveCursor(kTypeColumn - 1, i + kListRowOffset - 6);
    Write(TypeTag(table.Entry(i).moduleType));
  }
  SetFullWindow();
}

void DefineProgramStructure() {
  MoveCursor(1, 6);
  ClearToWindowEnd();
  ShowModuleList();
  CommandBar bar;
  BuildCommandBar(bar, 6, 18, {"Edt_<N>ame", "Edt_<T>ype", "<S>elect_Mod", "<D>isk", "<H>elp", "<Q>uit"},
                  {"Add, Delete, or Edit the Program Module Names ", "Define or Change Program Module Types",
                   "Select a Module for Further Definition", "Access the Disk to Read & Write Structure Def'n File",
                   "Get Additional Information on What's Happening", "Quit This Menu and Exit Back to Main Menu"});
  DrawCommandBar(bar);
  std::int16_t selection = 1;
  menuCount = CompactModuleTable();
  for (;;) {
    RunCommandBar(bar, 2, selection);
    const char hotkey = bar.Hotkey(selection);
    if (hotkey == 'Q') break;
    switch (hotkey) {
      case 'N':
        // Passed by reference, so modules added or deleted there change the count that the type
        // and selection commands receive next.
        EditModuleNames(menuCount);
        break;
      case 'T':
        EditModuleTypes(menuCount);
        break;
      case 'S':
        SelectModule(menuCount);
        break;
      case 'D':
        DiskMenu();
        // The disk menu may have changed the table, so the list is compacted, counted and drawn
        // again before another command uses it.
        ShowModuleList();
        break;
      case 'H':
        ShowStructureHelp();
        break;
      default:
        break;
    }
  }
  MoveCursor(1, 6);
  ClearToWindowEnd();
}

void EditModuleNames(std::int16_t& count) {
  ShowInstructions(20, 8, 75, 22,
                   {{1, "To EDIT; HighLight Module Name"},
                    {2, "Using Up/Down Arrow Keys"},
                    {3, "Hit <RETURN> and Edit Module Name"},
                    {5, "To ADD a New Module Name"},
                    {6, "Hit Keypad <+> Key"},
                    {8, "To DELETE a Module,  Highlight Module Name,"},
                    {9, "Hit <Return> to Enter Editor, Delete Module Name"},
                    {10, "Exit Editor"},
                    {13, "Hit <HOME> to Return to Menu"}});
  count = CompactModuleTable();
  int index = 1;
  for (;;) {
    // In an empty list this shows the blank first entry, and Enter on it defines the first module.
    const KeyCode key = AwaitListKey(index, kNameColumn, Table().Entry(index).name,
                                     {kc::kEnter, kc::kUp, kc::kDown, kc::kHome, kc::kGreyPlus});
    if (key == kc::kHome) break;
    if (key == kc::kUp || key == kc::kDown) {
      MoveHighlight(key, index, count);
    } else if (key == kc::kEnter) {
      EditEntryName(index, index + kListRowOffset);
      // Compaction precedes the step, so the highlight moves by the new count: after renaming 2 of
      // 4 it goes to 3, and after deleting 4 of 4 the count is 3 and it returns to 1.
      count = CompactModuleTable();
      index = Advance(index, count);
      ShowModuleList();
    } else if (count < Table().capacity) {
      EditEntryName(count + 1, count + 1 + kListRowOffset);
      count = CompactModuleTable();
      ShowModuleList();
    } else {
      char number[8];
      // Reports the capacity rather than MaxModules, because short memory can leave fewer records
      // than the table has entries.
      std::snprintf(number, sizeof number, "%2d", static_cast<int>(Table().capacity));
      ShowRefusal(8, 16, 72, 18, std::string("Sorry... Max Limit is ") + number + " Modules.  Hit Any Key to Continue");
    }
  }
  ClearArea(20, 8, 75, 22);
}

void EditModuleTypes(std::int16_t count) {
  ShowInstructions(20, 8, 65, 18,
                   {{1, "Highlight With Up/Down Keys"},
                    {3, "Hit the Following Letters to Define Type"},
                    {5, "S = Subroutine "},
                    {6, "F = Function   "},
                    {7, "M = Main Module"},
                    {9, "Hit <HOME> to Return to Menu"}});
  int index = 1;
  for (;;) {
    bool mainExists = false;
    // Worked out afresh on each pass, because S or F on the Main module makes room for another.
    for (int i = 1; i <= count; ++i) mainExists = mainExists || Table().Entry(i).moduleType == module_type::Main;
    const KeyCode key = AwaitListKey(index, kTypeColumn, TypeTag(Table().Entry(index).moduleType),
                                     {kc::kUp, kc::kDown, kc::kHome, CharKey('S'), CharKey('F'), CharKey('M')});
    if (key == kc::kHome) break;
    if (key == kc::kUp || key == kc::kDown) {
      MoveHighlight(key, index, count);
      continue;
    }
    // An empty list has no module to give a type.
    if (count < 1) continue;
    if (key == 'S') {
      SetType(index, module_type::Subroutine);
    } else if (key == 'F') {
      std::int16_t moduleType = Table().Entry(index).moduleType;
      ChooseFunctionType(moduleType);
      SetType(index, moduleType);
    } else if (!mainExists) {
      SetType(index, module_type::Main);
      // A main program has no arguments, so any input or output usage set while it was a
      // subroutine or function is dropped.
      for (auto& variable : Table().Record(index).variables) variable.usage = usage::Local;
    } else {
      ShowRefusal(6, 16, 74, 18, "Sorry... Only 1 Main Module Allowed.  Hit Any Key to Continue");
      // Leaves the highlight on the refused module instead of advancing.
      continue;
    }
    // AwaitListKey has already put the old tag back, so the new type must be written over it.
    WriteTypeTag(index);
    index = Advance(index, count);
  }
  ShowModuleList();
  ClearArea(20, 8, 65, 18);
}

void ChooseFunctionType(std::int16_t& moduleType) {
  const SavedRect saved(39, 12, 79, 25);
  SetColors(role::Chosen);
  // Taken before OpenBox changes the window. WriteTypeTag uses absolute positions after the
  // return, so the caller's frame has to be back by then.
  const Frame kept = GetWindowFrame();
  OpenBox(39, 12, 79, 25);
  WriteCentred(1, "Select The Function Type");
  WriteCentred(2, "From the Following Letters");
  WriteCentred(4, "R = REAL*4 (Single Precision)");
  WriteCentred(5, "D = REAL*8 (Double Precision)");
  WriteCentred(6, "I = INTEGER*4                ");
  WriteCentred(7, "S = INTEGER*2 (SHORT Integer)");
  WriteCentred(8, "C = CHARACTER STRING         ");
  WriteCentred(9, "L = LOGICAL                  ");
  WriteCentred(10, "Z = COMPLEX                  ");
  WriteCentred(11, "X = Double Precision COMPLEX ");
  const KeyCode key = AwaitKey(
      {CharKey('R'), CharKey('D'), CharKey('I'), CharKey('S'), CharKey('C'), CharKey('L'), CharKey('Z'), CharKey('X')});
  // The accepted letters are exactly those FunctionTypeForLetter knows, so the result is never 0.
  // S, for example, is FORTRAN type 4 and becomes module type 6. No key cancels: a type is always
  // chosen.
  moduleType = FunctionTypeForLetter(static_cast<char>(key));
  SetWindowInside(kept);
  SetColors(role::Window);
}

void SelectModule(std::int16_t count) {
  ShowInstructions(
      20, 8, 65, 14,
      {{1, "Highlight With Up/Down Keys"}, {2, "Hit <RETURN> to Select Module"}, {4, "Hit <HOME> to Return to Menu"}});
  int index = 1;
  for (;;) {
    const KeyCode key =
        AwaitListKey(index, kNameColumn, Table().Entry(index).name, {kc::kEnter, kc::kUp, kc::kDown, kc::kHome});
    if (key == kc::kHome) break;
    if (key == kc::kEnter) {
      // The guard keeps Enter in an empty list from opening the unused first record. The title,
      // overview, variables and calls edited there do not appear in the list, so it is not
      // redrawn.
      if (count >= 1) EditModuleDetail(Table().Record(index));
    } else {
      MoveHighlight(key, index, count);
    }
  }
  ClearArea(20, 8, 65, 14);
}

void ShowStructureHelp() {
  SetColors(role::Instructions);
  OpenBox(20, 8, 75, 23);
  ReverseVideo();
  WriteCentred(1, " PROGRAM STRUCTURE DEFINITION ");
  NormalVideo();
  WriteCentred(3, " The Purpose of this Menu Option is to");
  WriteCentred(5, "     1. List All the Program Module   ");
  WriteCentred(6, "        Names and their Types         ");
  WriteCentred(7, "     2. Further Describe the Purpose  ");
  WriteCentred(8, "        and Use of each Module Listed ");
  WriteCentred(10, "Use Edit <N>ame or <T>ype to do #1");
  WriteCentred(11, "Use <S>elect Module to do #2");
  WriteCentred(13, "Hit any Key to Continue");
  ReadKey();
  // The window colours come back before the area is cleared, so that the blank area does not keep
  // the colours of the help box.
  SetColors(role::Window);
  ClearArea(20, 8, 75, 23);
  SetFullWindow();
}

}  // namespace builder
