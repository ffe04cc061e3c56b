// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView::reload through F5: the same pair loaded again after the files
// changed, the scroll position kept as far as the new rows allow, the
// selection dropped, and a vanished file reported as a load reports it.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <unistd.h>

#include <string>
#include <vector>

#include "viewer/DiffView.h"
#include "support/diffrows.h"
#include "support/events.h"
#include "support/hooks.h"
#include "support/scratch.h"

using Rows = std::vector<std::string>;

namespace {

using diffrows::numbered;

class Reload : public ::testing::Test {
protected:
  std::string dir, left, right;
  // 130 pixels high: a page of 120 pixels, ten rows.
  DiffView view{0, 0, 640, 130};

  void SetUp() override {
    fl_open_display();
    hooks::install();
    dir = scratch::make_dir();
    left = dir + "/left";
    right = dir + "/right";
  }
  void TearDown() override {
    EXPECT_TRUE(scratch::no_children());
    hooks::restore();
    scratch::remove_tree(dir);
  }
  // The rows a new view shows for the pair as the files are now.
  Rows fresh_rows() {
    DiffView fresh(0, 0, 640, 130);
    fresh.load(left.c_str(), right.c_str());
    return diffrows::rows(fresh);
  }
};

struct ReloadCase {
  const char *name;
  std::string left, right_before, right_after;  // right_after empty: removed
  int top_before, top_after, rows_after;
};

TEST_F(Reload, F5LoadsThePairAgain) {
  const ReloadCase cases[] = {
    // 30 rows, limit 240 before and after.
    {"the right-hand file edited", numbered(1, 30), numbered(1, 30, 5), numbered(1, 30, 20),
     96, 96, 30},
    // 40 rows (limit 360) before, 20 rows (limit 120) after.
    {"it shrinks below the scroll position", numbered(1, 5), numbered(1, 40), numbered(1, 20),
     300, 120, 20},
    {"it shrinks until every row fits", numbered(1, 5), numbered(1, 40), numbered(1, 3),
     300, 0, 5},
    {"it is removed", numbered(1, 30), numbered(1, 30, 5), "", 96, 0, 0},
  };
  for (const ReloadCase &c : cases) {
    SCOPED_TRACE(c.name);
    scratch::write(left, c.left);
    scratch::write(right, c.right_before);
    ASSERT_EQ(view.load(left.c_str(), right.c_str()), 1);
    view.topline(c.top_before);
    view.select(2, 4, true);
    if (c.right_after.empty()) ASSERT_EQ(unlink(right.c_str()), 0);
    else scratch::write(right, c.right_after);
    hooks::alerts.clear();
    view.clear_damage();

    EXPECT_EQ(events::key(&view, FL_F + 5), 1);
    EXPECT_EQ(view.num_lines(), c.rows_after);
    EXPECT_EQ(diffrows::rows(view), fresh_rows());
    EXPECT_EQ(view.topline(), c.top_after);
    EXPECT_EQ(view.select_start(), -1);
    EXPECT_EQ(view.select_end(), -1);
    EXPECT_TRUE(view.damage() & FL_DAMAGE_ALL);
    if (c.right_after.empty()) {
      ASSERT_EQ(hooks::alerts.size(), 2u);  // this reload's and the fresh load's
      EXPECT_NE(hooks::alerts[0].find(right), std::string::npos) << hooks::alerts[0];
    } else {
      EXPECT_TRUE(hooks::alerts.empty());
    }
  }
}

// A view that never loaded anything reloads nothing and says nothing.
TEST_F(Reload, F5WithoutAPreviousLoad) {
  EXPECT_EQ(events::key(&view, FL_F + 5), 1);
  EXPECT_EQ(view.num_lines(), 0);
  EXPECT_TRUE(hooks::alerts.empty());
}

} // namespace
