// A bound 43-row builder screen, a scratch directory for the two files and a
// way to read the disk message that an operation stops in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "builder/model.h"
#include "builder/record_format.h"
#include "tests/builder/builder_support.h"
#include "tests/support/faulty_services.h"
#include "tests/support/fixture.h"
#include "tests/support/scratch_dir.h"

namespace testing_support {

inline std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Works in the scratch directory, so that file names are as short as a
// user's and the messages show them whole; the file services fail when a
// test says.
struct DiskFixture : ScreenFixture {
  InScratchDir dir;
  FaultyServices services;
  std::string screenBefore;

  void SetUp() override {
    ASSERT_TRUE(dir.Entered());
    Bind();
    ui::InitScreen(ui::Profile::Builder);
    ui::SelectDenseRows();
    ui::SetColors(15, 1);
    ui::ClearWindow();
    for (int r = 1; r <= 43; ++r) {
      ui::MoveCursor(1, r);
      ui::Write(std::string(80, static_cast<char>('A' + r % 26)));
    }
    screenBefore = host::PageText(machine, 0, 1, 43);
    builder::ResetBuilderState();
    UseFiles("NEW.STR", "NEW.FOR");
  }
  void TearDown() override { builder::SetMemoryBudget(static_cast<std::size_t>(-1)); }

  builder::BuilderState& state() { return builder::State(); }
  std::string structureName() const { return builder::State().structureFileName.str(); }
  std::string programName() const { return builder::State().programFileName.str(); }
  std::string structurePath() const { return dir.File(structureName()); }
  std::string programPath() const { return dir.File(programName()); }
  void UseFiles(const std::string& structure, const std::string& program) {
    builder::State().structureFileName = structure;
    builder::State().programFileName = program;
  }
  void Key(char c) { host.Keys({pc::key::CharWord(static_cast<unsigned char>(c))}); }

  // Runs an operation that must wait in a disk message once the queued keys
  // are used up, and returns the message's lines.
  std::vector<std::string> MessageOf(const std::function<void()>& operation) {
    std::vector<std::string> lines;
    try {
      operation();
      ADD_FAILURE() << "no message was shown";
      return lines;
    } catch (const host::Interrupted&) {
    }
    for (int r = 21; r <= 26; ++r) {
      const std::string text = Trim(Row(r, 21, 59));
      if (!text.empty()) lines.push_back(text);
    }
    return lines;
  }

  // Every record of the table, in its disk form: what "the model" holds.
  std::vector<std::uint8_t> Model() {
    const auto& t = builder::State().modules;
    std::vector<std::uint8_t> bytes = builder::EncodeStructure(t, t.capacity);
    for (int i = 1; i <= builder::MaxModules; ++i) {
      const auto n = t.Entry(i).name.view();
      bytes.insert(bytes.end(), n.begin(), n.end());
      bytes.push_back(static_cast<std::uint8_t>(t.Entry(i).moduleType));
    }
    return bytes;
  }
};

}  // namespace testing_support
