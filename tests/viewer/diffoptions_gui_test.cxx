// SPDX-License-Identifier: GPL-2.0-or-later
// The viewer with diff's options: the table of pairs loaded with each set
// against real diff, rows that differ only in what is ignored shown as
// unchanged with their own texts, the directory view's marks, and the 'w'
// key in the diff window with its title.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <string>
#include <vector>

#include "search/diffoptions.h"
#include "support/blankpairs.h"
#include "support/diffrows.h"
#include "support/events.h"
#include "support/hooks.h"
#include "support/scratch.h"
#include "viewer/DiffView.h"
#include "viewer/UIdiff.h"

using Rows = std::vector<std::string>;

namespace {

// Fixture for the tests below: a fresh scratch directory for each, with the alerts raised by
// loading gathered in hooks::alerts so that a test can inspect them.
class ViewOptions : public ::testing::Test {
protected:
  std::string dir;

  void SetUp() override {
    fl_open_display();
    hooks::install();
    dir = scratch::make_dir();
  }
  void TearDown() override {
    // The run's options outlive a test, and a new diff window starts from them, so they go back to
    // none here; otherwise one test's options would change the titles and marks the next one
    // expects.
    set_run_diff_options({});
    EXPECT_TRUE(scratch::no_children());
    hooks::restore();
    scratch::remove_tree(dir);
  }
  // Returns the full path, ready to hand to load. The name may contain a directory, as in
  // "a/blanks"; callers make that directory first. The same names are written again for the next
  // pair or case.
  std::string put(const std::string &name, const std::string &text) {
    scratch::write(dir + "/" + name, text);
    return dir + "/" + name;
  }
};

// The raw texts of one side, joined: the file itself when every row shows
// its own text.
std::string side_text(const DiffView &v, bool right) {
  std::string s;
  for (int i = 0; i < v.num_lines(); i++) {
    // The raw text keeps its newline, so plain joining gives back the file byte for byte, a
    // missing final newline included. A row without this side has a null pointer and adds nothing.
    const char *t = right ? v.line(i)->right_raw : v.line(i)->left_raw;
    if (t) s += t;
  }
  return s;
}

int changed_rows(const DiffView &v) {
  int n = 0;
  for (int i = 0; i < v.num_lines(); i++) n += v.line(i)->changed;
  return n;
}

TEST_F(ViewOptions, EveryPairShowsItsOwnTextsAndChangesOnlyWhereDiffSeesThem) {
  const auto &sets = blankpairs::option_sets();
  for (const blankpairs::Pair &p : blankpairs::pairs()) {
    std::string l = put("l", p.left), r = put("r", p.right);
    for (size_t k = 0; k < sets.size(); k++) {
      SCOPED_TRACE(std::string(p.name) + " " + ::testing::PrintToString(sets[k]));
      // A new view for each option set, so no rows or options carry over from the previous one;
      // the options are set before load because the load compares with them.
      DiffView v(0, 0, 640, 480);
      v.diff_options(sets[k]);
      ASSERT_EQ(v.load(l.c_str(), r.c_str()), 1);
      EXPECT_EQ(side_text(v, false), p.left);
      EXPECT_EQ(side_text(v, true), p.right);
      // The characters of same run parallel to the option sets: 'S' at k means set k must leave no
      // row changed, and any other character means at least one row must be marked.
      if (p.same[k] == 'S') {
        EXPECT_EQ(changed_rows(v), 0) << ::testing::PrintToString(diffrows::rows(v));
      } else {
        EXPECT_GT(changed_rows(v), 0);
      }
    }
  }
  // The message is evaluated only when the expectation fails, and then the list has a first
  // element, so indexing it is fine.
  EXPECT_TRUE(hooks::alerts.empty()) << hooks::alerts[0];
}

struct RowsCase {
  const char *name;
  std::vector<std::string> options;
  std::string left, right;
  // Expected rows as "left|right", with "|*" added when the row is changed; "$" stands for the
  // newline and "~" for a side the row lacks.
  Rows rows;
};

TEST_F(ViewOptions, RowsThatDifferOnlyInWhatIsIgnored) {
  const RowsCase cases[] = {
    {"blanks ignored beside a real change", {"--ignore-all-space"}, "a b\nc\nd\n",
     "a  b\nX\nd\n", {"a b$|a  b$", "c$|X$|*", "d$|d$"}},
    {"a blank line that only the left has", {"--ignore-blank-lines"}, "x\n\ny\n", "x\ny\n",
     {"x$|x$", "$|~", "y$|y$"}},
    {"blank lines on both sides, unequal", {"--ignore-blank-lines"}, "x\n\n\ny\nz\n",
     "x\n\ny\n\nz\n", {"x$|x$", "$|$", "$|~", "y$|y$", "~|$", "z$|z$"}},
    {"CR-LF against LF", {"--strip-trailing-cr"}, "a\r\nb\r\n", "a\nb\n",
     {"a\r$|a$", "b\r$|b$"}},
    {"a change after ignored lines keeps its place", {"--ignore-space-change"},
     "1 \n2 \n3 \n4 \n5 \n6 \nseven\n", "1\n2\n3\n4\n5\n6\nSEVEN\n",
     {"1 $|1$", "2 $|2$", "3 $|3$", "4 $|4$", "5 $|5$", "6 $|6$", "seven$|SEVEN$|*"}},
    {"no final newline on one side", {"--ignore-all-space"}, "x\ny", "x\ny\n",
     {"x$|x$", "y|y$"}},
    {"options combined", {"--ignore-all-space", "--ignore-blank-lines"}, "a b\n\nc\n", "ab\nc\n",
     {"a b$|ab$", "$|~", "c$|c$"}},
  };
  for (const RowsCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::string l = put("l", c.left), r = put("r", c.right);
    DiffView v(0, 0, 640, 480);
    v.diff_options(c.options);
    ASSERT_EQ(v.load(l.c_str(), r.c_str()), 1);
    EXPECT_EQ(diffrows::rows(v), c.rows);
  }
}

TEST_F(ViewOptions, AMissingLeftHandFileIsToldByDiffAsWithoutOptions) {
  std::string l = dir + "/none", r = put("r", "a\nb\n");
  DiffView v(0, 0, 640, 480);
  v.diff_options({"--ignore-all-space"});
  // The load still succeeds: the right file's text appears on both sides with no row marked, and
  // the failure is reported by exactly one alert.
  EXPECT_EQ(v.load(l.c_str(), r.c_str()), 1);
  EXPECT_EQ(diffrows::rows(v), (Rows{"a$|a$", "b$|b$"}));
  ASSERT_EQ(hooks::alerts.size(), 1u);
  // rfind with position 0 tests for a prefix, so the paths and diff's own message after "-- " are
  // left open. The prefix shows the option reaching the command line.
  EXPECT_EQ(hooks::alerts[0].rfind("Diff command failed!\n\ndiff -u --ignore-all-space -- ", 0), 0u)
    << hooks::alerts[0];
  hooks::alerts.clear();
}

TEST_F(ViewOptions, TheDirectoryViewMarksWhatDiffStillSees) {
  scratch::make_dir(dir + "/a");
  scratch::make_dir(dir + "/b");
  put("a/blanks", "a b\n");
  put("b/blanks", "a  b\n");
  put("a/text", "x\n");
  put("b/text", "y\n");
  std::string a = dir + "/a", b = dir + "/b";
  for (bool ignoring : {false, true}) {
    SCOPED_TRACE(ignoring);
    DiffView v(0, 0, 640, 480);
    if (ignoring) v.diff_options({"--ignore-space-change"});
    ASSERT_EQ(v.load(a.c_str(), b.c_str()), 1);
    int blanks = v.find_row("blanks"), text = v.find_row("text");
    ASSERT_GE(blanks, 0);
    ASSERT_GE(text, 0);
    // "a b" and "a  b" differ only in the amount of space, so the mark goes when ignoring is true;
    // "x" against "y" stays marked both times.
    EXPECT_EQ(v.line(blanks)->changed, !ignoring);
    EXPECT_TRUE(v.line(text)->changed);
  }
  // The w key in a window showing the two directories.
  UIdiff win(a.c_str(), b.c_str(), "A -vs- B", 0, 0, 640, 480);
  int blanks = win.view->find_row("blanks");
  ASSERT_GE(blanks, 0);
  EXPECT_TRUE(win.view->line(blanks)->changed);
  events::key(win.view, 'w');
  EXPECT_STREQ(win.label(), "A -vs- B [ignoring whitespace]");
  ASSERT_TRUE(win.view->directory());
  // Rows are looked up again by name, since the key replaces the marks and an index found earlier
  // need not still apply.
  EXPECT_FALSE(win.view->line(win.view->find_row("blanks"))->changed);
  EXPECT_TRUE(win.view->line(win.view->find_row("text"))->changed);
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
  // topline is in pixels, so 40 text heights put the row with index 40 at the top; starting away
  // from 0 shows that the key keeps the position.
  v->topline(v->textsize() * 40);
  EXPECT_EQ(events::key(v, 'w'), 1);
  EXPECT_STREQ(win.label(), "A -vs- B [ignoring whitespace]");
  EXPECT_EQ(v->num_lines(), 100);
  EXPECT_EQ(changed_rows(*v), 0);
  EXPECT_EQ(v->topline(), v->textsize() * 40) << "the top line is kept";
  EXPECT_EQ(side_text(*v, false), lines(100, " "));
  EXPECT_EQ(side_text(*v, true), lines(100, "\t "));
  EXPECT_EQ(v->diff_options(), std::vector<std::string>{"--ignore-all-space"});
  EXPECT_EQ(events::key(v, 'w'), 1);
  EXPECT_STREQ(win.label(), "A -vs- B");
  EXPECT_EQ(changed_rows(*v), 100);
  EXPECT_EQ(v->topline(), v->textsize() * 40);
  EXPECT_TRUE(hooks::alerts.empty());
}

TEST_F(ViewOptions, TheWKeyAddsToTheRunsOptionsAndTakesAway) {
  std::string l = put("l", "a b\n\nc\n"), r = put("r", "ab\nc\n");
  // Set before the window is made, because the window takes the run's options when it is
  // constructed.
  set_run_diff_options({"--ignore-blank-lines"});
  {
    UIdiff win(l.c_str(), r.c_str(), "T", 0, 0, 640, 480);
    EXPECT_STREQ(win.label(), "T");
    // "a b" and the blank line become "ab" in one hunk; as "a b" is not blank, the hunk is
    // reported whole, giving two changed rows. Once 'w' also ignores spaces, only the blank line
    // differs and no row is marked.
    EXPECT_EQ(changed_rows(*win.view), 2) << "a hunk not all blank shows its blank line";
    events::key(win.view, 'w');
    EXPECT_EQ(win.view->diff_options(),
              (std::vector<std::string>{"--ignore-blank-lines", "--ignore-all-space"}));
    EXPECT_STREQ(win.label(), "T [ignoring whitespace]");
    EXPECT_EQ(changed_rows(*win.view), 0);
  }
  // Here the run already holds the option that 'w' toggles, so the title carries the suffix from
  // the start and the first press removes the option, leaving the list empty.
  set_run_diff_options({"--ignore-all-space"});
  UIdiff win(l.c_str(), r.c_str(), "T", 0, 0, 640, 480);
  EXPECT_STREQ(win.label(), "T [ignoring whitespace]");
  events::key(win.view, 'w');
  EXPECT_STREQ(win.label(), "T");
  EXPECT_TRUE(win.view->diff_options().empty());
  EXPECT_GT(changed_rows(*win.view), 0);
}

}  // namespace
