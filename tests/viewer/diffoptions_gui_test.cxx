// SPDX-License-Identifier: GPL-2.0-or-later
// The 'w' key in the diff window: all whitespace ignored or no longer,
// beside the run's options, the view loaded again with its top line kept,
// and the title that says so.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <string>
#include <vector>

#include "search/diffoptions.h"
#include "viewer/runoptions.h"
#include "support/diffrows.h"
#include "support/events.h"
#include "support/hooks.h"
#include "support/scratch.h"
#include "viewer/DiffView.h"
#include "viewer/DiffWalk.h"
#include "viewer/UIdiff.h"

using Rows = std::vector<std::string>;

namespace {

// Gives each test an open display, captured alerts and a scratch directory of its own, and undoes
// them afterwards. The tests build file pairs with put(), open a UIdiff on them, send it the w key
// and compare the title, the rows and the walk's options before and after.
class ViewOptions : public ::testing::Test {
protected:
  std::string dir;

  void SetUp() override {
    fl_open_display();
    hooks::install();
    dir = scratch::make_dir();
  }
  void TearDown() override {
    // The run's options outlive a window and a test. The last test leaves --ignore-all-space set,
    // which would change what the next test's windows load.
    set_run_diff_options({});
    EXPECT_TRUE(scratch::no_children());
    hooks::restore();
    scratch::remove_tree(dir);
  }
  std::string put(const std::string &name, const std::string &text) {
    scratch::write(dir + "/" + name, text);
    return dir + "/" + name;
  }
};

// The raw texts of one side, joined: the file itself when every row shows
// its own text.
std::string side_text(const DiffView &v, bool right) {
  std::string s;
  for (int i = 0; i < v.rows().num_lines(); i++) {
    const char *t = right ? v.rows().line(i)->right_raw : v.rows().line(i)->left_raw;
    // A row that one side lacks has a null text there and adds nothing to the join.
    if (t) s += t;
  }
  return s;
}

int changed_rows(const DiffView &v) {
  int n = 0;
  for (int i = 0; i < v.rows().num_lines(); i++) n += v.rows().line(i)->changed;
  return n;
}

// The offset is not a row number: row 40 at the top reads as textsize() * 40.
int top(const DiffView *v) { return v->place().topline; }

TEST_F(ViewOptions, TheWKeyInADirectoryView) {
  scratch::make_dir(dir + "/a");
  scratch::make_dir(dir + "/b");
  put("a/blanks", "a b\n");
  put("b/blanks", "a  b\n");
  put("a/text", "x\n");
  put("b/text", "y\n");
  std::string a = dir + "/a", b = dir + "/b";
  // The w key in a window showing the two directories.
  UIdiff win(a.c_str(), b.c_str(), "A -vs- B", 0, 0, 640, 480);
  int blanks = win.view->rows().find_row("blanks");
  ASSERT_GE(blanks, 0);
  EXPECT_TRUE(win.view->rows().line(blanks)->changed);
  events::keyboard(&win, 'w');
  EXPECT_STREQ(win.label(), "A -vs- B [ignoring whitespace]");
  ASSERT_TRUE(win.view->rows().directory());
  // The key loads the view again, so rows are looked up by name afresh. "a b" and "a  b" are now
  // alike, while x and y still differ.
  EXPECT_FALSE(win.view->rows().line(win.view->rows().find_row("blanks"))->changed);
  EXPECT_TRUE(win.view->rows().line(win.view->rows().find_row("text"))->changed);
}

// A pair whose every line differs in blanks, long enough to scroll.
std::string lines(int n, const char *gap) {
  std::string s;
  for (int i = 1; i <= n; i++) s += "line" + std::string(gap) + std::to_string(i) + "\n";
  return s;
}

TEST_F(ViewOptions, TheWKeyTogglesIgnoringAllWhitespace) {
  std::string l = put("l", lines(100, " ")), r = put("r", lines(100, "\t "));
  UIdiff win(l.c_str(), r.c_str(), "A -vs- B", 0, 0, 640, 480);
  DiffView *v = win.view;
  EXPECT_STREQ(win.label(), "A -vs- B");
  EXPECT_EQ(changed_rows(*v), 100);
  DiffView::Place at;
  // A place away from the top, so that a reload that went back to 0 would show in the checks
  // below.
  at.topline = v->textsize() * 40;
  v->place(at);
  EXPECT_EQ(events::keyboard(&win, 'w'), 1);
  EXPECT_STREQ(win.label(), "A -vs- B [ignoring whitespace]");
  EXPECT_EQ(v->rows().num_lines(), 100);
  EXPECT_EQ(changed_rows(*v), 0);
  EXPECT_EQ(top(v), v->textsize() * 40) << "the top line is kept";
  EXPECT_EQ(side_text(*v, false), lines(100, " "));
  EXPECT_EQ(side_text(*v, true), lines(100, "\t "));
  // The run has no options here, so the key's own is the whole list.
  EXPECT_EQ(win.walk->diff_options(), std::vector<std::string>{"--ignore-all-space"});
  EXPECT_EQ(events::keyboard(&win, 'w'), 1);
  EXPECT_STREQ(win.label(), "A -vs- B");
  EXPECT_EQ(changed_rows(*v), 100);
  EXPECT_EQ(top(v), v->textsize() * 40);
  EXPECT_TRUE(hooks::alerts.empty());
}

TEST_F(ViewOptions, TheWKeyAddsToTheRunsOptionsAndTakesAway) {
  // Diff sees one hunk, "a b" and a blank line against "ab". With only blank lines ignored, "a b"
  // keeps the hunk and both its rows count as changed. Once whitespace is ignored too, just the
  // blank line is left and no row is changed.
  std::string l = put("l", "a b\n\nc\n"), r = put("r", "ab\nc\n");
  set_run_diff_options({"--ignore-blank-lines"});
  {
    UIdiff win(l.c_str(), r.c_str(), "T", 0, 0, 640, 480);
    EXPECT_STREQ(win.label(), "T");
    EXPECT_EQ(changed_rows(*win.view), 2) << "a hunk not all blank shows its blank line";
    events::keyboard(&win, 'w');
    // The key's option goes after the run's, which stay in force.
    EXPECT_EQ(win.walk->diff_options(),
              (std::vector<std::string>{"--ignore-blank-lines", "--ignore-all-space"}));
    EXPECT_STREQ(win.label(), "T [ignoring whitespace]");
    EXPECT_EQ(changed_rows(*win.view), 0);
  }
  // Now the run itself ignores whitespace, so the window opens with the note in its title and the
  // first press takes the option away instead of adding it twice.
  set_run_diff_options({"--ignore-all-space"});
  UIdiff win(l.c_str(), r.c_str(), "T", 0, 0, 640, 480);
  EXPECT_STREQ(win.label(), "T [ignoring whitespace]");
  events::keyboard(&win, 'w');
  EXPECT_STREQ(win.label(), "T");
  EXPECT_TRUE(win.walk->diff_options().empty());
  EXPECT_GT(changed_rows(*win.view), 0);
}

}  // namespace
