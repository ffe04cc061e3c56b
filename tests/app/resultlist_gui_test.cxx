// SPDX-License-Identifier: GPL-2.0-or-later
// The result list against the toolkit's own browser, which held the lines
// before: both get the same lines and the same settings, and must draw the
// same pixels and answer the same events the same way.  Then the list on
// millions of lines, and its lines taken a burst at a time.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/fl_draw.H>

#include <stdio.h>

#include <string>
#include <vector>

#include "app/resultlist.h"
#include "support/events.h"
#include "support/window.h"

namespace {

// Lines kept as strings, which a test may take away from.
struct Texts : ResultList::Source {
  std::vector<std::string> v;
  long lines() const override { return static_cast<long>(v.size()); }
  void text(long n, std::string *out) const override { *out = v[n - 1]; }
};

// The lines of the cases: the four outcomes in turn, the last one of each
// 40 lines 3,000 bytes long.
std::string line(int n) {
  char buf[160];
  switch (n % 4) {
  case 0:
    snprintf(buf, sizeof buf, "@B3PROG/src/lib/f%d.c differente da LIBR/vendor/x/f%d.c", n, n);
    break;
  case 1:
    snprintf(buf, sizeof buf, "@B50PROG/include/h%d.h non presente", n);
    break;
  case 2:
    snprintf(buf, sizeof buf, "@B4289374720PROG/g%d non confrontabile con LIBR/g%d", n, n);
    break;
  default:
    snprintf(buf, sizeof buf, "PROG/a/b/c%d.txt copia di LIBR/d/c%d.txt", n, n);
  }
  std::string s = buf;
  if (n % 40 == 39) s += " " + std::string(3000, 'w');
  return s;
}

// The list as it was: the toolkit's browser holding a copy of every line,
// on which Return or keypad Enter runs the callback.
struct BrowserList : Fl_Browser {
  BrowserList(int x, int y, int w, int h) : Fl_Browser(x, y, w, h) {}
  int handle(int event) override {
    if (event == FL_KEYBOARD && ResultList::enter_key(Fl::event_key())) {
      do_callback();
      return 1;
    }
    return Fl_Browser::handle(event);
  }
};

// What a callback saw.
struct Call {
  int event, clicks, value;
  bool operator==(const Call &o) const {
    return event == o.event && clicks == o.clicks && value == o.value;
  }
};

std::ostream &operator<<(std::ostream &os, const Call &c) {
  return os << "{event " << c.event << ", clicks " << c.clicks << ", line " << c.value << "}";
}

// One list in a window of its own, as the main window sets it up.
template <class List>
struct Side {
  Fl_Double_Window *win;
  List *list;
  std::vector<Call> calls;

  Side() {
    win = new Fl_Double_Window(600, 330);
    list = new List(10, 10, 562, 302);
    win->end();
    list->type(FL_HOLD_BROWSER);
    list->box(FL_BORDER_BOX);
    list->textfont(FL_COURIER);
    list->textsize(12);
    list->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
    list->callback(record, this);
  }
  ~Side() { delete win; }
  static void record(Fl_Widget *, void *data) {
    Side *s = static_cast<Side *>(data);
    s->calls.push_back(Call{Fl::event(), Fl::event_clicks(), s->list->value()});
  }
};

// The list's state as the user and the program see it; the scrollbars'
// ranges are the lines' height and the widest line drawn.
struct State {
  int value, topline, position, hposition;
  long size;
  double vrange, hrange;
  std::vector<Call> calls;
  bool operator==(const State &o) const {
    return value == o.value && topline == o.topline && position == o.position &&
           hposition == o.hposition && size == o.size && vrange == o.vrange &&
           hrange == o.hrange && calls == o.calls;
  }
};

std::ostream &operator<<(std::ostream &os, const State &s) {
  os << "{line " << s.value << ", top " << s.topline << ", position " << s.position
     << ", hposition " << s.hposition << ", " << s.size << " lines, ranges " << s.vrange
     << " " << s.hrange << ", calls";
  for (const Call &c : s.calls) os << " " << c;
  return os << "}";
}

template <class List>
State state_of(const Side<List> &s) {
  const Fl_Scrollbar &v = s.list->scrollbar, &h = s.list->hscrollbar;
  return State{s.list->value(),
               s.list->topline(),
               s.list->position(),
               s.list->hposition(),
               static_cast<long>(s.list->size()),
               v.visible() ? v.maximum() : -1,
               h.visible() ? h.maximum() : -1,
               s.calls};
}

// The list as it draws itself with the keyboard focus, offscreen.
std::vector<uchar> pixels(Fl_Browser_ *list) {
  Fl::focus(list);
  std::vector<uchar> px;
  {
    Fl_Image_Surface surface(list->w(), list->h());
    surface.set_current();
    surface.draw(list, 0, 0);
    Fl_RGB_Image *img = surface.image();
    const uchar *data = reinterpret_cast<const uchar *>(img->data()[0]);
    px.assign(data, data + size_t(img->w()) * img->h() * img->d());
    delete img;
  }
  Fl_Display_Device::display_device()->set_current();
  return px;
}

// Where two pictures of w pixels a row first differ, and in how many pixels.
std::string difference(const std::vector<uchar> &a, const std::vector<uchar> &b, int w) {
  if (a.size() != b.size()) return "sizes differ";
  size_t first = a.size(), count = 0;
  for (size_t i = 0; i < a.size(); i += 3)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
      if (first == a.size()) first = i;
      count++;
    }
  if (!count) return "";
  size_t px = first / 3;
  return std::to_string(count) + " pixels differ, the first at x " + std::to_string(px % w) +
         " y " + std::to_string(px / w);
}

class ResultListTest : public ::testing::Test {
protected:
  Side<BrowserList> old_;
  Side<ResultList> new_;
  Texts texts;

  void fill(int count) {
    for (int n = 1; n <= count; n++) {
      std::string s = line(n);
      texts.v.push_back(s);
      // As the window's sink gave it to the browser: cut at the limit.
      old_.list->add(s.substr(0, ResultList::most).c_str());
    }
    new_.list->source(&texts);
  }
  void show() {
    old_.win->show();
    new_.win->show();
    settle();
  }
  void settle() {
    trees::wait_drawn(old_.list);
    trees::wait_drawn(new_.list);
  }
  // Applies the same change to both lists.
  template <class Change>
  void both(Change change) {
    change(old_.list);
    change(new_.list);
  }
  void expect_same(const std::string &what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(state_of(new_), state_of(old_));
    EXPECT_EQ(difference(pixels(new_.list), pixels(old_.list), old_.list->w()), "");
  }
};

struct Look {
  const char *what;
  int lines;
  int select;  // 0: none
  int top;     // the line scrolled to the top, 0: none
  int hpos;    // pixels scrolled to the right
  bool inactive;
};

TEST_F(ResultListTest, DrawsTheSamePixelsAsTheBrowser) {
  const Look looks[] = {
    {"each outcome, none selected", 4, 0, 0, 0, false},
    {"a differing copy selected", 4, 4, 0, 0, false},
    {"a file without copies selected", 4, 1, 0, 0, false},
    {"a pair not compared selected", 4, 2, 0, 0, false},
    {"an identical copy selected", 4, 3, 0, 0, false},
    {"a long line: both scrollbars", 40, 0, 0, 0, false},
    {"a long line selected, scrolled to the right", 40, 39, 0, 900, false},
    {"the long line's end, where it is cut", 40, 0, 0, 14000, false},
    {"scrolled to the middle, a line selected there", 1000, 500, 0, 0, false},
    {"a line at the top of the middle", 1000, 0, 487, 0, false},
    {"the end", 1000, 1000, 0, 0, false},
    {"inactive, with a selection", 40, 3, 0, 0, true},
  };
  for (const Look &l : looks) {
    SCOPED_TRACE(l.what);
    old_.list->clear();
    texts.v.clear();
    fill(l.lines);
    show();
    both([&](auto *list) {
      if (l.inactive) list->deactivate();
      else list->activate();
      if (l.select) list->value(l.select);
      if (l.top) list->topline(l.top);
    });
    settle();
    if (l.hpos) both([&](auto *list) { list->hposition(l.hpos); });
    settle();
    expect_same("");
  }
}

enum Action { CLICK, DOUBLE_CLICK, DRAG, KEY, WHEEL, TROUGH, VALUE, TOPLINE, REMOVE, ADD, CLEAR };

struct Step {
  const char *what;
  Action action;
  int a, b;  // lines, a key, a wheel step, a count
};

class ResultListEvents : public ResultListTest {
protected:
  // The y of line n in the view, as it is scrolled now.
  template <class List>
  int y_of(const Side<List> &s, int n) {
    fl_font(FL_COURIER, 12);
    int h = fl_height();
    return s.list->y() + 1 + (n - s.list->topline()) * h + h / 2;
  }
  template <class List>
  void act(Side<List> &s, const Step &step) {
    Fl::focus(s.list);
    List *l = s.list;
    int x = l->x() + 40;
    switch (step.action) {
    case CLICK:
      events::push(l, x, y_of(s, step.a), 0);
      events::release(l, x, y_of(s, step.a));
      break;
    case DOUBLE_CLICK:
      events::push(l, x, y_of(s, step.a), 0);
      events::release(l, x, y_of(s, step.a));
      events::push(l, x, y_of(s, step.a), 1);
      events::mouse(l, FL_RELEASE, x, y_of(s, step.a), 1);
      break;
    case DRAG: {  // step.b < 0: beyond the bottom edge
      events::push(l, x, y_of(s, step.a), 0);
      int to = step.b > 0 ? y_of(s, step.b) : l->y() + l->h() + 30;
      events::drag(l, x, to);
      events::release(l, x, to);
      break;
    }
    case KEY:  // as the toolkit delivers a key: to the focus, then as a shortcut
      Fl::e_keysym = step.a;
      Fl::e_state = 0;
      Fl::e_length = 0;
      Fl::e_text = const_cast<char *>("");
      Fl::handle(FL_KEYBOARD, s.win);
      break;
    case WHEEL:
      events::wheel(l, x, l->y() + 50, step.a);
      break;
    case TROUGH:  // a press low in the vertical scrollbar
      events::push(l, l->x() + l->w() - 8, l->y() + l->h() - 40, 0);
      events::release(l, l->x() + l->w() - 8, l->y() + l->h() - 40);
      break;
    case VALUE:
      l->value(step.a);
      break;
    case TOPLINE:
      l->topline(step.a);
      break;
    default:
      change(l, step);
    }
    Fl::e_clicks = 0;
  }
  void change(Fl_Browser *l, const Step &step) {
    if (step.action == REMOVE) l->remove(step.a);
    if (step.action == CLEAR) l->clear();
    for (int n = 0; step.action == ADD && n < step.a; n++)
      l->add(line(l->size() + 1).substr(0, ResultList::most).c_str());
  }
  void change(ResultList *l, const Step &step) {
    if (step.action == REMOVE) {
      texts.v.erase(texts.v.begin() + (step.a - 1));
      l->removed(step.a);
    }
    if (step.action == CLEAR) {
      texts.v.clear();
      l->clear();
    }
    if (step.action == ADD) {
      for (int n = 0; n < step.a; n++) texts.v.push_back(line(texts.lines() + 1));
      l->lines(texts.lines());
    }
  }
};

TEST_F(ResultListEvents, AnswerEventsAsTheBrowserDoes) {
  const Step steps[] = {
    {"a click on line 3", CLICK, 3, 0},
    {"a double click on line 5", DOUBLE_CLICK, 5, 0},
    {"Down", KEY, FL_Down, 0},
    {"Down again", KEY, FL_Down, 0},
    {"Up", KEY, FL_Up, 0},
    {"Return", KEY, FL_Enter, 0},
    {"keypad Enter", KEY, FL_KP_Enter, 0},
    {"a letter", KEY, 'a', 0},
    {"Page Down", KEY, FL_Page_Down, 0},
    {"Page Down again", KEY, FL_Page_Down, 0},
    {"Down from a line scrolled away", KEY, FL_Down, 0},
    {"Page Up", KEY, FL_Page_Up, 0},
    {"End", KEY, FL_End, 0},
    {"Home", KEY, FL_Home, 0},
    {"a drag from line 2 to line 7", DRAG, 2, 7},
    {"a drag past the bottom edge", DRAG, 4, -1},
    {"the wheel down", WHEEL, 5, 0},
    {"the wheel up", WHEEL, -2, 0},
    {"a press in the scrollbar's trough", TROUGH, 0, 0},
    {"line 250 selected by the program", VALUE, 250, 0},
    {"line 0 selected: nothing changes", VALUE, 0, 0},
    {"a line beyond the end: nothing changes", VALUE, 301, 0},
    {"line 120 at the top", TOPLINE, 120, 0},
    {"the last line at the top", TOPLINE, 300, 0},
    {"Up at the end", KEY, FL_Up, 0},
    {"line 1 removed above the selection", REMOVE, 1, 0},
    {"the selected line removed", REMOVE, 248, 0},
    {"a click on line 290", CLICK, 290, 0},
    {"lines added below", ADD, 25, 0},
    {"the long line selected", VALUE, 39, 0},
    {"cleared", CLEAR, 0, 0},
    {"Down on an empty list", KEY, FL_Down, 0},
    {"lines after the clear", ADD, 3, 0},
    {"a click on line 2 of them", CLICK, 2, 0},
  };
  fill(300);
  show();
  expect_same("at the start");
  for (const Step &s : steps) {
    act(old_, s);
    act(new_, s);
    settle();
    expect_same(s.what);
  }
}

// A source of any number of lines, made up from their numbers.
struct Numbered : ResultList::Source {
  long count;
  explicit Numbered(long n) : count(n) {}
  long lines() const override { return count; }
  void text(long n, std::string *out) const override { *out = line(static_cast<int>(n % 1000)); }
};

// The list on the number of lines a large library search gives: every
// place of it reached by the program, the keys and the mouse.
TEST(ResultListMillions, ScrollsSelectsAndDrawsAnywhere) {
  const long count = 6607852;
  Numbered lines(count);
  Side<ResultList> side;
  ResultList *l = side.list;
  l->source(&lines);
  side.win->show();
  trees::wait_drawn(l);
  fl_font(FL_COURIER, 12);
  int shown = (l->h() - 2 - Fl::scrollbar_size()) / fl_height();  // with the lower scrollbar
  struct {
    const char *what;
    long line;
  } places[] = {{"the middle", count / 2}, {"the end", count}, {"near the top", 7}};
  for (const auto &p : places) {
    SCOPED_TRACE(p.what);
    l->value(static_cast<int>(p.line));
    trees::wait_drawn(l);
    EXPECT_EQ(l->value(), p.line);
    EXPECT_LE(l->topline(), p.line);
    EXPECT_GT(l->topline() + shown, p.line) << "the selected line is in view";
    EXPECT_EQ(l->text(p.line), line(static_cast<int>(p.line % 1000)).substr(0, ResultList::most));
  }
  l->topline(static_cast<int>(count / 3));
  trees::wait_drawn(l);
  EXPECT_EQ(l->topline(), count / 3);
  Fl::focus(l);
  Fl::e_keysym = FL_End;
  Fl::handle(FL_KEYBOARD, side.win);
  trees::wait_drawn(l);
  EXPECT_GT(l->topline(), count - shown - 1) << "End shows the last lines";
  events::push(l, l->x() + 40, l->y() + 1 + fl_height() / 2, 0);
  events::release(l, l->x() + 40, l->y() + 1 + fl_height() / 2);
  EXPECT_EQ(l->value(), l->topline()) << "a click selects the line under it";
  Fl::e_keysym = FL_Down;
  Fl::handle(FL_KEYBOARD, side.win);
  EXPECT_EQ(l->value(), l->topline() + 1);
}

// A list that counts its redraws.
struct CountedList : ResultList {
  using ResultList::ResultList;
  int draws = 0;
  void draw() override {
    draws++;
    ResultList::draw();
  }
};

// However many bursts come between two event checks, the list draws once,
// with every line of the last; a count that stands (the sink tells it at
// every event check of a walk) draws nothing.
TEST(ResultListBursts, DrawAtThePaceOfEvents) {
  Texts texts;
  Side<CountedList> side;
  side.list->source(&texts);
  side.win->show();
  trees::wait_drawn(side.list);
  for (int round = 0; round < 3; round++) {
    int before = side.list->draws;
    for (int burst = 0; burst < 100; burst++) {
      for (int n = 0; n < 50; n++) texts.v.push_back(line(static_cast<int>(texts.v.size())));
      side.list->lines(texts.lines());
    }
    EXPECT_EQ(side.list->draws, before) << "no drawing without events";
    Fl::check();
    trees::wait_drawn(side.list);
    EXPECT_EQ(side.list->draws, before + 1);
    EXPECT_EQ(side.list->size(), 5000 * (round + 1));
    for (int check = 0; check < 10; check++) {
      side.list->lines(texts.lines());
      Fl::check();
    }
    EXPECT_EQ(side.list->draws, before + 1) << "nothing new, nothing drawn";
  }
}

} // namespace
