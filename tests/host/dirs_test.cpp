// The directory services over POSIX: DOS masks, listed names, and paths
// longer than the system's limit.
#include "host/dirs.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/deep_tree.h"
#include "tests/support/scratch_dir.h"

namespace {

// Each row goes through MatchesMask and must give the listed answer. A final ".*" also matches a
// name without any dot, so "README" fits "*.*" and "NEW" fits "NEW.*", but a literal extension
// needs its dot: "NEWFOR" does not fit "*.FOR". A "?" takes exactly one character, so "A.F" fails
// "A?.F".
TEST(DosMask, WildcardsMatchCaseInsensitively) {
  const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"NEW.FOR", "*.FOR", true},  {"new.for", "*.FOR", true},   {"NEW.FOR", "*.for", true},
      {"NEW.STR", "*.FOR", false}, {"NEWFOR", "*.FOR", false},   {"README", "*.*", true},
      {"a.b.c", "*.*", true},      {"NEW", "NEW.*", true},       {"NEW.X", "NEW.*", true},
      {"NEWER", "NEW.*", false},   {"A1.F", "A?.F", true},       {"A.F", "A?.F", false},
      {"abc", "*", true},          {"abc", "a*c", true},         {"abcd", "a*c", false},
      {"axxbxxc", "a*b*c", true},  {"NEW.FOR", "NEW.FOR", true}, {"NEW.FORX", "NEW.FOR", false},
  };
  for (const auto& c : cases) EXPECT_EQ(host::MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

// Twelve characters is the longest name kept whole. The thirteen of "thirteen_char" become its
// first eleven and the byte 0xAF, which makes twelve again.
TEST(DosMask, LongNamesAreCutWithAMark) {
  EXPECT_EQ(host::ListedName("TWELVE_CHARS"), "TWELVE_CHARS");
  EXPECT_EQ(host::ListedName("thirteen_char"), "thirteen_ch\xAF");
  EXPECT_EQ(host::ListedName(""), "");
}

// Member order matters: deep is built from dir.path(), so dir must come before it. Destruction
// runs backwards, so back goes last, after the scratch directory.
struct LongPaths : ::testing::Test {
  testing_support::WorkingDirectoryGuard back;
  testing_support::ScratchDir dir;
  host::PosixDirectoryService dirs;
  std::string deep = testing_support::MakeDeepTree(dir.path(), PATH_MAX + 500);
  // A failed lookup becomes text that no real path equals, so it shows as a plain mismatch.
  std::string Cwd() { return dirs.CurrentDirectory().value_or("<none>"); }
};

TEST_F(LongPaths, ADirectoryBeyondThePathLimitIsEnteredAndLeft) {
  ASSERT_FALSE(deep.empty());
  ASSERT_TRUE(dirs.ChangeDirectory(deep));
  EXPECT_EQ(Cwd(), deep);
  // Its own path again changes nothing.
  ASSERT_TRUE(dirs.ChangeDirectory(deep));
  EXPECT_EQ(Cwd(), deep);
  ASSERT_TRUE(dirs.ChangeDirectory(dir.path()));
  EXPECT_EQ(Cwd(), dir.path());
  ASSERT_TRUE(dirs.ChangeDirectory(deep));
  EXPECT_EQ(Cwd(), deep);
  // Relative steps from there.
  ASSERT_TRUE(dirs.ChangeDirectory(".."));
  // Cutting at the last slash gives the expected parent.
  EXPECT_EQ(Cwd(), deep.substr(0, deep.rfind('/')));
  // The deepest directory's name is 200 times 'd', so this one relative step leads back to deep.
  ASSERT_TRUE(dirs.ChangeDirectory(std::string(200, 'd')));
  EXPECT_EQ(Cwd(), deep);
}

TEST_F(LongPaths, DirectoriesAreMadeThereAndAFailedChangeStaysWhereItWas) {
  ASSERT_FALSE(deep.empty());
  ASSERT_TRUE(dirs.ChangeDirectory(dir.path()));
  EXPECT_TRUE(dirs.CreateDirectory(deep + "/made/"));
  EXPECT_FALSE(dirs.CreateDirectory(deep + "/made"));  // exists
  EXPECT_FALSE(dirs.CreateDirectory(deep + "/no/such"));
  ASSERT_TRUE(dirs.ChangeDirectory(deep + "/made"));
  EXPECT_EQ(Cwd(), deep + "/made");
  // A change that fails at its last step leaves the directory as it was.
  EXPECT_FALSE(dirs.ChangeDirectory(deep + "/missing"));
  // The first steps of this path exist, so the change has to fail part way and still not move.
  EXPECT_FALSE(dirs.ChangeDirectory(deep + "/made/../missing/more"));
  EXPECT_EQ(Cwd(), deep + "/made");
  // So does one into a file.
  ASSERT_EQ(::close(::open("file", O_CREAT | O_WRONLY, 0644)), 0);
  // The file was opened by a relative name while the current directory was deep/made, so this is
  // its full path.
  EXPECT_FALSE(dirs.ChangeDirectory(deep + "/made/file"));
  EXPECT_EQ(Cwd(), deep + "/made");
}

TEST_F(LongPaths, ShortPathsAndWhatNeverChanges) {
  ASSERT_TRUE(dirs.ChangeDirectory(dir.path()));
  EXPECT_TRUE(dirs.CreateDirectory("sub"));
  EXPECT_TRUE(dirs.ChangeDirectory("sub"));
  EXPECT_EQ(Cwd(), dir.File("sub"));
  EXPECT_TRUE(dirs.ChangeDirectory("/"));
  EXPECT_EQ(Cwd(), "/");
  // Doubled and trailing slashes must not show up in the reported path.
  EXPECT_TRUE(dirs.ChangeDirectory(dir.path() + "//sub/"));
  EXPECT_EQ(Cwd(), dir.File("sub"));
  EXPECT_FALSE(dirs.ChangeDirectory(""));
  EXPECT_FALSE(dirs.ChangeDirectory("C:\\"));
  EXPECT_FALSE(dirs.CreateDirectory("C:\\NEW"));
  EXPECT_FALSE(dirs.CreateDirectory("/"));
  EXPECT_FALSE(dirs.CreateDirectory(""));
  // None of the refused calls above may have moved the current directory.
  EXPECT_EQ(Cwd(), dir.File("sub"));
}

}  // namespace
