// SPDX-License-Identifier: GPL-2.0-or-later
// Opening a comparison: the paths and titles of each mode, the alert for a
// line without copies, what opens nothing, and the one diff window.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "viewer/DiffView.h"
#include "search/FileInfo.h"
#include "viewer/UIdiff.h"
#include "app/UImain.h"
#include "app/opendiff.h"
#include "app/windowsearch.h"
#include "search/search.h"
#include "support/events.h"
#include "support/diffrows.h"
#include "support/hooks.h"
#include "support/trees.h"
#include "support/window.h"

namespace {

class ShowDiffTest : public ::testing::Test {
protected:
  trees::TempDir a, b;
  trees::SearchSetup search;
  std::string left, right, title;
  void SetUp() override {
    hooks::install();
    trees::main_window();
    search.first = a.path();
    search.second = b.path();
    a.build({"sub/a.c=1\n", "sub/b.h=1\n"});
    b.build({"x/a.c=2\n", "sub/a.c=2\n"});
  }
  void TearDown() override { hooks::restore(); }
  void search_in(bool proj) {
    search.proj = proj;
    trees::fill_fields(search, false);
    fillfilelist();
  }
  // The line that shows copy j of the record named name (-1: no copy).
  int line_of(const char *name, int j) {
    const Search *s = listed_search();
    for (int n = 1; n <= s->lines(); n++)
      if (!strcmp(s->record(s->line_record(n)).name, name) && s->line_copy(n) == j) return n;
    return 0;
  }
  // A new window may well take the address of the old one: the old one is
  // known by a label no opening gives.
  void mark_open_window() {
    ASSERT_NE(wDiff, nullptr);
    wDiff->copy_label("the window open before");
  }
  void expect_open_window_kept() {
    ASSERT_NE(wDiff, nullptr);
    EXPECT_STREQ(wDiff->label(), "the window open before");
    EXPECT_TRUE(wDiff->shown());
  }
  int shown_windows() {
    int n = 0;
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w)) n++;
    return n;
  }
};

TEST_F(ShowDiffTest, FilesModeComparesTheTwoFieldsAsTyped) {
  UI->finput->value("C:/a.txt");
  UI->foutput->value("C:/b.txt");
  ASSERT_TRUE(diffrequest(true, &left, &right, &title));
  EXPECT_EQ(left, "C:/a.txt");
  EXPECT_EQ(right, "C:/b.txt");
  EXPECT_EQ(title, "FILE-1 -vs- FILE-2");
  showdiff(true);
  ASSERT_NE(wDiff, nullptr);
  EXPECT_STREQ(wDiff->label(), "FILE-1 -vs- FILE-2");
  EXPECT_EQ(wDiff->w(), 640);
  EXPECT_EQ(wDiff->h(), 480);
  EXPECT_TRUE(wDiff->shown());
}

// --compare: the two paths as given in the title, escaped as the list
// escapes names; the window opens them as they are, and walking down adds
// "/NAME" to both sides.
TEST_F(ShowDiffTest, CompareTitlesTheWindowWithThePaths) {
  a.build({"new\nline/f=1\n"});
  b.build({"new\nline/f=2\n"});
  showcompare(a.path(), b.path() + "/");
  ASSERT_NE(wDiff, nullptr);
  EXPECT_EQ(std::string(wDiff->label()), a.path() + " -vs- " + b.path() + "/");
  showcompare(a.path() + "/new\nline", b.path() + "/new\nline");
  EXPECT_EQ(std::string(wDiff->label()),
            a.path() + "/new\\nline -vs- " + b.path() + "/new\\nline");
  EXPECT_EQ(diffrows::rows(wDiff->view->rows()), (std::vector<std::string>{".|.", "..|..", "f|f|*"}));
  EXPECT_TRUE(hooks::alerts.empty());
}

TEST_F(ShowDiffTest, ListModePathsAndTitlesFollowTheModeOfTheSearch) {
  struct {
    bool proj;
    int copy;  // library mode: sub/a.c comes first in byte order, then x/a.c
    const char *copy_dir, *title;
  } modes[] = {
    {false, 1, "x", "PROG/sub/a.c -vs- LIBR/x/a.c"},
    {true, 0, "sub", "PROG-1/sub/a.c -vs- PROG-2/sub/a.c"},
  };
  for (const auto &m : modes) {
    search_in(m.proj);
    int n = line_of("a.c", m.copy);
    ASSERT_GT(n, 0);
    UI->filelist->value(n);
    ASSERT_TRUE(diffrequest(false, &left, &right, &title));
    EXPECT_EQ(left, a.path() + "/sub/a.c");
    EXPECT_EQ(right, b.path() + "/" + m.copy_dir + "/a.c");
    EXPECT_EQ(title, m.title);
    showdiff(false);
    ASSERT_NE(wDiff, nullptr);
    EXPECT_STREQ(wDiff->label(), m.title);
  }
}

TEST_F(ShowDiffTest, TheSearchModeWinsOverThePressedButton) {
  search_in(false);
  UI->bProject->setonly();  // pressed after the search, no new search
  UI->filelist->value(line_of("a.c", 1));
  showdiff(false);
  ASSERT_NE(wDiff, nullptr);
  EXPECT_STREQ(wDiff->label(), "PROG/sub/a.c -vs- LIBR/x/a.c");
}

TEST_F(ShowDiffTest, AGreyLineAlertsAndKeepsTheOpenWindow) {
  search_in(false);
  UI->filelist->value(line_of("a.c", 0));
  showdiff(false);
  mark_open_window();
  UI->filelist->value(line_of("b.h", -1));
  showdiff(false);
  EXPECT_EQ(hooks::alerts, std::vector<std::string>{"sub/b.h non presente"});
  expect_open_window_kept();
}

TEST_F(ShowDiffTest, NothingOpensWithoutARecordedLine) {
  search_in(false);
  UI->filelist->value(line_of("a.c", 0));
  showdiff(false);
  mark_open_window();
  UI->filelist->deselect();  // no selection
  ASSERT_EQ(UI->filelist->value(), 0);
  showdiff(false);
  expect_open_window_kept();
  trees::list_add({"a line no listing wrote"});  // beyond the recorded rows
  UI->filelist->value(UI->filelist->size());
  showdiff(false);
  expect_open_window_kept();
  trees::TempDir empty;
  search.first = search.second = empty.path();  // a search that lists nothing
  search_in(false);
  trees::list_add({"stale"});
  UI->filelist->value(1);
  showdiff(false);
  expect_open_window_kept();
  EXPECT_TRUE(hooks::alerts.empty());
}

TEST_F(ShowDiffTest, AwkwardNamesOpenTheirOwnFiles) {
  // Each name, and how a list line and a title show it.
  const std::pair<std::string, std::string> odd[] = {
    {"with blank", "with blank"},   {"quote\"'s", "quote\"'s"},
    {"100%s%n", "100%s%n"},         {"new\nline", "new\\nline"},
    {"\xff\xfe.bin", "\xff\xfe.bin"}, {"-leading", "-leading"},
    {"tab\tand\x01", "tab\\tand\\x01"}, {"@B3x", "@B3x"},
  };
  trees::TempDir c, d;
  for (const auto &n : odd) {
    c.build({"p/" + n.first + "=1\n"});
    d.build({"q/" + n.first + "=2\n"});
  }
  search.first = c.path();
  search.second = d.path();
  search_in(false);
  ASSERT_EQ(listed_search()->lines(), 8);
  for (const auto &n : odd) {
    int line = line_of(n.first.c_str(), 0);
    ASSERT_GT(line, 0) << n.second;
    EXPECT_EQ(UI->filelist->text(line), "@B3PROG/p/" + n.second + " differente da LIBR/q/" + n.second);
    UI->filelist->value(line);
    ASSERT_TRUE(diffrequest(false, &left, &right, &title)) << n.second;
    EXPECT_EQ(left, c / "p/" + n.first);
    EXPECT_EQ(right, d / "q/" + n.first);
    EXPECT_EQ(title, "PROG/p/" + n.second + " -vs- LIBR/q/" + n.second);
  }
  // Opened from the list, the name with a newline: the window reads both
  // files and shows the name on one line.
  UI->filelist->value(line_of("new\nline", 0));
  showdiff(false);
  ASSERT_NE(wDiff, nullptr);
  EXPECT_STREQ(wDiff->label(), "PROG/p/new\\nline -vs- LIBR/q/new\\nline");
  EXPECT_EQ(diffrows::rows(wDiff->view->rows()), std::vector<std::string>{"1$|2$|*"});
}

TEST_F(ShowDiffTest, AGreyLineWithANewlineNamesItOnOneLine) {
  trees::TempDir c, d;
  c.build({"s\tub/b\nh=1\n"});
  search.first = c.path();
  search.second = d.path();
  search_in(false);
  ASSERT_EQ(trees::list_lines(), std::vector<std::string>{"@B50PROG/s\\tub/b\\nh non presente"});
  UI->filelist->value(1);
  showdiff(false);
  EXPECT_EQ(hooks::alerts, std::vector<std::string>{"s\\tub/b\\nh non presente"});
}

// On the result list a mouse double click or Return (keypad Enter too) opens
// the selected line's pair.  Up and Down only move the selection, also while
// the toolkit still reports the click count of the last double click.
TEST_F(ShowDiffTest, ResultListOpensOnADoubleClickOrReturnOnly) {
  search_in(false);
  // In byte order the copy in sub/ comes before the one in x/.
  int top = line_of("a.c", 0), next = line_of("a.c", 1);
  ASSERT_GT(top, 0);
  ASSERT_EQ(next, top + 1);
  const char *const TOP_TITLE = "PROG/sub/a.c -vs- LIBR/sub/a.c";
  const char *const NEXT_TITLE = "PROG/sub/a.c -vs- LIBR/x/a.c";
  enum Action { DOUBLE_CLICK, CLICK, KEY };
  struct {
    Action action;
    int arg;             // a line for the mouse, a key symbol for KEY
    int value;           // the selected line after the step
    const char *opened;  // the title of the window it opens, or null
  } steps[] = {
    {DOUBLE_CLICK, top, top, TOP_TITLE},
    {KEY, FL_Down, next, nullptr},
    {KEY, FL_Up, top, nullptr},
    {KEY, FL_Enter, top, TOP_TITLE},
    {KEY, FL_Down, next, nullptr},
    {KEY, FL_KP_Enter, next, NEXT_TITLE},
    {CLICK, top, top, nullptr},
    {KEY, 'a', top, nullptr},
    {DOUBLE_CLICK, next, next, NEXT_TITLE},
  };
  ResultList *list = UI->filelist;
  fl_font(FL_COURIER, 12);
  int height = fl_height() + 2, x = list->x() + 40;
  Fl::focus(list);
  int i = 0;
  for (const auto &s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << ++i);
    if (wDiff) wDiff->copy_label("open before");
    int y = list->y() + 2 + (s.arg - 1) * height + height / 2;
    switch (s.action) {
    case DOUBLE_CLICK:
      events::push(list, x, y, 0);
      events::release(list, x, y);
      events::push(list, x, y, 1);
      events::mouse(list, FL_RELEASE, x, y, 1);  // the count stays set
      break;
    case CLICK:
      events::push(list, x, y, 0);
      events::release(list, x, y);
      events::clicks(1);  // left over from the double click before
      break;
    case KEY:
      events::keyboard(list, s.arg);
      break;
    }
    EXPECT_EQ(list->value(), s.value);
    ASSERT_NE(wDiff, nullptr);
    EXPECT_STREQ(wDiff->label(), s.opened ? s.opened : "open before");
  }
  EXPECT_TRUE(hooks::alerts.empty());
}

TEST_F(ShowDiffTest, ASecondOpeningReplacesTheFirstWindow) {
  UI->finput->value(a.path().c_str());
  UI->foutput->value(b.path().c_str());
  showdiff(true);
  ASSERT_NE(wDiff, nullptr);
  DiffView *first_view = wDiff->view;
  Fl::add_timeout(60.0, DiffView::timeout_cb, first_view);  // as a held arrow leaves it
  int before = shown_windows();
  showdiff(true);
  EXPECT_EQ(shown_windows(), before);
  EXPECT_FALSE(Fl::has_timeout(DiffView::timeout_cb, first_view));
  EXPECT_TRUE(wDiff->shown());
}

} // namespace
