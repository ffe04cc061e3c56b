// Comparisons side by side must be indistinguishable from one at a time:
// the same pairs with the same arguments, the same table, and the same
// state whenever events run.
#include <gtest/gtest.h>

#include <unistd.h>

#include "FileInfo.h"
#include "search.h"
#include "support/hooks.h"
#include "support/trees.h"

namespace {

// Two trees with repeated names at several depths, case variants,
// differing and one-sided files and a FIFO pair.
void build_pair(const trees::TempDir &a, const trees::TempDir &b) {
  std::vector<std::string> ta, tb;
  const char *dirs[] = {"", "d0/", "d0/e/", "d1/", "d1/e/f/", "D1/", "g/"};
  for (int d = 0; d < 7; d++)
    for (int f = 0; f < 9; f++) {
      std::string name = "f" + std::to_string(f) + (f % 4 == 0 ? ".C" : ".c");
      std::string content = std::to_string((d * 7 + f) % 5) + "\n";
      if (f != 8) ta.push_back(dirs[d] + std::string(name) + "=" + content);
      if (f == 8 || (d + f) % 6 != 1) {
        std::string bname = (d % 2) ? name : "f" + std::to_string(f) + ".c";
        std::string bcontent = (d + f) % 3 ? content : "other\n";
        tb.push_back(dirs[(d + 3) % 7] + bname + "=" + bcontent);
        tb.push_back(dirs[d] + bname + "=" + content);
      }
    }
  ta.push_back("d0/pipe|");
  tb.push_back("d0/pipe|");
  a.build(ta);
  b.build(tb);
}

const trees::FakeDiff *fake = 0;
std::vector<std::string> *snapshots = 0;

int snapshot_pump() {
  snapshots->push_back(trees::dump_table() + "running " + std::to_string(fake->running()));
  return 1;
}

struct Outcome {
  std::string table;
  std::multiset<std::vector<std::string> > calls;
  std::vector<std::string> snapshots;
};

Outcome search_with(int jobs, const trees::Search &s) {
  Outcome out;
  trees::FakeDiff logging;
  fake = &logging;
  snapshots = &out.snapshots;
  hooks::pump = snapshot_pump;
  diffJobs = jobs;
  trees::run(s);
  out.table = trees::dump_table();
  out.calls = logging.call_set();
  EXPECT_EQ(logging.running(), 0);
  return out;
}

class ParallelTest : public trees::SearchTest {};

TEST_F(ParallelTest, SameTablesCallsAndEventStatesAsOneAtATime) {
  build_pair(a, b);
  for (bool proj : {false, true})
    for (bool nc : {false, true}) {
      search.proj = proj;
      search.nc = nc;
      Outcome serial = search_with(1, search), side = search_with(6, search);
      std::string what = std::string(proj ? "project" : "library") + (nc ? " nocase" : "");
      EXPECT_EQ(side.table, serial.table) << what;
      EXPECT_EQ(side.calls, serial.calls) << what;
      EXPECT_EQ(side.snapshots, serial.snapshots) << what;
      for (const std::string &s : serial.snapshots)
        EXPECT_EQ(s.substr(s.size() - 9), "running 0") << what;
      // The trees do hold what the comparison is about.
      EXPECT_NE(serial.table.find(" ="), std::string::npos) << what;
      EXPECT_NE(serial.table.find(" !"), std::string::npos) << what;
      int multi = 0;
      for (int i = 0; i < fiAryCount; i++) multi += fiAry[i]->foundCount > 1;
      if (!proj) {
        EXPECT_GT(multi, 0) << what;
      }
    }
}

TEST_F(ParallelTest, ComparisonsDoRunSideBySide) {
  std::vector<std::string> tree;
  for (int f = 0; f < 8; f++) tree.push_back("f" + std::to_string(f) + "=x\n");
  a.build(tree);
  b.build(tree);
  trees::FakeDiff logging;
  logging.slow(0.3);
  hooks::pump = [] { return 1; };
  diffJobs = 4;
  trees::run(search);
  EXPECT_GT(logging.most_at_once(), 1);
  EXPECT_LE(logging.most_at_once(), 4);
  EXPECT_EQ(logging.running(), 0);
  EXPECT_EQ(trees::dump_table().find(" !"), std::string::npos);
}

} // namespace
