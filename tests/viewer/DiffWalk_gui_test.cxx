// SPDX-License-Identifier: GPL-2.0-or-later
// Walking the directory views of a diff window: the keys and the double
// click that open a row in the same window, the keys that go back with the
// first visible row and the selection kept, the titles on the way, entries
// on one side only, rows that open nothing, entries gone since they were
// listed, and a version-control view walked down, into what is gone too.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <stdio.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "support/diffrows.h"
#include "support/events.h"
#include "support/hooks.h"
#include "support/scratch.h"
#include "viewer/DiffView.h"
#include "viewer/DiffWalk.h"
#include "viewer/UIdiff.h"

using Rows = std::vector<std::string>;

namespace {

class Walk : public ::testing::Test {
protected:
  std::string dir, a, b;
  std::unique_ptr<UIdiff> win;

  void SetUp() override {
    fl_open_display();
    hooks::install();
    dir = scratch::make_dir();
    a = dir + "/a";
    b = dir + "/b";
    for (const std::string &s : {a, b}) {
      scratch::make_dir(s);
      for (int i = 0; i < 60; i++) scratch::write(s + "/f" + std::to_string(10 + i), "same\n");
      scratch::make_dir(s + "/sub");
      scratch::write(s + "/sub/x", s == a ? "left\n" : "right\n");
      scratch::make_dir(s + "/new\nline");
    }
    scratch::write(b + "/f15", "changed\n");
    scratch::make_dir(a + "/gone");
    scratch::write(a + "/gone/inside", "one\ntwo\n");
    scratch::write(b + "/one.txt", "first\nsecond\n");
  }
  void TearDown() override {
    win.reset();
    EXPECT_TRUE(scratch::no_children());
    hooks::restore();
    scratch::remove_tree(dir);
  }
  void open(const std::string &left, const std::string &right, const char *lt = "d1",
            const char *rt = "d2") {
    win.reset(new UIdiff(left.c_str(), right.c_str(), lt, rt, 0, 0, 640, 480));
  }
  DiffView *view() { return win->view; }
  Rows rows() { return diffrows::rows(view()->rows()); }
  int row_of(const char *name) {
    for (int i = 0; i < view()->rows().num_lines(); i++) {
      const DiffLine *l = view()->rows().line(i);
      const char *n = l->left_raw ? l->left_raw : l->right_raw;
      if (strcmp(n, name) == 0) return i;
    }
    return -1;
  }
  void select(const char *name) {
    int r = row_of(name);
    ASSERT_GE(r, 0) << name;
    select_rows(r, r);
  }
  // A selection without copying it, where the view stands.
  void select_rows(int start, int end) {
    DiffView::Place p = view()->place();
    p.select_start = start;
    p.select_end = end;
    p.select_right = false;
    view()->place(p);
  }
  void scroll(int top) {
    DiffView::Place p = view()->place();
    p.topline = top;
    view()->place(p);
  }
  int topline() { return view()->place().topline; }
  int selected() { return view()->place().select_start; }
  int press(int key, int state = 0) { return events::keyboard(win.get(), key, state); }
};

TEST_F(Walk, KeysOpenAndGoBackWithThePositionKept) {
  struct {
    int open, back;
  } keys[] = {{FL_Enter, FL_Up}, {FL_KP_Enter, FL_Left}};
  for (const auto &k : keys) {
    open(a, b);
    EXPECT_STREQ(win->label(), "d1 -vs- d2");
    scroll(240);
    select("sub");
    int sub = selected();
    EXPECT_EQ(press(k.open), 1);
    EXPECT_STREQ(win->label(), "d1/sub -vs- d2/sub");
    EXPECT_EQ(rows(), (Rows{".|.", "..|..", "x|x|*"}));
    EXPECT_EQ(topline(), 0);
    EXPECT_EQ(press(k.back, FL_ALT), 1);
    EXPECT_STREQ(win->label(), "d1 -vs- d2");
    EXPECT_EQ(topline(), 240);
    EXPECT_EQ(selected(), sub);
    EXPECT_EQ(view()->place().select_end, sub);
    EXPECT_EQ(rows()[sub], "sub|sub|*");
    // At the top the keys do nothing, Up and Left included.
    EXPECT_EQ(press(k.back, FL_ALT), 1);
    EXPECT_STREQ(win->label(), "d1 -vs- d2");
    EXPECT_EQ(topline(), 240);
    EXPECT_EQ(win->walk->depth(), 1u);
  }
  EXPECT_TRUE(hooks::alerts.empty());
}

// A double click selects and copies the row as before, then opens it; two
// files open as their file view.
TEST_F(Walk, DoubleClickOpensTheRow) {
  open(a, b);
  int r = row_of("f15");
  int y = r * view()->textsize() + 3;
  events::push(view(), 40, y, 1);
  events::mouse(view(), FL_RELEASE, 40, y, 1);
  EXPECT_STREQ(win->label(), "d1/f15 -vs- d2/f15");
  EXPECT_FALSE(view()->rows().directory());
  EXPECT_EQ(rows(), (Rows{"same$|changed$|*"}));
  // A single click opens nothing.
  press(FL_Up, FL_ALT);
  events::push(view(), 40, y);
  events::release(view(), 40, y);
  EXPECT_STREQ(win->label(), "d1 -vs- d2");
}

TEST_F(Walk, EntriesOnOneSideOpenAgainstAnEmptySide) {
  open(a, b, "d1/", "d2");  // one slash between
  select("one.txt");
  press(FL_Enter);
  EXPECT_STREQ(win->label(), "d1/one.txt -vs- d2/one.txt");
  EXPECT_EQ(rows(), (Rows{"~|first$|*", "~|second$|*"}));
  press(FL_Up, FL_ALT);
  select("gone");
  press(FL_Enter);
  EXPECT_STREQ(win->label(), "d1/gone -vs- d2/gone");
  EXPECT_EQ(rows(), (Rows{".|.", "..|..", "inside|~|*"}));
  select("inside");
  press(FL_Enter);
  EXPECT_STREQ(win->label(), "d1/gone/inside -vs- d2/gone/inside");
  EXPECT_EQ(rows(), (Rows{"one$|~|*", "two$|~|*"}));
  EXPECT_EQ(win->walk->depth(), 3u);
  EXPECT_TRUE(hooks::alerts.empty());
}

TEST_F(Walk, RowsThatOpenNothing) {
  open(a, b);
  press(FL_Enter);  // nothing selected
  for (const char *dot : {".", ".."}) {
    select(dot);
    press(FL_Enter);
  }
  int r = row_of("f10");
  select_rows(r, r + 1);  // more than one row
  press(FL_Enter);
  EXPECT_EQ(win->walk->depth(), 1u);
  EXPECT_STREQ(win->label(), "d1 -vs- d2");
  select("f15");
  press(FL_Enter);
  select_rows(0, 0);
  press(FL_Enter);  // a file view opens nothing
  EXPECT_EQ(win->walk->depth(), 2u);
}

TEST_F(Walk, NamesWithControlCharactersOpenAsThemselves) {
  open(a, b);
  select("new\nline");
  press(FL_Enter);
  EXPECT_STREQ(win->label(), "d1/new\\nline -vs- d2/new\\nline");
  EXPECT_EQ(win->walk->current().what.left.text, a + "/new\nline");
  EXPECT_EQ(rows(), (Rows{".|.", "..|.."}));
}

// An entry gone since it was listed: the alert names it and says why, and
// the view it was opened from stays where it was.
TEST_F(Walk, AnEntryThatVanishedKeepsTheParent) {
  open(a, b);
  scroll(120);
  select("sub");
  int sub = selected();
  scratch::remove_tree(a + "/sub");
  scratch::remove_tree(b + "/sub");
  press(FL_Enter);
  ASSERT_EQ(hooks::alerts.size(), 1u);
  EXPECT_EQ(hooks::alerts[0], "Unable to open \"" + a + "/sub\":\n\nNo such file or directory");
  EXPECT_STREQ(win->label(), "d1 -vs- d2");
  EXPECT_TRUE(view()->rows().directory());
  EXPECT_EQ(topline(), 120);
  EXPECT_EQ(row_of("sub"), sub);
  EXPECT_EQ(selected(), sub);
  // A file that cannot be read since: the same, named by its side.
  hooks::alerts.clear();
  select("f15");
  remove((a + "/f15").c_str());
  press(FL_Enter);
  EXPECT_EQ(hooks::alerts, std::vector<std::string>{"Unable to open \"" + a +
                                                    "/f15\":\n\nNo such file or directory"});
  EXPECT_EQ(win->walk->depth(), 1u);
  // A FIFO made since: never waited on, and the view comes back as it was.
  hooks::alerts.clear();
  ASSERT_EQ(mkfifo((a + "/pipe").c_str(), 0600), 0);
  scroll(120);
  select("f16");
  remove((a + "/f16").c_str());
  ASSERT_EQ(rename((a + "/pipe").c_str(), (a + "/f16").c_str()), 0);
  press(FL_Enter);
  EXPECT_EQ(hooks::alerts, std::vector<std::string>{"Unable to open \"" + a +
                                                    "/f16\":\n\nNot a regular file"});
  EXPECT_EQ(win->walk->depth(), 1u);
  EXPECT_STREQ(win->label(), "d1 -vs- d2");
  EXPECT_EQ(topline(), 120);
  EXPECT_EQ(rows()[selected()], "f16|f16|*");
}

// F5 loads the view on screen again, at its level of the walk.
TEST_F(Walk, F5ReloadsTheViewOnScreen) {
  open(a, b);
  select("sub");
  press(FL_Enter);
  scratch::write(b + "/sub/x", "left\n");
  scratch::write(b + "/sub/y", "");
  press(FL_F + 5);
  EXPECT_STREQ(win->label(), "d1/sub -vs- d2/sub");
  EXPECT_EQ(rows(), (Rows{".|.", "..|..", "x|x", "~|y|*"}));
}

TEST_F(Walk, AVersionControlViewOpensEntriesAgainstTheSameRevision) {
  std::string repo = dir + "/repo";
  scratch::make_dir(repo);
  scratch::make_dir(repo + "/sub");
  scratch::write(repo + "/sub/f", "one\n");
  scratch::write(repo + "/top", "t\n");
  ASSERT_EQ(scratch::run({"git", "init", "-q"}, repo), 0);
  ASSERT_EQ(scratch::run({"git", "add", "."}, repo), 0);
  ASSERT_EQ(scratch::run({"git", "-c", "user.name=t", "-c", "user.email=t@e", "commit", "-qm", "c"}, repo), 0);
  scratch::write(repo + "/sub/f", "two\n");
  open(repo, ":", "repo", ":");
  select("sub");
  press(FL_Enter);
  EXPECT_STREQ(win->label(), "repo/sub -vs- :/sub");
  EXPECT_EQ(win->walk->current().what.right.kind, Operand::REVISION);
  EXPECT_EQ(win->walk->current().what.right.text, "");
  EXPECT_EQ(rows(), (Rows{".|.", "..|..", "f|f|*"}));
  select("f");
  press(FL_Enter);
  EXPECT_STREQ(win->label(), "repo/sub/f -vs- :/sub/f");
  EXPECT_EQ(rows(), (Rows{"one$|two$|*"}));
  EXPECT_TRUE(hooks::alerts.empty());
  // A file deleted since the revision opens as the revision's file with
  // every line removed, as git diff shows it.
  remove((repo + "/top").c_str());
  press(FL_Up, FL_ALT);
  press(FL_Up, FL_ALT);
  select("top");
  EXPECT_EQ(rows()[selected()], "top|~|*");
  press(FL_Enter);
  EXPECT_TRUE(hooks::alerts.empty());
  EXPECT_STREQ(win->label(), "repo/top -vs- :/top");
  EXPECT_EQ(rows(), (Rows{"t$|~|*"}));
  // A directory deleted since opens as the revision's, every entry on the
  // left, and so do its files.
  scratch::remove_tree(repo + "/sub");
  press(FL_Up, FL_ALT);
  select("sub");
  EXPECT_EQ(rows()[selected()], "sub|~|*");
  press(FL_Enter);
  EXPECT_STREQ(win->label(), "repo/sub -vs- :/sub");
  EXPECT_EQ(rows(), (Rows{"f|~|*"}));
  select("f");
  press(FL_Enter);
  EXPECT_STREQ(win->label(), "repo/sub/f -vs- :/sub/f");
  EXPECT_EQ(rows(), (Rows{"one$|~|*"}));
  EXPECT_TRUE(hooks::alerts.empty()) << hooks::alerts[0];
}

} // namespace
