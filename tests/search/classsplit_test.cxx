// SPDX-License-Identifier: GPL-2.0-or-later
// Keys that all collide, where diff ignores white space: the classes split
// by diff and the pairs decided one by one never make different files
// identical, in library mode, in project mode and in the tree comparison;
// library mode's diff runs grow with its contents, not its pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdio.h>
#include <string.h>
#include <set>

#include "platform/hashreader.h"
#include "search/FileInfo.h"
#include "search/search.h"
#include "search/treecompare.h"
#include "support/scratch.h"
#include "support/trees.h"

namespace {

// Texts that differ in white space of every kind diff knows, and in what
// it does not take for white space; two binary ones differ only in a blank.
const std::vector<std::string> &contents() {
  static const std::vector<std::string> texts = {
      "a b\n",      "a  b\n",  "ab\n",   "a b\r\n", "a\tb\n",       "\na b\n", "a b\n\n",
      "a b",        "x y\n",   "A B\n",  "a\vb\n",  "a\xc2\xa0" "b\n", "a\rb\n", "a\fb\n",
      "   \n",      "",        std::string("a\0 b\n", 6), std::string("a\0b\n", 4)};
  return texts;
}

const std::vector<std::vector<std::string> > option_sets = {
    {"--ignore-all-space"},
    {"--ignore-space-change", "--strip-trailing-cr"},
    {"--ignore-blank-lines"},
    {"--ignore-all-space", "--ignore-blank-lines"}};

// What the real diff says of two files under options: identical or not.
bool diff_same(const std::string &x, const std::string &y, const std::vector<std::string> &options) {
  std::vector<std::string> argv = {"/usr/bin/diff", "-q"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"--", x, y});
  int status = scratch::run(argv);
  EXPECT_NE(status, 2) << x << " " << y;
  return status == 0;
}

class ClassSplitTest : public trees::SearchTest {
protected:
  void TearDown() override {
    platform::blankKeysCollide = false;
    trees::SearchTest::TearDown();
  }
};

// Library mode: every text twice in each tree under one name, so that each
// class holds equal bytes too.  Every pair as diff says, with true keys and
// with keys that all collide; with them diff runs at most once per
// distinct text and class found, far fewer than the pairs, except with
// --ignore-blank-lines, which is alike one way round only for some pairs:
// then diff decides each pair the keys leave open.
TEST_F(ClassSplitTest, ASplitClassNeverMakesDifferentFilesIdentical) {
  std::vector<std::string> items;
  const size_t n = contents().size();
  for (size_t i = 0; i < n; i++)
    for (const char *copy : {"c1", "c2"}) items.push_back(copy + std::to_string(i) + "/f=" + contents()[i]);
  a.build(items);
  b.build(items);
  search.onlydiff = false;
  for (const auto &options : option_sets) {
    std::map<std::pair<size_t, size_t>, bool> truth;  // by text of the record, of the copy
    std::set<size_t> classes;                         // the first text of each class
    for (size_t i = 0; i < n; i++)
      for (size_t j = 0; j < n; j++)
        truth[{i, j}] = diff_same(b / ("c1" + std::to_string(j) + "/f"),
                                  a / ("c1" + std::to_string(i) + "/f"), options);
    for (size_t j = 0; j < n; j++) {
      size_t first = j;
      for (size_t i = 0; i < j; i++)
        if (truth[{i, j}]) {
          first = i;
          break;
        }
      classes.insert(first);
    }
    search.options = options;
    for (bool collide : {false, true}) {
      platform::blankKeysCollide = collide;
      trees::FakeDiff fake;
      ASSERT_EQ(trees::run(search), ::Search::DONE);
      const ::Search &found = *trees::current();
      ASSERT_EQ(found.fiAryCount(), (int)(2 * n));
      for (int k = 0; k < found.fiAryCount(); k++) {
        const FileInfo &r = found.record(k);
        size_t i = std::stoul(std::string(r.relDir).substr(2));
        ASSERT_EQ(r.foundCount, (int)(2 * n));
        for (int c = 0; c < r.foundCount; c++) {
          size_t j = std::stoul(std::string(r.foundRelDir(c)).substr(2));
          EXPECT_EQ(r.trouble(c), nullptr);
          EXPECT_EQ(r.foundSame(c), (truth[{i, j}]))
              << ::testing::PrintToString(options) << (collide ? " colliding, " : ", ")
              << ::testing::PrintToString(contents()[i]) << " and "
              << ::testing::PrintToString(contents()[j]);
        }
      }
      size_t runs = fake.call_set().size() - options.size();  // less the probes
      if (std::count(options.begin(), options.end(), "--ignore-blank-lines")) continue;
      EXPECT_LE(runs, n * classes.size()) << ::testing::PrintToString(options) << collide;
      EXPECT_LT(runs, n * n) << ::testing::PrintToString(options) << collide;
    }
  }
}

// The texts alike to a key that knows diff's white space of the C locale.
bool alike_keys(const std::string &x, const std::string &y) {
  auto key = [](std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return strchr(" \t\n\v\f\r", c) && c; }),
            s.end());
    return s;
  };
  return key(x) == key(y);
}

// Pair by pair, in project mode and in the tree comparison: each text
// against each, every pair at a path of its own.  With true keys the tree
// comparison starts diff only for a pair whose bytes differ in white space
// alone, one at a time as side by side; without options, for none.
TEST_F(ClassSplitTest, PairByPairCollidingKeysLeaveTheDecisionToDiff) {
  const size_t n = contents().size();
  std::vector<std::string> left, right;
  std::vector<std::pair<size_t, size_t> > pairs;
  for (size_t i = 0; i < n; i++)
    for (size_t j = 0; j < n; j++) {
      std::string name = "p" + std::to_string(i) + "_" + std::to_string(j);
      left.push_back(name + "=" + contents()[i]);
      right.push_back(name + "=" + contents()[j]);
      pairs.push_back({i, j});
    }
  a.build(left);
  b.build(right);
  search.proj = true;
  search.onlydiff = false;
  std::vector<std::vector<std::string> > sets = option_sets;
  sets.push_back({});
  for (const auto &options : sets) {
    std::map<std::string, bool> truth, tree_truth;  // diff second first; diff left right
    for (size_t p = 0; p < pairs.size(); p++) {
      std::string name = "p" + std::to_string(pairs[p].first) + "_" + std::to_string(pairs[p].second);
      truth[name] = diff_same(b / name, a / name, options);
      tree_truth[name] = diff_same(a / name, b / name, options);
    }
    search.options = options;
    for (bool collide : {false, true}) {
      platform::blankKeysCollide = collide;
      std::string what = ::testing::PrintToString(options) + (collide ? " colliding" : "");
      ASSERT_EQ(trees::run(search), ::Search::DONE);
      const ::Search &found = *trees::current();
      for (int k = 0; k < found.fiAryCount(); k++) {
        const FileInfo &r = found.record(k);
        ASSERT_EQ(r.foundCount, 1);
        EXPECT_EQ(r.foundSame(0), truth[r.name]) << what << " project " << r.name;
      }
      for (int width : {1, 4}) {
        std::vector<treecompare::Entry> entries;
        treecompare::Failure why;
        trees::FakeDiff fake;
        ASSERT_EQ(treecompare::COMPARED,
                  treecompare::compare(a.path().c_str(), b.path().c_str(), &entries, &why,
                                       width, options));
        ASSERT_EQ(entries.size(), pairs.size());
        for (const treecompare::Entry &e : entries)
          EXPECT_EQ(!e.differs, tree_truth[e.name]) << what << " tree, width " << width << " " << e.name;
        if (collide) continue;
        for (const auto &call : fake.call_set()) {
          size_t i, j;
          ASSERT_EQ(sscanf(call.back().substr(b.path().size()).c_str(), "/p%zu_%zu", &i, &j), 2);
          EXPECT_FALSE(options.empty()) << width;
          EXPECT_TRUE(contents()[i] != contents()[j] && alike_keys(contents()[i], contents()[j]))
              << what << " tree, width " << width << " " << call.back();
        }
      }
    }
  }
  EXPECT_TRUE(scratch::no_children());
}

}  // namespace
