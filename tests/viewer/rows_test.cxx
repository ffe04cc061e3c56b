// SPDX-License-Identifier: GPL-2.0-or-later
// The rows of a comparison: tab expansion, the change stretch, row growth,
// the directory-row edits, emptying, line numbers and change runs.  No
// toolkit, no display.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

#include "viewer/diffmodel.h"
#include "support/diffrows.h"

using diffrows::rows;

namespace {

std::string expanded(const DiffModel &v, const char *s) {
  char *e = v.expand_tabs(s);
  std::string r = e;
  free(e);
  return r;
}

TEST(ExpandTabs, Table) {
  DiffModel v;
  EXPECT_EQ(v.expand_tabs(nullptr), nullptr);
  struct Case {
    const char *in, *out;
  } cases[] = {
    {"", ""},
    {"\nabc", ""},                     // begins with a newline
    {"abc\ndef", "abc"},               // nothing after the first newline
    {"a\tb", "a       b"},             // b lands in column 8
    {"\tx", "        x"},              // a tab at column 0 gives 8 blanks
    {"abc\tx", "abc     x"},           // at column 3, 5 blanks
    {"12345678\tx", "12345678        x"},  // at column 8, 8 blanks
    {"a\t\tb", "a               b"},
    {"ab\r\n", "ab"},                  // the CR of a CR-LF line is not shown
    {"ab\r", "ab"},                    // nor at the end of a last line
    {"a\rb\r\r\n", "a\rb\r"},          // other control characters are copied
    {"x\x01y\n", "x\x01y"},
  };
  for (const Case &c : cases) EXPECT_EQ(expanded(v, c.in), c.out) << "input: " << c.in;
}

TEST(ExpandTabs, CutAt2047Columns) {
  DiffModel v;
  std::string letters(3000, 'a');
  EXPECT_EQ(expanded(v, letters.c_str()), letters.substr(0, 2047));

  // A tab that crosses the end fills what room is left; what follows it,
  // tabs or letters, adds nothing.
  std::string s = std::string(2045, 'b') + "\t\tx\ty";
  EXPECT_EQ(expanded(v, s.c_str()), std::string(2045, 'b') + "  ");
  std::string t = std::string(2047, 'c') + "\t\t\tz";
  EXPECT_EQ(expanded(v, t.c_str()), std::string(2047, 'c'));

  // The raw copy keeps every character.
  v.add_line(letters.c_str(), 0, false, -1);
  EXPECT_EQ(std::string(v.line(0)->left_raw), letters);
  EXPECT_EQ(strlen(v.line(0)->left_text), 2047u);
  EXPECT_EQ(v.max_width(), 2047);
}

// A changed row made as the loader makes it: the left text first, then the
// right text completing the same row.
TEST(ChangeStretch, Table) {
  struct Case {
    const char *left, *right;
    bool directory;
    int start, end;
  } cases[] = {
    {"abcdefg\n", "abcXefg\n", false, 3, 4},   // one column differs
    {"abcdefg\n", "abcXeYg\n", false, 3, 6},   // columns 3 and 5
    {"abc\n", "abcdef\n", false, 3, 6},        // right is longer
    {"abcdef\n", "abc\n", false, 3, 6},        // left is longer
    {"Xbc\n", "Ybc\n", false, 0, 1},
    {"\tx\n", "\ty\n", false, 8, 9},           // columns of the expanded texts
    {"abc", "abxyz", true, 0, 5},              // directory: the whole name
    {"abcdef", "abc", true, 0, 6},
    {"abcd\n", nullptr, false, 0, 4},          // one side only
    {nullptr, "xy\n", false, 0, 2},
  };
  for (const Case &c : cases) {
    DiffModel v;
    v.directory(c.directory);
    if (c.left) v.add_line(c.left, nullptr, true, -1);
    if (c.right) v.add_line(nullptr, c.right, true, c.left ? 0 : -1);
    ASSERT_EQ(v.num_lines(), 1);
    const DiffLine *row = v.line(0);
    EXPECT_TRUE(row->changed);
    EXPECT_EQ(row->change_start, c.start) << (c.left ? c.left : "") << " / " << (c.right ? c.right : "");
    EXPECT_EQ(row->change_end, c.end) << (c.left ? c.left : "") << " / " << (c.right ? c.right : "");
  }
}

// Texts that differ only before expansion, or only in their newline, give
// an empty stretch that stays inside the text; the row stays changed.
TEST(ChangeStretch, IdenticalExpansionsStayInsideTheText) {
  const char *pairs[][2] = {{"a\tb\n", "a       b\n"}, {"last\n", "last"}, {"\n", ""}};
  for (auto &p : pairs) {
    DiffModel v;
    v.add_line(p[0], nullptr, true, -1);
    v.add_line(nullptr, p[1], true, 0);
    const DiffLine *row = v.line(0);
    int len = (int)strlen(row->left_text);
    EXPECT_TRUE(row->changed);
    EXPECT_LE(0, row->change_start);
    EXPECT_LE(row->change_start, row->change_end);
    EXPECT_LE(row->change_end, len);
  }
}

TEST(AddLine, IndexChoosesOrAppends) {
  DiffModel v;
  v.add_line("a\n", nullptr, true, -1);
  v.add_line("b\n", "b\n", false, 1);     // index == num_lines_: appended
  v.add_line(nullptr, "c\n", true, 7);    // past the end: appended at the end
  v.add_line(nullptr, "A\n", true, 0);    // completes row 0, keeps its left
  EXPECT_EQ(rows(v), (std::vector<std::string>{"a$|A$|*", "b$|b$", "~|c$|*"}));
  // An unchanged row leaves its stretch alone.
  EXPECT_EQ(v.line(1)->change_start, 0);
  EXPECT_EQ(v.line(1)->change_end, 0);
}

TEST(AddLine, SideGivenAgainReplacesTheOldOne) {
  DiffModel v;
  v.add_line("same\n", "same\n", false, -1);  // one shared block
  v.add_line("new left\n", nullptr, true, 0);
  v.add_line(nullptr, "new right\n", true, 0);
  v.add_line(nullptr, "newer right\n", true, 0);
  EXPECT_EQ(rows(v), (std::vector<std::string>{"new left$|newer right$|*"}));
  EXPECT_EQ(v.max_width(), 11);
}

TEST(AddLine, GrowsInStepsOfFifty) {
  DiffModel v;
  EXPECT_EQ(v.lines_alloc(), 0);
  struct Step {
    int rows, alloc;
  } steps[] = {{1, 50}, {50, 50}, {51, 100}, {100, 100}, {101, 150}, {150, 150}};
  for (const Step &s : steps) {
    while (v.num_lines() < s.rows) v.add_line("x", "x", false, -1);
    EXPECT_EQ(v.lines_alloc(), s.alloc) << "at " << s.rows << " rows";
  }
  for (int i = 0; i < v.num_lines(); i++) ASSERT_STREQ(v.line(i)->right_raw, "x");
}

TEST(DirectoryRows, LeftOnlyEntriesGoInNameOrder) {
  DiffModel v;
  v.directory(true);
  const char *listing[] = {".", "..", "B", "b", "d"};
  for (const char *n : listing) v.add_line(n, n, false, -1);
  v.insert_left_only("a");       // after "B" in byte order, before "b"
  v.insert_left_only("c");
  v.insert_left_only("zzzzzzzz");  // greater than every row: appended
  v.insert_left_only("A");
  EXPECT_EQ(rows(v), (std::vector<std::string>{".|.", "..|..", "A|~|*", "B|B", "a|~|*", "b|b",
                                               "c|~|*", "d|d", "zzzzzzzz|~|*"}));
  EXPECT_EQ(v.line(8)->change_start, 0);
  EXPECT_EQ(v.line(8)->change_end, 8);
  EXPECT_EQ(v.max_width(), 8);
}

TEST(DirectoryRows, InsertIntoAFullArrayGrowsIt) {
  DiffModel v;
  for (int i = 0; i < 50; i++) {
    std::string n = "n" + std::to_string(100 + i);
    v.add_line(n.c_str(), n.c_str(), false, -1);
  }
  v.insert_left_only("a");
  EXPECT_EQ(v.lines_alloc(), 100);
  EXPECT_EQ(v.num_lines(), 51);
  EXPECT_EQ(diffrows::row(v.line(0)), "a|~|*");
  EXPECT_EQ(diffrows::row(v.line(50)), "n149|n149");
}

TEST(DirectoryRows, FindDropAndMark) {
  DiffModel v;
  v.directory(true);
  v.add_line("x", "x", false, -1);
  v.add_line("long name", "long name", false, -1);
  EXPECT_EQ(v.find_row("long name"), 1);
  EXPECT_EQ(v.find_row("long"), -1);
  v.drop_left(1);  // the row's one shared block stays for the right side
  v.mark_changed(1);
  v.mark_changed(0);
  EXPECT_EQ(rows(v), (std::vector<std::string>{"x|x|*", "~|long name|*"}));
  EXPECT_EQ(v.line(1)->change_end, 9);
  EXPECT_EQ(v.line(0)->change_end, 1);
}

TEST(Clear, EmptiesTheRows) {
  DiffModel v;
  v.directory(true);
  for (int i = 0; i < 60; i++) v.add_line("row\n", "row\n", i % 2, -1);
  v.index();
  v.clear();
  EXPECT_EQ(v.num_lines(), 0);
  EXPECT_EQ(v.lines_alloc(), 0);
  EXPECT_EQ(v.max_width(), 0);
  EXPECT_FALSE(v.directory());
  EXPECT_TRUE(v.change_runs().empty());
  EXPECT_EQ(v.tabwidth(), 8);
  v.clear();  // an empty model clears again
  EXPECT_EQ(v.num_lines(), 0);
  v.add_line("a\n", "a\n", false, -1);
  EXPECT_EQ(rows(v), (std::vector<std::string>{"a$|a$"}));
}

// Rows moved whole to another model leave the first one empty.
TEST(Move, TakesTheRowsWhole) {
  DiffModel a;
  a.directory(true);
  a.add_line("x", "x", false, -1);
  a.index();
  DiffModel b(std::move(a));
  EXPECT_EQ(a.num_lines(), 0);
  EXPECT_FALSE(a.directory());
  EXPECT_EQ(rows(b), (std::vector<std::string>{"x|x"}));
  EXPECT_TRUE(b.directory());
  EXPECT_EQ(b.left_number(0), 1);
  a = std::move(b);
  EXPECT_EQ(b.num_lines(), 0);
  EXPECT_EQ(rows(a), (std::vector<std::string>{"x|x"}));
}

// Each row's line number on either side counts the rows that side has;
// the runs are the stretches of consecutive changed rows.
TEST(Index, LineNumbersAndChangeRuns) {
  DiffModel v;
  v.add_line("a\n", "a\n", false, -1);
  v.add_line("b\n", 0, true, -1);
  v.add_line(0, "B\n", true, -1);
  v.add_line("c\n", "c\n", false, -1);
  v.add_line("d\n", "D\n", true, -1);
  v.index();
  const int left[] = {1, 2, 0, 3, 4}, right[] = {1, 0, 2, 3, 4};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(v.left_number(i), left[i]) << i;
    EXPECT_EQ(v.right_number(i), right[i]) << i;
  }
  EXPECT_EQ(v.change_runs(), (DiffModel::Runs{{1, 2}, {4, 4}}));
}

} // namespace
