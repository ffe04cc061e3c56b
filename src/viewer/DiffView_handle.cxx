// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView input: mouse, wheel and keys, the arrow repeat, selection and
// copying, horizontal scrolling and layout on resize.
#include "viewer/DiffView.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace {

const double first_delay = 0.5;   // seconds before a held arrow repeats
const double repeat_delay = 0.1;  // seconds between two repeats

} // namespace

int DiffView::page() const { return h() - 10; }
int DiffView::limit() const { return num_lines() * textsize_ - page(); }
bool DiffView::scrollable() const { return num_lines() * textsize_ > page(); }
int DiffView::text_width() const { return (w() - 10) / 2 - linenum_width_; }

int DiffView::row_at(int my) const {
  int row = (my - y() + topline_) / textsize_;
  return row >= num_lines() ? num_lines() - 1 : row;
}

void DiffView::scroll_to(long long t) {
  long long hi = limit() > 0 ? limit() : 0;
  topline_ = (int)(t < 0 ? 0 : t > hi ? hi : t);
}

void DiffView::damage_content() { damage(FL_DAMAGE_SCROLL); }

int DiffView::handle(int event) {
  switch (event) {
  case FL_PUSH: return push_event();
  case FL_DRAG: return drag_event(FL_DRAG);
  case FL_RELEASE: return release_event();
  case FL_SHORTCUT: return key_event();
  case FL_MOUSEWHEEL: return wheel_event();
  }
  return Fl_Group::handle(event);
}

// Presses in the scrollbar row (or outside the widget) are handled as a drag,
// which hands them to the scrollbars unless a mode is active.
int DiffView::push_event() {
  int mx = Fl::event_x(), my = Fl::event_y();
  if (my < y() || my >= y() + h() - 10) return drag_event(FL_PUSH);
  if (mx < x() + (w() - 10) / 2) return anchor(false);
  if (mx >= x() + (w() + 10) / 2) return anchor(true);
  if (my < y() + 10) return arrow_up();
  if (my >= y() + h() - 20) return arrow_down();
  if (scrollable()) drag_ = 1;
  return drag_event(FL_PUSH);
}

// A press in a pane anchors a new selection; a double click selects the row
// under the mouse and copies it at once.
int DiffView::anchor(bool right) {
  select_right_ = right;
  drag_ = 2;
  select_end_ = -1;
  select_start_ = row_at(Fl::event_y());
  if (Fl::event_clicks() > 0) {
    select_end_ = select_start_;
    if (select_start_ >= 0) copy_selection();
  }
  damage_content();
  return 1;
}

int DiffView::arrow_up() {
  drag_ = 3;
  if (topline_ - textsize_ < 0) {
    topline_ = 0;
  } else {
    topline_ -= textsize_;
    Fl::add_timeout(first_delay, timeout_cb, this);
  }
  damage_content();
  return 1;
}

int DiffView::arrow_down() {
  drag_ = 4;
  if (topline_ + textsize_ > limit()) {
    scroll_to(limit());
  } else {
    topline_ += textsize_;
    Fl::add_timeout(first_delay, timeout_cb, this);
  }
  damage_content();
  return 1;
}

int DiffView::drag_event(int event) {
  if (drag_ == 1) return follow_overview();
  if (drag_ == 2) return extend_selection();
  return Fl_Group::handle(event);
}

// The point under the mouse in the overview track becomes the middle of the
// pane.  A view 32 pixels high or less has no track to map onto.
int DiffView::follow_overview() {
  int track = h() - 32;
  if (track <= 0) return 1;
  long long dist = Fl::event_y() - y() - 11;
  scroll_to(dist * num_lines() * textsize_ / track - page() / 2);
  damage_content();
  return 1;
}

// Moves the selection's end to the row under the mouse and scrolls one row
// when the mouse is in the top or bottom row band (or beyond it).
int DiffView::extend_selection() {
  int dy = Fl::event_y() - y();
  select_end_ = row_at(Fl::event_y());
  if (dy < textsize_)
    scroll_to((long long)topline_ - textsize_);
  else if (dy >= h() - 10 - textsize_)
    scroll_to((long long)topline_ + textsize_);
  damage_content();
  return 1;
}

int DiffView::release_event() {
  switch (drag_) {
  case 1:
    drag_ = 0;
    return 1;
  case 2:
    if (select_end_ >= 0) copy_selection();
    do_callback();
    damage_content();
    drag_ = 0;
    return 1;
  case 3:
  case 4:
    // A pending repeat finds mode 0 at its next tick and ends there.
    damage_content();
    drag_ = 0;
    return 1;
  }
  return Fl_Group::handle(FL_RELEASE);
}

// Ctrl+C works whether or not the rows fit; the scrolling keys, 'n' and
// 'p' among them, only while they do not.
int DiffView::key_event() {
  int key = Fl::event_key();
  if (key == 'c' && Fl::event_state(FL_CTRL)) {
    copy_selection(1);
    return 1;
  }
  if (!scrollable()) return Fl_Group::handle(FL_SHORTCUT);
  long long t = topline_;
  switch (key) {
  case 'n': return change_key(true);
  case 'p': return change_key(false);
  case ' ':
  case FL_Page_Down: t += page(); break;
  case FL_BackSpace:
  case FL_Page_Up: t -= page(); break;
  case FL_Home: t = 0; break;
  case FL_End: t = limit(); break;
  case FL_Up: t -= textsize_; break;
  case FL_Down: t += textsize_; break;
  default: return Fl_Group::handle(FL_SHORTCUT);
  }
  scroll_to(t);
  damage_content();
  return 1;
}

// The next (or previous) run of changed rows that starts below (above) the
// third visible row becomes the third visible row, as far as the scroll
// range allows.  Without one nothing moves.
int DiffView::change_key(bool next) {
  int third = topline_ / textsize_ + 2;
  int target = -1;
  for (const std::pair<int, int> &run : model_.change_runs()) {
    if (next && run.first > third) { target = run.first; break; }
    if (!next && run.first < third) target = run.first;
  }
  if (target < 0) return 1;
  int old = topline_;
  scroll_to((long long)(target - 2) * textsize_);
  if (topline_ != old) damage_content();
  return 1;
}

// One wheel step moves an eighth of the page, truncated toward zero.
int DiffView::wheel_event() {
  if (Fl::event_dy() == 0 || !scrollable()) return Fl_Group::handle(FL_MOUSEWHEEL);
  scroll_to(topline_ + (long long)page() * Fl::event_dy() / 8);
  damage_content();
  return 1;
}

void DiffView::timeout_cb(void *view) { static_cast<DiffView *>(view)->repeat(); }

// A held arrow moves two rows a tick and stops exactly at the top or at the
// limit; releasing the arrow ends the repeat at the next tick.
void DiffView::repeat() {
  if (drag_ != 3 && drag_ != 4) return;
  bool up = drag_ == 3;
  int end = up ? 0 : limit();
  if (up ? topline_ <= end : topline_ >= end) return;
  int t = topline_ + (up ? -2 : 2) * textsize_;
  bool last = up ? t <= end : t >= end;
  topline_ = last ? end : t;
  if (!last) Fl::add_timeout(repeat_delay, timeout_cb, this);
  damage_content();
}

const char *DiffView::selected_raw(int row) const {
  return select_right_ ? model_.line(row)->right_raw : model_.line(row)->left_raw;
}

// Bytes of the selected raw texts; 0 for an empty selection.  The range is
// cut to the rows that exist.  A directory row's name has no newline of its
// own; the copy gives it one, so that each name is a line.
size_t DiffView::selected_bytes() const {
  size_t n = 0;
  if (select_end_ < 0) return 0;
  int last = select_end_ < num_lines() ? select_end_ : num_lines() - 1;
  for (int i = select_start_ > 0 ? select_start_ : 0; i <= last; i++)
    if (const char *raw = selected_raw(i)) n += strlen(raw) + model_.directory();
  return n;
}

// To the primary selection, or with clipboard 1 to the clipboard (Ctrl+C).
void DiffView::copy_text(const char *text, int clipboard) {
  // Nothing to copy leaves the selection buffer as it was.
  if (text && *text) Fl::copy(text, (int)strlen(text), clipboard);
}

void DiffView::copy_selection(int clipboard) {
  char *text = selection();
  copy_text(text, clipboard);
  free(text);
}

void DiffView::select(int start, int end, bool right) {
  select_start_ = start;
  select_end_ = end;
  select_right_ = right;
  damage_content();
  copy_selection();
}

char *DiffView::selection() {
  if (select_end_ < 0) return 0;
  size_t n = selected_bytes();
  char *text = static_cast<char *>(calloc(n + 1, 1));
  if (!text) return 0;
  char *p = text;
  int last = select_end_ < num_lines() ? select_end_ : num_lines() - 1;
  for (int i = select_start_ > 0 ? select_start_ : 0; i <= last; i++) {
    if (const char *raw = selected_raw(i)) {
      size_t len = strlen(raw);
      memcpy(p, raw, len);
      p += len;
      if (model_.directory()) *p++ = '\n';
    }
  }
  return text;
}

int DiffView::selection_length() {
  size_t n = selected_bytes();
  return n > INT_MAX ? INT_MAX : (int)n;
}

void DiffView::showline(int line) {
  long long py = (long long)line * textsize_;
  if (topline_ <= py && py < (long long)topline_ + page()) return;
  scroll_to(py - page() / 2);
  damage_content();
}

// Lays out the scrollbars itself instead of resizing them in proportion.
void DiffView::resize(int X, int Y, int W, int H) {
  Fl_Widget::resize(X, Y, W, H);
  int pane = (W - 10) / 2;
  lscroll_.resize(X, Y + H - 10, pane, 10);
  rscroll_.resize(X + (W + 10) / 2, Y + H - 10, pane, 10);
  int text = text_width(), v = 0;
  if (max_width_ > text) {
    lscroll_.activate();
    rscroll_.activate();
    v = (int)lscroll_.value();
    if (v + text > max_width_) v = max_width_ - text;
  } else {
    lscroll_.deactivate();
    rscroll_.deactivate();
  }
  lscroll_.scrollvalue(v, text, 0, max_width_);
  rscroll_.scrollvalue(v, text, 0, max_width_);
  int total = num_lines() * textsize_;
  if (total <= H - 10) topline_ = 0;
  else if (topline_ + H - 10 > total) topline_ = total - (H - 10);
}

// Keeps both horizontal scrollbars at the same position.
void DiffView::scroll_cb(Fl_Widget *bar, void *v) {
  DiffView *view = static_cast<DiffView *>(v);
  Fl_Scrollbar *from = 0, *to = 0;
  if (bar == &view->lscroll_) { from = &view->lscroll_; to = &view->rscroll_; }
  else if (bar == &view->rscroll_) { from = &view->rscroll_; to = &view->lscroll_; }
  if (to) to->scrollvalue((int)from->value(), view->text_width(), 0, view->max_width_);
  view->damage_content();
}
