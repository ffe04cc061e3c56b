// SPDX-License-Identifier: GPL-2.0-or-later
// The result list of a search whose comparisons run side by side and skip
// diff for pairs with the same bytes: line for line that of one `diff -q`
// per pair, also when a second search starts while comparisons of the
// first are still running.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "search/FileInfo.h"
#include "app/UImain.h"
#include "app/opendiff.h"
#include "app/windowsearch.h"
#include "search/search.h"
#include "support/hooks.h"
#include "support/scratch.h"
#include "support/trees.h"
#include "support/window.h"

namespace {

class ParallelListTest : public trees::WindowSearchTest {
protected:
  void SetUp() override {
    trees::WindowSearchTest::SetUp();
    trees::main_window();
    hooks::pump = [] { return 1; };
  }
  std::vector<std::string> list_with(int jobs) {
    diffJobs = jobs;
    trees::fill_fields(search, false);
    fillfilelist();
    EXPECT_TRUE(scratch::no_children());
    return trees::list_lines();
  }
};

// Each line names its pair: "copia di" exactly where diff -q finds none.
TEST_F(ParallelListTest, ListLinesAreWhatOneDiffPerPairGives) {
  std::vector<std::string> ta, tb;
  const std::string bodies[] = {"", "same\n", std::string("\0bin\xff", 5), "12345\n"};
  for (int d = 0; d < 3; d++)
    for (int f = 0; f < 8; f++) {
      std::string path = "d" + std::to_string(d) + "/f" + std::to_string(f);
      std::string body = bodies[f % 4];
      ta.push_back(path + "=" + body);
      switch ((d + f) % 4) {
      case 0: tb.push_back(path + "=" + body); break;
      case 1: tb.push_back(path + "=" + std::string(body.size(), 'x')); break;  // same size
      case 2: tb.push_back(path + "->" + a / path); break;
      case 3: tb.push_back(path + "=" + body + "!"); break;
      }
    }
  a.build(ta);
  b.build(tb);
  for (bool proj : {false, true}) {
    search.proj = proj;
    std::vector<std::string> serial = list_with(1), side = list_with(8);
    EXPECT_EQ(side, serial) << proj;
    ASSERT_EQ(lineMapCount, (int)serial.size());
    for (int n = 1; n <= lineMapCount; n++) {
      const FileInfo *r = fiAry[FileLine[n]];
      int j = FoundLine[n];
      ASSERT_GE(j, 0) << serial[n - 1];
      std::string second = std::string(r->foundDir[j]) + "/" + r->foundName[j];
      std::string first = std::string(r->dir) + "/" + r->name;
      bool same = scratch::run({"diff", "-q", "--", second, first}) == 0;
      EXPECT_EQ(serial[n - 1].find(" copia di ") != std::string::npos, same) << serial[n - 1];
    }
  }
}

// The entries of dir in the order the system lists them.
std::vector<std::string> listing(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}

bool pressed = false;
int first_tree_files = 0;

// Presses the run button again once the second walk has asked for
// comparisons, which a slow diff keeps running.
int pressing_pump() {
  if (!pressed && progressFiles > first_tree_files) {
    pressed = true;
    fprintf(stderr, "press at %ld\n%s--\n", progressFiles, trees::dump_table().c_str());
    fillfilelist();
  }
  return 1;
}

// The second search starts at the last directory of the first one's second
// walk, so that the first walk adds nothing afterwards: what is left is
// exactly one search, with no outcome of the first landing in its table.
TEST_F(ParallelListTest, ASearchStartedWhileComparisonsRunGetsNoneOfTheirOutcomes) {
  std::vector<std::string> tree = {"p/f=1\n", "p/g=1\n", "p/h=2\n"};
  a.build(tree);
  // Names until the subdirectory is listed after the files.
  auto second = [](const std::string &q) {
    return std::vector<std::string>{"p/", "p/" + q + "/", "p/f=1\n", "p/g=3\n", "p/h=2\n"};
  };
  std::string last;
  for (int k = 0; k < 100 && last.empty(); k++) {
    std::string q = "q" + std::to_string(k);
    trees::TempDir probe;
    probe.build(second(q));
    if (listing(probe / "p").back() == q) last = q;
  }
  ASSERT_FALSE(last.empty());
  b.build(second(last));
  ASSERT_EQ(listing(b / "p").back(), last);
  search.proj = true;
  std::vector<std::string> once = list_with(1);
  std::string table = trees::dump_table();
  ASSERT_EQ(once.size(), 3u);
  for (int jobs : {1, 4}) {
    trees::FakeDiff slow;
    slow.slow(0.3);
    first_tree_files = 3;
    pressed = false;
    progressFiles = 0;  // the driver's own first check comes before its reset
    hooks::pump = pressing_pump;
    std::vector<std::string> lines = list_with(jobs);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(lines, once) << jobs;
    EXPECT_EQ(trees::dump_table(), table) << jobs;
  }
}

} // namespace
