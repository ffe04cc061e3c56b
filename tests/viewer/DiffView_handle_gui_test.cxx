// SPDX-License-Identifier: GPL-2.0-or-later
// Input handling of the diff view: presses by region, the mouse modes, keys,
// the wheel, the arrow repeat, selection and copying, showline and resize.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <chrono>
#include <memory>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "support/viewprobe.h"
#include "support/events.h"
#include "support/selection.h"

namespace {

// Every view sits at (X0, Y0), 400 wide unless a test says otherwise: panes
// 195 wide from X0 and from X0 + 205, the middle strip from X0 + 195.  Rows
// are 12 pixels high.  Mouse y values in the tables are relative to Y0.
const int X0 = 20, Y0 = 30, W0 = 400;
const int LEFT = X0 + 60, MID = X0 + 200, RIGHT = X0 + 300;
const char *const NOTHING = "<nothing copied>";

typedef std::unique_ptr<ViewProbe> View;

struct Row {
  const char *left, *right;
};

View build(int h, const std::vector<Row> &rows, int w = W0) {
  fl_open_display();  // measuring needs the font
  Fl_Group::current(0);
  View v(new ViewProbe(X0, Y0, w, h));
  std::vector<ViewProbe::Row> shown;
  for (const Row &r : rows) shown.push_back({r.left, r.right, false});
  v->show(shown);
  v->clear_damage();
  return v;
}

// n rows with the same short line on both sides.
View plain(int h, int n) {
  std::vector<Row> rows(n, Row{"line\n", "line\n"});
  return build(h, rows);
}

// The three shapes the tables use.  TALL: 200 rows in a 250-pixel view (page
// 240, limit 2160).  FITS: 10 rows in the same height.  EMPTY: no rows.
enum Kind { TALL, FITS, EMPTY };

View make(Kind kind, int top) {
  View v = plain(250, kind == TALL ? 200 : kind == FITS ? 10 : 0);
  v->topline(top);
  return v;
}

bool content_redrawn(ViewProbe *v) {
  return (v->damage() & FL_DAMAGE_SCROLL) && !(v->damage() & FL_DAMAGE_ALL);
}

bool timer_pending(DiffView *v) { return Fl::has_timeout(DiffView::timeout_cb, v) != 0; }

void count_cb(Fl_Widget *, void *counter) { ++*static_cast<int *>(counter); }

// ---------------------------------------------------------------- presses

struct PressCase {
  const char *name;
  Kind kind;
  int top, mx, my, clicks;
  int ret, drag, start, end;
  bool right;
  int top_after;
  bool timer, redraw;
};

const PressCase press_cases[] = {
  {"left pane, first column", TALL, 30, X0, 20, 0, 1, 2, 4, -1, false, 30, false, true},
  {"left pane, last column", TALL, 30, X0 + 194, 20, 0, 1, 2, 4, -1, false, 30, false, true},
  {"right pane, first column", TALL, 30, X0 + 205, 20, 0, 1, 2, 4, -1, true, 30, false, true},
  {"right pane, last row pixel", TALL, 30, X0 + 399, 239, 0, 1, 2, 22, -1, true, 30, false, true},
  {"left double click", TALL, 30, LEFT, 20, 1, 1, 2, 4, 4, false, 30, false, true},
  {"right double click", TALL, 30, RIGHT, 20, 1, 1, 2, 4, 4, true, 30, false, true},
  {"below the last row: last row", FITS, 0, LEFT, 200, 0, 1, 2, 9, -1, false, 0, false, true},
  {"double click below the last row", FITS, 0, RIGHT, 200, 1, 1, 2, 9, 9, true, 0, false, true},
  {"no rows: no anchor", EMPTY, 0, LEFT, 20, 0, 1, 2, -1, -1, false, 0, false, true},
  {"no rows: double click", EMPTY, 0, RIGHT, 20, 1, 1, 2, -1, -1, true, 0, false, true},
  {"up box", TALL, 30, X0 + 195, 0, 0, 1, 3, -1, -1, false, 18, true, true},
  {"up box, last pixel", TALL, 30, X0 + 204, 9, 0, 1, 3, -1, -1, false, 18, true, true},
  {"up box one row from the top", TALL, 12, MID, 5, 0, 1, 3, -1, -1, false, 0, true, true},
  {"up box under a row from the top", TALL, 5, MID, 5, 0, 1, 3, -1, -1, false, 0, false, true},
  {"up box at the top", TALL, 0, MID, 5, 0, 1, 3, -1, -1, false, 0, false, true},
  {"down box", TALL, 30, MID, 230, 0, 1, 4, -1, -1, false, 42, true, true},
  {"down box, last pixel", TALL, 30, MID, 239, 0, 1, 4, -1, -1, false, 42, true, true},
  {"down box one row from the limit", TALL, 2148, MID, 235, 0, 1, 4, -1, -1, false, 2160, true, true},
  {"down box under a row from the limit", TALL, 2155, MID, 235, 0, 1, 4, -1, -1, false, 2160, false, true},
  {"down box at the limit", TALL, 2160, MID, 235, 0, 1, 4, -1, -1, false, 2160, false, true},
  {"down box when all rows fit", FITS, 0, MID, 235, 0, 1, 4, -1, -1, false, 0, false, true},
  // Track: (my - 11) * 2400 / 218 - 120, clamped to 0 .. 2160.
  {"track, first pixel", TALL, 30, X0 + 195, 10, 0, 1, 1, -1, -1, false, 0, false, true},
  {"track, middle", TALL, 30, MID, 120, 0, 1, 1, -1, -1, false, 1080, false, true},
  {"track, last pixel", TALL, 30, X0 + 204, 229, 0, 1, 1, -1, -1, false, 2160, false, true},
  {"track when all rows fit: group", FITS, 0, MID, 120, 0, 0, 0, -1, -1, false, 0, false, false},
  {"scrollbar row: group", TALL, 30, LEFT, 240, 0, 0, 0, -1, -1, false, 30, false, false},
  {"above the view: group", TALL, 30, LEFT, -1, 0, 0, 0, -1, -1, false, 30, false, false},
};

TEST(DiffViewPress, ByRegion) {
  for (const PressCase &c : press_cases) {
    SCOPED_TRACE(c.name);
    selection::put_primary(NOTHING);
    View v = make(c.kind, c.top);
    EXPECT_EQ(events::push(v.get(), c.mx, Y0 + c.my, c.clicks), c.ret);
    EXPECT_EQ(v->drag(), c.drag);
    EXPECT_EQ(v->select_start(), c.start);
    EXPECT_EQ(v->select_end(), c.end);
    EXPECT_EQ(v->select_right(), c.right);
    EXPECT_EQ(v->topline(), c.top_after);
    EXPECT_EQ(timer_pending(v.get()), c.timer);
    if (c.redraw) EXPECT_TRUE(content_redrawn(v.get()));
    else EXPECT_EQ(v->damage(), 0);
    if (c.clicks == 0 || c.kind == EMPTY) {
      EXPECT_EQ(selection::primary(), NOTHING);
    }
  }
}

// A press starts a new mode whatever mode was left over.
TEST(DiffViewPress, ReplacesTheModeAndTheAnchor) {
  View v = make(TALL, 0);
  events::push(v.get(), LEFT, Y0 + 30);
  events::drag(v.get(), LEFT, Y0 + 60);
  events::push(v.get(), RIGHT, Y0 + 100);
  EXPECT_EQ(v->drag(), 2);
  EXPECT_TRUE(v->select_right());
  EXPECT_EQ(v->select_start(), 8);
  EXPECT_EQ(v->select_end(), -1);
  events::push(v.get(), MID, Y0 + 120);
  EXPECT_EQ(v->drag(), 1);
}

// ------------------------------------------------------------------ drags

struct OverviewCase {
  int my, top;
};

TEST(DiffViewDrag, OverviewFollowsTheMouse) {
  // (my - 11) * 2400 / 218 - 120, clamped to 0 .. 2160.
  const OverviewCase cases[] = {
    {60, 419}, {120, 1080}, {10, 0}, {229, 2160}, {-50, 0}, {400, 2160}, {11, 0}, {150, 1410},
  };
  View v = make(TALL, 0);
  ASSERT_EQ(events::push(v.get(), MID, Y0 + 120), 1);
  for (const OverviewCase &c : cases) {
    SCOPED_TRACE(c.my);
    v->clear_damage();
    EXPECT_EQ(events::drag(v.get(), MID + 50, Y0 + c.my), 1);
    EXPECT_EQ(v->topline(), c.top);
    EXPECT_EQ(v->drag(), 1);
    EXPECT_TRUE(content_redrawn(v.get()));
  }
}

// The mapping multiplies before it divides; for a long file the product
// needs more than 32 bits.
TEST(DiffViewDrag, OverviewOfAVeryLongFile) {
  View v = plain(1000, 250000);  // track 968, 3,000,000 pixels of rows
  ASSERT_EQ(events::push(v.get(), MID, Y0 + 11 + 900), 1);
  // 900 * 250000 * 12 / 968 - 495
  EXPECT_EQ(v->topline(), 2788761);
  events::drag(v.get(), MID, Y0 + 11 + 968);
  EXPECT_EQ(v->topline(), 3000000 - 990);
}

struct SelectDragCase {
  const char *name;
  Kind kind;
  int top, my, end, top_after;
};

TEST(DiffViewDrag, SelectionEndAndEdgeScroll) {
  // The anchor is pressed at y 50 in the left pane; one drag event follows.
  const SelectDragCase cases[] = {
    {"inside the pane", TALL, 120, 100, 18, 120},
    {"just below the top band", TALL, 120, 12, 11, 120},
    {"top band: one row up", TALL, 120, 5, 10, 108},
    {"above the view: one row up", TALL, 120, -30, 7, 108},
    {"just above the bottom band", TALL, 120, 227, 28, 120},
    {"bottom band: one row down", TALL, 120, 228, 29, 132},
    {"below the view: one row down", TALL, 120, 300, 35, 132},
    {"top band at the top", TALL, 0, 5, 0, 0},
    {"above the view at the top", TALL, 0, -20, -1, 0},
    {"bottom band at the limit", TALL, 2160, 235, 199, 2160},
    {"bottom band when all rows fit", FITS, 0, 235, 9, 0},
  };
  for (const SelectDragCase &c : cases) {
    SCOPED_TRACE(c.name);
    View v = make(c.kind, c.top);
    ASSERT_EQ(events::push(v.get(), LEFT, Y0 + 50), 1);
    v->clear_damage();
    EXPECT_EQ(events::drag(v.get(), LEFT, Y0 + c.my), 1);
    EXPECT_EQ(v->select_end(), c.end);
    EXPECT_EQ(v->topline(), c.top_after);
    EXPECT_EQ(v->drag(), 2);
    EXPECT_TRUE(content_redrawn(v.get()));
  }
}

// Holding the mouse still in the bottom band does not scroll: only each
// movement scrolls, one row at a time.
TEST(DiffViewDrag, EdgeScrollIsOneRowPerMovement) {
  View v = make(TALL, 0);
  events::push(v.get(), LEFT, Y0 + 50);
  for (int i = 0; i < 3; i++) events::drag(v.get(), LEFT, Y0 + 235);
  EXPECT_EQ(v->topline(), 36);
  EXPECT_FALSE(timer_pending(v.get()));
  EXPECT_EQ(v->select_end(), (235 + 24) / 12);
}

TEST(DiffViewDrag, OtherModesGoToTheGroup) {
  struct { const char *name; int my; int drag; } presses[] = {
    {"no mode", 240, 0}, {"up arrow", 5, 3}, {"down arrow", 235, 4},
  };
  for (auto &p : presses) {
    SCOPED_TRACE(p.name);
    View v = make(TALL, 600);
    events::push(v.get(), p.my == 240 ? LEFT : MID, Y0 + p.my);
    int top = v->topline();
    v->clear_damage();
    EXPECT_EQ(events::drag(v.get(), LEFT, Y0 + 120), 0);
    EXPECT_EQ(v->drag(), p.drag);
    EXPECT_EQ(v->topline(), top);
    EXPECT_EQ(v->select_end(), -1);
    EXPECT_EQ(v->damage(), 0);
  }
}

// ---------------------------------------------------------------- release

struct ReleaseCase {
  const char *name;
  int mx, my;
  int ret;
  bool redraw, timer;
  int callbacks;
};

TEST(DiffViewRelease, ByMode) {
  const ReleaseCase cases[] = {
    {"overview", MID, 120, 1, false, false, 0},
    {"selecting", LEFT, 20, 1, true, false, 1},
    {"up arrow: the repeat is left to end itself", MID, 5, 1, true, true, 0},
    {"down arrow: the repeat is left to end itself", MID, 235, 1, true, true, 0},
    {"no mode", LEFT, 240, 0, false, false, 0},
  };
  for (const ReleaseCase &c : cases) {
    SCOPED_TRACE(c.name);
    View v = make(TALL, 600);
    int callbacks = 0;
    v->callback(count_cb, &callbacks);
    events::push(v.get(), c.mx, Y0 + c.my);
    int top = v->topline();
    v->clear_damage();
    EXPECT_EQ(events::release(v.get(), c.mx, Y0 + c.my), c.ret);
    EXPECT_EQ(v->drag(), 0);
    EXPECT_EQ(v->topline(), top);
    if (c.redraw) EXPECT_TRUE(content_redrawn(v.get()));
    else EXPECT_EQ(v->damage(), 0);
    EXPECT_EQ(timer_pending(v.get()), c.timer);
    EXPECT_EQ(callbacks, c.callbacks);
  }
}

// ------------------------------------------------------------------- keys

struct KeyCase {
  int key, top, top_after;
};

TEST(DiffViewKeys, ScrollWhenTheRowsDoNotFit) {
  // Page 240, limit 2160.
  const KeyCase cases[] = {
    {' ', 100, 340}, {' ', 2000, 2160},
    {FL_Page_Down, 0, 240}, {FL_Page_Down, 2100, 2160},
    {FL_BackSpace, 300, 60}, {FL_BackSpace, 100, 0},
    {FL_Page_Up, 2160, 1920}, {FL_Page_Up, 239, 0},
    {FL_Home, 1000, 0}, {FL_Home, 0, 0},
    {FL_End, 0, 2160}, {FL_End, 2160, 2160},
    {FL_Up, 100, 88}, {FL_Up, 5, 0}, {FL_Up, 0, 0},
    {FL_Down, 100, 112}, {FL_Down, 2155, 2160}, {FL_Down, 2160, 2160},
  };
  for (const KeyCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << c.key << std::dec << " from " << c.top);
    View v = make(TALL, c.top);
    EXPECT_EQ(events::key(v.get(), c.key), 1);
    EXPECT_EQ(v->topline(), c.top_after);
    EXPECT_TRUE(content_redrawn(v.get()));
  }
}

TEST(DiffViewKeys, GoToTheGroupWhenAllRowsFitOrTheKeyIsNotTheirs) {
  const int table_keys[] = {' ', FL_Page_Down, FL_BackSpace, FL_Page_Up,
                            FL_Home, FL_End, FL_Up, FL_Down, 'n', 'p'};
  for (int key : table_keys) {
    SCOPED_TRACE(testing::Message() << "fits, key 0x" << std::hex << key);
    View v = make(FITS, 0);
    EXPECT_EQ(events::key(v.get(), key), 0);
    EXPECT_EQ(v->topline(), 0);
    EXPECT_EQ(v->damage(), 0);
  }
  const int other_keys[] = {FL_Left, FL_Right, 'a', 'c', FL_Escape, FL_Tab};
  for (int key : other_keys) {
    SCOPED_TRACE(testing::Message() << "tall, key 0x" << std::hex << key);
    View v = make(TALL, 600);
    EXPECT_EQ(events::key(v.get(), key), 0);
    EXPECT_EQ(v->topline(), 600);
    EXPECT_EQ(v->damage(), 0);
  }
}

// 200 rows in a 250-pixel view (page 240, limit 2160: the last top row is
// 180, whose third visible row is 182) with changed runs at rows 3-4, 60-64,
// 100, 178-179 and 195-199.  The last run cannot become the third visible
// row: the view stops at the limit.
View with_runs() {
  const std::pair<int, int> runs[] = {{3, 4}, {60, 64}, {100, 100}, {178, 179}, {195, 199}};
  fl_open_display();
  Fl_Group::current(0);
  View v(new ViewProbe(X0, Y0, W0, 250));
  std::vector<ViewProbe::Row> rows;
  for (int i = 0; i < 200; i++) {
    bool changed = false;
    for (const auto &r : runs) changed = changed || (r.first <= i && i <= r.second);
    rows.push_back({changed ? "old\n" : "same\n", changed ? "new\n" : "same\n", changed});
  }
  v->show(rows);
  v->clear_damage();
  return v;
}

struct ChangeStep {
  int key, top_after;
};

struct ChangeCase {
  const char *name;
  int top;
  std::vector<ChangeStep> steps;
};

TEST(DiffViewKeys, NextAndPreviousChange) {
  const ChangeCase cases[] = {
    {"forward through every run, then back", 0,
     {{'p', 0},  // no run starts above the third row
      {'n', 12}, {'n', 696}, {'n', 1176}, {'n', 2112},
      {'n', 2160}, {'n', 2160},  // the last run stops at the limit, and stays next
      {'p', 2112}, {'p', 1176}, {'p', 696}, {'p', 12}, {'p', 12}}},
    // The third visible row of 700 is row 60, where a run starts: that run
    // is neither the next nor the previous one.
    {"from the third row of a run", 700, {{'n', 1176}}},
    {"back from the third row of a run", 700, {{'p', 12}}},
    // At 719 row 59 is at the top, partly hidden, and the third visible
    // row is 61, inside the run that starts at 60: 'p' goes back to its start.
    {"inside a run", 719, {{'p', 696}, {'n', 1176}}},
    {"inside a run, forward", 719, {{'n', 1176}}},
    {"from the limit", 2160, {{'p', 2112}, {'n', 2160}}},
  };
  for (const ChangeCase &c : cases) {
    View v = with_runs();
    v->topline(c.top);
    int i = 0;
    for (const ChangeStep &s : c.steps) {
      SCOPED_TRACE(testing::Message() << c.name << ", press " << ++i << " '" << (char)s.key << "'");
      int before = v->topline();
      v->clear_damage();
      EXPECT_EQ(events::key(v.get(), s.key), 1);
      EXPECT_EQ(v->topline(), s.top_after);
      if (s.top_after != before) EXPECT_TRUE(content_redrawn(v.get()));
      else EXPECT_EQ(v->damage(), 0);
    }
  }
}

// Ctrl+C puts the selected rows of the chosen side on the clipboard and
// leaves the primary selection alone; rows that fit make no difference.
// Without a selection, or without Ctrl, the clipboard keeps what it held.
TEST(DiffViewKeys, ControlCCopiesTheSelectionToTheClipboard) {
  const char *const KEPT = "<clipboard before>";
  struct {
    const char *name;
    Kind kind;
    int start, end;
    bool right;
    int state, ret;
    const char *clipboard;
  } cases[] = {
    {"left rows", TALL, 2, 4, false, FL_CTRL, 1, "left 2\nleft 3\nleft 4\n"},
    {"right row, rows fit", FITS, 7, 7, true, FL_CTRL, 1, "right 7\n"},
    {"with Shift too", FITS, 0, 1, true, FL_CTRL | FL_SHIFT, 1, "right 0\nright 1\n"},
    {"nothing selected", TALL, 3, -1, false, FL_CTRL, 1, KEPT},
    {"a drag that went upward", TALL, 5, 2, false, FL_CTRL, 1, KEPT},
    {"no Ctrl", TALL, 2, 4, false, 0, 0, KEPT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    int n = c.kind == TALL ? 200 : 10;
    std::vector<std::string> left, right;
    for (int i = 0; i < n; i++) {
      left.push_back("left " + std::to_string(i) + "\n");
      right.push_back("right " + std::to_string(i) + "\n");
    }
    std::vector<Row> rows;
    for (int i = 0; i < n; i++) rows.push_back(Row{left[i].c_str(), right[i].c_str()});
    View v = build(250, rows);
    v->selection_range(c.start, c.end, c.right);
    selection::put_clipboard(KEPT);
    selection::put_primary(NOTHING);
    EXPECT_EQ(events::key(v.get(), 'c', c.state), c.ret);
    EXPECT_EQ(selection::clipboard(), c.clipboard);
    EXPECT_EQ(selection::primary(), NOTHING);
    EXPECT_EQ(v->select_start(), c.start);
    EXPECT_EQ(v->select_end(), c.end);
  }
}

// What another client reads: xclip asks the X server for the clipboard.
TEST(DiffViewKeys, ControlCReachesTheClipboardOfTheServer) {
  View v = build(250, {{"a\n", "b\n"}, {"c\n", "d\n"}, {"e\n", "f\n"}});
  v->selection_range(1, 2, true);
  ASSERT_EQ(events::key(v.get(), 'c', FL_CTRL), 1);
  std::string text;
  ASSERT_TRUE(selection::read_with_xclip("clipboard", &text));
  EXPECT_EQ(text, "d\nf\n");
}

// ------------------------------------------------------------------ wheel

struct WheelCase {
  int h, n, top, dy, ret, top_after;
};

TEST(DiffViewWheel, StepIsAnEighthOfThePageTowardZero) {
  const WheelCase cases[] = {
    {490, 200, 0, 1, 1, 60},       // page 480
    {490, 200, 600, -1, 1, 540},
    {490, 200, 0, 3, 1, 180},
    {255, 200, 100, 1, 1, 130},    // page 245: 30.6 pixels a step
    {255, 200, 100, -1, 1, 70},    // not 69
    {255, 200, 100, -3, 1, 9},     // -91.875 gives -91
    {255, 200, 10, -1, 1, 0},      // clamped at the top
    {255, 200, 2150, 1, 1, 2155},  // clamped at the limit
    {255, 200, 100, 0, 0, 100},    // no vertical step: group
    {250, 10, 0, 1, 0, 0},         // all rows fit: group
  };
  for (const WheelCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.h << " top " << c.top << " dy " << c.dy);
    View v = plain(c.h, c.n);
    v->topline(c.top);
    EXPECT_EQ(events::wheel(v.get(), LEFT, Y0 + 50, c.dy), c.ret);
    EXPECT_EQ(v->topline(), c.top_after);
    if (c.ret) EXPECT_TRUE(content_redrawn(v.get()));
    else EXPECT_EQ(v->damage(), 0);
  }
}

// ------------------------------------------------------------ arrow timer

typedef std::chrono::steady_clock Clock;

double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Runs the event loop in short waits until the view's repeat ends (or a
// generous deadline passes, or stop_after changes have been seen), and
// records each scroll position it moves to, with the time it was seen.
struct Ticks {
  std::vector<int> tops;
  std::vector<double> times;
};

Ticks watch_repeat(ViewProbe *v, Clock::time_point t0, size_t stop_after = 1000) {
  Ticks seen;
  int last = v->topline();
  while (timer_pending(v) && seen.tops.size() < stop_after && since(t0) < 20) {
    Fl::wait(0.05);
    if (v->topline() != last) {
      last = v->topline();
      seen.tops.push_back(last);
      seen.times.push_back(since(t0));
    }
  }
  return seen;
}

struct RepeatCase {
  const char *name;
  int top, my, at_press;
  std::vector<int> ticks;
};

TEST(DiffViewArrowRepeat, HeldArrowMovesTwoRowsPerTickAndStopsAtTheEnd) {
  const RepeatCase cases[] = {
    {"up to the top", 120, 5, 108, {84, 60, 36, 12, 0}},
    {"down to the limit", 2095, 235, 2107, {2131, 2155, 2160}},
    {"up from one row below the top: the tick does nothing", 12, 5, 0, {}},
    {"down from one row above the limit", 2148, 235, 2160, {}},
  };
  for (const RepeatCase &c : cases) {
    SCOPED_TRACE(c.name);
    View v = make(TALL, c.top);
    Clock::time_point t0 = Clock::now();
    events::push(v.get(), MID, Y0 + c.my);
    EXPECT_EQ(v->topline(), c.at_press);
    ASSERT_TRUE(timer_pending(v.get()));
    v->clear_damage();
    Ticks seen = watch_repeat(v.get(), t0);
    EXPECT_FALSE(timer_pending(v.get())) << "the repeat did not end";
    EXPECT_EQ(seen.tops, c.ticks);
    // Each tick registers the next one, so tick k cannot come before
    // 0.5 + 0.1 k seconds after the press; it is seen a little later.
    for (size_t k = 0; k < seen.times.size(); k++)
      EXPECT_GE(seen.times[k], 0.5 + 0.1 * k - 0.03) << "tick " << k << " came early";
    if (c.ticks.empty()) EXPECT_EQ(v->damage(), 0) << "a tick that does nothing redraws nothing";
    else EXPECT_TRUE(content_redrawn(v.get()));
    EXPECT_EQ(v->drag(), c.my == 5 ? 3 : 4);  // still held
  }
}

TEST(DiffViewArrowRepeat, ReleaseEndsTheRepeatAtTheNextTick) {
  View v = make(TALL, 1200);
  Clock::time_point t0 = Clock::now();
  events::push(v.get(), MID, Y0 + 235);
  Ticks first = watch_repeat(v.get(), t0, 1);
  ASSERT_EQ(first.tops, std::vector<int>{1236});
  events::release(v.get(), MID, Y0 + 235);
  EXPECT_TRUE(timer_pending(v.get()));
  Ticks rest = watch_repeat(v.get(), t0);
  EXPECT_TRUE(rest.tops.empty());
  EXPECT_FALSE(timer_pending(v.get()));
  EXPECT_EQ(v->topline(), 1236);
}

TEST(DiffViewArrowRepeat, ClearRemovesThePendingTick) {
  View v = make(TALL, 600);
  events::push(v.get(), MID, Y0 + 5);
  ASSERT_TRUE(timer_pending(v.get()));
  v->clear();
  EXPECT_FALSE(timer_pending(v.get()));
}

// -------------------------------------------------------------- selection

// Rows 0 to 11; a row i with i % 4 == 3 has no left side, one with
// i % 4 == 2 no right side.  All rows fit into the 250-pixel view.
View sided() {
  static char texts[12][2][8];
  std::vector<Row> rows;
  for (int i = 0; i < 12; i++) {
    snprintf(texts[i][0], sizeof texts[i][0], "a%d\n", i);
    snprintf(texts[i][1], sizeof texts[i][1], "b%d\n", i);
    rows.push_back(Row{i % 4 == 3 ? 0 : texts[i][0], i % 4 == 2 ? 0 : texts[i][1]});
  }
  return build(250, rows);
}

int row_y(int row) { return Y0 + row * 12 + 6; }

struct DragCopyCase {
  const char *name;
  bool right;
  int from, to;
  const char *copied;  // null: nothing copied
  int end;
};

TEST(DiffViewSelection, DragCopiesTheChosenSideOnRelease) {
  const DragCopyCase cases[] = {
    {"left rows 3 to 7", false, 3, 7, "a4\na5\na6\n", 7},
    {"right rows 3 to 7", true, 3, 7, "b3\nb4\nb5\nb7\n", 7},
    {"one row", false, 5, 5, "a5\n", 5},
    {"every left row", false, 0, 11, "a0\na1\na2\na4\na5\na6\na8\na9\na10\n", 11},
    {"upward: nothing", false, 7, 3, 0, 3},
    {"upward on the right: nothing", true, 9, 0, 0, 0},
    {"only rows without that side", true, 2, 2, 0, 2},
  };
  for (const DragCopyCase &c : cases) {
    SCOPED_TRACE(c.name);
    View v = sided();
    int callbacks = 0;
    v->callback(count_cb, &callbacks);
    selection::put_primary(NOTHING);
    int mx = c.right ? RIGHT : LEFT;
    events::push(v.get(), mx, row_y(c.from));
    events::drag(v.get(), mx, (row_y(c.from) + row_y(c.to)) / 2);
    events::drag(v.get(), mx, row_y(c.to));
    EXPECT_EQ(selection::primary(), NOTHING) << "copied before the release";
    events::release(v.get(), mx, row_y(c.to));
    EXPECT_EQ(selection::primary(), c.copied ? c.copied : NOTHING);
    EXPECT_EQ(v->select_start(), c.from);
    EXPECT_EQ(v->select_end(), c.end);
    EXPECT_EQ(callbacks, 1);
    std::string expect = c.copied ? c.copied : "";
    char *text = v->selection();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), expect);
    free(text);
    EXPECT_EQ(v->selection_length(), (int)expect.size());
  }
}

TEST(DiffViewSelection, ClickWithoutMovementSelectsNothingButCallsBack) {
  View v = sided();
  int callbacks = 0;
  v->callback(count_cb, &callbacks);
  selection::put_primary(NOTHING);
  events::push(v.get(), LEFT, row_y(4));
  events::release(v.get(), LEFT, row_y(4));
  EXPECT_EQ(v->select_end(), -1);
  EXPECT_EQ(v->selection(), nullptr);
  EXPECT_EQ(v->selection_length(), 0);
  EXPECT_EQ(selection::primary(), NOTHING);
  EXPECT_EQ(callbacks, 1);
}

struct DoubleClickCase {
  const char *name;
  bool right;
  int row;
  const char *copied;  // null: nothing copied
};

TEST(DiffViewSelection, DoubleClickCopiesTheRowAtOnceAndAgainOnRelease) {
  const DoubleClickCase cases[] = {
    {"left row 4", false, 4, "a4\n"},
    {"right row 3", true, 3, "b3\n"},
    {"right row 6 has no right side", true, 6, 0},
    {"left row 7 has no left side", false, 7, 0},
  };
  for (const DoubleClickCase &c : cases) {
    SCOPED_TRACE(c.name);
    View v = sided();
    int mx = c.right ? RIGHT : LEFT;
    selection::put_primary(NOTHING);
    events::push(v.get(), mx, row_y(c.row), 1);
    EXPECT_EQ(selection::primary(), c.copied ? c.copied : NOTHING) << "at the press";
    EXPECT_EQ(v->select_start(), c.row);
    EXPECT_EQ(v->select_end(), c.row);
    selection::put_primary(NOTHING);
    events::release(v.get(), mx, row_y(c.row));
    EXPECT_EQ(selection::primary(), c.copied ? c.copied : NOTHING) << "at the release";
  }
}

// Directory rows hold bare names; a copy gives each name its own line, by a
// drag, a double click or select, on either side.
TEST(DiffViewSelection, DirectoryRowsCopyOneNameALine) {
  fl_open_display();
  Fl_Group::current(0);
  View v(new ViewProbe(X0, Y0, W0, 250));
  v->show({{"Ab", "Ab", false}, {"onlyleft", nullptr, true}, {"diff", "diff", true},
           {nullptr, "onlyright", true}}, true);
  struct Case {
    const char *name;
    bool right;
    int from, to, clicks;
    const char *copied;
  } cases[] = {
    {"left, dragged over all", false, 0, 3, 0, "Ab\nonlyleft\ndiff\n"},
    {"right, dragged over all", true, 0, 3, 0, "Ab\ndiff\nonlyright\n"},
    {"double click", true, 3, 3, 1, "onlyright\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    selection::put_primary(NOTHING);
    int mx = c.right ? RIGHT : LEFT;
    events::push(v.get(), mx, row_y(c.from), c.clicks);
    if (c.clicks) {
      EXPECT_EQ(selection::primary(), c.copied) << "at the press";
    }
    events::drag(v.get(), mx, row_y(c.to));
    events::release(v.get(), mx, row_y(c.to));
    EXPECT_EQ(selection::primary(), c.copied);
    EXPECT_EQ(v->selection_length(), (int)strlen(c.copied));
  }
  v->select(1, 2, false);
  char *text = v->selection();
  EXPECT_STREQ(text, "onlyleft\ndiff\n");
  free(text);
  std::string xclip;
  ASSERT_TRUE(selection::read_with_xclip("primary", &xclip));
  EXPECT_EQ(xclip, "onlyleft\ndiff\n");
}

// A press below the last row, when the rows fill their array to the last
// slot (50, 100 rows), anchors the last row and copies its text: never the
// slot one past the end.
TEST(DiffViewPress, BelowTheLastRowOfAFullArray) {
  for (int n : {50, 100}) {
    SCOPED_TRACE(n);
    std::vector<std::string> texts;
    for (int i = 0; i < n; i++) texts.push_back("r" + std::to_string(i) + "\n");
    std::vector<Row> rows;
    for (const std::string &t : texts) rows.push_back(Row{t.c_str(), t.c_str()});
    View v = build(n * 12 + 60, rows);
    ASSERT_EQ(v->rows().lines_alloc(), n);
    for (bool right : {false, true}) {
      selection::put_primary(NOTHING);
      int mx = right ? RIGHT : LEFT;
      events::push(v.get(), mx, Y0 + n * 12 + 20, 1);
      EXPECT_EQ(v->select_start(), n - 1);
      EXPECT_EQ(v->select_end(), n - 1);
      EXPECT_EQ(selection::primary(), texts[n - 1]);
      events::release(v.get(), mx, Y0 + n * 12 + 20);
      EXPECT_EQ(selection::primary(), texts[n - 1]);
    }
  }
}

TEST(DiffViewSelection, SelectStoresCopiesAndRedraws) {
  View v = sided();
  selection::put_primary(NOTHING);
  v->select(1, 4, true);
  EXPECT_EQ(v->select_start(), 1);
  EXPECT_EQ(v->select_end(), 4);
  EXPECT_TRUE(v->select_right());
  EXPECT_TRUE(content_redrawn(v.get()));
  EXPECT_EQ(selection::primary(), "b1\nb3\nb4\n");
  EXPECT_EQ(v->selection_length(), 9);

  selection::put_primary(NOTHING);
  v->select(4, 1, false);
  EXPECT_EQ(selection::primary(), NOTHING);
  EXPECT_EQ(v->selection_length(), 0);
  char *text = v->selection();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  free(text);

  v->select(-1, -1, false);
  EXPECT_EQ(v->selection(), nullptr);
  EXPECT_EQ(v->selection_length(), 0);
  EXPECT_EQ(selection::primary(), NOTHING);
}

// A range past the rows, which only a caller of select can give, reads only
// the rows that exist.
TEST(DiffViewSelection, RangeIsCutToTheRows) {
  View v = sided();
  v->select(9, 40, false);
  char *text = v->selection();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "a9\na10\n");
  free(text);
  EXPECT_EQ(v->selection_length(), 7);
}

// Another X client sees the copy in the primary selection, not the clipboard.
TEST(DiffViewSelection, CopyReachesThePrimarySelectionOfTheServer) {
  View v = sided();
  events::push(v.get(), LEFT, row_y(0));
  events::drag(v.get(), LEFT, row_y(1));
  events::release(v.get(), LEFT, row_y(1));
  std::string text;
  ASSERT_TRUE(selection::read_with_xclip("primary", &text)) << "xclip could not read the primary selection";
  EXPECT_EQ(text, "a0\na1\n");
  EXPECT_FALSE(selection::read_with_xclip("clipboard", &text)) << "clipboard holds: " << text;
}

// ---------------------------------------------------------------- showline

struct ShowCase {
  Kind kind;
  int top, line, top_after;
  bool redraw;
};

TEST(DiffViewShowline, ScrollsOnlyWhenTheRowTopIsHidden) {
  const ShowCase cases[] = {
    {TALL, 120, 10, 120, false},   // top of the pane
    {TALL, 120, 29, 120, false},   // last row whose top is visible
    {TALL, 120, 30, 240, true},    // centred: 360 - 120
    {TALL, 120, 5, 0, true},       // centring would go above the top
    {TALL, 120, 199, 2160, true},  // only as far as the limit
    {FITS, 0, 9, 0, false},
    {FITS, 0, 50, 0, true},        // beyond the rows: stays at 0
  };
  for (const ShowCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << " line " << c.line);
    View v = make(c.kind, c.top);
    v->showline(c.line);
    EXPECT_EQ(v->topline(), c.top_after);
    if (c.redraw) EXPECT_TRUE(content_redrawn(v.get()));
    else EXPECT_EQ(v->damage(), 0);
  }
}

// ---------------------------------------------------- horizontal scrolling

// 12 rows, one of them 100 characters wide, so that the text is wider than a
// pane of the 400-pixel view.
View wide(int w = W0) {
  static const std::string long_line = std::string(100, 'x') + "\n";
  std::vector<Row> rows(12, Row{"short\n", "short\n"});
  rows[5] = Row{long_line.c_str(), "short\n"};
  return build(250, rows, w);
}

void expect_bar(Fl_Scrollbar *bar, int x, int y, int w, bool active, int value, int maximum) {
  EXPECT_EQ(bar->x(), x);
  EXPECT_EQ(bar->y(), y);
  EXPECT_EQ(bar->w(), w);
  EXPECT_EQ(bar->h(), 10);
  EXPECT_EQ(bar->active() != 0, active);
  EXPECT_EQ((int)bar->value(), value);
  EXPECT_EQ((int)bar->minimum(), 0);
  EXPECT_EQ((int)bar->maximum(), maximum);
}

TEST(DiffViewScrollbars, MoveTogether) {
  View v = wide();
  int text = (W0 - 10) / 2 - v->linenum_width();
  int top = v->max_width() - text;  // largest horizontal position
  ASSERT_GT(top, 100);
  v->resize(X0, Y0, W0, 250);  // lays the bars out for the pane width
  v->lscroll()->value(50);
  v->clear_damage();
  v->lscroll()->do_callback();
  EXPECT_EQ((int)v->rscroll()->value(), 50);
  EXPECT_EQ((int)v->rscroll()->maximum(), top);
  EXPECT_TRUE(v->damage() & FL_DAMAGE_SCROLL);
  EXPECT_FALSE(v->damage() & FL_DAMAGE_ALL);

  v->rscroll()->value(80);
  v->rscroll()->do_callback();
  EXPECT_EQ((int)v->lscroll()->value(), 80);
  EXPECT_EQ((int)v->lscroll()->maximum(), top);
}

TEST(DiffViewResize, PlacesAndEnablesTheScrollbars) {
  View v = wide();
  const int mw = v->max_width(), lw = v->linenum_width();
  ASSERT_EQ(mw % 100, 0);
  ASSERT_GT(lw, 0);

  // Odd width 501: panes of 245, the right one from x + 255.
  v->resize(X0 + 5, Y0 + 7, 501, 300);
  int text = 245 - lw;
  ASSERT_LT(text, mw);
  EXPECT_EQ(v->x(), X0 + 5);
  EXPECT_EQ(v->w(), 501);
  EXPECT_EQ(v->h(), 300);
  expect_bar(v->lscroll(), X0 + 5, Y0 + 7 + 290, 245, true, 0, mw - text);
  expect_bar(v->rscroll(), X0 + 5 + 255, Y0 + 7 + 290, 245, true, 0, mw - text);

  // A position that no longer fits is pulled back to the new largest one.
  v->lscroll()->value(mw - text);
  v->resize(X0, Y0, 800, 250);
  text = 395 - lw;
  expect_bar(v->lscroll(), X0, Y0 + 240, 395, true, mw - text, mw - text);
  expect_bar(v->rscroll(), X0 + 405, Y0 + 240, 395, true, mw - text, mw - text);

  // A position that still fits stays.
  v->lscroll()->value(10);
  v->resize(X0, Y0, 700, 250);
  text = 345 - lw;
  expect_bar(v->lscroll(), X0, Y0 + 240, 345, true, 10, mw - text);
  expect_bar(v->rscroll(), X0 + 355, Y0 + 240, 345, true, 10, mw - text);

  // One pixel narrower than the text: still scrollable.
  int exact = 2 * (mw + lw) + 10;  // the text width equals the widest text
  v->resize(X0, Y0, exact - 2, 250);
  EXPECT_TRUE(v->lscroll()->active());
  EXPECT_TRUE(v->rscroll()->active());

  // As wide as the text: both bars off, position back to 0.
  v->lscroll()->value(1);
  v->resize(X0, Y0, exact, 250);
  int pane = (exact - 10) / 2;
  expect_bar(v->lscroll(), X0, Y0 + 240, pane, false, 0, 0);
  expect_bar(v->rscroll(), X0 + (exact + 10) / 2, Y0 + 240, pane, false, 0, 0);
}

struct ClampCase {
  Kind kind;
  int top, h, top_after;
};

TEST(DiffViewResize, ClampsTheScrollPosition) {
  const ClampCase cases[] = {
    {TALL, 2160, 500, 1910},  // 2400 rows of pixels in a page of 490
    {TALL, 100, 500, 100},
    {TALL, 2160, 2410, 0},    // everything fits exactly
    {TALL, 2160, 2409, 1},
    {TALL, 1000, 3000, 0},
    {FITS, 0, 50, 0},         // 120 pixels of rows, page 40: stays at the top
    {EMPTY, 0, 20, 0},
  };
  for (const ClampCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << " h " << c.h);
    View v = make(c.kind, c.top);
    v->resize(X0, Y0, W0, c.h);
    EXPECT_EQ(v->topline(), c.top_after);
    EXPECT_EQ(v->lscroll()->y(), Y0 + c.h - 10);
    EXPECT_EQ(v->lscroll()->h(), 10);
  }
}

// ------------------------------------------------- a view with no track

// The overview maps onto h - 32 pixels; a view 32 pixels high or less has
// nothing to map onto and leaves the position alone.
TEST(DiffViewLowView, OverviewWithoutATrackDoesNothing) {
  for (int h : {31, 32}) {
    SCOPED_TRACE(testing::Message() << "press, h " << h);
    View v = plain(h, 20);  // 240 pixels of rows: scrollable
    v->topline(24);
    EXPECT_EQ(events::push(v.get(), MID, Y0 + 10), 1);
    EXPECT_EQ(v->drag(), 1);
    EXPECT_EQ(v->topline(), 24);
    EXPECT_EQ(events::drag(v.get(), MID, Y0 + 11), 1);
    EXPECT_EQ(v->topline(), 24);
    EXPECT_EQ(events::release(v.get(), MID, Y0 + 11), 1);
    EXPECT_EQ(v->drag(), 0);
  }
  for (int h : {32, 20, 10, 0}) {
    SCOPED_TRACE(testing::Message() << "resized during a drag, h " << h);
    View v = make(TALL, 0);
    ASSERT_EQ(events::push(v.get(), MID, Y0 + 120), 1);
    ASSERT_EQ(v->drag(), 1);
    v->resize(X0, Y0, W0, h);
    int top = v->topline();
    EXPECT_EQ(events::drag(v.get(), MID, Y0 + 5), 1);
    EXPECT_EQ(v->topline(), top);
  }
}

} // namespace
