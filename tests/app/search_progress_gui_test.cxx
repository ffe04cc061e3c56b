// SPDX-License-Identifier: GPL-2.0-or-later
// The progress line of a running search, read back from the result list at
// the walk's event checks: its text, its pace, that it never opens a pair,
// and that no way of ending a search leaves it behind.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <algorithm>

#include "search/FileInfo.h"
#include "viewer/UIdiff.h"
#include "app/UImain.h"
#include "app/opendiff.h"
#include "app/windowsearch.h"
#include "search/search.h"
#include "search/searchprogress.h"
#include "support/hooks.h"
#include "support/trees.h"
#include "support/window.h"

namespace {

TEST(ProgressText, ItalianThousandsSeparators) {
  struct {
    long files, compared;
    const char *text;
  } cases[] = {
    {0, 0, "Ricerca in corso: 0 file, 0 confronti"},
    {12345, 3210, "Ricerca in corso: 12.345 file, 3.210 confronti"},
    {999, 1000, "Ricerca in corso: 999 file, 1.000 confronti"},
    {1234567, 100000, "Ricerca in corso: 1.234.567 file, 100.000 confronti"},
  };
  for (const auto &c : cases) EXPECT_EQ(progress_text(c.files, c.compared), c.text);
}

// What a check of the walk saw.
struct Seen {
  long long now;                  // the clock as the check read it
  std::vector<std::string> lines; // the whole list
  std::string current;            // the line for the counters of that moment
  bool opens;                     // a double click on line 1 would open something
  bool walking;                   // the search has not begun its listing
};
std::vector<Seen> seen;
long long ticks = 0, step = 100;
long long ticking_clock() { return ticks += step; }

int watching_pump() {
  const SearchProgress &p = listed_search()->progress();
  Seen s{ticks, trees::list_lines(), progress_text(p.files, p.compared), false, p.walking()};
  if (UI->filelist->size() > 0) {
    UI->filelist->value(1);
    std::string l, r, t;
    s.opens = diffrequest(false, &l, &r, &t);
  }
  seen.push_back(s);
  return Fl::check();
}

class ProgressTest : public trees::WindowSearchTest {
protected:
  void SetUp() override {
    trees::WindowSearchTest::SetUp();
    trees::main_window();
    std::vector<std::string> ta, tb;
    for (int d = 0; d < 3; d++)
      for (int f = 0; f < 40; f++) {
        std::string name = "d" + std::to_string(d) + "/f" + std::to_string(f);
        ta.push_back(name + "=1");
        tb.push_back(name + "=" + std::to_string(f % 2));
      }
    a.build(ta);
    b.build(tb);
    search.proj = true;
    progressClock = ticking_clock;
  }
  // A search with the watching pump; the checks seen by the walk (not the
  // driver's first and last, nor the listing's) are left in seen.
  void watch(bool onlydiff = false) {
    trees::fill_fields(search, onlydiff);
    seen.clear();
    hooks::pump = watching_pump;
    fillfilelist();
    seen.erase(std::remove_if(seen.begin(), seen.end(), [](const Seen &s) { return !s.walking; }),
               seen.end());
    ASSERT_GT(seen.size(), 1u);
  }
  static bool progress_in(const std::vector<std::string> &lines) {
    for (const std::string &l : lines)
      if (l.rfind("Ricerca in corso", 0) == 0) return true;
    return false;
  }
};

TEST_F(ProgressTest, TheOnlyLineWhileTheWalkRunsShowsTheCountersAndOpensNothing) {
  step = 100;  // every check is due for a refresh
  trees::fill_fields(search, false);
  fillfilelist();  // an earlier result, whose row maps must not open anything now
  ASSERT_GT(listed_search()->lines(), 0);
  watch();
  EXPECT_EQ(seen.front().lines, std::vector<std::string>{"Ricerca in corso: 0 file, 0 confronti"});
  for (const Seen &s : seen) {
    EXPECT_EQ(s.lines, std::vector<std::string>{s.current});
    EXPECT_FALSE(s.opens) << s.current;
  }
  EXPECT_EQ(seen.back().current.rfind("Ricerca in corso: ", 0), 0u);
  EXPECT_NE(seen.back().current, seen.front().current);
  EXPECT_TRUE(hooks::alerts.empty());
  EXPECT_EQ((int)trees::list_lines().size(), 120);
  EXPECT_FALSE(progress_in(trees::list_lines()));
}

TEST_F(ProgressTest, RefreshedAtChecksAtMostTenTimesASecond) {
  step = 30;
  watch();
  long long changed = -1000;
  std::string shown;
  int refreshes = 0;
  for (const Seen &s : seen) {
    ASSERT_EQ(s.lines.size(), 1u);
    if (s.lines[0] != shown) {
      EXPECT_GE(s.now - changed, 100) << s.lines[0];
      shown = s.lines[0];
      changed = s.now;
      refreshes++;
    }
    if (s.now - changed >= 100) {
      EXPECT_EQ(s.lines[0], s.current);  // a check 100 ms on brings it up to date
    }
  }
  EXPECT_GT(refreshes, 2);
}

int pump_calls = 0;
int press_pump() {
  if (++pump_calls == 4) {
    UI->iFilter->value("-d1");
    UI->bRun->do_callback();
  }
  return Fl::check();
}
int close_pump() {
  if (++pump_calls == 4) UI->window->hide();
  return Fl::check();
}

TEST_F(ProgressTest, NoWayOfEndingASearchLeavesTheLineBehind) {
  UI->finput->value(a.path().c_str());
  UI->foutput->value(a.path().c_str());
  showdiff(true);  // a diff window, so that the walk goes on once the main one is closed
  struct {
    const char *what;
    bool onlydiff;
    const char *filter;
    int (*pump)();
    size_t lines;
  } ends[] = {
    {"a normal end", false, "", 0, 120},
    {"only the differences listed", true, "", 0, 60},
    {"nothing to list", false, "-f", 0, 0},
    {"a newer search started inside the walk", false, "", press_pump, 80},
    {"the main window closed during the walk", false, "", close_pump, 120},
  };
  for (const auto &e : ends) {
    search.filter = e.filter;
    trees::fill_fields(search, e.onlydiff);
    UI->window->show();
    pump_calls = 0;
    hooks::pump = e.pump;
    fillfilelist();
    EXPECT_EQ(trees::list_lines().size(), e.lines) << e.what;
    EXPECT_FALSE(progress_in(trees::list_lines())) << e.what;
  }
  UI->window->show();
}

} // namespace
