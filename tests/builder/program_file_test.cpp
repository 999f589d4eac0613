#include "builder/program_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk_support.h"

using namespace builder;
using builder_test::DiskFixture;
using builder_test::Golden;
using builder_test::PutModule;
using builder_test::ReadFile;
using builder_test::WriteFile;
using Lines = std::vector<std::string>;

namespace {

struct ProgramFile : DiskFixture {
  void SetUp() override {
    DiskFixture::SetUp();
    builder_test::LayOutDemo(state());
    UseFiles("NEW.STR", "NEW.FOR");
  }
};

TEST_F(ProgramFile, WritesTheWorkedExample) {
  WriteProgramFile();  // no file yet: no question
  EXPECT_EQ(ReadFile(programPath()), Golden("demo_addv.for"));
  EXPECT_EQ(dir.Names(), (Lines{"NEW.FOR"}));
  EXPECT_EQ(host::PageText(machine, 0, 1, 43), screenBefore);
}

TEST_F(ProgramFile, OverwriteQuestion) {
  WriteFile(programPath(), "old");
  EXPECT_EQ(MessageOf(WriteProgramFile), (Lines{"NEW.FOR Already Exists", "Shall I Overwrite? (<Y> or N)"}));
  WriteFile(programPath(), "old");
  Key('n');
  WriteProgramFile();
  EXPECT_EQ(ReadFile(programPath()), "old");
  host.Keys({pc::key::kEnter});
  WriteProgramFile();
  EXPECT_EQ(ReadFile(programPath()), Golden("demo_addv.for"));
  EXPECT_EQ(host.KeysLeft(), 0u);
}

TEST_F(ProgramFile, AFullDiskKeepsTheOldFileAndTheModel) {
  CompactModuleTable();
  const auto model = Model();
  WriteFile(programPath(), "old");
  host::PosixFileService::Faults faults;
  faults.diskSpace = 1000;
  host::PosixFiles().SetFaults(faults);
  Key('y');
  EXPECT_EQ(MessageOf(WriteProgramFile),
            (Lines{"Disk Error in Writing NEW.FOR", "Most Likely a Full Disk...  Hit Any"}));
  EXPECT_EQ(ReadFile(programPath()), "old");
  EXPECT_EQ(dir.Names(), (Lines{"NEW.FOR"}));
  EXPECT_EQ(Model(), model);
}

TEST_F(ProgramFile, AFileThatCannotBeCreated) {
  UseFiles("NEW.STR", "nowhere/NEW.FOR");
  EXPECT_EQ(MessageOf(WriteProgramFile), (Lines{"Can Not Create nowhere/NEW.FOR", "Hit Any Key to Continue"}));
  // A read-only file is not replaced either.
  UseFiles("NEW.STR", "RO.FOR");
  WriteFile(programPath(), "keep");
  ASSERT_EQ(::chmod(programPath().c_str(), 0444), 0);
  host.Keys({pc::key::CharWord('y')});
  EXPECT_EQ(MessageOf(WriteProgramFile).at(0), "Can Not Create RO.FOR");
  EXPECT_EQ(ReadFile(programPath()), "keep");
}

TEST_F(ProgramFile, NoModulesGiveAnEmptyFile) {
  ClearAllModules();
  WriteProgramFile();
  EXPECT_TRUE(host::PosixFiles().Exists(programPath()));
  EXPECT_EQ(ReadFile(programPath()), "");
}

}  // namespace
