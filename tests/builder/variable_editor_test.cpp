/*
 * Feeds key scripts to the variable editor and checks the record it changes and the page it draws.
 * Declare starts from a fresh screen, but the record lives as long as the test, so a later script
 * works on what earlier ones left. Declare gives false when the editor still waits for a key at
 * the end of the script, and page 1 then shows that moment. It gives true when the editor was left
 * with q. Whole pages are compared as text to show that pop-ups leave nothing behind.
 */
#include "builder/variable_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/builder/builder_support.h"
#include "tests/builder/menu_fixture.h"

namespace {

using namespace builder;
using testing_support::Var;
namespace key = pc::key;
using Script = std::vector<std::uint16_t>;

// The left script is a copy that is extended, so neither operand changes.
Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Script T(std::string_view text) { return key::TextWords(text); }
// Without the cast a character above 127 could turn negative before it becomes a key word.
Script C(char c) { return {key::CharWord(static_cast<unsigned char>(c))}; }
// Parentheses select the constructor for n copies of word. Braces would make a script of two keys.
Script Repeat(std::uint16_t word, int n) { return Script(static_cast<std::size_t>(n), word); }

std::string Pad(std::string_view s, std::size_t n) {
  std::string r(s);
  // Resizing fills with blanks, and would also cut a longer text to n.
  r.resize(n, ' ');
  return r;
}

struct VariableEditor : testing_support::BuilderScreen {
  ModuleRecord record;

  void SetUp() override {
    BuilderScreen::SetUp();
    record.name = "SUB1";
    record.moduleType = module_type::Subroutine;
  }
  // Variables V1..Vn, each described as d1..dn.
  void Fill(int n) {
    for (int i = 1; i <= n; ++i) {
      // Variables are numbered from 1 here and indexed from 0 in the record.
      record.variables[static_cast<std::size_t>(i - 1)] =
          Var("V" + std::to_string(i), fortran_type::Real4, usage::Local, "d" + std::to_string(i));
    }
  }
  // Runs the editor from the detail screen's state: page 0, full window,
  // white on blue (an interrupted run may have left a pop-up's colours).
  bool Declare(const Script& keys) {
    Fresh();
    host.Keys(keys);
    // The record is captured by reference, so edits made before an interrupted run ran out of keys
    // can be checked.
    return Run([&] { DeclareVariables(record); });
  }
  const VariableEntry& Slot(int i) const { return record.variables[static_cast<std::size_t>(i - 1)]; }
  // List row r on page 1: name, type and use columns, and the description.
  std::string Left(int r) const { return host::RowText(machine, 1, r + 10, 2, 38); }
  // List row 1 is screen row 11, so the 32 visible rows end at row 42, just above the bottom line
  // of the frame.
  std::string Description(int r) const { return host::RowText(machine, 1, r + 10, 40, 79); }
  std::string Page1() const {
    std::string s;
    // A row gives 321 characters: the text, a bar, the colours and a line end. Tests cut out row r
    // at (r - 1) * 321, so row 3 starts at 642. Changing this format means changing those numbers.
    for (int r = 1; r <= 43; ++r) s += host::RowText(machine, 1, r) + "|" + host::RowAttrs(machine, 1, r) + "\n";
    return s;
  }
  // Type must come as nine characters and use as six, blanks included: 20 + 1 + 9 + 1 + 6 = 37,
  // the width that Left reads.
  static std::string ListRow(std::string_view name, std::string_view type, std::string_view use) {
    return Pad(name, 20) + " " + std::string(type) + " " + std::string(use);
  }
};

TEST_F(VariableEditor, ScreenLayout) {
  record.name = "XY";
  record.moduleType = 6;
  record.variables[0] = Var("RMat(8,10)", fortran_type::Character, usage::Input, "a matrix");
  EXPECT_FALSE(Declare({}));
  EXPECT_EQ(machine.ActivePage(), 1);
  EXPECT_NE(host::RowText(machine, 1, 1).find(" COMMAND EXPLANATION "), std::string::npos);
  EXPECT_EQ(host::RowText(machine, 1, 4, 26, 52), " VARIABLE DECLARATION MENU ");
  // 71 is blue on light grey, the colours of highlighted text.
  EXPECT_EQ(host::RowAttrs(machine, 1, 4, 26, 26), "71");
  EXPECT_EQ(host::RowText(machine, 1, 5, 27, 51), "For INTEGER*2 Function XY");
  EXPECT_EQ(host::RowText(machine, 1, 7, 2, 56), "<N>ame  <T>ype  <U>seage  <D>escription  <H>elp  <Q>uit");
  EXPECT_EQ(host::RowText(machine, 1, 9, 2, 79),
            "[  VARIABLE NAME   ] [ TYPE  ] [USE ] [             DESCRIPTION              ]");
  EXPECT_EQ(host::RowAttrs(machine, 1, 9, 23, 23), "71");
  EXPECT_EQ(Left(1), ListRow("RMat(8,10)", "CHARACTER", "Input "));
  EXPECT_EQ(Description(1), Pad("a matrix", 40));
  EXPECT_EQ(testing_support::Utf8Row(machine, 1, 43, 1, 2), "└─");
  EXPECT_TRUE(Declare(C('q')));
  // The editor draws on page 1, so leaving it just has to show page 0 again.
  EXPECT_EQ(machine.ActivePage(), 0);
}

TEST_F(VariableEditor, CompactingClosesGapsAndPadsNames) {
  record.variables[1] = Var("B", fortran_type::Logical, usage::Input, "bee");
  record.variables[4] = Var("E", fortran_type::Complex, usage::Output, "e");
  // A name of twenty blanks counts as an unused slot, the same as an empty one.
  record.variables[2].name = "                    ";
  EXPECT_EQ(CompactVariableList(record), 2);
  EXPECT_EQ(Slot(1).name.str(), Pad("B", 20));
  EXPECT_EQ(Slot(1).varType, fortran_type::Logical);
  EXPECT_EQ(Slot(2).name.str(), Pad("E", 20));
  EXPECT_EQ(Slot(2).description.str(), "e");
  for (int i = 3; i <= MaxVariables; ++i) {
    EXPECT_TRUE(IsBlank(Slot(i).name)) << i;
    EXPECT_EQ(Slot(i).name.size(), 20u) << i;
  }
  // E was COMPLEX in this slot. After it moved to slot 2 the slot has the defaults again, so a
  // later variable cannot inherit its values.
  EXPECT_EQ(Slot(5).varType, fortran_type::Real4);
  EXPECT_EQ(Slot(5).usage, usage::Local);
  EXPECT_TRUE(IsBlank(Slot(5).description));
}

TEST_F(VariableEditor, NewNamesFromIToNAreIntegersAndRenamingKeepsTheType) {
  // No variables: the name editor starts on a new name at once.
  EXPECT_FALSE(Declare(C('n') + T("n1") + Script{key::kEnter, key::kGreyPlus} + T("x") +
                       Script{key::kEnter, key::kEnter} + T("k") + Script{key::kEnter, key::kHome}));
  EXPECT_EQ(Slot(1).name.str(), Pad("n1", 20));
  EXPECT_EQ(Slot(1).varType, fortran_type::Integer4);
  EXPECT_EQ(Slot(1).usage, usage::Local);
  EXPECT_EQ(Slot(2).name.str(), Pad("k", 20));
  // This is x renamed: the second Enter opens x again and k replaces it. A new k would be
  // INTEGER*4, but the type set for x stays.
  EXPECT_EQ(Slot(2).varType, fortran_type::Real4);
  EXPECT_EQ(Slot(2).usage, usage::Local);
  EXPECT_EQ(Left(1), ListRow("n1", "INTEGER*4", "Local "));
  EXPECT_EQ(Left(2), ListRow("k", " REAL*4  ", "Local "));
}

TEST_F(VariableEditor, PlainPlusAddsAVariableAndIsTextInTheName) {
  // The first plus is pressed while no name is being edited and adds a variable. The second comes
  // in the middle of a name and is stored as text.
  EXPECT_FALSE(
      Declare(C('n') + T("a") + Script{key::kEnter, key::CharWord('+')} + T("b+c") + Script{key::kEnter, key::kHome}));
  EXPECT_EQ(Slot(1).name.str(), Pad("a", 20));
  EXPECT_EQ(Slot(2).name.str(), Pad("b+c", 20));
  EXPECT_EQ(CompactVariableList(record), 2);
}

TEST_F(VariableEditor, TheNameEditorCannotBeLeftWithoutAVariable) {
  // Home would normally leave the editor, and Enter would accept the name. With no variable
  // defined, both lead back to an empty name field.
  EXPECT_FALSE(Declare(C('n') + Script{key::kHome, key::kEnter}));
  EXPECT_EQ(testing_support::Utf8Row(machine, 1, 15, 30, 30), "┌");  // the line editor's keys are up again
  EXPECT_EQ(AbsCursor(), std::make_pair(2, 11));
  EXPECT_TRUE(IsBlank(Slot(1).name));
}

TEST_F(VariableEditor, DeletingSlotThreeOfFiveMovesTheRestUp) {
  Fill(5);
  // A type other than the default makes it visible whether the freed slot 5 is reset.
  record.variables[4].varType = fortran_type::Complex8;
  // Two steps down reach slot 3, Enter opens the name, grey minus empties it, and accepting the
  // empty name deletes the variable.
  EXPECT_FALSE(Declare(C('n') + Script{key::kDown, key::kDown, key::kEnter, key::kGreyMinus, key::kEnter}));
  const char* names[] = {"V1", "V2", "V4", "V5"};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(Slot(i).name.str(), Pad(names[i - 1], 20));
    EXPECT_EQ(Left(i).substr(0, 20), Pad(names[i - 1], 20));
  }
  EXPECT_TRUE(IsBlank(Slot(5).name));
  EXPECT_EQ(Slot(5).varType, fortran_type::Real4);
  EXPECT_EQ(Left(5), std::string(37, ' '));               // no stale row below the list
  EXPECT_EQ(host::RowAttrs(machine, 1, 14, 2, 2), "71");  // the highlight moved on to slot 4

  // Deleting the last variable leaves a blank slot for the next one.
  EXPECT_FALSE(Declare(C('n') + Repeat(key::kDown, 3) +
                       Script{key::kEnter, key::kGreyMinus, key::kEnter, key::kGreyPlus} + T("F") +
                       Script{key::kEnter}));
  EXPECT_EQ(Slot(4).name.str(), Pad("F", 20));
  // The slot last held V5, which was COMPLEX*8. F gets the type that its own first letter gives.
  EXPECT_EQ(Slot(4).varType, fortran_type::Real4);
  EXPECT_EQ(Slot(4).usage, usage::Local);
  EXPECT_TRUE(IsBlank(Slot(4).description));
}

TEST_F(VariableEditor, TheFiftyFirstVariableIsRefused) {
  Fill(50);
  EXPECT_FALSE(Declare(C('n')));
  // Taken inside the name editor, the place to which closing the refusal has to return.
  const std::string before = Page1();
  // The count goes on across runs, so the difference is what matters.
  const int bells = host.bells();
  EXPECT_FALSE(Declare(C('n') + Script{key::kGreyPlus}));
  EXPECT_EQ(host.bells(), bells + 1);
  // The message is two characters wider than the centring rule allows in
  // this box, so it is shown from the box's second column, cut by one.
  EXPECT_EQ(host::RowText(machine, 1, 17, 9, 71), " Sorry... Max Limit is 50 Variables.  Hit Any Key to Continu   ");
  EXPECT_EQ(host::RowAttrs(machine, 1, 17, 9, 9), "4F");
  // The x closes the message and is not used as the start of a name.
  EXPECT_FALSE(Declare(C('n') + Script{key::kGreyPlus, key::CharWord('x')}));
  EXPECT_EQ(Page1(), before);
  EXPECT_EQ(CompactVariableList(record), 50);
}

TEST_F(VariableEditor, ThirtyThreeVariablesScrollInStepAndHomeStartsAgainAtSlotOne) {
  Fill(33);
  for (const char editor : {'n', 't', 'u'}) {
    SCOPED_TRACE(editor);
    // With 33 variables and 32 rows, 32 steps down go one slot past the last row. The list scrolls
    // by one, and V2 is on top.
    EXPECT_FALSE(Declare(C(editor) + Repeat(key::kDown, 32)));
    EXPECT_EQ(Left(1).substr(0, 20), Pad("V2", 20));
    // Names and descriptions are checked apart, because the instruction box covers part of the
    // descriptions and must stay in place while the text around it scrolls.
    EXPECT_EQ(Description(1), Pad("d2", 40));
    EXPECT_EQ(Left(32).substr(0, 20), Pad("V33", 20));
    EXPECT_EQ(Description(32), Pad("d33", 40));
    EXPECT_EQ(Description(20), Pad("d21", 40));                        // below the instruction box
    EXPECT_EQ(testing_support::Utf8Row(machine, 1, 12, 39, 39), "┌");  // the box stays
    EXPECT_EQ(host::RowText(machine, 1, 13, 40, 79).find("Highlight") != std::string::npos ||
                  host::RowText(machine, 1, 13, 40, 79).find("HighLight") != std::string::npos,
              true);
    // Up from the top row scrolls back, again in step.
    EXPECT_FALSE(Declare(C(editor) + Repeat(key::kDown, 32) + Repeat(key::kUp, 32)));
    EXPECT_EQ(Left(1).substr(0, 20), Pad("V1", 20));
    EXPECT_EQ(Description(1), Pad("d1", 40));
    EXPECT_EQ(Description(20), Pad("d20", 40));
    EXPECT_EQ(Left(32).substr(0, 20), Pad("V32", 20));

    // Home ends the editor: the list is drawn from slot 1 again and the box is removed.
    EXPECT_FALSE(Declare(C(editor) + Repeat(key::kDown, 32) + Script{key::kHome}));
    EXPECT_EQ(Left(1).substr(0, 20), Pad("V1", 20));
    EXPECT_EQ(Left(32).substr(0, 20), Pad("V32", 20));
    EXPECT_EQ(Description(2), Pad("d2", 40));  // where the box was
    EXPECT_EQ(host::RowText(machine, 1, 12, 39, 39), " ");
  }
}

TEST_F(VariableEditor, AddingBeyondTheLastRowShowsTheLastSlotsInStep) {
  Fill(40);
  EXPECT_FALSE(Declare(C('n') + Script{key::kGreyPlus} + T("w41")));
  // The new variable is number 41, and the last 32 slots begin at 41 - 32 + 1 = 10.
  EXPECT_EQ(Left(1).substr(0, 20), Pad("V10", 20));
  EXPECT_EQ(Description(1), Pad("d10", 40));
  EXPECT_EQ(Left(31).substr(0, 20), Pad("V40", 20));
  // The name is still being typed here. The type and use columns are checked after Enter, further
  // down.
  EXPECT_EQ(Left(32).substr(0, 3), "w41");
  EXPECT_EQ(testing_support::Utf8Row(machine, 1, 12, 39, 39), "┌");
  EXPECT_FALSE(Declare(C('n') + Script{key::kGreyPlus} + T("w41") + Script{key::kEnter}));
  EXPECT_EQ(Left(32), ListRow("w41", " REAL*4  ", "Local "));
  EXPECT_EQ(CompactVariableList(record), 41);
}

TEST_F(VariableEditor, EnterOnTheLastRowMovesOnWithTheNextSlotShown) {
  Fill(40);
  // After 31 steps slot 32 is on the last row. The first Enter opens its name and the second
  // accepts it, which moves the highlight to slot 33 and scrolls the list by one.
  EXPECT_FALSE(Declare(C('n') + Repeat(key::kDown, 31) + Script{key::kEnter, key::kEnter}));
  EXPECT_EQ(Left(32).substr(0, 20), Pad("V33", 20));
  EXPECT_EQ(host::RowAttrs(machine, 1, 42, 2, 2), "71");
  EXPECT_EQ(Left(1).substr(0, 20), Pad("V2", 20));
  EXPECT_EQ(Description(1), Pad("d2", 40));
}

TEST_F(VariableEditor, TypeAndUsageLettersSetAndAdvance) {
  Fill(3);
  // A letter sets the value and moves on, so d, s and x go to slots 1, 2 and 3. Home returns to
  // the bar, where u opens the usage editor. Slot 3 gets no letter there and stays local.
  EXPECT_FALSE(Declare(C('t') + T("dsx") + Script{key::kHome} + C('u') + T("io") + Script{key::kHome}));
  EXPECT_EQ(Slot(1).varType, fortran_type::Real8);
  EXPECT_EQ(Slot(2).varType, fortran_type::Integer2);
  EXPECT_EQ(Slot(3).varType, fortran_type::Complex8);
  EXPECT_EQ(Slot(1).usage, usage::Input);
  EXPECT_EQ(Slot(2).usage, usage::Output);
  EXPECT_EQ(Slot(3).usage, usage::Local);
  EXPECT_EQ(Left(1), ListRow("V1", " REAL*8  ", "Input "));
  EXPECT_EQ(Left(3), ListRow("V3", "COMPLEX*8", "Local "));
  // The last slot keeps the highlight: a second letter changes it again.
  EXPECT_FALSE(Declare(C('t') + T("ddd") + C('z')));
  // The third d set REAL*8 in slot 3, and z then replaced it in the same slot.
  EXPECT_EQ(Slot(3).varType, fortran_type::Complex);
  EXPECT_EQ(host::RowAttrs(machine, 1, 13, 23, 23), "71");
}

TEST_F(VariableEditor, TypeAndUsageEditorsEndAtOnceWithoutVariables) {
  // With no variables, t and u fall straight back to the bar, so q is read there and leaves the
  // editor.
  EXPECT_TRUE(Declare(T("tuq")));
  EXPECT_EQ(host.KeysLeft(), 0u);
  EXPECT_EQ(host::RowText(machine, 1, 12, 39, 79), std::string(41, ' '));
}

TEST_F(VariableEditor, UsageIsRefusedInTheMainModule) {
  record.moduleType = module_type::Main;
  Fill(2);
  EXPECT_FALSE(Declare({}));
  const std::string before = Page1();
  EXPECT_FALSE(Declare(C('u')));
  EXPECT_NE(host::RowText(machine, 1, 13).find("All Variables are LOCAL in Main Module... Hit Any Key to Continue"),
            std::string::npos);
  EXPECT_EQ(host::RowAttrs(machine, 1, 13, 3, 3), "4F");
  // The i closes the refusal and does not set the usage to input.
  EXPECT_FALSE(Declare(C('u') + C('i')));
  EXPECT_EQ(Slot(1).usage, usage::Local);
  // Back in the bar: the refusal is gone and the highlight is on Useage.
  const std::string after = Page1();
  // Rows 2 and 7 are left out: the explanation line and the bar change when the highlight moves to
  // another command.
  for (int r : {3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 30, 43}) {
    EXPECT_EQ(after.substr(static_cast<std::size_t>(r - 1) * 321, 321),
              before.substr(static_cast<std::size_t>(r - 1) * 321, 321))
        << r;
  }
}

TEST_F(VariableEditor, DescriptionsAreEditedAndTheCornerBoxGoesAway) {
  Fill(2);
  EXPECT_FALSE(Declare({}));
  const std::string before = Page1();
  EXPECT_FALSE(Declare(C('d')));
  EXPECT_NE(host::RowText(machine, 1, 2, 41, 79).find("To EDIT; HighLight Description"), std::string::npos);
  // Enter opens the description and grey minus empties it, so the new text replaces d1 instead of
  // being added to it.
  EXPECT_FALSE(Declare(C('d') + Script{key::kEnter, key::kGreyMinus} + T("first") + Script{key::kEnter, key::kHome}));
  // Unlike a name, a description is stored without padding. The blanks in the next check come from
  // the list column.
  EXPECT_EQ(Slot(1).description.str(), "first");
  EXPECT_EQ(Description(1), Pad("first", 40));
  const std::string after = Page1();
  for (int r : {1, 3, 4, 5, 6}) {  // the rows under the corner box, but the explanation line
    EXPECT_EQ(after.substr(static_cast<std::size_t>(r - 1) * 321, 321),
              before.substr(static_cast<std::size_t>(r - 1) * 321, 321))
        << r;
  }
}

TEST_F(VariableEditor, HelpLeavesThePageAsItWas) {
  Fill(3);
  EXPECT_FALSE(Declare({}));
  const std::string before = Page1();
  EXPECT_FALSE(Declare(C('h')));
  EXPECT_NE(host::RowText(machine, 1, 10).find("At this Level You will Declare the Module's Variables."),
            std::string::npos);
  EXPECT_NE(host::RowText(machine, 1, 21).find("\"RMat(8,10)\""), std::string::npos);
  // Any key closes the help, and here the x does just that.
  EXPECT_FALSE(Declare(C('h') + C('x')));
  const std::string after = Page1();
  // Only the bar's highlight and explanation line differ.
  for (int r = 8; r <= 43; ++r) {
    EXPECT_EQ(after.substr(static_cast<std::size_t>(r - 1) * 321, 321),
              before.substr(static_cast<std::size_t>(r - 1) * 321, 321))
        << r;
  }
}

}  // namespace
