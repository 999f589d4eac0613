/*
 * Drives the Disk menu's directory listing, its change of drive or directory and its structure
 * file commands with queued keys, then checks the screen, the bells, the disk and the builder's
 * state. Keys and typed text have to be queued before Run, because the operation takes them as it
 * goes. Run tells whether the operation came to its end: false means that it was still waiting for
 * a key when the queue was empty, which leaves its prompt on the screen to be read. The three
 * fixtures share a base that works in a temporary directory and differ in the operation they run.
 */
#include "builder/disk_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "builder/module_list.h"
#include "tests/builder/menu_fixture.h"
#include "tests/support/table.h"

namespace {

using testing_support::BuilderInTempDir;
using testing_support::BuilderScreen;
namespace key = pc::key;
namespace fs = std::filesystem;
using builder::State;

// The listing of the Disk menu (first row 18): the box's top border on row
// 19, its window from row 20, columns 6..75; names at window columns 2, 16,
// 30, 44, 58.
constexpr int kTop = 19;
// Screen columns, each five more than the window's own: window column 1 is screen column 6, so
// names at 2 and 58 are read at 7 and 63.
constexpr int kNameColumns[5] = {7, 21, 35, 49, 63};

struct Listing : BuilderInTempDir {
  void SetUp() override {
    BuilderInTempDir::SetUp();
    builder::ShowIOStatus();
  }
  // The number is padded to three digits, so that order by characters is also order by number:
  // F009 comes before F010.
  void MakeFiles(int n) {
    for (int i = 1; i <= n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d.DAT", i);
      MakeFile(name);
    }
  }
  // The names shown on a screen row of the listing window.
  std::vector<std::string> NamesOn(int row) const {
    std::vector<std::string> names;
    for (int c : kNameColumns) {
      // Twelve columns hold the longest name shown; the next name starts 14 columns on, so two
      // blanks stay between them.
      std::string cell = Row(row, c, c + 11);
      // For a blank cell find_last_not_of gives npos, and npos + 1 wraps to 0: the whole cell is
      // erased and then skipped.
      cell.erase(cell.find_last_not_of(' ') + 1);
      if (!cell.empty()) names.push_back(cell);
    }
    return names;
  }
  // The first Enter ends the mask input, so a test that wants a mask calls Type before this. The
  // keys in afterMask answer later prompts; without them a listing of 60 files or more stops at
  // its prompt and the result is false.
  bool List(std::initializer_list<std::uint16_t> afterMask = {}) {
    Keys({key::kEnter});
    host.Keys(afterMask);
    return Run([] { builder::ListDirectory(18); });
  }
};

// Codes are compared as unsigned values: 0xE1 comes after 'b', where a signed comparison would put
// it first. Digits come before letters, hence "a1" before "ab".
TEST(SortFileNames, ByCharacterCodeWithPrefixesFirst) {
  builder::DirectoryNames names;
  const char* in[] = {"b", "B", "ab", "a", "\xE1Z", "a1", "A"};
  for (int i = 0; i < 7; ++i) names[static_cast<std::size_t>(i)] = in[i];
  builder::SortFileNames(names, 7);
  const char* out[] = {"A", "B", "a", "a1", "ab", "b", "\xE1Z"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(names[static_cast<std::size_t>(i)].view(), out[i]) << i;
  builder::SortFileNames(names, 0);  // nothing to do, nothing touched
  EXPECT_EQ(names[0].view(), "A");
}

// Neither a subdirectory nor a name that starts with a dot counts as a file here, so the directory
// is listed as empty.
TEST_F(Listing, NoFilesShowsTheHeaderOnly) {
  fs::create_directory(dir / "SUBDIR");
  MakeFile(".hidden");
  // 123456789 / 1024 is 120563.27; the header shows 120563K, the fraction dropped.
  services.dirs.faults.freeBytes = 123456789;
  ASSERT_TRUE(List());
  EXPECT_EQ(TextRow(kTop, 5, 5), "┌");
  EXPECT_EQ(TextRow(kTop + 4, 5, 5), "└");  // three inner rows
  // rfind with position 0 matches at the start of the row and nowhere else, which makes this a
  // test of the prefix.
  EXPECT_EQ(Row(20, 6, 80).rfind(" " + State().currentDirectory.str() + " has 120563K bytes of Free Space", 0), 0u);
  EXPECT_EQ(Row(21, 6, 75), std::string(70, ' '));
  EXPECT_EQ(Row(22, 6, 75), std::string(70, ' '));
  EXPECT_EQ(host.bells(), 0);
  EXPECT_EQ(ui::Window().top, 1);  // the full screen again
  EXPECT_NE(Row(2).find(" Enter Mask (eg. *.FOR) or hit <Return> for all files "), std::string::npos);
}

// Names start on row 22, below the header on row 20 and a blank row 21. One row of names is also
// the least the box has, so its bottom is on row 23 both here and with no files.
TEST_F(Listing, ThreeFilesOnOneRow) {
  MakeFiles(3);
  ASSERT_TRUE(List());
  EXPECT_EQ(NamesOn(22), (std::vector<std::string>{"F001.DAT", "F002.DAT", "F003.DAT"}));
  EXPECT_EQ(TextRow(23, 5, 5), "└");
}

// Five names go on a row, so the sixth starts row 23 and the bottom border moves down to row 24.
TEST_F(Listing, SevenFilesOnTwoRows) {
  MakeFiles(7);
  ASSERT_TRUE(List());
  EXPECT_EQ(NamesOn(22), (std::vector<std::string>{"F001.DAT", "F002.DAT", "F003.DAT", "F004.DAT", "F005.DAT"}));
  EXPECT_EQ(NamesOn(23), (std::vector<std::string>{"F006.DAT", "F007.DAT"}));
  EXPECT_EQ(TextRow(24, 5, 5), "└");
}

// The box has count / 5 + 1 rows for names: 7 files give 2, but 10 give 3, and the third stays
// blank. The bottom border is therefore on row 25.
TEST_F(Listing, TenFilesLeaveAnEmptyRow) {
  MakeFiles(10);
  ASSERT_TRUE(List());
  EXPECT_EQ(NamesOn(22).size(), 5u);
  EXPECT_EQ(NamesOn(23).back(), "F010.DAT");
  EXPECT_EQ(Row(24, 6, 75), std::string(70, ' '));
  EXPECT_EQ(TextRow(25, 5, 5), "└");
}

// A page is 12 rows of five names, rows 22 to 33, with row 34 left for the prompt. Sixty files
// fill it exactly and the prompt comes although no name is left; the next page then just blanks
// the prompt and leaves the names standing.
TEST_F(Listing, SixtyFilesAskForMoreAndTheNextPageIsEmpty) {
  MakeFiles(60);
  EXPECT_FALSE(List());  // waits at "There's More"
  EXPECT_EQ(host.bells(), 1);
  EXPECT_EQ(TextRow(35, 5, 5), "└");  // the box reaches row 35
  EXPECT_EQ(NamesOn(22).front(), "F001.DAT");
  EXPECT_EQ(NamesOn(33).back(), "F060.DAT");
  EXPECT_NE(Row(34).find(" There's More... Hit Any Key to See More"), std::string::npos);
  // This is a new listing from the start; the Enter passed here follows the one for the mask and
  // answers the prompt.
  ASSERT_TRUE(List({key::kEnter}));
  EXPECT_EQ(Row(34, 6, 75), std::string(70, ' '));
  EXPECT_EQ(NamesOn(33).back(), "F060.DAT");
}

TEST_F(Listing, SeventyFiveFilesScrollOnThePageAfter) {
  MakeFiles(75);
  EXPECT_FALSE(List());
  // Collects the names of page 1 in reading order, so that first[5] is the first name on its
  // second row.
  std::vector<std::string> first;
  for (int r = 22; r <= 33; ++r) {
    const auto row = NamesOn(r);
    first.insert(first.end(), row.begin(), row.end());
  }
  ASSERT_EQ(first.size(), 60u);
  EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));  // sorted within the page
  ASSERT_TRUE(List({key::kEnter}));
  // Three rows of five written on row 34 (window row 15), each followed by a
  // scroll: they end on rows 31..33, the header scrolled out.
  std::vector<std::string> second;
  for (int r = 31; r <= 33; ++r) {
    const auto row = NamesOn(r);
    EXPECT_EQ(row.size(), 5u) << "row " << r;
    second.insert(second.end(), row.begin(), row.end());
  }
  EXPECT_TRUE(std::is_sorted(second.begin(), second.end()));
  EXPECT_EQ(Row(34, 6, 75), std::string(70, ' '));
  EXPECT_EQ(Row(20, 6, 80).find(" has "), std::string::npos);
  std::set<std::string> all(first.begin(), first.end());
  all.insert(second.begin(), second.end());
  // Each page is sorted by itself, and which names fall on page 1 depends on the order the
  // directory gives them. So no name is expected on a given page: the two pages together must hold
  // 60 + 15 different names.
  EXPECT_EQ(all.size(), 75u);
  EXPECT_EQ(*all.begin(), "F001.DAT");
  EXPECT_EQ(*all.rbegin(), "F075.DAT");
  // Three scrolls take row 23 to row 20. The row is read from column 6 and names start at column
  // 7, hence the offset of 1.
  EXPECT_EQ(Row(20, 6, 75).substr(1, 8), first[5]);  // page 1's second name row moved to the top
}

// The mask is matched against the whole name, since ".for" lies behind the part of the long name
// that is shown. That name appears as its first 11 characters and a mark, 12 in all. Upper case
// sorts first, so "A.FOR" leads.
TEST_F(Listing, MaskSelectsCaseInsensitivelyAndLongNamesAreMarked) {
  MakeFile("A.FOR");
  MakeFile("b.for");
  MakeFile("C.STR");
  MakeFile("a_very_long_name.for");
  Type("*.For");
  ASSERT_TRUE(List());
  EXPECT_EQ(NamesOn(22), (std::vector<std::string>{"A.FOR", "a_very_long\xAF", "b.for"}));
}

// Cut to 12 characters the mask has no star left and fits just the 12-letter name; uncut it would
// select both files.
TEST_F(Listing, MaskLongerThanTwelveCharactersIsCut) {
  MakeFile("abcdefghijkl");
  MakeFile("abcdefghijklm");
  Type("ABCDEFGHIJKL*");  // 13 characters: the * is cut off
  ASSERT_TRUE(List());
  EXPECT_EQ(NamesOn(22), (std::vector<std::string>{"abcdefghijkl"}));
}

// No Enter is queued, so the input is still open when Run returns and its echo can be read. Two
// backspaces turn "*.fxx" into "*.f", and "OR" makes it "*.fOR", shown in the case it was typed
// in.
TEST_F(Listing, MaskInputEchoesAndEdits) {
  Type("*.fxx");
  Keys({key::kBackSpace, key::kBackSpace});
  Type("OR");
  EXPECT_FALSE(Run([] { builder::ListDirectory(18); }));
  const std::size_t at = Row(2).find("files ");
  ASSERT_NE(at, std::string::npos);
  // Skips the six characters of "files ". The blank compared after the mask shows that the erased
  // characters left nothing behind.
  EXPECT_EQ(Row(2).substr(at + 6, 6), "*.fOR ");
  EXPECT_EQ(machine.CursorAppearance(), pc::CursorLook::Block);
  // Typing stops before the explanation box's right border.
  Fresh();
  ui::DrawExplanationBox();
  Type("12345678901234567");
  EXPECT_FALSE(Run([] { builder::ListDirectory(18); }));
  // Column 80 holds the border of the explanation box; 17 typed characters must leave it whole.
  EXPECT_EQ(TextRow(2, 80, 80), "│");
  EXPECT_EQ(host.bells(), 4);
}

// The message takes the first name row, in a box of the size used for no files. The listing still
// comes to its end without asking for a key.
TEST_F(Listing, UnreadableDirectoryIsReported) {
  MakeFiles(3);
  services.dirs.faults.failSearch = true;
  ASSERT_TRUE(List());
  EXPECT_EQ(Row(22, 7, 33), "Can Not Read This Directory");
  EXPECT_EQ(host.bells(), 1);
  EXPECT_EQ(TextRow(23, 5, 5), "└");
}

struct Directories : BuilderInTempDir {
  void SetUp() override {
    BuilderInTempDir::SetUp();
    // Fills currentDirectory as well as drawing the box. A test that moves to another directory by
    // itself has to call this again before it changes directory.
    builder::ShowIOStatus();
  }
  std::string Cwd() const { return fs::current_path().string(); }
  // Three groups in the order they are queued: keys that prepare the entry, the text, and the keys
  // that finish it and answer questions. In these tests kGreyMinus empties the entry, and
  // kShiftRight goes to its end so that text is appended.
  bool Change(std::initializer_list<std::uint16_t> keys, std::string_view typed = {},
              std::initializer_list<std::uint16_t> after = {}) {
    host.Keys(keys);
    Type(typed);
    host.Keys(after);
    return Run([] { builder::ChangeDirectory(18); });
  }
};

TEST_F(Directories, StatusBoxShowsTheCurrentDirectory) {
  EXPECT_EQ(State().currentDirectory.view(), dir.string());
  EXPECT_EQ(Row(7, 2, 18), "Default Drive  > ");
  // Both columns are included: a path of n characters takes columns 19 to 18 + n.
  EXPECT_EQ(Row(7, 19, 18 + static_cast<int>(dir.string().size())), dir.string());
  EXPECT_EQ(Row(9, 19, 25), "NEW.FOR");
  EXPECT_EQ(Row(11, 19, 25), "NEW.STR");
  EXPECT_EQ(Row(5, 30, 49), " Current I/O Status ");
  EXPECT_EQ(Attr(30, 5), 0x71);
  EXPECT_EQ(TextRow(13, 80, 80), "┘");
}

// The 'x' changes the entry, and Ctrl-X has to throw that change away before the entry is used.
TEST_F(Directories, CtrlXChangesToTheSameDirectory) {
  ASSERT_TRUE(Change({key::CharWord('x'), key::kCtrlX}));
  EXPECT_EQ(Cwd(), dir.string());
  EXPECT_EQ(host.bells(), 0);
  // The field is 61 columns wide, 19 to 79. Comparing the blanks behind the path shows that no
  // typed character was left there.
  EXPECT_EQ(Row(7, 19, 79), dir.string() + std::string(61 - dir.string().size(), ' '));
  // The edit line and its key help are drawn in these rows and must be gone afterwards.
  for (int r = 18; r <= 43; ++r) EXPECT_EQ(Row(r), std::string(80, ' ')) << "row " << r;
}

TEST_F(Directories, EditKeysShowWhileEditing) {
  EXPECT_FALSE(Change({}));
  EXPECT_EQ(Row(20, 32, 47), " Edit Line Keys ");
  EXPECT_NE(Row(2).find(" Edit using Edit Keys  Hit <RETURN> or <HOME> when Done or <CTRL-X> to Abort"),
            std::string::npos);
  EXPECT_EQ(AbsCursor(), std::make_pair(19, 7));
}

// With the entry emptied first, "C:" is all that it holds. It raises no question, and the status
// line shows the full path again, not what was typed.
TEST_F(Directories, DriveLetterAloneChangesNothingHere) {
  ASSERT_TRUE(Change({key::kGreyMinus}, "C:", {key::kEnter}));
  EXPECT_EQ(Cwd(), dir.string());
  EXPECT_EQ(host.bells(), 0);
  EXPECT_EQ(State().currentDirectory.view(), dir.string());
  EXPECT_EQ(Row(7, 19, 18 + static_cast<int>(dir.string().size())), dir.string());
}

// The text is added to the path already in the entry, so the directory is asked for by its full
// path. The 4 in the last check is the length of "/sub".
TEST_F(Directories, ChangesIntoAnExistingDirectory) {
  fs::create_directory(dir / "sub");
  ASSERT_TRUE(Change({key::kShiftRight}, "/sub", {key::kEnter}));
  EXPECT_EQ(Cwd(), (dir / "sub").string());
  EXPECT_EQ(State().currentDirectory.view(), (dir / "sub").string());
  EXPECT_EQ(Row(7, 19, 18 + static_cast<int>(dir.string().size()) + 4), (dir / "sub").string());
}

// The one bell belongs to the question, and the 'n' answers it.
TEST_F(Directories, MissingDirectoryDeclinedStaysWhereItWas) {
  ASSERT_TRUE(Change({key::kGreyMinus}, "nosuch", {key::kEnter, key::CharWord('n')}));
  EXPECT_EQ(host.bells(), 1);
  EXPECT_EQ(Cwd(), dir.string());
  EXPECT_FALSE(fs::exists(dir / "nosuch"));
  EXPECT_NE(Row(2).find(" That Directory does not Exist... Should I Create It? (Y or <N>) "), std::string::npos);
  EXPECT_EQ(State().currentDirectory.view(), dir.string());
}

TEST_F(Directories, MissingDirectoryCreatedBecomesCurrent) {
  ASSERT_TRUE(Change({key::kGreyMinus}, "made", {key::kEnter, key::CharWord('y')}));
  EXPECT_TRUE(fs::is_directory(dir / "made"));
  EXPECT_EQ(Cwd(), (dir / "made").string());
  EXPECT_EQ(State().currentDirectory.view(), (dir / "made").string());
}

// A plain file can't hold a directory, so creation fails after the yes. That is the second bell,
// and its message takes the last Enter.
TEST_F(Directories, DirectoryThatCannotBeCreated) {
  MakeFile("plainfile");
  ASSERT_TRUE(Change({key::kGreyMinus}, "plainfile/sub", {key::kEnter, key::CharWord('Y'), key::kEnter}));
  EXPECT_EQ(host.bells(), 2);
  EXPECT_NE(Row(2).find(" I Can't create it. Invalid Drive or Syntax. Hit any key to Continue... "), std::string::npos);
  EXPECT_EQ(Cwd(), dir.string());
  // A path on a drive: no drive exists, so nothing is made.
  ASSERT_TRUE(Change({key::kGreyMinus}, "D:\\WORK", {key::kEnter, key::CharWord('y'), key::kEnter}));
  EXPECT_EQ(Cwd(), dir.string());
  // The one entry is "plainfile": the backslash path wasn't taken as the name of a directory to
  // make here.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The order matters: the path is recorded while the directory still exists, and then it's removed
// with the process standing in it. After the declined question there is no way back, which gives a
// second bell and a message that needs the last Enter.
TEST_F(Directories, PreviousDirectoryGoneStaysWithAMessage) {
  fs::create_directory(dir / "gone");
  fs::current_path(dir / "gone");
  builder::ShowIOStatus();
  fs::remove(dir / "gone");
  ASSERT_TRUE(Change({key::kGreyMinus}, "nosuch", {key::kEnter, key::CharWord('n'), key::kEnter}));
  EXPECT_EQ(host.bells(), 2);
  EXPECT_NE(Row(2).find("The Previous Directory is Gone"), std::string::npos);
  // The last path known stays on show.
  EXPECT_EQ(State().currentDirectory.view(), (dir / "gone").string());
}

TEST_F(Directories, LongPathIsShownByItsEnd) {
  fs::path deep = dir;
  while (deep.string().size() <= 70) deep /= "directory";
  fs::create_directories(deep);
  fs::current_path(deep);
  builder::ShowIOStatus();
  // The field takes 60 characters: a mark and the last 59 of the path.
  const std::string shown = State().currentDirectory.str();
  ASSERT_EQ(shown.size(), 60u);
  EXPECT_EQ(shown[0], '\xAE');
  EXPECT_EQ(shown.substr(1), deep.string().substr(deep.string().size() - 59));
  // Left as shown, the entry still means the current directory.
  ASSERT_TRUE(Change({key::kCtrlX}));
  EXPECT_EQ(Cwd(), deep.string());
  ASSERT_TRUE(Change({key::kEnter}));
  EXPECT_EQ(Cwd(), deep.string());
  EXPECT_EQ(host.bells(), 0);
}

struct DiskMenu : BuilderInTempDir {
  // Runs the Create menu with the keys; the page-0 screen afterwards.
  void Create(std::initializer_list<std::uint16_t> keys, std::string_view typed = {},
              std::initializer_list<std::uint16_t> after = {}) {
    host.Keys(keys);
    Type(typed);
    host.Keys(after);
    // The result is dropped, since these tests look at the screen, files and state whether or not
    // a menu is still waiting.
    Run([] { builder::DefineProgramStructure(); });
  }
};

// Three runs: one records the Create menu with <D>isk highlighted, one looks at the Disk menu
// while it is open, and one goes through a listing and an abandoned drive change before leaving by
// Home. The screen must then match the record.
TEST_F(DiskMenu, LeavingShowsTheCreateScreenAsItWas) {
  DefineModules({"MAIN1", "SUB1"});
  Create({key::kRight, key::kRight, key::kRight});  // highlight <D>isk
  const std::string before = Rows(1, 43, 0);
  const auto attrsBefore = [&] {
    std::string a;
    for (int r = 1; r <= 43; ++r) a += host::RowAttrs(machine, 0, r) + "\n";
    return a;
  }();
  Fresh();
  Create({key::CharWord('d')});
  // The Disk menu is on page 1, hence the page argument in the checks that follow; the Create
  // screen is on page 0.
  EXPECT_EQ(machine.ActivePage(), 1);
  EXPECT_EQ(Row(14, 2, 64, 1), " <N>ame    <R>ead    <W>rite    <D>rive    <G>et Dir    <Q>uit ");
  EXPECT_NE(Row(2, 1, 80, 1).find("Name Structure Definition File for Disk Access"), std::string::npos);
  EXPECT_NE(Row(5, 1, 80, 1).find(" Current I/O Status "), std::string::npos);

  Fresh();
  Create({key::kRight, key::kRight, key::kRight, key::kEnter, key::CharWord('g'), key::kEnter, key::CharWord('d'),
          key::kCtrlX, key::kHome});
  EXPECT_EQ(machine.ActivePage(), 0);
  EXPECT_EQ(Rows(1, 43, 0), before);
  // Colours are compared too, because a highlight on the wrong item would leave the text the same.
  std::string attrsAfter;
  for (int r = 1; r <= 43; ++r) attrsAfter += host::RowAttrs(machine, 0, r) + "\n";
  EXPECT_EQ(attrsAfter, attrsBefore);
}

TEST_F(DiskMenu, NameWriteAndReadBack) {
  DefineModules({"ONE", "TWO"});
  Create({key::CharWord('d'), key::CharWord('n'), key::kGreyMinus}, "PLAN.STR",
         {key::kEnter, key::CharWord('w'), key::CharWord('q')});
  EXPECT_EQ(State().structureFileName.view(), "PLAN.STR");
  ASSERT_TRUE(fs::exists(dir / "PLAN.STR"));
  // Two modules at 5436 bytes each, 10872 in all.
  EXPECT_EQ(fs::file_size(dir / "PLAN.STR"), 2u * 5436u);
  EXPECT_EQ(Row(11, 19, 26, 1), "PLAN.STR");

  // Replaces the model in memory, so that "TWO" can come back from nowhere but the file.
  DefineModules({"OTHER"});
  Fresh();
  Create({key::CharWord('d'), key::CharWord('r'), key::CharWord('q')});
  EXPECT_EQ(State().modules.Entry(2).name.view(), "TWO   ");
  EXPECT_EQ(Row(10, 2, 7), "TWO   ");  // the list was drawn again after the menu
}

TEST_F(DiskMenu, NameEditWithCtrlXKeepsTheName) {
  Create({key::CharWord('d'), key::CharWord('n'), key::kGreyMinus}, "X", {key::kCtrlX});
  EXPECT_EQ(State().structureFileName.view(), "NEW.STR");
  // Nine columns are read for a name of seven characters: the two blanks show that nothing of the
  // edit is left behind it.
  EXPECT_EQ(Row(11, 19, 27, 1), "NEW.STR  ");
  for (int r = 18; r <= 43; ++r) EXPECT_EQ(Row(r, 1, 80, 1), std::string(80, ' ')) << "row " << r;
}

// Bad input: each gets its message box, and the Disk menu goes on (its bar
// runs again: the summary is back on the explanation line).
TEST_F(DiskMenu, BadFilesGetAMessageAndTheMenuGoesOn) {
  const std::uint16_t d = key::CharWord('d'), r = key::CharWord('r'), w = key::CharWord('w'), y = key::CharWord('y');
  const struct {
    const char* what;
    std::string name;
    std::vector<std::uint16_t> keys;  // up to the message
    const char* message;
    // Describes the case in a failure's output, with the names of its keys.
    std::string Input() const { return testing_support::CaseFields(what, name, testing_support::KeyNames(keys)); }
  } cases[] = {
      {"a file in a missing directory, written", "nodir/X.STR", {d, w}, "nodir/X.STR"},
      {"a file in a missing directory, read", "nodir/X.STR", {d, r}, "Can Not Find nodir/X.STR"},
      {"a read-only file", "RO.STR", {d, w, y}, "RO.STR"},
      {"random bytes", "RANDOM.STR", {d, r}, "Disk Error in Reading RANDOM.STR"},
      {"a directory", "ADIR", {d, r}, "ADIR"},
  };
  MakeFile("RO.STR", "old");
  fs::permissions(dir / "RO.STR", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::string random(1000, '\0');
  // The bytes come from a formula, so every run reads the same file: 13, then 7932 % 251 = 151,
  // and so on.
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
  MakeFile("RANDOM.STR", random);
  fs::create_directory(dir / "ADIR");
  testing_support::ForEachCase(cases, [&](const auto& c) {
    builder::ResetBuilderState();
    State().structureFileName = c.name;
    // Bells add up over the cases, so each case compares with the count at its own start.
    const int bells = host.bells();
    Fresh();
    // The keys end where the message appears, so this run stops with the box still open. For
    // RO.STR they include a 'y', because writing to a file that exists asks first.
    host.Keys(c.keys);
    Run([] { builder::DefineProgramStructure(); });
    const std::string box = Rows(20, 27, 1);
    EXPECT_NE(box.find(c.message), std::string::npos) << box;
    EXPECT_EQ(Attr(40, 23), 0x4F);
    EXPECT_GT(host.bells(), bells);
    // A key closes the box and the menu's bar runs again.
    Fresh();
    host.Keys(c.keys);
    Keys({key::kEnter});
    Run([] { builder::DefineProgramStructure(); });
    EXPECT_EQ(machine.ActivePage(), 1);
    EXPECT_NE(Row(2, 1, 80, 1).find("Structure Definition File"), std::string::npos);
    EXPECT_EQ(Rows(20, 27, 1).find(c.message), std::string::npos);
  });
  // None of the failed operations may leave a trace on the disk: the old content, the directory
  // and the missing path are as they were.
  EXPECT_EQ(ReadFile(dir / "RO.STR"), "old");
  EXPECT_TRUE(fs::is_directory(dir / "ADIR"));
  EXPECT_FALSE(fs::exists(dir / "nodir"));
}

}  // namespace
