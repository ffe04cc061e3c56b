// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView rows: construction, tab expansion, adding and completing rows,
// the directory-row edits and emptying the widget.
#include "viewer/DiffView.h"

#include "search/diffoptions.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Expands tabs of s (up to its first newline) into buf, at most 2047
// characters; returns the length written.  The text between tabs is copied
// a run at a time; once the buffer is full a tab still counts its columns
// and any other character ends the scan, so the cost follows the shown part
// and the tabs.  The carriage return that ends a CR-LF line is not shown.
int expand_into(const char *s, int tabwidth, char *buf) {
  const int room = 2047;
  int n = 0, col = 0;  // col: the column modulo tabwidth
  for (;;) {
    size_t run = 0, most = room - n;
    while (run < most && s[run] && s[run] != '\t' && s[run] != '\n') run++;
    memcpy(buf + n, s, run);
    n += (int)run;
    col = (int)((col + run) % tabwidth);
    s += run;
    if (*s != '\t') break;  // the end, a newline, or a full buffer
    do {
      if (n < room) buf[n++] = ' ';
    } while (++col % tabwidth);
    col = 0;
    s++;
  }
  if ((*s == '\0' || *s == '\n') && n > 0 && buf[n - 1] == '\r' && s[-1] == '\r') n--;
  buf[n] = '\0';
  return n;
}

int text_length(const char *s) { return s ? (int)strlen(s) : 0; }

// Allocation that does not come back empty: without memory the rows cannot
// be kept, and going on would only write through a null pointer.
void *need(void *p) {
  if (!p) abort();
  return p;
}

} // namespace

DiffView::DiffView(int X, int Y, int W, int H, const char *L)
  : Fl_Group(X, Y, W, H, L),
    lines_alloc_(0), num_lines_(0), directory_(false), lines_(0),
    linenum_width_(0), max_width_(0), select_start_(-1), select_end_(-1),
    select_right_(false), showlinenum_(true), drag_(0), tabwidth_(8),
    textcolor_(FL_BLACK), textfont_(FL_COURIER), textsize_(12), topline_(0),
    lscroll_(X, Y + H - 10, (W - 10) / 2, 10),
    rscroll_(X + (W + 10) / 2, Y + H - 10, (W - 10) / 2, 10),
    diff_options_(run_diff_options()) {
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

char *DiffView::expand_tabs(const char *s) {
  if (!s) return 0;
  char buf[2048];
  int n = expand_into(s, tabwidth_, buf);
  char *copy = static_cast<char *>(need(malloc(n + 1)));
  memcpy(copy, buf, n + 1);
  return copy;
}

void DiffView::push_row(DiffLine *row) {
  if (num_lines_ == lines_alloc_) {
    lines_alloc_ += 50;
    lines_ = static_cast<DiffLine **>(need(realloc(lines_, lines_alloc_ * sizeof(DiffLine *))));
  }
  lines_[num_lines_++] = row;
}

DiffLine *DiffView::new_row() {
  DiffLine *row = static_cast<DiffLine *>(need(calloc(1, sizeof(DiffLine))));
  push_row(row);
  return row;
}

void DiffView::free_row(DiffLine *row) {
  if (!row) return;
  if (row->right_raw != row->left_raw) free(row->right_raw);
  free(row->left_raw);
  free(row);
}

// An unchanged row with s on both sides, in one shared block, not yet
// placed; append_row places it as add_line(s, s, false, -1) would.
DiffLine *DiffView::unchanged_row(const char *s) {
  DiffLine *row = static_cast<DiffLine *>(need(calloc(1, sizeof(DiffLine))));
  set_both(row, s);
  return row;
}

void DiffView::append_row(DiffLine *row) {
  push_row(row);
  widen(row);
}

// max_width_ grows to the longer expanded text of the row.
void DiffView::widen(const DiffLine *row) {
  int ll = text_length(row->left_text), lr = text_length(row->right_text);
  if (ll > max_width_) max_width_ = ll;
  if (lr > max_width_) max_width_ = lr;
}

// A side is one block: the raw text, its terminator, then the expanded
// text.  The text pointer points into the block; only raw is freed.  A side
// given again replaces the old one, which is released unless the other side
// shares its block.
void DiffView::set_side(DiffLine *row, bool right, const char *s) {
  char buf[2048];
  int n = expand_into(s, tabwidth_, buf);
  size_t raw = strlen(s);
  char *block = static_cast<char *>(need(malloc(raw + 1 + n + 1)));
  memcpy(block, s, raw + 1);
  memcpy(block + raw + 1, buf, n + 1);
  char *&old = right ? row->right_raw : row->left_raw;
  if (old != (right ? row->left_raw : row->right_raw)) free(old);
  old = block;
  (right ? row->right_text : row->left_text) = block + raw + 1;
}

// An unchanged row holds the same line twice: one block serves both sides.
void DiffView::set_both(DiffLine *row, const char *s) {
  set_side(row, false, s);
  row->right_raw = row->left_raw;
  row->right_text = row->left_text;
}

void DiffView::stretch(DiffLine *row) {
  int ll = text_length(row->left_text), lr = text_length(row->right_text);
  row->change_start = 0;
  if (!row->left_text) { row->change_end = lr; return; }
  if (!row->right_text) { row->change_end = ll; return; }
  if (directory_) { row->change_end = ll > lr ? ll : lr; return; }
  const char *a = row->left_text, *b = row->right_text;
  int start = 0;
  while (start < ll && start < lr && a[start] == b[start]) start++;
  row->change_start = start;
  if (ll != lr) { row->change_end = ll > lr ? ll : lr; return; }
  int end = ll;
  while (end > start && a[end - 1] == b[end - 1]) end--;
  // Texts that expand alike (they differed in tabs or beyond column 2047)
  // keep an empty stretch at their end, inside the text.
  row->change_end = end;
}

// Row index when there is one, else a new row at the end.
DiffLine *DiffView::row_for(int index) {
  return (index >= 0 && index < num_lines_) ? lines_[index] : new_row();
}

// A row given its texts: marked as changed or not, and measured.
void DiffView::finish_row(DiffLine *row, bool changed) {
  row->changed = changed;
  widen(row);
  if (changed) stretch(row);
}

void DiffView::add_line(const char *left, const char *right, bool changed, int index) {
  DiffLine *row = row_for(index);
  if (left && right && !row->left_raw && !row->right_raw &&
      (left == right || strcmp(left, right) == 0)) {
    set_both(row, left);
  } else {
    if (left) set_side(row, false, left);
    if (right) set_side(row, true, right);
  }
  finish_row(row, changed);
}

// An added line whose text an unchanged row already holds (the right-hand
// file's line, read ahead): that row's block becomes the right side of row
// index, or of a new row, as add_line(0, text, true, index) would make it.
// A long line is then not copied again.
void DiffView::add_right(DiffLine *donor, int index) {
  DiffLine *row = row_for(index);
  if (row->right_raw != row->left_raw) free(row->right_raw);
  row->right_raw = donor->right_raw;
  row->right_text = donor->right_text;
  free(donor);
  finish_row(row, true);
}

int DiffView::find_row(const char *name) const {
  for (int i = 0; i < num_lines_; i++)
    if (lines_[i]->right_raw && strcmp(lines_[i]->right_raw, name) == 0) return i;
  return -1;
}

void DiffView::drop_left(int i) {
  DiffLine *row = lines_[i];
  if (row->left_raw != row->right_raw) free(row->left_raw);
  row->left_raw = row->left_text = 0;
}

void DiffView::mark_changed(int i) {
  DiffLine *row = lines_[i];
  int ll = text_length(row->left_text), lr = text_length(row->right_text);
  row->changed = true;
  row->change_start = 0;
  row->change_end = ll > lr ? ll : lr;
}

void DiffView::mark_entry(const char *name, bool right_only) {
  int row = find_row(name);
  if (row < 0) return;
  if (right_only) drop_left(row);
  mark_changed(row);
}

void DiffView::insert_left_only(const char *name) {
  int at = 0;
  while (at < num_lines_ && !(lines_[at]->right_raw && strcmp(lines_[at]->right_raw, name) > 0))
    at++;
  if (at == num_lines_) { add_entry(name, true, false, true); return; }
  DiffLine *row = new_row();  // grows the array; moved into place below
  memmove(lines_ + at + 1, lines_ + at, (num_lines_ - 1 - at) * sizeof(DiffLine *));
  lines_[at] = row;
  set_entry_side(row, false, name);
  mark_changed(at);
  widen(row);
}

void DiffView::clear() {
  for (int i = 0; i < num_lines_; i++) free_row(lines_[i]);
  free(lines_);
  lines_ = 0;
  lines_alloc_ = num_lines_ = linenum_width_ = max_width_ = topline_ = 0;
  directory_ = select_right_ = false;
  linefmt_[0] = '\0';
  select_start_ = select_end_ = -1;
  leftnum_.clear();
  rightnum_.clear();
  runs_.clear();
  reset_scrollbars();
  Fl::remove_timeout(timeout_cb, this);
}

void DiffView::index_rows() {
  leftnum_.assign(num_lines_, 0);
  rightnum_.assign(num_lines_, 0);
  runs_.clear();
  int l = 0, r = 0;
  for (int i = 0; i < num_lines_; i++) {
    const DiffLine *row = lines_[i];
    if (row->left_raw) leftnum_[i] = ++l;
    if (row->right_raw) rightnum_[i] = ++r;
    if (!row->changed) continue;
    if (!runs_.empty() && runs_.back().second == i - 1) runs_.back().second = i;
    else runs_.push_back(std::make_pair(i, i));
  }
}
