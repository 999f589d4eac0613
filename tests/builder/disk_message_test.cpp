/*
 * Checks how the disk message box is drawn, and that a key closes it, is returned to the caller
 * and brings back the screen and window from before. The fixture fills each row with one letter,
 * so damage outside the box shows.
 */
#include "builder/disk_message.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/builder/disk_support.h"
#include "ui/boxes.h"

using builder::DiskMessageBox;
using testing_support::DiskFixture;

namespace {

using DiskMessage = DiskFixture;

TEST_F(DiskMessage, RedBoxWithTwoCentredLines) {
  ui::SetWindowInside(3, 5, 70, 40);
  EXPECT_THROW(DiskMessageBox("First line", "Second"), host::Interrupted);
  EXPECT_EQ(host.bells(), 1);
  EXPECT_EQ(Char(20, 20), ui::kBoxTopLeft);
  EXPECT_EQ(Char(60, 27), ui::kBoxBottomRight);
  // Rows 2 and 4 of the box, centred the builder's way.
  EXPECT_EQ(Row(22, 21, 59), std::string(13, ' ') + "First line" + std::string(16, ' '));
  // The inside is 39 columns: (39 - 6) / 2 gives 16, and one less is the 15 blanks on the left.
  EXPECT_EQ(Row(24, 21, 59), std::string(15, ' ') + "Second" + std::string(18, ' '));
  EXPECT_EQ(Attr(21, 21), 0x4F);
  EXPECT_EQ(Attr(40, 26), 0x4F);
  EXPECT_EQ(Attr(61, 21), 0x1F);  // outside: as it was
  EXPECT_EQ(Char(61, 21), 'V');
}

TEST_F(DiskMessage, ReturnsTheKeyAndPutsEverythingBack) {
  ui::SetWindowInside(3, 5, 70, 40);
  ui::SetColors(14, 2);
  host.Keys({pc::key::kGreyPlus});
  EXPECT_EQ(DiskMessageBox("a", "b"), ui::kc::kGreyPlus);
  EXPECT_EQ(host::PageText(machine, 0, 1, 43), screenBefore);
  const ui::Frame f = ui::GetWindowFrame();
  EXPECT_EQ(f.left, 3);
  EXPECT_EQ(f.top, 5);
  EXPECT_EQ(f.right, 70);
  EXPECT_EQ(f.bottom, 40);
  // The colours left behind are 15 on 1, not the 14 on 2 set above.
  EXPECT_EQ(ui::GetColors(), (std::pair<std::uint8_t, std::uint8_t>{15, 1}));
  host.Keys({pc::key::CharWord('n')});
  EXPECT_EQ(DiskMessageBox("a", "b"), 'n');
}

}  // namespace
