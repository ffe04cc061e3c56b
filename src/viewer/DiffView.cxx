// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView setup: construction with its two scrollbars, new rows measured
// in pixels, emptying the view and the place it stands at.
#include "viewer/DiffView.h"

#include <FL/fl_draw.H>

#include <stdio.h>

// The two bars split the bottom 10 pixels with a gap between them: at W = 810 each is 400 wide and
// the right one starts at X + 410.
DiffView::DiffView(int X, int Y, int W, int H, const char *L)
  : Fl_Group(X, Y, W, H, L),
    linenum_width_(0), max_width_(0), select_start_(-1), select_end_(-1),
    select_right_(false), showlinenum_(true), drag_(0),
    textcolor_(FL_BLACK), textfont_(FL_COURIER), textsize_(12), topline_(0),
    lscroll_(X, Y + H - 10, (W - 10) / 2, 10),
    rscroll_(X + (W + 10) / 2, Y + H - 10, (W - 10) / 2, 10) {
  // Fl_Group's constructor leaves the group open, which is how the member scrollbars became
  // children; closing it keeps widgets created later out.
  end();
  linefmt_[0] = '\0';
  box(FL_FLAT_BOX);
  color(FL_WHITE);
  selection_color(FL_YELLOW);
  Fl_Scrollbar *bars[2] = {&lscroll_, &rscroll_};
  for (Fl_Scrollbar *bar : bars) {
    bar->callback(scroll_cb, this);
    bar->type(FL_HORIZONTAL);
    bar->color(FL_LIGHT1);
  }
  reset_scrollbars();
}

DiffView::~DiffView() {
  clear();
  // The scrollbars are members, not heap children: take them out of the
  // group before its destructor deletes what it holds.
  remove(rscroll_);
  remove(lscroll_);
}

void DiffView::reset_scrollbars() {
  Fl_Scrollbar *bars[2] = {&lscroll_, &rscroll_};
  for (Fl_Scrollbar *bar : bars) {
    bar->deactivate();
    bar->scrollvalue(0, w() / 2 - 10, 0, 1);
  }
}

void DiffView::clear() {
  model_.clear();
  linenum_width_ = max_width_ = topline_ = 0;
  select_right_ = false;
  linefmt_[0] = '\0';
  select_start_ = select_end_ = -1;
  reset_scrollbars();
  // A pending timeout holds this pointer; since the destructor also runs clear(), none can fire on
  // a destroyed view.
  Fl::remove_timeout(timeout_cb, this);
}

void DiffView::rows(DiffModel &&rows) {
  clear();
  model_ = std::move(rows);
  measure();
}

void DiffView::measure() {
  model_.index();
  // fl_width measures in the current font, so the font must be set first.
  fl_font(textfont_, textsize_);
  int cw = (int)fl_width(' ');
  max_width_ = model_.max_width() * cw;
  if (showlinenum_) {
    int digits = 1;
    for (int n = num_lines(); n >= 10; n /= 10) digits++;
    // With 250 rows digits is 3, the format becomes "%3d " and the column is four character cells
    // wide.
    snprintf(linefmt_, sizeof linefmt_, "%%%dd ", digits);
    linenum_width_ = (digits + 1) * cw;
  }
  int visible = w() / 2 - linenum_width_ - 10;
  Fl_Scrollbar *bars[2] = {&lscroll_, &rscroll_};
  for (Fl_Scrollbar *bar : bars) {
    bar->scrollvalue(0, visible, 0, max_width_);
    // Only activates: the bars rely on clear() having deactivated them before new rows are
    // measured.
    if (max_width_ > visible) bar->activate();
  }
  topline_ = 0;
  redraw();
}

DiffView::Place DiffView::place() const {
  Place p;
  p.topline = topline_;
  p.select_start = select_start_;
  p.select_end = select_end_;
  p.select_right = select_right_;
  return p;
}

void DiffView::place(const Place &p) {
  scroll_to(p.topline);
  // With 100 rows a selection ending at row 99 is kept and one ending at 100 is dropped whole; -1
  // passes and stays no selection.
  bool fits = p.select_end < num_lines();
  select_start_ = fits ? p.select_start : -1;
  select_end_ = fits ? p.select_end : -1;
  select_right_ = fits && p.select_right;
  redraw();
}
