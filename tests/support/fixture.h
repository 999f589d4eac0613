// A machine and a headless host bound to the text interface, for tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/headless.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "tests/support/text_rows.h"
#include "ui/screen.h"

namespace testing_support {

struct ScreenFixture : ::testing::Test {
  pc::Machine machine{pc::Adapter::Ega};
  host::HeadlessHost host;
  void Bind() { ui::Bind(machine, host); }
  std::string Row(int row, int left = 1, int right = 80, int page = -1) const {
    return host::RowText(machine, page < 0 ? machine.ActivePage() : page, row, left, right);
  }
  // The same cells as the UTF-8 text of their glyphs: box rows read as boxes.
  std::string TextRow(int row, int left = 1, int right = 80, int page = -1) const {
    return Utf8(Row(row, left, right, page));
  }
  std::string Attrs(int row, int left = 1, int right = 80) const {
    return host::RowAttrs(machine, machine.ActivePage(), row, left, right);
  }
  std::uint8_t Attr(int column, int row) const { return machine.AttrAt(machine.ActivePage(), row - 1, column - 1); }
  char Char(int column, int row) const {
    return static_cast<char>(machine.CharAt(machine.ActivePage(), row - 1, column - 1));
  }
  // Cursor as absolute 1-based (column, row) of the active page.
  std::pair<int, int> AbsCursor() const {
    auto p = machine.GetCursorPos(machine.ActivePage());
    return {p.column + 1, p.row + 1};
  }
};

// The builder profile's 43-row white-on-blue screen, for tests of the shared
// editors as the builder uses them.
struct BuilderProfileScreen : ScreenFixture {
  void SetUp() override {
    Bind();
    ui::InitScreen(ui::Profile::Builder);
    ui::NormalCursor();
    ui::HideCursor();
    ui::SelectDenseRows();
    ui::SetColors(15, 1);
    ui::SetFullWindow();
    ui::ClearWindow();
  }

  // Runs the operation until it returns or the key script runs out; true
  // when it returned by itself.
  template <class F>
  bool Run(F&& operation) {
    try {
      operation();
    } catch (const host::Interrupted&) {
      return false;
    }
    return true;
  }

  void Keys(std::initializer_list<std::uint16_t> words) { host.Keys(words); }
  void Type(std::string_view text) { host.Type(text); }
};

}  // namespace testing_support
