// Control bytes (CR, LF, BS, BEL, ESC) in what comes from outside, a
// structure file's names, titles, overviews and variables or a directory's
// file names, are drawn as the PC's direct video writes show them: their
// code page 437 glyphs, one cell each. Nothing moves the cursor, so nothing
// lands outside its box and no frame is wiped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builder/disk_menu.h"
#include "builder/module_detail.h"
#include "builder/module_list.h"
#include "builder/record_format.h"
#include "builder/structure_file.h"
#include "builder/variable_editor.h"
#include "tests/builder/builder_support.h"
#include "tests/builder/menu_fixture.h"

namespace {

using namespace builder;
using testing_support::BuilderInTempDir;
using testing_support::PutModule;
using testing_support::Utf8;
using testing_support::Utf8Row;
using testing_support::Var;
namespace key = pc::key;

const std::string kName = "\rA\nB\b\x1b";                       // six bytes, as a name field holds
const std::string kTitle = "T\r\n\b\a\x1b[2J title";            // ESC [ 2 J clears a VT100 screen
const std::string kOverview = "over\nview\b\b\x1b[H here";      // one overview line (CR ends lines)
const std::string kVariable = "V\r\n\b\x1b[A";                  // a variable name
const std::string kDescription = "D\b\b\b\r\n\a\x1b[2K descr";  // and its description

struct ControlBytes : BuilderInTempDir {
  void SetUp() override {
    BuilderInTempDir::SetUp();
    // The fixture: a structure file of two modules holding the bytes.
    BuilderState made;
    ResetBuilderState(made);
    PutModule(made, 1, kName, module_type::Main, kTitle, {kOverview, "second line"},
              {Var(kVariable, fortran_type::Real4, usage::Local, kDescription), Var("PLAIN", 1, 3, "plain")});
    PutModule(made, 2, "SUB\a\b", module_type::Subroutine, "x");
    const std::vector<std::uint8_t> bytes = EncodeStructure(made.modules, 2);
    MakeFile("CTRL.STR", std::string(bytes.begin(), bytes.end()));
    State().structureFileName = "CTRL.STR";
    ReadStructureFile();
    ASSERT_EQ(CompactModuleTable(), 2);
    Fresh();
  }
  ModuleRecord& Main() { return State().modules.Record(1); }

  // Every cell of rows first..last outside columns left..right is blank.
  void ExpectBlankAround(int first, int last, int left, int right, int page = 0) const {
    for (int r = first; r <= last; ++r) {
      const std::string row = host::RowText(machine, page, r);
      const std::string outside =
          row.substr(0, static_cast<std::size_t>(left - 1)) + row.substr(static_cast<std::size_t>(right));
      EXPECT_EQ(outside, std::string(outside.size(), ' ')) << "row " << r << ": " << Utf8(row);
    }
  }
  // The single-line frame over left..right, top..bottom of a page is whole.
  void ExpectFrame(int left, int top, int right, int bottom, int page = 0) const {
    EXPECT_EQ(Utf8Row(machine, page, top, left, left), "┌");
    EXPECT_EQ(Utf8Row(machine, page, top, right, right), "┐");
    EXPECT_EQ(Utf8Row(machine, page, bottom, left, left), "└");
    EXPECT_EQ(Utf8Row(machine, page, bottom, right, right), "┘");
    for (int r = top + 1; r < bottom; ++r) {
      EXPECT_EQ(Utf8Row(machine, page, r, left, left) + Utf8Row(machine, page, r, right, right), "││") << "row " << r;
    }
    // Titles may stand on the top border; the bottom one is all line.
    EXPECT_EQ(Utf8Row(machine, page, top, left + 1, left + 1) + Utf8Row(machine, page, top, right - 1, right - 1),
              "──");
    for (int c = left + 1; c < right; ++c) EXPECT_EQ(Utf8Row(machine, page, bottom, c, c), "─") << "column " << c;
  }
};

TEST_F(ControlBytes, TheReaderKeepsTheBytes) {
  // The bytes stay in the model (the file's text is the user's); only how
  // they are drawn is at stake.
  EXPECT_EQ(Main().name.str(), kName);
  EXPECT_EQ(Main().title.str(), kTitle);
  EXPECT_EQ(Main().variables[0].name.str().substr(0, kVariable.size()), kVariable);
}

TEST_F(ControlBytes, TheModuleListShowsGlyphsInsideItsBox) {
  ShowModuleList();
  ExpectFrame(1, 6, 15, 12);
  EXPECT_EQ(TextRow(9, 2, 7), "♪A◙B◘←");
  EXPECT_EQ(TextRow(10, 2, 7), "SUB•◘ ");
  ExpectBlankAround(6, 43, 1, 15);
  EXPECT_EQ(host.bells(), 0);  // BEL is a glyph, not a beep
}

TEST_F(ControlBytes, TheModuleDetailKeepsTitleAndOverviewInTheirBox) {
  ShowModuleList();
  EXPECT_FALSE(Run([&] { EditModuleDetail(Main()); }));  // waits in the command bar
  ExpectFrame(18, 9, 80, 25);
  EXPECT_EQ(TextRow(10, 19, 35), "    Name : ♪A◙B◘←");
  EXPECT_EQ(TextRow(12, 30, 29 + static_cast<int>(kTitle.size())), Utf8(kTitle));
  EXPECT_EQ(TextRow(14, 20, 19 + static_cast<int>(kOverview.size())), Utf8(kOverview));
  EXPECT_EQ(TextRow(15, 20, 30), "second line");
  // The module list beside the box is as it was, and below the box nothing.
  EXPECT_EQ(TextRow(9, 1, 15), "│♪A◙B◘← MAIN  │");
  ExpectBlankAround(26, 43, 1, 0);
  EXPECT_EQ(host.bells(), 0);
}

TEST_F(ControlBytes, TheVariableEditorFrameSurvives) {
  // The name editor highlights the first name and waits.
  EXPECT_FALSE(Run([&] {
    host.Keys({key::CharWord('n')});
    DeclareVariables(Main());
  }));
  ASSERT_EQ(machine.ActivePage(), 1);
  ExpectFrame(1, 8, 80, 43, 1);
  EXPECT_NE(Utf8Row(machine, 1, 5).find("For Main Module ♪A◙B◘←"), std::string::npos) << Utf8Row(machine, 1, 5);
  EXPECT_EQ(Utf8Row(machine, 1, 11, 2, 21), Utf8(kVariable) + std::string(20 - kVariable.size(), ' '));
  // The description column lies beside the instruction box; its row 11 is
  // above the box.
  EXPECT_EQ(Utf8Row(machine, 1, 11, 40, 39 + static_cast<int>(kDescription.size())), Utf8(kDescription));
  EXPECT_EQ(Utf8Row(machine, 1, 12, 2, 6), "PLAIN");
  EXPECT_EQ(host.bells(), 0);
}

TEST_F(ControlBytes, TheLineEditorEditsSuchATextInPlace) {
  // While the title is edited its field shows the bytes as glyphs, and an
  // edit ended with Enter keeps them.
  ShowModuleList();
  EXPECT_FALSE(Run([&] {
    host.Keys({key::CharWord('t'), key::kRight});
    EditModuleDetail(Main());
  }));
  EXPECT_EQ(TextRow(12, 30, 29 + static_cast<int>(kTitle.size())), Utf8(kTitle));
  ExpectFrame(18, 9, 80, 25);
  Fresh();
  ShowModuleList();
  EXPECT_TRUE(Run([&] {
    host.Keys({key::CharWord('t'), key::kEnter, key::CharWord('q')});
    EditModuleDetail(Main());
  }));
  EXPECT_EQ(Main().title.str(), kTitle);
}

TEST_F(ControlBytes, FileNamesAndTheDirectoryShowAsGlyphs) {
  MakeFile("A\rB.STR");
  MakeFile("C\nD.STR");
  MakeFile("E\bF.STR");
  MakeFile("\x1b[2J.STR");
  const std::filesystem::path odd = dir / "d\r\n\x1b[2J";
  std::filesystem::create_directory(odd);
  std::filesystem::current_path(odd);
  Fresh();
  ShowIOStatus();
  ExpectFrame(1, 5, 80, 13);
  EXPECT_NE(TextRow(7).find("d♪◙←[2J"), std::string::npos) << TextRow(7);
  ASSERT_TRUE(scratch.Enter());
  Fresh();
  ShowIOStatus();
  Keys({key::kEnter});
  ASSERT_TRUE(Run([] { ListDirectory(18); }));
  std::string listing;
  for (int r = 20; r <= 24; ++r) listing += TextRow(r) + "\n";
  for (const char* shown : {"A♪B.STR", "C◙D.STR", "E◘F.STR", "←[2J.STR"})
    EXPECT_NE(listing.find(shown), std::string::npos) << shown << " in\n" << listing;
  ExpectFrame(5, 19, 76, 24);  // five names: the box has room for two rows
  ExpectBlankAround(19, 24, 5, 76);
  EXPECT_EQ(host.bells(), 0);
}

}  // namespace
