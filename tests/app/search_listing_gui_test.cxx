// SPDX-License-Identifier: GPL-2.0-or-later
// The search driver and the result list in the real main window: line
// texts, the row maps, a search started inside a running walk, and the
// end of the program when every window is closed during a walk.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "search/FileInfo.h"
#include "support/scratch.h"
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

class ListingTest : public trees::WindowSearchTest {
protected:
  void SetUp() override {
    trees::WindowSearchTest::SetUp();
    trees::main_window();
  }
  // Every line must name the record and copy its row maps point at, and
  // the search must give back the line's text as the list holds it.
  void expect_maps_fit() {
    const Search *s = listed_search();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->lines(), UI->filelist->size());
    for (int n = 1; n <= s->lines(); n++) {
      std::string line = UI->filelist->text(n), text;
      ASSERT_TRUE(s->line_text(n, &text));
      EXPECT_EQ(text, line);
      ASSERT_GE(s->line_record(n), 0);
      ASSERT_LT(s->line_record(n), s->fiAryCount());
      const FileInfo &r = s->record(s->line_record(n));
      std::string first = std::string(r.relDir) + r.name + " ";
      EXPECT_NE(line.find(first), std::string::npos) << line;
      int j = s->line_copy(n);
      if (j < 0) {
        EXPECT_EQ(line.substr(line.size() - 13), " non presente") << line;
      } else {
        ASSERT_LT(j, r.foundCount);
        std::string copy = std::string(r.foundRelDir(j)) + r.foundName(j);
        EXPECT_EQ(line.substr(line.size() - copy.size()), copy) << line;
      }
    }
    EXPECT_FALSE(s->line_text(s->lines() + 1, &first_unused_));
  }
  std::string first_unused_;
};

using trees::sorted;

struct ListCase {
  const char *what;
  std::vector<std::string> first, second;
  bool proj, onlydiff;
  std::vector<std::string> lines;  // sorted
};

const ListCase list_cases[] = {
  {"library, identical copy and a file without copies",
   {"sub/a.c=1", "b.h=1"}, {"x/a.c=1"}, false, false,
   {"@B50PROG/b.h non presente", "PROG/sub/a.c copia di LIBR/x/a.c"}},
  {"library, differing copy", {"sub/a.c=1", "b.h=1"}, {"x/a.c=2"}, false, false,
   {"@B3PROG/sub/a.c differente da LIBR/x/a.c", "@B50PROG/b.h non presente"}},
  {"only differences: the yellow lines alone", {"sub/a.c=1", "b.h=1", "c=1"},
   {"x/a.c=2", "c=1"}, false, true, {"@B3PROG/sub/a.c differente da LIBR/x/a.c"}},
  {"only differences with every copy identical", {"sub/a.c=1", "b.h=1"}, {"x/a.c=1"}, false,
   true, {}},
  {"project, all three kinds", {"sub/a.c=1", "sub/d.c=1", "b.h=1"},
   {"sub/a.c=2", "sub/d.c=1", "b.h/"}, true, false,
   {"@B3PROG-1/sub/a.c differente da PROG-2/sub/a.c", "@B50PROG-1/b.h non presente",
    "PROG-1/sub/d.c copia di PROG-2/sub/d.c"}},
  {"nothing matches: every file is listed as missing", {"a=1", "s/b=1"}, {"c=1"}, false, false,
   {"@B50PROG/a non presente", "@B50PROG/s/b non presente"}},
  {"names with format characters are text", {"d/100%s%n=1"}, {"e/100%s%n=1"}, false, false,
   {"PROG/d/100%s%n copia di LIBR/e/100%s%n"}},
};

class ListCases : public ListingTest, public ::testing::WithParamInterface<ListCase> {};
void PrintTo(const ListCase &c, std::ostream *os) { *os << c.what; }

TEST_P(ListCases, LinesAndRowMaps) {
  const ListCase &c = GetParam();
  a.build(c.first);
  b.build(c.second);
  search.proj = c.proj;
  trees::fill_fields(search, c.onlydiff);
  fillfilelist();
  EXPECT_EQ(sorted(trees::list_lines()), c.lines) << c.what;
  expect_maps_fit();
  EXPECT_TRUE(hooks::alerts.empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, ListCases, ::testing::ValuesIn(list_cases),
                         [](const ::testing::TestParamInfo<ListCase> &i) {
                           return "case" + std::to_string(i.index);
                         });

TEST_F(ListingTest, CopiesOfOneRecordAreConsecutiveLinesInTheOrderFound) {
  a.build({"a.c=1", "z=1"});
  b.build({"x/a.c=1", "y/a.c=2", "w/a.c=1"});
  trees::fill_fields(search, false);
  fillfilelist();
  const Search *s = listed_search();
  int rec = -1;
  for (int i = 0; i < s->fiAryCount(); i++)
    if (!strcmp(s->record(i).name, "a.c")) rec = i;
  ASSERT_GE(rec, 0);
  const FileInfo &r = s->record(rec);
  ASSERT_EQ(r.foundCount, 3);
  int first = 0;
  for (int n = 1; n <= UI->filelist->size(); n++)
    if (s->line_record(n) == rec && !first) first = n;
  ASSERT_GT(first, 0);
  for (int j = 0; j < 3; j++) {
    EXPECT_EQ(s->line_record(first + j), rec);
    EXPECT_EQ(s->line_copy(first + j), j);
    std::string copy = std::string(r.foundRelDir(j)) + "a.c";
    std::string code = r.foundSame(j) ? "" : "@B3";
    std::string kind = r.foundSame(j) ? " copia di " : " differente da ";
    EXPECT_EQ(UI->filelist->text(first + j), code + "PROG/a.c" + kind + "LIBR/" + copy);
  }
  expect_maps_fit();
}

// The window's sink hands the list its lines a burst at a time: what came
// shows at a flush or an event check, not line by line.  The progress line
// is line 1 until the walk ends, and the selection stays on its line when
// the progress line goes.
TEST_F(ListingTest, LinesReachTheListABurstAtATime) {
  ResultSink &sink = window_sink();
  const std::string a = "@B3PROG/a differente da LIBR/a", b = "PROG/b copia di LIBR/b";
  const std::string progress = "Ricerca in corso: 10 file, 2 confronti";
  const ListedLine shown{ListedLine::SAME, 0, 0, 0};  // what the lines show matters not here
  sink.clear();
  sink.progress(10, 2);
  EXPECT_EQ(trees::list_lines(), std::vector<std::string>{progress});
  sink.line(a.c_str(), a.size(), shown);
  sink.line(b.c_str(), b.size(), shown);
  EXPECT_EQ(UI->filelist->size(), 1) << "no line before its burst ends";
  sink.poll();
  EXPECT_EQ(trees::list_lines(), (std::vector<std::string>{progress, a, b}));
  UI->filelist->value(3);
  sink.progress(20, 5);
  EXPECT_EQ(UI->filelist->text(1), "Ricerca in corso: 20 file, 5 confronti");
  sink.progress_end();
  EXPECT_EQ(trees::list_lines(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(UI->filelist->value(), 2);
  sink.line("PROG/c copia di LIBR/c", 22, shown);
  sink.flush();
  EXPECT_EQ(UI->filelist->size(), 3);
  sink.clear();
  EXPECT_EQ(UI->filelist->size(), 0);
}

TEST_F(ListingTest, TheRowMapsGrowWithALongList) {
  // 5,000 files, every other one with a copy in x/, half of those identical.
  for (int i = 0; i < 5000; i++) {
    std::string name = "f" + std::to_string(i);
    a.build({name + "=1"});
    if (i % 2) b.build({"x/" + name + (i % 4 == 1 ? "=1" : "=2")});
  }
  trees::fill_fields(search, false);
  fillfilelist();
  ASSERT_EQ(UI->filelist->size(), 5000);
  expect_maps_fit();
  // Far beyond line 2047, a line still opens its own pair.
  const Search *s = listed_search();
  std::string left, right, title;
  for (long n : {2047L, 2048L, 4000L, 5000L}) {
    const FileInfo &r = s->record(s->line_record(n));
    UI->filelist->value(n);
    hooks::alerts.clear();
    if (s->line_copy(n) < 0) {
      EXPECT_FALSE(diffrequest(false, &left, &right, &title)) << n;
      EXPECT_EQ(hooks::alerts, std::vector<std::string>{std::string(r.name) + " non presente"});
      continue;
    }
    ASSERT_TRUE(diffrequest(false, &left, &right, &title)) << n;
    EXPECT_EQ(left, a / r.name);
    EXPECT_EQ(right, b / "x/" + r.name);
    EXPECT_EQ(title, std::string("PROG/") + r.name + " -vs- LIBR/x/" + r.name);
  }
}

// Long by its names, or by their escaped forms: the list cuts the line,
// the search gives it whole, and the title of its pair is cut to fit.
TEST_F(ListingTest, LongLinesAreCutAtTheDisplayLimit) {
  struct {
    char c;
    const char *shown;
  } cases[] = {{'r', "r"}, {'\x7f', "\\x7f"}};
  search.proj = true;
  for (const auto &c : cases) {
    trees::TempDir ta, tb;
    trees::LongPath p = trees::long_path(c.c, c.shown, 2100);
    const std::string &rel = p.rel, &shown = p.shown;
    ta.build({rel + "a.c=1"});
    tb.build({rel + "a.c=2"});
    search.first = ta.path();
    search.second = tb.path();
    trees::fill_fields(search, false);
    fillfilelist();
    ASSERT_EQ(UI->filelist->size(), 1);
    std::string line = UI->filelist->text(1), whole;
    EXPECT_EQ(line.size(), 2047u);
    EXPECT_EQ(line, ("@B3PROG-1/" + shown).substr(0, 2047));
    ASSERT_TRUE(listed_search()->line_text(1, &whole));  // the text the list was handed
    EXPECT_EQ(whole, "@B3PROG-1/" + shown + "a.c differente da PROG-2/" + shown + "a.c");
    std::string left, right, title;
    UI->filelist->value(1);
    ASSERT_TRUE(diffrequest(false, &left, &right, &title));
    EXPECT_EQ(left, ta / rel + "a.c");  // the paths whole
    EXPECT_EQ(title, ("PROG-1/" + shown).substr(0, 2047));
  }
}

// ---- A press of the run button during a running search ----

// The presses a pump makes: at which event check, and the filter typed first.
struct Press {
  int at;
  const char *filter;
};
std::vector<Press> presses;
int checks = 0;
std::vector<long> files_at;  // what the running search had met at each check
int pressed = 0;             // presses made

// What the window holds once the searches are done: the table of the
// search it lists, and the list.
struct State {
  std::string table;
  std::vector<std::string> lines;
};

std::string window_table() {
  const Search *s = listed_search();
  std::string out;
  for (int i = 0; s && i < s->fiAryCount(); i++) {
    const FileInfo &r = s->record(i);
    out += std::string(r.relDir) + r.name;
    for (int j = 0; j < r.foundCount; j++)
      out += std::string(r.foundSame(j) ? " =" : " !") + r.foundRelDir(j) + r.foundName(j);
    out += "\n";
  }
  return out;
}

State state_now() { return State{window_table(), trees::list_lines()}; }

int pressing_pump() {
  int n = ++checks;
  files_at.push_back(listed_search() ? listed_search()->progress().files : -1);
  for (const Press &p : presses)
    if (p.at == n) {
      UI->iFilter->value(p.filter);
      UI->bRun->do_callback();
      pressed++;
    }
  return Fl::check();
}

long long ticks = 0;
long long ticking_clock() { return ticks += 100; }  // every read 100 ms later

TEST_F(ListingTest, APressDuringASearchGivesExactlyTheSearchOfTheLastPress) {
  // Twenty files in many/ on each side: the walk also lets events run in
  // the middle of that directory, in both passes.  The second copy of b.c
  // differs, and project mode's pairs go to the helpers.
  std::vector<std::string> ta = {"a.c=1", "b.c=1"}, tb = {"s/a.c=1", "s/b.c=2", "a.c=1"};
  for (int i = 0; i < 20; i++) {
    ta.push_back("many/f" + std::to_string(i) + "=1");
    tb.push_back("many/g" + std::to_string(i) + "=1");
    tb.push_back("many/f" + std::to_string(i) + "=" + std::to_string(i % 2));
  }
  a.build(ta);
  b.build(tb);
  progressClock = ticking_clock;
  hooks::pump = pressing_pump;
  auto search_once = [&](const char *filter, std::vector<Press> p) {
    search.filter = filter;
    trees::fill_fields(search, false);
    presses = p;
    checks = pressed = 0;
    files_at.clear();
    fillfilelist();
  };
  for (bool proj : {false, true}) {
    search.proj = proj;
    std::map<std::string, State> alone;  // each filter's search without presses
    for (const char *f : {"-b", "-many"}) {
      search_once(f, {});
      alone[f] = state_now();
    }
    search_once("", {});
    alone[""] = state_now();
    int all_checks = checks;
    // The driver's two checks and one at each directory, and more in the
    // middle of many/, in both walks and in the listing.
    EXPECT_GT(all_checks, 2 + 6);
    // A press at every check, from the driver's first to its last; then a
    // second press during the search the first one started.
    for (int at = 1; at <= all_checks; at++)
      for (int second : {0, 2, 9}) {
        std::vector<Press> p = {{at, "-b"}};
        if (second) p.push_back({at + second, "-many"});
        search_once("", p);
        std::string what = std::string(proj ? "project" : "library") + ", press at " +
                           std::to_string(at);
        if (second) what += " and " + std::to_string(at + second);
        // The reading threads ask for events by the real clock, so a slow
        // run may check less often than the one counted: a press after its
        // last check never comes, and the search is the unpressed one.
        if (!pressed) {
          EXPECT_LT(checks, at) << what;
        }
        State got = state_now();
        const State &want = alone[pressed > 1 ? "-many" : pressed ? "-b" : ""];
        EXPECT_EQ(got.table, want.table) << what;
        EXPECT_EQ(got.lines, want.lines) << what;
        // The pressed search stops at its next check: the check after a
        // press is the new search's first, which has met nothing yet.
        if (at < all_checks && files_at[at - 1] > 0) {
          EXPECT_EQ(files_at[at], 0) << what;
        }
        EXPECT_TRUE(scratch::no_children()) << what;
        expect_maps_fit();
      }
  }
}

// ---- Closing every window during a search ----

// Closes the main window at the third check, the diff window at the fifth.
int close_pump() {
  fprintf(stderr, "[check %d]", ++checks);
  if (checks == 3) UI->window->hide();
  if (checks == 5) wDiff->hide();
  return Fl::check();
}

// Closes both once the listing has begun.
int close_listing_pump() {
  fprintf(stderr, "[check %d]", ++checks);
  if (listed_search()->lines() > 0 && UI->window->shown()) {
    UI->window->hide();
    wDiff->hide();
    fprintf(stderr, "[closed]");
  }
  return Fl::check();
}

TEST_F(ListingTest, ClosingEveryWindowDuringASearchEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<std::string> tree;
  for (const char *d : {"p/", "q/", "r/", "s/", "t/", "u/"})
    for (const char *f : {"a", "b", "c"}) tree.push_back(std::string(d) + f + "=" + d);
  a.build(tree);
  for (int i = 0; i < 100; i++) b.build({"x" + std::to_string(i) + "/a=p/"});  // 600 lines
  b.build(tree);
  progressClock = ticking_clock;  // events during the listing too
  struct {
    const char *what;
    int (*pump)();
    const char *ends;  // what the child writes last: no check after the close
  } cases[] = {
    {"during the walk", close_pump, "\\[check 4\\]\\[check 5\\]$"},
    {"during the listing", close_listing_pump, "\\[closed\\]$"},
  };
  for (const auto &c : cases) {
    EXPECT_EXIT(
      {
        UI->finput->value("/nonexistent-1");
        UI->foutput->value("/nonexistent-2");
        showdiff(true);  // a second window: the search goes on while it is shown
        trees::fill_fields(search, false);
        checks = 0;
        hooks::pump = c.pump;
        fillfilelist();
      },
      ::testing::ExitedWithCode(0), c.ends)
      << c.what;
  }
}

} // namespace
