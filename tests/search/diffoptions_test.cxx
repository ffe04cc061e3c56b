// SPDX-License-Identifier: GPL-2.0-or-later
// The search with diff's options: every pair decided by real GNU diff -q
// with them (behind a fake that logs each call), and the search that stops
// when the installed diff lacks one.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
    for (const blankpairs::Pair &p : blankpairs::pairs()) {
      a.build({std::string(p.name) + "=" + p.left});
      b.build({std::string(p.name) + "=" + p.right});
    }
  }
  // The search of both trees with diff's options.
  ::Search::End run_with(const std::vector<std::string> &options) {
    search.options = options;
    return trees::run(search);
  }
  // Each record's name with 'S' or 'D' for its one copy.
  std::map<std::string, char> outcomes() const {
    std::map<std::string, char> m;
    const ::Search &found = *trees::current();
    for (int i = 0; i < found.fiAryCount(); i++)
      if (found.record(i).foundCount == 1)
        m[found.record(i).name] = found.record(i).foundSame(0) ? 'S' : 'D';
    return m;
  }
  // The calls that compared a pair of the trees, not the probes.
  std::vector<std::vector<std::string> > comparisons() const {
    std::vector<std::vector<std::string> > out;
    for (const auto &call : fake->call_set())
      if (call.back().rfind(a.path(), 0) == 0) out.push_back(call);
    return out;
  }
};

TEST_F(DiffOptionsTest, EveryPairIsDecidedByDiffWithTheOptions) {
  const auto &sets = blankpairs::option_sets();
  for (int jobs : {1, 0}) {  // one at a time, and side by side
    search.jobs = jobs;
    for (size_t k = 0; k < sets.size(); k++) {
      SCOPED_TRACE(::testing::PrintToString(sets[k]) + " jobs " + std::to_string(jobs));
      fake.reset();  // a fresh log for each search
      fake = std::make_unique<trees::FakeDiff>();
      ASSERT_EQ(run_with(sets[k]), ::Search::DONE);
      EXPECT_TRUE(searchlog::alerts.empty());
      std::map<std::string, char> got = outcomes();
      for (const blankpairs::Pair &p : blankpairs::pairs())
        EXPECT_EQ(got[p.name], p.same[k]) << p.name;
      std::vector<std::vector<std::string> > calls = comparisons();
      std::set<std::string> compared;
      for (const auto &call : calls) {
        std::vector<std::string> head(call.begin(), call.end() - 2);
        std::vector<std::string> want = {"-q"};
        want.insert(want.end(), sets[k].begin(), sets[k].end());
        want.push_back("--");
        EXPECT_EQ(head, want);
        compared.insert(call.back().substr(a.path().size() + 1));
      }
      // With options diff sees only pairs the keys leave open, never one of the same bytes.
      if (!sets[k].empty()) {
        EXPECT_LT(compared.size(), blankpairs::pairs().size());
      }
    }
  }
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
  EXPECT_TRUE(comparisons().empty());
  EXPECT_EQ(fake->calls(), want);
  // The options it knows search as usual.
  ASSERT_EQ(run_with({"--ignore-all-space"}), ::Search::DONE);
  EXPECT_EQ(outcomes()["blanks"], 'S');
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
