// SPDX-License-Identifier: GPL-2.0-or-later
// The loads of directory views and of the empty side: the null device as
// either side, two directories with their subdirectory marks, and names
// with control characters, one row each, shown escaped.  No toolkit, no
// display.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/diffrows.h"
#include "support/loadtest.h"
#include "support/scratch.h"

using Rows = std::vector<std::string>;

namespace {

using Trees = LoadTest;

TEST_F(Trees, TheNullDeviceIsAnEmptySide) {
  std::string f = put("f", "a\nb\n");
  scratch::make_dir(at("d"));
  put("d/x", "x\n");
  ASSERT_EQ(symlink("/dev/null", at("null-link").c_str()), 0);
  struct {
    std::string left, right;
    bool directory;
    Rows want;
  } cases[] = {
    {"/dev/null", f, false, {"~|a$|*", "~|b$|*"}},
    {f, "/dev/null", false, {"a$|~|*", "b$|~|*"}},
    {at("null-link"), f, false, {"~|a$|*", "~|b$|*"}},
    {"/dev/null", "/dev/null", false, {}},
    {at("d"), "/dev/null", true, {".|.", "..|..", "x|~|*"}},
    {"/dev/null", at("d"), true, {".|.", "..|..", "~|x|*"}},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(loads.load(c.left, c.right), 1) << c.left << " " << c.right;
    EXPECT_EQ(loads.directory(), c.directory) << c.left << " " << c.right;
    EXPECT_EQ(rows(), c.want) << c.left << " " << c.right;
  }
  EXPECT_TRUE(loads.alerts.empty());
}

// Any other special file keeps its alert, beside the null device too.
TEST_F(Trees, OtherSpecialFilesAreNotRead) {
  std::string fifo = at("fifo"), f = put("f", "a\n");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct {
    std::string left, right, named;
  } cases[] = {
    {fifo, "/dev/null", fifo},
    {"/dev/null", "/dev/zero", "/dev/zero"},
    {fifo, f, fifo},
  };
  for (const auto &c : cases) {
    loads.alerts.clear();
    EXPECT_EQ(loads.load(c.left, c.right), 0);
    EXPECT_EQ(loads.num_lines(), 0);
    EXPECT_EQ(loads.alerts,
              std::vector<std::string>{"Unable to open \"" + c.named + "\":\n\nNot a regular file"});
  }
}

// A subdirectory is marked on both sides when anything below it differs,
// and stays plain otherwise; links to /dev/null on both sides (masked
// units) are alike, as diff -rq says.
TEST_F(Trees, SubdirectoriesWithADifferenceBelowAreMarked) {
  for (const char *side : {"a", "b"}) {
    std::string s = at(side);
    scratch::make_dir(s);
    for (const char *d : {"/same", "/changed", "/changed/deep", "/grown", "/grown/deep"})
      scratch::make_dir(s + d);
    scratch::write(s + "/same/f", "f\n");
    scratch::write(s + "/changed/deep/f", std::string(side) + "\n");
    for (const char *link : {"/same/masked.service", "/null.service"})
      ASSERT_EQ(symlink("/dev/null", (s + link).c_str()), 0);
  }
  put("b/grown/deep/new", "");
  ASSERT_EQ(loads.load(at("a"), at("b")), 1);
  EXPECT_EQ(rows(), (Rows{".|.", "..|..", "changed|changed|*", "grown|grown|*",
                          "null.service|null.service", "same|same"}));
}

TEST_F(Trees, NamesWithControlCharactersAreOneRowEachShownEscaped) {
  const std::string names[] = {"new\nline", "tab\there", "\x1b[31mred", "plain"};
  for (const char *side : {"a", "b"}) {
    scratch::make_dir(at(side));
    for (const std::string &n : names) put(std::string(side) + "/" + n, side);
  }
  put("a/only\nleft", "");
  ASSERT_EQ(loads.load(at("a"), at("b")), 1);
  ASSERT_EQ(loads.num_lines(), 7);
  struct {
    int row;
    const char *raw, *shown;
    bool right;
  } want[] = {
    {0, "\x1b[31mred", "\\x1b[31mred", true},  // byte order: before "."
    {3, "new\nline", "new\\nline", true},
    {4, "only\nleft", "only\\nleft", false},
    {5, "plain", "plain", true},
    {6, "tab\there", "tab\\there", true},
  };
  for (const auto &w : want) {
    const DiffLine *row = loads.line(w.row);
    EXPECT_STREQ(row->left_raw, w.raw);
    EXPECT_STREQ(row->left_text, w.shown);
    EXPECT_EQ(row->right_raw != 0, w.right);
    EXPECT_TRUE(row->changed);
  }
}

// 100,000 entries in one directory against an empty one: one row each, in
// byte order, every one on the left only.
TEST_F(Trees, AHundredThousandEntries) {
  scratch::make_dir(at("a"));
  scratch::make_dir(at("b"));
  for (int i = 0; i < 100000; i++) put("a/e" + std::to_string(i), "");
  ASSERT_EQ(loads.load(at("a"), at("b")), 1);
  ASSERT_EQ(loads.num_lines(), 100002);
  for (int i = 3; i < loads.num_lines(); i++)
    ASSERT_LT(strcmp(loads.line(i - 1)->left_raw, loads.line(i)->left_raw), 0) << i;
  EXPECT_TRUE(loads.line(2)->changed && !loads.line(2)->right_raw);
}

// A version-control directory view is listed the same way: one row per
// name, shown escaped, an entry deleted since the revision among them.
TEST_F(Trees, AVersionControlListingKeepsNamesWhole) {
  std::string repo = at("repo");
  scratch::make_dir(repo);
  put("repo/new\nline", "one\n");
  put("repo/gone\tfile", "g\n");
  put("repo/plain", "p\n");
  ASSERT_EQ(scratch::run({"git", "init", "-q"}, repo), 0);
  ASSERT_EQ(scratch::run({"git", "add", "."}, repo), 0);
  ASSERT_EQ(scratch::run({"git", "-c", "user.name=t", "-c", "user.email=t@e", "commit", "-qm", "c"},
                         repo), 0);
  put("repo/new\nline", "two\n");
  remove(at("repo/gone\tfile").c_str());
  ASSERT_EQ(loads.load(repo, ":"), 1);
  EXPECT_EQ(rows(), (Rows{".|.", "..|..", ".git|.git", "gone\tfile|~|*", "new$line|new$line|*",
                          "plain|plain"}));
  EXPECT_STREQ(loads.line(3)->left_text, "gone\\tfile");
  EXPECT_STREQ(loads.line(4)->right_text, "new\\nline");
}

} // namespace
