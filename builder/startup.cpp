/*
 * Runs the dialogue that comes before the builder's menus: the introduction, the confirmed entry
 * of name and office symbol, and the preparation of the module store. Each screen opens its own
 * box, writes inside it, waits for a key and puts the full window back before it leaves. The
 * identity goes into strings that the caller owns, while the module store is the table inside the
 * shared State(). If that table has no capacity, the program ends from here instead of returning
 * an error.
 */
#include "builder/startup.h"

#include "builder/main_menu.h"
#include "builder/model.h"
#include "host/dirs.h"
#include "ui/boxes.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace builder {

using namespace ui;

namespace {

bool IsYes(KeyCode key) { return key == 'Y' || key == 'y'; }

// Asks for one identity field until the user confirms it.
void AskField(std::string_view prompt, std::string_view echo, FixedString<78>& value, int maxLength, int column) {
  // The value is not cleared between rounds, so after a refusal the upper-cased text of the last
  // round is written behind the prompt again.
  for (;;) {
    ClearWindow();
    MoveCursor(2, 1);
    Write(prompt);
    Write(value);
    EditLine(value, maxLength, 1, column);
    // Upper-casing comes before the echo, so the user confirms the text exactly as it will be
    // kept.
    UpcaseExceptHexPrefix(value);
    MoveCursor(2, 2);
    Write(echo);
    Write(value);
    MoveCursor(2, 4);
    Write("Is That Correct? (Y or <N>)? ");
    // Any key but Y or y, Enter included, counts as No and starts another round.
    if (IsYes(ReadKey())) return;
  }
}

}  // namespace

void ShowBuilderIntroduction() {
  SetColors(role::Plain);
  ClearWindow();
  SetColors(role::Help);
  OpenBox(1, 4, 80, 22);
  const struct {
    int row;
    const char* text;
  } lines[] = {
      {1, " This program is designed to assist the FORTRAN programmer with the task of"},
      {2, " constructing and documenting a FORTRAN program.  It produces a program shell"},
      {3, " that can easily be completed to produce a working FORTRAN program."},
      {5, " Stubsmith will"},
      {7, "              1. Allow you to define your program architecture."},
      {8, "              2. Allow you to define all program modules and their"},
      {9, "                 variables."},
      {10, "              3. Create a documented FORTRAN program shell."},
      {12, "      Stubsmith - the FORTRAN program shell builder"},
      {13, "      Written for programmers who lay out a program before they code it,"},
      {14, "      and who want every module documented the same way."},
      {16, "      You may copy this program and give it to others, provided that you"},
      {17, "      pass it on whole and unchanged."},
  };
  for (const auto& line : lines) {
    MoveCursor(1, line.row);
    Write(line.text);
  }
  // With the full window, row 24 is counted from the top of the screen, which puts the message
  // below the box that ends on row 22.
  SetFullWindow();
  SetColors(role::Alert);
  MoveCursor(1, 24);
  Write("*** Hit any Key to Continue *** ");
  ReadKey();
}

void AskUserIdentity(FixedString<78>& userName, FixedString<78>& officeSymbol, FixedString<78>& dateText) {
  SetColors(role::Instructions);
  OpenBox(1, 24, 80, 28);
  WriteCentred(1, "You will be prompted for your Name and Office Symbol.");
  WriteCentred(2, "This information will be used in your Program Documentation");
  WriteCentred(3, "Block...  Please be precise.  Thank You");
  SetColors(role::Window);
  SetFullWindow();
  OpenBox(1, 30, 80, 35);
  userName = "";
  officeSymbol = "";
  // The last argument is the column just after the prompt: the prompt starts in column 2 and has
  // 23 characters, which gives 25. The next prompt has 32 and gives 34, so a changed prompt needs
  // a new column.
  AskField("Please Enter Your Name ", "Your Name is ", userName, 50, 25);
  AskField("Please Enter Your Office Symbol ", "Your Ofc Symbol is ", officeSymbol, 40, 34);
  const host::Date today = host::Dirs().Today();
  dateText = FormatDate(today.year, today.month, today.day);
  SetFullWindow();
}

std::string UpcaseExceptHexPrefix(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    // The x stays wherever a digit follows it, even inside a word: "x1f" gives "x1F" and "box2"
    // gives "BOx2", but "max" gives "MAX". The size test keeps an x at the very end from looking
    // past the text.
    if (c == 'x' && i + 1 < out.size() && out[i + 1] >= '0' && out[i + 1] <= '9') continue;
    if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The other overload works on its own copy, so the view into text is no longer in use when text is
// assigned.
void UpcaseExceptHexPrefix(FixedString<78>& text) { text = UpcaseExceptHexPrefix(text.view()); }

std::string FormatDate(int year, int month, int day) {
  return std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
}

void SetUpModuleStore() {
  ResetBuilderState();
  ModuleTable& table = State().modules;
  // The table is looked at only after ResetBuilderState. Record 1 is touched only inside this
  // branch, where at least one module fits.
  if (table.capacity > 0) {
    OpenBox(15, 6, 65, 11);
    MoveCursor(3, 1);
    Write("There is Enough Memory to Define ");
    ConsoleOutput.Write(static_cast<long>(table.capacity));
    Write(" Modules");
    WriteCentred(3, " Hit Any Key To Continue ");
    ReadKey();
    ClearArea(15, 6, 65, 11);
    // Record 1 takes over the name and type of table entry 1, so both agree before any module is
    // edited.
    table.Record(1).name = table.Entry(1).name;
    table.Record(1).moduleType = table.Entry(1).moduleType;
    SetFullWindow();
    return;
  }
  SetColors(role::Alert);
  Beep();
  OpenBox(15, 6, 65, 11);
  WriteCentred(1, "There is NOT Enough Memory to Run Program");
  WriteCentred(3, "Hit Any Key To Return to DOS");
  ReadKey();
  SetFullWindow();
  EndProgram();
}

}  // namespace builder
