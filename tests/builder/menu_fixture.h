// The builder's 43-row white-on-blue screen with a fresh builder state and
// file services that fail when a test says, for tests of its menus and
// editors; optionally a temporary working directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "builder/model.h"
#include "tests/support/faulty_services.h"
#include "tests/support/fixture.h"
#include "tests/support/scratch_dir.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace testing_support {

struct BuilderScreen : BuilderProfileScreen {
  FaultyServices services;

  void SetUp() override {
    BuilderProfileScreen::SetUp();
    builder::SetMemoryBudget(std::numeric_limits<std::size_t>::max());
    builder::ResetBuilderState();
  }
  void TearDown() override { builder::SetMemoryBudget(std::numeric_limits<std::size_t>::max()); }

  // A clean page 0 in the normal colours and the full window, as after an
  // interrupted run that left a pop-up's window and colours behind.
  void Fresh() {
    ui::SelectTextPage(0);
    ui::SetFullWindow();
    ui::SetColors(15, 1);
    ui::ClearWindow();
  }

  // Rows first..last of a page as text.
  std::string Rows(int first, int last, int page = 0, int left = 1, int right = 80) const {
    return host::PageText(machine, page, first, last, left, right);
  }

  // Names the modules of positions 1.. (entry and record alike).
  void DefineModules(const std::vector<std::string>& names) {
    builder::ModuleTable& table = builder::State().modules;
    builder::ClearAllModules(table);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int position = static_cast<int>(i) + 1;
      table.Entry(position).name = names[i];
      table.Record(position).name = names[i];
      table.Record(position).title = "Title of " + names[i];
    }
    builder::CompactModuleTable();
  }
};

// A builder screen working in a fresh temporary directory, which is
// removed afterwards; the previous working directory comes back.
struct BuilderInTempDir : BuilderScreen {
  InScratchDir scratch;
  std::filesystem::path dir = scratch.path();

  void SetUp() override {
    BuilderScreen::SetUp();
    ASSERT_TRUE(scratch.Entered());
  }

  void MakeFile(const std::string& name, const std::string& content = "x") const {
    std::ofstream(dir / name, std::ios::binary) << content;
  }
  std::string ReadFile(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

}  // namespace testing_support
