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
#include "support/searchlog.h"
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
  // The window's list: its comparisons side by side.
  std::vector<std::string> window_list() {
    trees::fill_fields(search, false);
    fillfilelist();
    EXPECT_TRUE(scratch::no_children());
    return trees::list_lines();
  }
  // The same search one comparison at a time, without a window.
  std::vector<std::string> serial_list() {
    trees::SearchSetup serial = search;
    serial.jobs = 1;
    trees::run(serial);
    return searchlog::lines;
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
    std::vector<std::string> serial = serial_list(), side = window_list();
    EXPECT_EQ(side, serial) << proj;
    const Search *s = listed_search();
    ASSERT_EQ(s->lines(), (long)serial.size());
    for (int n = 1; n <= s->lines(); n++) {
      const FileInfo &r = s->record(s->line_record(n));
      int j = s->line_copy(n);
      ASSERT_GE(j, 0) << serial[n - 1];
      std::string second = std::string(r.foundDir(j)) + "/" + r.foundName(j);
      std::string first = std::string(r.dir) + "/" + r.name;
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
  if (!pressed && listed_search()->progress().files > first_tree_files) {
    pressed = true;
    fillfilelist();
  }
  return 1;
}

// The second search is pressed at the last directory of the first one's
// second walk, while comparisons of the first run: the first stops and its
// children end, and what is left is exactly the second search, with no
// outcome of the first landing in its table.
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
  std::vector<std::string> once = window_list();
  ASSERT_EQ(once.size(), 3u);
  trees::FakeDiff slow;
  slow.slow(0.3);
  first_tree_files = 3;
  pressed = false;
  hooks::pump = pressing_pump;
  std::vector<std::string> lines = window_list();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(lines, once);
  EXPECT_EQ(listed_search()->lines(), 3);
}

} // namespace
