// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's static data: the folder icon of the browse buttons and
// the menu of filter presets.  Neither needs a display.
#include <gtest/gtest.h>

#include <string>

#include "app/UImain.h"

namespace {

TEST(FolderIcon, IsA30By30GreyPictureWithHardAlpha) {
  ASSERT_EQ(image_open.w(), 30);
  ASSERT_EQ(image_open.h(), 30);
  ASSERT_EQ(image_open.d(), 4);
  ASSERT_EQ(image_open.ld(), 0);
  const unsigned char *p = image_open.array;
  ASSERT_NE(p, nullptr);
  int opaque = 0, white = 0, dark = 0;
  for (int row = 0; row < 30; ++row) {
    for (int col = 0; col < 30; ++col, p += 4) {
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
      EXPECT_TRUE(p[3] == 0 || p[3] == 255);
      if (p[3] != 255) continue;
      EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
      EXPECT_TRUE(col >= 5 && col <= 25 && row >= 8 && row <= 26);
      ++opaque;
      if (p[0] == 255) ++white;
      if (p[0] < 128) ++dark;
    }
  }
  // A picture, not a blot: a white sheet inside dark outlines.
  EXPECT_GT(white, 20);
  EXPECT_GT(dark, 20);
  EXPECT_LT(opaque, 21 * 19);
}

TEST(FilterPresets, ThreePlainItemsAndAnEnd) {
  const char *labels[] = {"-old -.bak", ".c .cpp .h", ".sh"};
  for (int i = 0; i < 3; ++i) {
    const Fl_Menu_Item &m = UImain::menu_[i];
    SCOPED_TRACE(labels[i]);
    ASSERT_NE(m.text, nullptr);
    EXPECT_STREQ(m.text, labels[i]);
    EXPECT_EQ(m.shortcut_, 0);
    EXPECT_NE(m.callback_, nullptr);
    EXPECT_EQ(m.user_data_, nullptr);
    EXPECT_EQ(m.flags, 0);
    EXPECT_EQ(m.labeltype_, FL_NORMAL_LABEL);
    EXPECT_EQ(m.labelfont_, FL_HELVETICA);
    EXPECT_EQ(m.labelsize_, 14);
    EXPECT_EQ(m.labelcolor_, FL_FOREGROUND_COLOR);  // the default: black text
  }
  EXPECT_NE(UImain::menu_[0].callback_, UImain::menu_[1].callback_);
  EXPECT_NE(UImain::menu_[1].callback_, UImain::menu_[2].callback_);
  const Fl_Menu_Item &end = UImain::menu_[3];
  EXPECT_EQ(end.text, nullptr);
  EXPECT_EQ(end.shortcut_, 0);
  EXPECT_EQ(end.callback_, nullptr);
  EXPECT_EQ(end.user_data_, nullptr);
  EXPECT_EQ(end.flags, 0);
  EXPECT_EQ(end.labelsize_, 0);
}

}  // namespace
