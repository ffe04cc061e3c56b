// SPDX-License-Identifier: GPL-2.0-or-later
// Cases the fuzz targets found, kept as ordinary tests.  Leaks show up as
// failures in the AddressSanitizer build, where LeakSanitizer runs at exit.
#include <gtest/gtest.h>

#include "viewer/diffmodel.h"

// add_line given a side that the row already has replaces that side; the
// old copy used to be dropped without being released.
TEST(FuzzRegression, SideGivenAgainReplacesTheOldCopy) {
  DiffModel v;
  v.add_line("abcdefg", 0, true, -1);
  v.add_line(0, "abXdefg", true, 0);
  v.add_line("abcdefZ", 0, true, 0);
  ASSERT_EQ(v.num_lines(), 1);
  const DiffLine *row = v.line(0);
  EXPECT_STREQ(row->left_raw, "abcdefZ");
  EXPECT_STREQ(row->left_text, "abcdefZ");
  EXPECT_STREQ(row->right_raw, "abXdefg");
  EXPECT_EQ(row->change_start, 2);
  EXPECT_EQ(row->change_end, 7);
}

// An unchanged row keeps one copy for both sides; replacing one side must
// leave the other intact, and replacing both releases the shared copy.
TEST(FuzzRegression, SharedRowSidesReplacedOneByOne) {
  DiffModel v;
  v.add_line("same\tline\n", "same\tline\n", false, -1);
  v.add_line("left\n", 0, true, 0);
  EXPECT_STREQ(v.line(0)->left_raw, "left\n");
  EXPECT_STREQ(v.line(0)->right_raw, "same\tline\n");
  EXPECT_STREQ(v.line(0)->right_text, "same    line");
  v.add_line(0, "right\n", true, 0);
  EXPECT_STREQ(v.line(0)->right_raw, "right\n");
  EXPECT_STREQ(v.line(0)->left_raw, "left\n");
  v.add_line("a", "b", true, -1);
  v.add_line("a", "a", false, -1);
  v.add_line("c", "d", true, 2);
  EXPECT_STREQ(v.line(2)->left_raw, "c");
  EXPECT_STREQ(v.line(2)->right_raw, "d");
  v.clear();
  EXPECT_EQ(v.num_lines(), 0);
}
