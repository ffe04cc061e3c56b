// SPDX-License-Identifier: GPL-2.0-or-later
// F5 in the diff window: the same pair loaded again after the files
// changed, the scroll position kept as far as the new rows allow, the
// selection dropped, and a vanished file told as a load tells it.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <unistd.h>

#include <string>
#include <vector>

#include "support/diffrows.h"
#include "support/events.h"
#include "support/hooks.h"
#include "support/loadtest.h"
#include "support/scratch.h"
#include "viewer/DiffView.h"
#include "viewer/UIdiff.h"

using Rows = std::vector<std::string>;

namespace {

using diffrows::numbered;

class Reload : public ::testing::Test {
protected:
  std::string dir, left, right;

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
  // The rows a new load gives for the pair as the files are now.
  Rows fresh_rows() {
    Loads fresh;
    fresh.load(left, right);
    return diffrows::rows(fresh.rows);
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
    // 130 pixels high: a page of 120 pixels, ten rows.
    UIdiff win(left.c_str(), right.c_str(), "L -vs- R", 0, 0, 640, 130);
    DiffView *view = win.view;
    DiffView::Place at;
    at.topline = c.top_before;
    view->place(at);
    view->select(2, 4, true);
    if (c.right_after.empty()) ASSERT_EQ(unlink(right.c_str()), 0);
    else scratch::write(right, c.right_after);
    hooks::alerts.clear();
    view->clear_damage();

    EXPECT_EQ(events::keyboard(&win, FL_F + 5), 1);
    EXPECT_EQ(view->rows().num_lines(), c.rows_after);
    EXPECT_EQ(diffrows::rows(view->rows()), fresh_rows());
    EXPECT_EQ(view->place().topline, c.top_after);
    EXPECT_EQ(view->place().select_start, -1);
    EXPECT_EQ(view->place().select_end, -1);
    EXPECT_TRUE(view->damage() & FL_DAMAGE_ALL);
    EXPECT_STREQ(win.label(), "L -vs- R");
    if (c.right_after.empty()) {
      ASSERT_EQ(hooks::alerts.size(), 1u);
      EXPECT_NE(hooks::alerts[0].find(right), std::string::npos) << hooks::alerts[0];
    } else {
      EXPECT_TRUE(hooks::alerts.empty());
    }
  }
}

// F5 in a version-control view runs the same comparison again: against the
// base (":") or against a revision, each with the working file as it is now.
TEST_F(Reload, F5KeepsTheRevision) {
  std::string repo = dir + "/repo", file = repo + "/f";
  scratch::make_dir(repo);
  for (const char *text : {"one\n", "two\n"}) {
    scratch::write(file, text);
    ASSERT_TRUE(scratch::git_commit(repo, dir));
  }
  scratch::Env env;
  env.set("HOME", dir.c_str());  // git's settings, the user's none
  struct {
    const char *rev;
    Rows before, after;
  } cases[] = {
    {":", {"two$|three$|*"}, {"two$|two$"}},
    {":HEAD~1", {"one$|three$|*"}, {"one$|two$|*"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rev);
    scratch::write(file, "three\n");
    UIdiff win(file.c_str(), c.rev, "f -vs- rev", 0, 0, 640, 480);
    EXPECT_EQ(diffrows::rows(win.view->rows()), c.before);
    scratch::write(file, "two\n");
    EXPECT_EQ(events::keyboard(&win, FL_F + 5), 1);
    EXPECT_EQ(diffrows::rows(win.view->rows()), c.after);
  }
  EXPECT_TRUE(hooks::alerts.empty());
}

} // namespace
