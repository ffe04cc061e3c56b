// SPDX-License-Identifier: GPL-2.0-or-later
// The search with diff's options: in both modes every pair of the blank
// table decided as real GNU diff -q with them decides it (behind a fake
// that logs each call), and the search that stops when the installed diff
// lacks one.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/whitespace.h"
#include "search/FileInfo.h"
#include "search/diffoptions.h"
#include "search/search.h"
#include "support/blankpairs.h"
#include "support/searchlog.h"
#include "support/trees.h"

namespace {

class DiffOptionsTest : public trees::SearchTest {
protected:
  std::unique_ptr<trees::FakeDiff> fake = std::make_unique<trees::FakeDiff>();

  void SetUp() override {
    trees::SearchTest::SetUp();
    blankpairs::build(a.path(), b.path());
    blankpairs::build_class(a.path(), b.path());
  }
  // The search of both trees with diff's options.
  ::Search::End run_with(const std::vector<std::string> &options) {
    search.options = options;
    return trees::run(search);
  }
  // Each pair as "FIRST|SECOND" (relative paths) with 'S' identical, 'D'
  // different or '?' not compared.
  std::map<std::string, char> outcomes() const {
    std::map<std::string, char> m;
    const ::Search &found = *trees::current();
    for (int i = 0; i < found.fiAryCount(); i++) {
      const FileInfo &r = found.record(i);
      for (int j = 0; j < r.foundCount; j++)
        m[std::string(r.relDir) + r.name + "|" + r.foundRelDir(j) + r.foundName(j)] =
          r.foundSame(j) ? 'S' : r.trouble(j) ? '?' : 'D';
    }
    return m;
  }
  // What diff -q says of every pair the search makes under the set.
  std::map<std::string, char> expected(int set) const {
    std::map<std::string, char> m;
    for (const blankpairs::Outcome &o : blankpairs::outcomes(set, search.proj))
      m[o.first + "|" + o.second] = o.same;
    return m;
  }
  // The two files of each comparison by diff of files of the trees (not the
  // probes, nor diff's truth), and the option words of each call, which
  // must be "-q", the set's and "--".
  std::set<std::pair<std::string, std::string> > compared(
    const std::vector<std::string> &options) const {
    std::vector<std::string> want = {"-q"};
    want.insert(want.end(), options.begin(), options.end());
    want.push_back("--");
    std::set<std::pair<std::string, std::string> > out;
    for (const auto &call : fake->call_set()) {
      if (!in_trees(call.back()) || !in_trees(call[call.size() - 2])) continue;
      EXPECT_EQ(std::vector<std::string>(call.begin(), call.end() - 2), want);
      out.insert({call[call.size() - 2], call.back()});
    }
    return out;
  }
  bool in_trees(const std::string &path) const {
    return path.rfind(a.path() + "/", 0) == 0 || path.rfind(b.path() + "/", 0) == 0;
  }
  void every_pair_as_diff_says();
};

// The bytes of a file without the bytes diff takes for white space.
std::string without_white(const std::string &path) {
  std::string s = trees::slurp(path), out(s.size(), '\0');
  out.resize(platform::strip_white(platform::diff_white_space(), s.data(), s.size(), &out[0]));
  return out;
}

// Under every set, one at a time and side by side, each pair's outcome is
// diff's and every call of diff has the set's options; without options no
// pair goes to diff.  With them diff sees only files of the same bytes once
// white space is out.  In project mode it sees exactly the pairs only it
// can tell apart (whose bytes differ too), the second tree's file first;
// library mode may tell a file by another of its class.
void DiffOptionsTest::every_pair_as_diff_says() {
  const auto &sets = blankpairs::option_sets();
  for (int jobs : {1, 0}) {
    search.jobs = jobs;
    for (int set = 0; set < blankpairs::SETS; set++) {
      SCOPED_TRACE(blankpairs::set_text(set) + " jobs " + std::to_string(jobs));
      fake.reset();  // a fresh log for each search
      fake = std::make_unique<trees::FakeDiff>();
      ASSERT_EQ(run_with(sets[set]), ::Search::DONE);
      EXPECT_TRUE(searchlog::alerts.empty());
      std::map<std::string, char> want = expected(set);
      EXPECT_EQ(outcomes(), want);
      std::set<std::pair<std::string, std::string> > by_diff = compared(sets[set]);
      if (!set) {
        EXPECT_TRUE(by_diff.empty()) << "bytes decide";
      }
      for (const auto &call : by_diff)
        EXPECT_EQ(without_white(call.first), without_white(call.second))
          << call.first << " and " << call.second;
      if (!search.proj) continue;
      std::set<std::pair<std::string, std::string> > only_diff;
      for (const auto &pair : want) {
        size_t bar = pair.first.find('|');
        std::string first = a / pair.first.substr(0, bar), second = b / pair.first.substr(bar + 1);
        if (set && trees::slurp(first) != trees::slurp(second) &&
            without_white(first) == without_white(second))
          only_diff.insert({second, first});
      }
      EXPECT_EQ(by_diff, only_diff);
    }
  }
}

TEST_F(DiffOptionsTest, LibraryModeDecidesEveryPairAsDiffDoes) {
  every_pair_as_diff_says();
}

TEST_F(DiffOptionsTest, ProjectModeDecidesEveryPairAsDiffDoes) {
  search.proj = true;
  every_pair_as_diff_says();
}

TEST_F(DiffOptionsTest, AnOptionTheInstalledDiffLacksStopsTheSearch) {
  fake->reject("--strip-trailing-cr");
  std::vector<std::vector<std::string> > want;
  for (int run = 0; run < 2; run++) {
    searchlog::alerts.clear();
    ASSERT_EQ(run_with({"--ignore-all-space", "--strip-trailing-cr"}), ::Search::DONE);
    EXPECT_EQ(searchlog::alerts,
              std::vector<std::string>{"diff does not support --strip-trailing-cr"});
    EXPECT_TRUE(searchlog::lines.empty());
    EXPECT_EQ(trees::current()->fiAryCount(), 0);
    // The probe: each option once a search, on two empty inputs.
    want.push_back({"-q", "--ignore-all-space", "--", "/dev/null", "/dev/null"});
    want.push_back({"-q", "--strip-trailing-cr", "--", "/dev/null", "/dev/null"});
  }
  EXPECT_TRUE(compared({"--ignore-all-space", "--strip-trailing-cr"}).empty());
  EXPECT_EQ(fake->calls(), want);
  // The options it knows search as usual.
  ASSERT_EQ(run_with({"--ignore-all-space"}), ::Search::DONE);
  EXPECT_EQ(outcomes()["blanks|blanks"], 'S');
}

TEST(DiffOptionList, TogglingAddsAndTakesAway) {
  std::vector<std::string> b = {"--ignore-blank-lines"};
  std::vector<std::string> bw = toggle_diff_option(b, kIgnoreAllSpace);
  EXPECT_EQ(bw, (std::vector<std::string>{"--ignore-blank-lines", "--ignore-all-space"}));
  EXPECT_EQ(toggle_diff_option(bw, kIgnoreAllSpace), b);
  EXPECT_TRUE(has_diff_option(bw, kIgnoreAllSpace));
  EXPECT_FALSE(has_diff_option(b, kIgnoreAllSpace));
}

}  // namespace
