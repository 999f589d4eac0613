/*
 * Drives the program's start on a simulated screen: the introduction, the questions for name and
 * office symbol, the message about memory, and the whole way to the main menu bar. Keys are queued
 * before the code runs. Run gives false when the code is still waiting for a key after the queued
 * ones are used up, which leaves the screen as the user would see it at that moment. It gives true
 * when the code returned.
 */
#include "builder/startup.h"

#include <gtest/gtest.h>

#include <string>

#include "builder/main_menu.h"
#include "tests/builder/menu_fixture.h"
#include "tests/support/table.h"
#include "ui/exit.h"

namespace {

using testing_support::BuilderScreen;
namespace key = pc::key;

struct Startup : BuilderScreen {
  // AskUserIdentity fills these three.
  ui::FixedString<78> name, office, date;
  void Ask() { builder::AskUserIdentity(name, office, date); }
};

// A lower-case x survives just when a digit follows it. In "xx1" the first x is followed by an x
// and becomes X, while the second stands before the 1 and stays. Letters after the digit are still
// raised, so "x0f" gives "x0F".
TEST(UpcaseExceptHexPrefix, KeepsOnlyALowerXBeforeADigit) {
  const struct {
    const char* in;
    const char* out;
    std::string Input() const { return testing_support::CaseFields(in); }
  } cases[] = {
      {"john x1 doe", "JOHN x1 DOE"},
      {"taxi", "TAXI"},
      {"box9", "BOx9"},
      {"x", "X"},
      {"X1", "X1"},
      {"xx1", "Xx1"},
      {"x0f, y9", "x0F, Y9"},
      {"", ""},
      {"a-z {}~", "A-Z {}~"},
  };
  testing_support::ForEachCase(cases, [&](const auto& c) { EXPECT_EQ(builder::UpcaseExceptHexPrefix(c.in), c.out); });
  ui::FixedString<78> fixed = "box9";
  // This overload changes the string in place instead of returning a new one.
  builder::UpcaseExceptHexPrefix(fixed);
  EXPECT_EQ(fixed.view(), "BOx9");
}

TEST(FormatDate, NoLeadingZeros) {
  EXPECT_EQ(builder::FormatDate(1991, 3, 7), "3/7/1991");
  EXPECT_EQ(builder::FormatDate(2024, 12, 25), "12/25/2024");
  EXPECT_EQ(builder::FormatDate(2005, 10, 1), "10/1/2005");
}

TEST_F(Startup, IntroductionWaitsForAKey) {
  EXPECT_FALSE(Run([] { builder::ShowBuilderIntroduction(); }));
  EXPECT_EQ(TextRow(4, 1, 1), "┌");
  EXPECT_EQ(TextRow(22, 80, 80), "┘");
  EXPECT_EQ(Row(5, 2, 77), " This program is designed to assist the FORTRAN programmer with the task of ");
  EXPECT_EQ(Row(9, 2, 17), " Stubsmith will ");
  EXPECT_EQ(Row(14, 2, 60), "              3. Create a documented FORTRAN program shell.");
  // Attr takes the column first and then the row, the other way round from Row and TextRow. 0x3F
  // is white on cyan and 0x4F white on red.
  EXPECT_EQ(Attr(2, 5), 0x3F);
  EXPECT_EQ(Row(24, 1, 32), "*** Hit any Key to Continue *** ");
  EXPECT_EQ(Attr(1, 24), 0x4F);
  EXPECT_EQ(Attr(1, 1), 0x07);  // the screen was cleared light grey on black
  // The introduction is run again from the start, now with a key to end its wait.
  Keys({key::kEnter});
  EXPECT_TRUE(Run([] { builder::ShowBuilderIntroduction(); }));
}

TEST_F(Startup, NameAndOfficeSymbolAreUpcasedAndDated) {
  // A fixed date keeps the expected text independent of the clock.
  services.dirs.faults.today = host::Date{1991, 3, 7};
  Type("john x1 doe");
  // Enter ends the field and the letter answers the question whether the entry is correct. Both
  // cases of y count as yes.
  Keys({key::kEnter, key::CharWord('y')});
  Type("abc-x9");
  Keys({key::kEnter, key::CharWord('Y')});
  ASSERT_TRUE(Run([&] { Ask(); }));
  EXPECT_EQ(name.view(), "JOHN x1 DOE");
  EXPECT_EQ(office.view(), "ABC-x9");
  EXPECT_EQ(date.view(), "3/7/1991");
  EXPECT_NE(Row(25).find("You will be prompted for your Name and Office Symbol."), std::string::npos);
  EXPECT_NE(Row(27).find("Block...  Please be precise.  Thank You"), std::string::npos);
  EXPECT_EQ(Attr(10, 25), 0x30);  // the instruction box stays, black on cyan
  // The last question asked was the office symbol's.
  // The field shows the entry as typed, the line below it as stored.
  EXPECT_EQ(Row(31, 3, 45), "Please Enter Your Office Symbol abc-x9     ");
  EXPECT_EQ(Row(32, 3, 27), "Your Ofc Symbol is ABC-x9");
  EXPECT_EQ(Attr(3, 31), 0x1F);
  // The text window is the full 43-line screen again and no longer the box of the questions.
  EXPECT_EQ(ui::Window().left, 1);
  EXPECT_EQ(ui::Window().bottom, 43);
}

TEST_F(Startup, AnyKeyButYesAsksAgainWithTheLastEntry) {
  Type("smith");
  Keys({key::kEnter, key::CharWord('n')});
  EXPECT_FALSE(Run([&] { Ask(); }));
  // The field offers the entry in its stored, upper-case form.
  EXPECT_EQ(Row(31, 3, 30), "Please Enter Your Name SMITH");
  EXPECT_EQ(Row(32, 2, 79), std::string(78, ' '));  // the window was cleared
  EXPECT_EQ(Row(34, 2, 79), std::string(78, ' '));
}

TEST_F(Startup, SecondAnswerKeepsTheCorrectedName) {
  Type("smith");
  // kShiftRight goes to the end of the offered SMITH, so the s is added there.
  Keys({key::kEnter, key::CharWord('n'), key::kShiftRight});
  Type("s");
  // Esc answers the question and counts as no. Enter then keeps the offered SMITHS, and y accepts
  // it.
  Keys({key::kEnter, key::kEsc, key::kEnter, key::CharWord('y')});
  EXPECT_FALSE(Run([&] { Ask(); }));  // waits in the office symbol field
  EXPECT_EQ(name.view(), "SMITHS");
  EXPECT_EQ(Row(31, 3, 35), "Please Enter Your Office Symbol  ");
}

TEST_F(Startup, CtrlXKeepsTheEmptyNameAndStillAsks) {
  // Ctrl-X drops the typed z and leaves the field, and the run stops at the question that follows.
  Keys({key::CharWord('z'), key::kCtrlX});
  EXPECT_FALSE(Run([&] { Ask(); }));
  EXPECT_EQ(name.view(), "");
  EXPECT_EQ(Row(32, 3, 15), "Your Name is ");
  EXPECT_EQ(Row(34, 3, 31), "Is That Correct? (Y or <N>)? ");
}

TEST_F(Startup, ModuleStoreReportsThirty) {
  EXPECT_FALSE(Run([] { builder::SetUpModuleStore(); }));
  EXPECT_EQ(builder::State().modules.capacity, 30);
  EXPECT_EQ(Row(7, 17, 61), " There is Enough Memory to Define 30 Modules ");
  EXPECT_NE(Row(9).find(" Hit Any Key To Continue "), std::string::npos);
  EXPECT_EQ(Attr(15, 6), 0x1F);
  Keys({key::kEnter});
  ASSERT_TRUE(Run([] { builder::SetUpModuleStore(); }));
  // Closing the message clears its box, which covers rows 6 to 11 and columns 15 to 65.
  for (int r = 6; r <= 11; ++r) EXPECT_EQ(Row(r, 15, 65), std::string(51, ' ')) << "row " << r;
  const builder::ModuleTable& table = builder::State().modules;
  // The first module's name is padded to six characters, in the entry and in the record alike.
  EXPECT_EQ(table.Entry(1).name.view(), "NIAM  ");
  EXPECT_EQ(table.Record(1).name.view(), "NIAM  ");
  EXPECT_EQ(table.Record(1).moduleType, builder::module_type::Main);
  EXPECT_EQ(builder::State().programFileName.view(), "NEW.FOR");
}

TEST_F(Startup, ModuleStoreSizedToMemory) {
  builder::SetMemoryBudget(builder::MemoryReserve + 9 * builder::RecordMemory);
  EXPECT_FALSE(Run([] { builder::SetUpModuleStore(); }));
  EXPECT_EQ(builder::State().modules.capacity, 9);
  EXPECT_EQ(Row(7, 18, 59), "There is Enough Memory to Define 9 Modules");
}

TEST_F(Startup, NoMemoryForOneModuleEndsTheProgram) {
  // The reserve alone leaves room for zero modules.
  builder::SetMemoryBudget(builder::MemoryReserve);
  EXPECT_FALSE(Run([] { builder::SetUpModuleStore(); }));
  EXPECT_EQ(host.bells(), 1);
  EXPECT_NE(Row(7).find("There is NOT Enough Memory to Run Program"), std::string::npos);
  EXPECT_NE(Row(9).find("Hit Any Key To Return to DOS"), std::string::npos);
  EXPECT_EQ(Attr(30, 7), 0x4F);
  Keys({key::kEnter});
  // An ordinary return would leave -1 here and fail the check below.
  int code = -1;
  try {
    // Called directly and not through Run, so that the exit reaches this handler and its code can
    // be read.
    builder::SetUpModuleStore();
  } catch (const ui::ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 0);
  // The screen is back at 25 lines before the program ends.
  EXPECT_EQ(machine.Rows(), 25);
}

TEST_F(Startup, WholeStartReachesTheMainBar) {
  services.dirs.faults.today = host::Date{2001, 1, 2};
  // The keys go, in order, to the introduction, the name and its question, the office symbol and
  // its question, and the memory message. The run then stops at the main bar.
  Keys({key::kEnter});
  Type("ann");
  Keys({key::kEnter, key::CharWord('y')});
  Type("b1");
  Keys({key::kEnter, key::CharWord('y'), key::kEnter});
  EXPECT_FALSE(Run([] { builder::RunBuilder(); }));
  EXPECT_EQ(builder::State().userName.view(), "ANN");
  EXPECT_EQ(builder::State().officeSymbol.view(), "B1");
  EXPECT_EQ(builder::State().dateText.view(), "1/2/2001");
  EXPECT_EQ(Row(4, 2, 36), "<C>reate  <P>rogram  <H>elp  <Q>uit");
  for (int r = 18; r <= 43; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(Attr(1, 30), 0x1F);
}

}  // namespace
