// The Disk menu in directories whose path is longer than the fields that
// show it: the <D>rive command beyond the system's path limit, and the
// listing's header line.
#include <gtest/gtest.h>
#include <limits.h>

#include <string>

#include "builder/disk_menu.h"
#include "tests/builder/menu_fixture.h"
#include "tests/support/deep_tree.h"

namespace {

using testing_support::BuilderInTempDir;
namespace key = pc::key;
using builder::State;

struct LongDirectory : BuilderInTempDir {
  std::string deep;
  void SetUp() override {
    BuilderInTempDir::SetUp();
    deep = testing_support::MakeDeepTree(dir.string(), PATH_MAX + 100);
    ASSERT_FALSE(deep.empty());
    ASSERT_TRUE(testing_support::EnterDeepTree(dir.string(), deep));
    builder::ShowIOStatus();
  }
  std::string Cwd() { return host::Dirs().CurrentDirectory().value_or("<none>"); }
  bool Change(std::initializer_list<std::uint16_t> keys, std::string_view typed = {},
              std::initializer_list<std::uint16_t> after = {}) {
    host.Keys(keys);
    Type(typed);
    host.Keys(after);
    return Run([] { builder::ChangeDirectory(18); });
  }
  bool MessageShown() const {
    return Row(2).find("does not Exist") != std::string::npos || Row(2).find("Gone") != std::string::npos;
  }
};

TEST_F(LongDirectory, AnUnchangedEntryChangesNothing) {
  EXPECT_EQ(State().currentDirectory.str(), "\xAE" + deep.substr(deep.size() - 59));
  ASSERT_TRUE(Change({key::kEnter}));
  EXPECT_FALSE(MessageShown()) << Row(2);
  EXPECT_EQ(host.bells(), 0);
  EXPECT_EQ(Cwd(), deep);
  ASSERT_TRUE(Change({key::CharWord('x'), key::kCtrlX}));
  EXPECT_FALSE(MessageShown()) << Row(2);
  EXPECT_EQ(host.bells(), 0);
  EXPECT_EQ(Cwd(), deep);
  EXPECT_EQ(Row(7, 19, 78), State().currentDirectory.str());
}

TEST_F(LongDirectory, AFailedChangeGoesBackThere) {
  ASSERT_TRUE(Change({key::kGreyMinus}, "nosuch", {key::kEnter, key::CharWord('n')}));
  EXPECT_EQ(host.bells(), 1);  // the question only
  EXPECT_EQ(Row(2).find("Gone"), std::string::npos) << Row(2);
  EXPECT_EQ(Cwd(), deep);
}

TEST_F(LongDirectory, RelativeStepsAndBack) {
  ASSERT_TRUE(Change({key::kGreyMinus}, "..", {key::kEnter}));
  EXPECT_EQ(host.bells(), 0);
  EXPECT_EQ(Cwd(), deep.substr(0, deep.rfind('/')));
  ASSERT_TRUE(Change({key::kGreyMinus}, std::string(60, 'd'), {key::kEnter, key::CharWord('n')}));
  EXPECT_EQ(host.bells(), 1);  // no such directory there: back again
  EXPECT_EQ(Cwd(), deep.substr(0, deep.rfind('/')));
}

// The listing of the Disk menu: its window is the inside of a box over
// columns 5..76 from row 19; the header is on row 20 from column 7.
struct ListingHeader : BuilderInTempDir {
  std::string List() {
    host.Keys({key::kEnter});
    if (!Run([] { builder::ListDirectory(18); })) return "<no end>";
    return Row(20, 7, 75);
  }
};

TEST_F(ListingHeader, TheFreeSpaceAlwaysShowsWhole) {
  const std::string space = " has 81858468K bytes of Free Space";
  services.dirs.faults.freeBytes = 81858468ull * 1024 + 1023;
  std::string path = dir.string();
  // Up to 69 characters fit from column 7 to 75, the window's last.
  while (path.size() + space.size() < 66) path += "/d";
  path += "/" + std::string(69 - path.size() - space.size() - 1, 'e');
  std::filesystem::create_directories(path);
  std::filesystem::current_path(path);
  builder::ShowIOStatus();
  EXPECT_EQ(List(), path + space);
  // One more character and the directory gives way from its start.
  path += "e";
  std::filesystem::create_directories(path);
  std::filesystem::current_path(path);
  builder::ShowIOStatus();
  const std::string shown = List();
  EXPECT_EQ(shown, "\xAE" + path.substr(path.size() - (69 - space.size() - 1)) + space);
  EXPECT_EQ(shown.size(), 69u);
  // A directory longer than the status box's field, and the largest figure.
  services.dirs.faults.freeBytes = UINT64_MAX;
  while (path.size() < 100) path += "/long";
  std::filesystem::create_directories(path);
  std::filesystem::current_path(path);
  builder::ShowIOStatus();
  const std::string most = " has 18014398509481983K bytes of Free Space";
  EXPECT_EQ(List(), "\xAE" + path.substr(path.size() - (69 - most.size() - 1)) + most);
}

}  // namespace
