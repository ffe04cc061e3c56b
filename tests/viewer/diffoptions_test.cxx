// SPDX-License-Identifier: GPL-2.0-or-later
// The loaders with diff's options: the blank table's pairs loaded with each
// set against real diff, rows that differ only in what is ignored shown as
// unchanged with their own texts, and the directory view's marks.  No
// toolkit, no display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/blankpairs.h"
#include "support/diffrows.h"
#include "support/loadtest.h"
#include "support/scratch.h"

using Rows = std::vector<std::string>;

namespace {

using ViewOptions = LoadTest;

// The raw texts of one side, joined: the file itself when every row shows
// its own text.
std::string side_text(const DiffModel &v, bool right) {
  std::string s;
  for (int i = 0; i < v.num_lines(); i++) {
    const char *t = right ? v.line(i)->right_raw : v.line(i)->left_raw;
    if (t) s += t;
  }
  return s;
}

int changed_rows(const DiffModel &v) {
  int n = 0;
  for (int i = 0; i < v.num_lines(); i++) n += v.line(i)->changed;
  return n;
}

TEST_F(ViewOptions, EveryPairShowsItsOwnTextsAndChangesOnlyWhereDiffSeesThem) {
  const blankpairs::Truth &truth = blankpairs::truth();
  for (size_t r = 0; r < blankpairs::pairs().size(); r++) {
    const blankpairs::Pair &p = blankpairs::pairs()[r];
    std::string left = put("l", p.left), right = put("r", p.right);
    bool binary = p.left.find('\0') != std::string::npos;
    for (int set = 0; set < blankpairs::SETS; set++) {
      SCOPED_TRACE(std::string(p.name) + " " + blankpairs::set_text(set));
      Loads v;
      v.options = blankpairs::option_sets()[set];
      if (binary) {  // told, not drawn
        EXPECT_EQ(v.load(left, right), 0);
        EXPECT_EQ(v.alerts, std::vector<std::string>{"Binary files differ"});
        continue;
      }
      ASSERT_EQ(v.load(left, right), 1);
      EXPECT_EQ(side_text(v.rows, false), p.left);
      EXPECT_EQ(side_text(v.rows, true), p.right);
      if (truth.left_rows[r][set] == 'S') {
        EXPECT_EQ(changed_rows(v.rows), 0) << ::testing::PrintToString(diffrows::rows(v.rows));
      } else {
        EXPECT_GT(changed_rows(v.rows), 0);
      }
      EXPECT_TRUE(v.alerts.empty()) << v.alerts[0];
    }
  }
}

struct RowsCase {
  const char *name;
  std::vector<std::string> options;
  std::string left, right;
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
    Loads v;
    v.options = c.options;
    ASSERT_EQ(v.load(l, r), 1);
    EXPECT_EQ(diffrows::rows(v.rows), c.rows);
  }
}

TEST_F(ViewOptions, AMissingLeftHandFileIsToldByDiffAsWithoutOptions) {
  std::string l = dir + "/none", r = put("r", "a\nb\n");
  Loads v;
  v.options = {"--ignore-all-space"};
  EXPECT_EQ(v.load(l, r), 1);
  EXPECT_EQ(diffrows::rows(v.rows), (Rows{"a$|a$", "b$|b$"}));
  ASSERT_EQ(v.alerts.size(), 1u);
  EXPECT_EQ(v.alerts[0].rfind("Diff command failed!\n\ndiff -u --ignore-all-space -- ", 0), 0u)
    << v.alerts[0];
}

// The directory view of two trees that hold the table's pairs at the top
// and each in a subdirectory of its own: under every set a file and its
// subdirectory are marked where diff -q with the set tells the pair apart.
TEST_F(ViewOptions, TheDirectoryViewMarksWhatDiffStillSees) {
  std::string a = at("a"), b = at("b");
  blankpairs::build(a, b, true);
  const blankpairs::Truth &truth = blankpairs::truth();
  for (int set = 0; set < blankpairs::SETS; set++) {
    SCOPED_TRACE(blankpairs::set_text(set));
    Loads v;
    v.options = blankpairs::option_sets()[set];
    ASSERT_EQ(v.load(a, b), 1);
    for (size_t r = 0; r < blankpairs::pairs().size(); r++) {
      std::string name = blankpairs::pairs()[r].name;
      for (const std::string &entry : {name, blankpairs::apart(name)}) {
        int row = v.rows.find_row(entry.c_str());
        ASSERT_GE(row, 0) << entry;
        EXPECT_EQ(v.line(row)->changed, truth.left_rows[r][set] == 'D') << entry;
      }
    }
    EXPECT_TRUE(v.alerts.empty());
  }
}

} // namespace
