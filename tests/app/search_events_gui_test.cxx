// SPDX-License-Identifier: GPL-2.0-or-later
// The window's events during a search: they run at least every 100 ms
// whatever the comparisons' children do, and through the listing too; a
// press during a search ends its children at once and lists the new one.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/UImain.h"
#include "app/windowsearch.h"
#include "platform/clock.h"
#include "search/search.h"
#include "search/searchprogress.h"
#include "support/hooks.h"
#include "support/scratch.h"
#include "support/trees.h"
#include "support/window.h"

namespace {

class EventsTest : public trees::WindowSearchTest {
protected:
  void SetUp() override {
    trees::WindowSearchTest::SetUp();
    trees::main_window();
  }
};

// The pump of a search whose children hang: the longest time between two
// checks, and a press once the diffs have hung for a while.
double longest_gap = 0, last_check = 0, hung_since = 0;
std::string pidfile;
bool pressed = false;

int gap_pump() {
  double now = platform::monotonic_seconds();
  if (last_check > 0) longest_gap = std::max(longest_gap, now - last_check);
  last_check = now;
  if (!pressed && hung_since == 0 && !trees::slurp(pidfile).empty()) hung_since = now;
  if (!pressed && hung_since > 0 && now - hung_since > 1.0) {
    pressed = true;
    UI->iFilter->value("-f");  // the new search has no pair at all
    UI->bRun->do_callback();
  }
  return Fl::check();
}

TEST_F(EventsTest, ChildrenThatHangNeitherHoldTheEventsNorOutliveAPress) {
  // Pairs that diff must decide (the second tree's files lead nowhere), and
  // a diff that never answers; real time.
  progressClock = platform::monotonic_ms;
  for (const char *mode : {"project", "library"}) {
    trees::TempDir ta, tb, bin;
    for (int i = 0; i < 6; i++) {
      ta.build({"d/f" + std::to_string(i) + "=1"});
      tb.build({"d/f" + std::to_string(i) + "->nowhere"});
    }
    pidfile = bin / "pids";
    std::ofstream(bin / "diff") << "#!/bin/sh\necho $$ >> '" << pidfile << "'\nexec sleep 1000\n";
    chmod((bin / "diff").c_str(), 0755);
    trees::PathGuard path(bin.path() + ":/usr/bin:/bin");
    search.first = ta.path();
    search.second = tb.path();
    search.proj = mode[0] == 'p';
    trees::fill_fields(search, false);
    longest_gap = last_check = hung_since = 0;
    pressed = false;
    hooks::pump = gap_pump;
    fillfilelist();
    EXPECT_TRUE(pressed) << mode;
    EXPECT_LT(longest_gap, 0.5) << mode << ": seconds without events";
    EXPECT_EQ(trees::list_lines(), std::vector<std::string>{}) << mode;  // the new search's
    EXPECT_TRUE(scratch::no_children()) << mode;
    std::istringstream hung(trees::slurp(pidfile));
    for (pid_t pid; hung >> pid;) EXPECT_NE(kill(pid, 0), 0) << mode << ": diff " << pid << " left";
  }
}

// The listing of a long list lets events run too: on a clock that moves
// 25 ms at each reading, no more than a few dozen lines go between checks.
long long ticks = 0;
long long ticking_clock() { return ticks += 25; }
std::vector<int> sizes;  // the list's length at each check
int size_pump() {
  sizes.push_back(UI->filelist->size());
  return Fl::check();
}

TEST_F(EventsTest, TheListingLetsEventsRun) {
  // 30 files of one name, 100 copies of it: 3,000 lines.
  for (int i = 0; i < 30; i++) a.build({"p" + std::to_string(i) + "/index.js=1"});
  for (int i = 0; i < 100; i++)
    b.build({"q" + std::to_string(i) + "/index.js=" + std::to_string(i % 2)});
  progressClock = ticking_clock;
  sizes.clear();
  hooks::pump = size_pump;
  trees::fill_fields(search, false);
  fillfilelist();
  ASSERT_EQ(UI->filelist->size(), 3000);
  int most = 0;
  for (size_t i = 1; i < sizes.size(); i++) most = std::max(most, sizes[i] - sizes[i - 1]);
  EXPECT_LE(most, 100) << "lines listed between two checks";
}

} // namespace
