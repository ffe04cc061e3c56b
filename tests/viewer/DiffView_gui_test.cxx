// SPDX-License-Identifier: GPL-2.0-or-later
// The diff widget's setup: construction with its scrollbars, new rows
// measured (line-number format, widths, scrollbars), emptying it, and the
// rows of a loaded directory view copied as their real names.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "support/diffrows.h"
#include "support/loadtest.h"
#include "support/scratch.h"
#include "support/viewprobe.h"

namespace {

// Checks the widget's measurements against pixel values worked out from the width of one Courier
// 12 character, so the expectations hold for whatever font the display supplies. The plain tests
// open the display themselves and build the view or its rows by hand. The fixture tests write
// files with put(), load them through loads and pass the rows on with show(). Because show() moves
// the rows out, every show() needs a fresh load before it.
int char_width() {
  fl_font(FL_COURIER, 12);
  return (int)fl_width(' ');
}

class View : public LoadTest {
protected:
  ViewProbe view{0, 0, 640, 480};
  // The view member is already constructed when this runs; the display has to be open before
  // show(), since measuring rows needs the font.
  void SetUp() override {
    fl_open_display();
    LoadTest::SetUp();
  }
  // What was loaded, on the widget.
  void show() { view.rows(std::move(loads.rows)); }
};

TEST(Construction, ScrollbarsAndSettings) {
  fl_open_display();
  // The odd width exercises the rounding: (601 - 10) / 2 gives bars 295 wide, the right one starts
  // at offset 305, and one pixel is left over at the edge.
  ViewProbe v(10, 20, 601, 400);
  EXPECT_EQ(v.children(), 2);
  EXPECT_EQ(v.child(0), v.lscroll());
  EXPECT_EQ(v.child(1), v.rscroll());
  Fl_Scrollbar *l = v.lscroll(), *r = v.rscroll();
  EXPECT_EQ(l->x(), 10);
  EXPECT_EQ(l->y(), 410);
  EXPECT_EQ(l->w(), 295);
  EXPECT_EQ(l->h(), 10);
  EXPECT_EQ(r->x(), 10 + 305);
  EXPECT_EQ(r->w(), 295);
  EXPECT_EQ(r->x() - (l->x() + l->w()), 10);
  for (Fl_Scrollbar *b : {l, r}) {
    EXPECT_FALSE(b->active());
    EXPECT_EQ(b->type(), FL_HORIZONTAL);
    EXPECT_EQ(b->color(), FL_LIGHT1);
    EXPECT_EQ(b->slider_size(), 1.0f);  // the window covers the whole range
  }
  EXPECT_EQ(v.box(), FL_FLAT_BOX);
  EXPECT_EQ(v.color(), FL_WHITE);
  EXPECT_EQ(v.selection_color(), FL_YELLOW);
  // An Fl_Group makes itself current when constructed, so the view must end itself or widgets
  // created later would become its children.
  EXPECT_EQ(Fl_Group::current(), nullptr);
}

// Does nothing when called; its address gives a second timer with the same argument, which shows
// that clear() removes by callback and not by argument alone.
void tick(void *) {}

TEST(Clear, EmptiesAndKeepsTheTextSettings) {
  fl_open_display();
  ViewProbe v(0, 0, 600, 400);
  std::vector<ViewProbe::Row> rows;
  // 60 rows of 12 pixels make 720, more than the view's height, so 24 is a real scroll position
  // for clear() to reset.
  for (int i = 0; i < 60; i++) rows.push_back({"row\n", "row\n", i % 2 == 1});
  v.show(rows, true);
  v.topline(24);
  v.selection_range(2, 3, true);
  Fl::add_timeout(60.0, DiffView::timeout_cb, &v);
  Fl::add_timeout(60.0, tick, &v);
  v.clear();
  EXPECT_EQ(v.num_lines(), 0);
  EXPECT_EQ(v.rows().lines_alloc(), 0);
  EXPECT_EQ(v.max_width(), 0);
  EXPECT_EQ(v.linenum_width(), 0);
  EXPECT_EQ(v.topline(), 0);
  EXPECT_STREQ(v.linefmt(), "");
  EXPECT_FALSE(v.rows().directory());
  EXPECT_EQ(v.select_start(), -1);
  EXPECT_EQ(v.select_end(), -1);
  EXPECT_FALSE(v.select_right());
  EXPECT_FALSE(Fl::has_timeout(DiffView::timeout_cb, &v));
  EXPECT_TRUE(Fl::has_timeout(tick, &v));  // only the view's own timer goes
  // The timer list is global and v is a local, so a timer left here would outlive the widget it
  // points to.
  Fl::remove_timeout(tick, &v);
  EXPECT_TRUE(v.showlinenum());
  EXPECT_EQ(v.textcolor(), FL_BLACK);
  EXPECT_EQ(v.textfont(), FL_COURIER);
  EXPECT_EQ(v.textsize(), 12);
  EXPECT_FALSE(v.lscroll()->active());
  EXPECT_FALSE(v.rscroll()->active());
  // An empty widget clears again, and still drops the timer.
  Fl::add_timeout(60.0, DiffView::timeout_cb, &v);
  v.clear();
  EXPECT_EQ(v.num_lines(), 0);
  EXPECT_FALSE(Fl::has_timeout(DiffView::timeout_cb, &v));
}

TEST_F(View, MeasuresLineNumbersAndWidths) {
  const int cw = char_width();
  struct Case {
    int lines;
    const char *format;
    int digits;
  } cases[] = {{0, "%1d ", 1}, {9, "%1d ", 1}, {10, "%2d ", 2}, {100, "%3d ", 3}};
  for (const Case &c : cases) {
    std::string text = c.lines ? diffrows::numbered(1, c.lines) : "";
    std::string l = put("l", text), r = put("r", text);
    view.topline(48);
    // Cleared so that the full redraw checked below can only come from the load and show().
    view.clear_damage();
    ASSERT_EQ(loads.load(l, r), 1);
    show();
    EXPECT_EQ(view.num_lines(), c.lines);
    EXPECT_STREQ(view.linefmt(), c.format) << c.lines << " rows";
    EXPECT_EQ(view.linenum_width(), (c.digits + 1) * cw) << c.lines << " rows";
    int longest = c.lines ? (int)std::string("line " + std::to_string(c.lines)).size() : 0;
    EXPECT_EQ(view.max_width(), longest * cw);
    EXPECT_EQ(view.topline(), 0);
    EXPECT_TRUE(view.damage() & FL_DAMAGE_ALL);
    EXPECT_FALSE(view.lscroll()->active());  // everything fits in a pane
    EXPECT_FALSE(view.rscroll()->active());
  }
}

TEST_F(View, WideTextActivatesTheScrollbars) {
  const int cw = char_width();
  std::string wide(200, 'w');
  std::string l = put("l", "a\n"), r = put("r", "a\n" + wide + "\n");
  ASSERT_EQ(loads.load(l, r), 1);
  show();
  EXPECT_EQ(view.max_width(), 200 * cw);
  int visible = 640 / 2 - view.linenum_width() - 10;
  // Only the right side has the wide row, yet both bars get the same range: the widest text of
  // either side less the visible part.
  for (Fl_Scrollbar *bar : {view.lscroll(), view.rscroll()}) {
    EXPECT_TRUE(bar->active());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->maximum(), 200 * cw - visible);
  }
  // Rows that fit again leave them inactive.
  ASSERT_EQ(loads.load(l, l), 1);
  show();
  EXPECT_FALSE(view.lscroll()->active());
  EXPECT_FALSE(view.rscroll()->active());
}

// A copy of the rows of a directory view gives the real names, one a line.
TEST_F(View, DirectoryRowsCopyTheRealNames) {
  for (const char *side : {"a", "b"}) {
    scratch::make_dir(at(side));
    // The side's name doubles as the file's content, so the two files of the same name differ.
    put(std::string(side) + "/new\nline", side);
  }
  put("a/only\nleft", "");
  ASSERT_EQ(loads.load(at("a"), at("b")), 1);
  show();
  view.select(2, 3, false);
  char *text = view.selection();
  // Newlines inside a name are copied unchanged, so two names come out as four lines.
  EXPECT_STREQ(text, "new\nline\nonly\nleft\n");
  // The caller owns the buffer from selection() and releases it with free().
  free(text);
}

} // namespace
