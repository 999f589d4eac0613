/*
 * Runs the module list of the Create menu on scripted keys and compares the screen and the module
 * table with what is expected. A test fills the table, calls ShowList to draw it and read the
 * count, queues keys, and hands an editor function to Run. Run gives true when that function
 * returned and false when the keys ran out first, which leaves the half-finished screen to be
 * read. A module's name and type are held both in its table entry and in its record, so many tests
 * check the two together. Module n stands on row 8 + n, and the bottom border on row 10 + count.
 */
#include "builder/module_list.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/builder/menu_fixture.h"

namespace {

using testing_support::BuilderScreen;
namespace key = pc::key;
using builder::State;

struct ModuleList : BuilderScreen {
  builder::ModuleTable& table() { return State().modules; }
  // Screen rows 1..43 of page 0.
  std::string Screen() const { return Rows(1, 43); }
  // The edit functions get this by reference and change it as modules are added or deleted, so the
  // tests read it after a run as a result.
  std::int16_t count = 0;
  // Draws from the table and then takes the count from the table too. It has to follow any
  // DefineModules call, or the count passed to the edit functions would not match the entries.
  void ShowList() {
    builder::ShowModuleList();
    count = builder::CurrentModuleCount();
  }
};

TEST_F(ModuleList, CreateMenuAtStart) {
  // With no keys queued the menu draws itself and stops at its first read, so false is the
  // expected result and the opening screen can be examined.
  EXPECT_FALSE(Run([] { builder::DefineProgramStructure(); }));
  EXPECT_EQ(Row(6, 18, 77), "Edt_<N>ame  Edt_<T>ype  <S>elect_Mod  <D>isk  <H>elp  <Q>uit");
  EXPECT_NE(Row(2).find("Add, Delete, or Edit the Program Module Names "), std::string::npos);
  EXPECT_EQ(TextRow(6, 1, 15), "┌── MODULES ──┐");
  EXPECT_EQ(Row(7, 2, 14), " Name   Type ");
  // Attr takes the column first and the row second, the reverse of Row. The two headings fill
  // columns 2..7 and 9..14 in reversed colours, and column 8 between them keeps the normal 0x1F.
  EXPECT_EQ(Attr(2, 7), 0x71);
  EXPECT_EQ(Attr(8, 7), 0x1F);
  EXPECT_EQ(Attr(14, 7), 0x71);
  EXPECT_EQ(Row(8, 2, 14), std::string(13, ' '));
  EXPECT_EQ(TextRow(9, 1, 15), "│NIAM   MAIN  │");
  // The blank row below the last module belongs to the box: with one module it is row 10, and the
  // border follows on row 11.
  EXPECT_EQ(Row(10, 2, 14), std::string(13, ' '));
  EXPECT_EQ(TextRow(11, 1, 15), "└─────────────┘");
  EXPECT_EQ(builder::CurrentModuleCount(), 1);
}

TEST_F(ModuleList, QuitClearsFromRowSixDown) {
  builder::ShowModuleList();  // something to clear
  Keys({key::CharWord('q')});
  EXPECT_TRUE(Run([] { builder::DefineProgramStructure(); }));
  for (int r = 6; r <= 43; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << "row " << r;
}

TEST_F(ModuleList, DeletingEntryTwoOfFourMovesTheOthersUp) {
  DefineModules({"AAA", "BBB", "CCC", "DDD"});
  // A mark outside the name and title, so the test can tell that the whole record of CCC moves
  // from place 3 to place 2.
  table().Record(3).calls[0] = 1;
  ShowList();
  // Four modules put the border on row 10 + 4 = 14; after the deletion it is looked for on row 13.
  EXPECT_EQ(TextRow(14, 1, 1), "└");
  // Down goes to BBB, Enter opens its name, grey minus at the first column empties it, and the
  // second Enter accepts the blank name, which is what deletes the module. Home then leaves the
  // list.
  Keys({key::kDown, key::kEnter, key::kGreyMinus, key::kEnter, key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleNames(count); }));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(table().Entry(2).name.view(), "CCC   ");
  EXPECT_EQ(table().Entry(3).name.view(), "DDD   ");
  // The place that fell free at the end must look unused: blank name, default type, and no title
  // or calls left over from DDD.
  EXPECT_EQ(table().Entry(4).name.view(), "      ");
  EXPECT_EQ(table().Entry(4).moduleType, builder::module_type::Subroutine);
  EXPECT_EQ(table().Record(2).title.view(), "Title of CCC");
  EXPECT_EQ(table().Record(2).calls[0], 1);  // the record moved whole
  EXPECT_EQ(table().Record(3).title.view(), "Title of DDD");
  EXPECT_EQ(table().Record(4).title.view(), "");
  EXPECT_EQ(table().Record(4).name.view(), "");
  EXPECT_EQ(table().Record(4).calls[0], 0);
  // The box shrank by a row.
  EXPECT_EQ(Row(10, 2, 12), "CCC    SUBR");
  EXPECT_EQ(Row(11, 2, 12), "DDD    SUBR");
  EXPECT_EQ(Row(12, 2, 14), std::string(13, ' '));
  EXPECT_EQ(TextRow(13, 1, 1), "└");
  // The old border row has to be wiped as well, or a second bottom edge would stay below the
  // smaller box.
  EXPECT_EQ(Row(14, 1, 15), std::string(15, ' '));
  // The instruction box is gone.
  for (int r = 8; r <= 22; ++r) EXPECT_EQ(Row(r, 20, 75), std::string(56, ' ')) << "row " << r;
}

TEST_F(ModuleList, DeletedLastModuleLeavesAnEmptyEntryForTheNextOne) {
  DefineModules({"AAA", "BBB"});
  // A type other than the default, set in both copies, so that a type left behind by the deleted
  // module would show up in the one added later.
  table().Entry(2).moduleType = table().Record(2).moduleType = 7;
  ShowList();
  // Deletes BBB and adds a module in the same run, so the new one takes the place just emptied and
  // the count goes 2, 1, 2.
  Keys({key::kDown, key::kEnter, key::kGreyMinus, key::kEnter, key::kGreyPlus});
  Type("NEW");
  Keys({key::kEnter, key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleNames(count); }));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(table().Entry(2).name.view(), "NEW   ");
  EXPECT_EQ(table().Entry(2).moduleType, builder::module_type::Subroutine);
  EXPECT_EQ(table().Record(2).moduleType, builder::module_type::Subroutine);
  EXPECT_EQ(table().Record(2).title.view(), "");
}

TEST_F(ModuleList, GreyPlusTypesTheNewNameOnTheEmptyRow) {
  ShowList();
  Keys({key::kGreyPlus});
  Type("SU");
  // The keys end inside the name field. The typed letters are already on row 10, but the border is
  // still on row 11, so the box grows only once the name is accepted.
  EXPECT_FALSE(Run([&] { builder::EditModuleNames(count); }));
  EXPECT_EQ(Row(10, 2, 7), "SU    ");
  EXPECT_EQ(TextRow(11, 1, 1), "└");
  EXPECT_EQ(Row(8, 33, 48), " Edit Line Keys ");

  // Redraws and reads the count again, because the first run stopped halfway through a name.
  ShowList();
  Keys({key::kGreyPlus});
  Type("SUB1");
  Keys({key::kEnter, key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleNames(count); }));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(table().Entry(2).name.view(), "SUB1  ");
  EXPECT_EQ(table().Record(2).name.view(), "SUB1  ");
  EXPECT_EQ(table().Entry(2).moduleType, builder::module_type::Subroutine);
  EXPECT_EQ(Row(10, 2, 12), "SUB1   SUBR");
  EXPECT_EQ(TextRow(12, 1, 1), "└");
}

// Terminals that send a plain '+' for the keypad key: in the list, which
// takes no text, it adds a module; in the name field it is text.
TEST_F(ModuleList, PlainPlusAddsAModuleAndIsTextInTheName) {
  ShowList();
  Keys({key::CharWord('+')});
  Type("A+B");
  Keys({key::kEnter, key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleNames(count); }));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(table().Entry(2).name.view(), "A+B   ");
  EXPECT_EQ(Row(10, 2, 12), "A+B    SUBR");
}

TEST_F(ModuleList, PlainMinusAndTheCharactersOfAltChordsAddNothing) {
  // Latin-1 and code page 437 forms of the characters a multiplexer sends
  // for Alt+'+', Alt+'=' and Alt+'-'.
  ShowList();
  Keys({key::CharWord('-'), 0x00AB, 0x00AE, 0x00BD, 0x00AD, key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleNames(count); }));
  // Neither a longer box nor a higher count may result, and Home must still reach the list and end
  // the run.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(TextRow(11, 1, 1), "└");
}

TEST_F(ModuleList, BlankNewNameAddsNothing) {
  ShowList();
  // Enter straight after grey plus accepts an empty name, so the count and the border stay where
  // they were.
  Keys({key::kGreyPlus, key::kEnter, key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleNames(count); }));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(TextRow(11, 1, 1), "└");
  EXPECT_EQ(Row(10, 2, 14), std::string(13, ' '));
}

TEST_F(ModuleList, EnterRenamesAndTheHighlightAdvances) {
  DefineModules({"AAA", "BBB"});
  ShowList();
  Type("Z");  // ignored by the list
  Keys({key::kEnter});
  Type("X");
  Keys({key::kEnter});
  EXPECT_FALSE(Run([&] { builder::EditModuleNames(count); }));
  // Typing in the name field replaces from the first column, so X over AAA gives XAA and the other
  // letters stay.
  EXPECT_EQ(table().Entry(1).name.view(), "XAA   ");
  EXPECT_EQ(table().Record(1).name.view(), "XAA   ");
  // Column 2 of row 10 is the first cell of the second module, and row 9 has gone back to the
  // normal colours.
  EXPECT_EQ(Attr(2, 10), 0x71);  // on BBB now
  EXPECT_EQ(Attr(2, 9), 0x1F);
}

TEST_F(ModuleList, LimitBoxAtCapacityThirty) {
  std::vector<std::string> names;
  for (int i = 1; i <= 30; ++i) names.push_back("M" + std::to_string(i));
  DefineModules(names);
  ShowList();
  EXPECT_EQ(TextRow(40, 1, 1), "└");  // with 30 modules the box spans rows 6..40
  EXPECT_EQ(Row(38, 2, 12), "M30    SUBR");
  // Run without keys just to get the editor's own screen, instruction box included, as the picture
  // to compare with later.
  EXPECT_FALSE(Run([&] { builder::EditModuleNames(count); }));
  const std::string before = Screen();
  Keys({key::kGreyPlus});
  EXPECT_FALSE(Run([&] { builder::EditModuleNames(count); }));
  EXPECT_EQ(host.bells(), 1);
  // The position from find counts from 0, so 9 means that the message starts in column 10.
  EXPECT_EQ(Row(17).find("Sorry... Max Limit is 30 Modules.  Hit Any Key to Continue"), 9u);
  EXPECT_EQ(Attr(8, 16), 0x4F);
  EXPECT_EQ(Attr(40, 17), 0x4F);
  Fresh();  // what the interrupted run left
  ShowList();
  // The box uses up the Enter. If it went on to the list as well, it would open the name of the
  // highlighted module and the screen would differ from the saved one.
  Keys({key::kGreyPlus, key::kEnter});
  EXPECT_FALSE(Run([&] { builder::EditModuleNames(count); }));
  EXPECT_EQ(Screen(), before);  // dismissed by any key, nothing changed
  EXPECT_EQ(count, 30);
}

TEST_F(ModuleList, LimitBoxAtCapacityNine) {
  // The budget is the fixed reserve plus room for nine records, which gives a capacity of 9. The
  // state is reset after the budget is set, and the assertion below makes sure that the table took
  // it over.
  builder::SetMemoryBudget(builder::MemoryReserve + 9 * builder::RecordMemory);
  builder::ResetBuilderState();
  ASSERT_EQ(table().capacity, 9);
  DefineModules({"A", "B", "C", "D", "E", "F", "G", "H", "I"});
  ShowList();
  Keys({key::kGreyPlus});
  EXPECT_FALSE(Run([&] { builder::EditModuleNames(count); }));
  // The limit is printed two characters wide, so 9 gets a leading blank where 30 has none.
  EXPECT_NE(Row(17).find("Sorry... Max Limit is  9 Modules.  Hit Any Key to Continue"), std::string::npos);
}

TEST_F(ModuleList, OnlyOneMainModule) {
  DefineModules({"AAA", "BBB"});
  table().Entry(1).moduleType = table().Record(1).moduleType = builder::module_type::Main;
  ShowList();
  // M on the main module itself is refused too.
  Keys({key::CharWord('m')});
  EXPECT_FALSE(Run([&] { builder::EditModuleTypes(count); }));
  EXPECT_EQ(host.bells(), 1);
  EXPECT_NE(Row(17).find("Sorry... Only 1 Main Module Allowed.  Hit Any Key to Continue"), std::string::npos);
  EXPECT_EQ(TextRow(16, 6, 6), "┌");
  EXPECT_EQ(TextRow(18, 74, 74), "┘");
  // Tries the second module, this time with a capital M. Enter dismisses the refusal, and Home can
  // then leave the list.
  Keys({key::kDown, key::CharWord('M'), key::kEnter, key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleTypes(count); }));
  EXPECT_EQ(table().Entry(2).moduleType, builder::module_type::Subroutine);
  EXPECT_EQ(table().Record(2).moduleType, builder::module_type::Subroutine);
}

TEST_F(ModuleList, MainModuleWhenNoneExistsMakesEveryVariableLocal) {
  DefineModules({"AAA", "BBB"});
  // Gives the variables a usage other than Local, so the loop after the run proves that becoming
  // the main module changed them.
  for (auto& v : table().Record(2).variables) v.usage = builder::usage::Input;
  ShowList();
  Keys({key::kDown, key::CharWord('m'), key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleTypes(count); }));
  EXPECT_EQ(host.bells(), 0);
  EXPECT_EQ(table().Entry(2).moduleType, builder::module_type::Main);
  EXPECT_EQ(table().Record(2).moduleType, builder::module_type::Main);
  for (const auto& v : table().Record(2).variables) EXPECT_EQ(v.usage, builder::usage::Local);
  EXPECT_EQ(Row(10, 9, 12), "MAIN");
  for (int r = 8; r <= 18; ++r) EXPECT_EQ(Row(r, 20, 65), std::string(46, ' ')) << "row " << r;
}

TEST_F(ModuleList, FunctionTypeFromTheChoiceBox) {
  DefineModules({"AAA", "BBB"});
  ShowList();
  // Home, Enter, Esc and q are not function types, so the choice box ignores them and is still
  // open when the keys run out.
  Keys({key::CharWord('f'), key::kHome, key::kEnter, key::kEsc, key::CharWord('q')});
  EXPECT_FALSE(Run([&] { builder::EditModuleTypes(count); }));
  EXPECT_NE(Row(13).find("Select The Function Type"), std::string::npos);
  EXPECT_NE(Row(23).find("X = Double Precision COMPLEX "), std::string::npos);
  EXPECT_EQ(Attr(40, 13), 0x71);                                             // blue on light grey
  EXPECT_EQ(table().Entry(1).moduleType, builder::module_type::Subroutine);  // no way out without a letter

  Fresh();  // what the interrupted run left
  ShowList();
  // After a type is chosen the highlight advances by itself, so the second pair of letters applies
  // to module 2. X stores 10 and C stores 8, while the list shows FUNC for both.
  Keys({key::CharWord('f'), key::CharWord('x'), key::CharWord('F'), key::CharWord('C'), key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleTypes(count); }));
  EXPECT_EQ(table().Entry(1).moduleType, 10);
  EXPECT_EQ(table().Record(1).moduleType, 10);
  EXPECT_EQ(table().Entry(2).moduleType, 8);  // C is CHARACTER
  EXPECT_EQ(Row(9, 9, 12), "FUNC");
  EXPECT_EQ(Row(10, 9, 12), "FUNC");
  EXPECT_EQ(Row(20, 39, 79), std::string(41, ' '));  // the choice box is gone
}

TEST_F(ModuleList, SubroutineKeyAndTheHighlightWraps) {
  DefineModules({"AAA", "BBB"});
  table().Entry(2).moduleType = table().Record(2).moduleType = 5;
  ShowList();
  // Up on the first of two modules wraps to the second, S makes it a subroutine, and the advance
  // from there wraps back to the first.
  Keys({key::kUp, key::CharWord('s')});
  EXPECT_FALSE(Run([&] { builder::EditModuleTypes(count); }));
  EXPECT_EQ(table().Entry(2).moduleType, builder::module_type::Subroutine);
  EXPECT_EQ(table().Record(2).moduleType, builder::module_type::Subroutine);
  EXPECT_EQ(Row(10, 9, 12), "SUBR");
  EXPECT_EQ(Attr(9, 9), 0x71);  // advanced from the last to the first
}

TEST_F(ModuleList, SelectWrapsAtBothEnds) {
  DefineModules({"AAA", "BBB", "CCC"});
  ShowList();
  Keys({key::kUp});
  EXPECT_FALSE(Run([&] { builder::SelectModule(count); }));
  EXPECT_EQ(Attr(2, 11), 0x71);
  EXPECT_EQ(Attr(2, 9), 0x1F);
  EXPECT_NE(Row(10).find("Hit <RETURN> to Select Module"), std::string::npos);
  // A new call starts on the first entry again: Up goes from 1 to 3 and Down from 3 to 1, so row 9
  // is highlighted at the end.
  Keys({key::kUp, key::kDown});
  EXPECT_FALSE(Run([&] { builder::SelectModule(count); }));
  EXPECT_EQ(Attr(2, 9), 0x71);
  EXPECT_EQ(Attr(2, 11), 0x1F);
  // The first Home ends the detail editor that Enter opened, and the second ends the selection.
  Keys({key::kEnter, key::kHome, key::kHome});  // the detail editor and back
  ASSERT_TRUE(Run([&] { builder::SelectModule(count); }));
  for (int r = 8; r <= 14; ++r) EXPECT_EQ(Row(r, 20, 65), std::string(46, ' ')) << "row " << r;
}

TEST_F(ModuleList, EmptyTableKeepsTheHighlightOnTheFirstEntry) {
  DefineModules({});
  ShowList();
  ASSERT_EQ(count, 0);
  // With no modules, M and F must do nothing. The function choice box ignores Home, so a run that
  // ends here also shows that F did not open it.
  Keys({key::kUp, key::kDown, key::CharWord('m'), key::CharWord('f'), key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleTypes(count); }));
  EXPECT_EQ(table().Entry(1).moduleType, builder::module_type::Subroutine);
  // One Home is enough to end the run, so Enter did not open the detail editor, which would need a
  // Home of its own.
  Keys({key::kUp, key::kEnter, key::kHome});
  ASSERT_TRUE(Run([&] { builder::SelectModule(count); }));
  // Enter on the empty first entry names a module there.
  Keys({key::kUp, key::kEnter});
  Type("ONE");
  Keys({key::kEnter, key::kHome});
  ASSERT_TRUE(Run([&] { builder::EditModuleNames(count); }));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(table().Entry(1).name.view(), "ONE   ");
}

TEST_F(ModuleList, HelpBox) {
  EXPECT_FALSE(Run([] { builder::ShowStructureHelp(); }));
  EXPECT_NE(Row(9).find(" PROGRAM STRUCTURE DEFINITION "), std::string::npos);
  // Adds 1 because find counts from 0 while screen columns count from 1.
  EXPECT_EQ(Attr(static_cast<int>(Row(9).find(" PROGRAM")) + 1, 9), 0x03);  // reversed black on cyan
  EXPECT_NE(Row(21).find("Hit any Key to Continue"), std::string::npos);
  Keys({key::kEnter});
  ASSERT_TRUE(Run([] { builder::ShowStructureHelp(); }));
  for (int r = 8; r <= 23; ++r) EXPECT_EQ(Row(r, 20, 75), std::string(56, ' ')) << "row " << r;
  EXPECT_EQ(Attr(20, 8), 0x1F);
  // The help box must give back the full window, or later output would be confined to the box.
  EXPECT_EQ(ui::Window().bottom, 43);
}

TEST_F(ModuleList, CreateMenuDispatchesByHotLetter) {
  Keys({key::CharWord('n'), key::kGreyPlus});
  Type("SUB");
  // The first Home leaves the type editor and the second leaves the menu. R stores function type 3
  // for the module added above.
  Keys({key::kEnter, key::kHome, key::CharWord('t'), key::kDown, key::CharWord('f'), key::CharWord('r'), key::kHome,
        key::kHome});
  EXPECT_TRUE(Run([] { builder::DefineProgramStructure(); }));
  EXPECT_EQ(table().Entry(2).name.view(), "SUB   ");
  EXPECT_EQ(table().Entry(2).moduleType, 3);
}

}  // namespace
