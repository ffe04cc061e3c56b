// SPDX-License-Identifier: GPL-2.0-or-later
// The rows of a comparison: tab expansion, adding and completing rows, the
// directory-row edits, emptying, and the line numbers and change runs.
#include "viewer/diffmodel.h"

#include "search/printable.h"

#include <stdlib.h>
#include <string.h>

#include <string>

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

// A side is one block: the raw text (len bytes), its terminator, then the
// text as shown (shown, n characters), to which *text points; only the
// block is freed.
char *side_block(const char *raw, size_t len, const char *shown, int n, char **text) {
  char *block = static_cast<char *>(need(malloc(len + 1 + n + 1)));
  memcpy(block, raw, len + 1);
  memcpy(block + len + 1, shown, n + 1);
  *text = block + len + 1;
  return block;
}

} // namespace

DiffModel::DiffModel()
  : lines_alloc_(0), num_lines_(0), directory_(false), lines_(0), max_width_(0), tabwidth_(8) {}

DiffModel::~DiffModel() { release(); }

DiffModel::DiffModel(DiffModel &&other) noexcept : DiffModel() { *this = std::move(other); }

DiffModel &DiffModel::operator=(DiffModel &&other) noexcept {
  if (this == &other) return *this;
  release();
  lines_alloc_ = other.lines_alloc_;
  num_lines_ = other.num_lines_;
  directory_ = other.directory_;
  lines_ = other.lines_;
  max_width_ = other.max_width_;
  tabwidth_ = other.tabwidth_;
  leftnum_.swap(other.leftnum_);
  rightnum_.swap(other.rightnum_);
  runs_.swap(other.runs_);
  other.lines_ = 0;
  other.num_lines_ = 0;
  other.clear();
  return *this;
}

void DiffModel::release() {
  for (int i = 0; i < num_lines_; i++) free_row(lines_[i]);
  free(lines_);
  lines_ = 0;
}

void DiffModel::clear() {
  release();
  lines_alloc_ = num_lines_ = max_width_ = 0;
  directory_ = false;
  leftnum_.clear();
  rightnum_.clear();
  runs_.clear();
}

char *DiffModel::expand_tabs(const char *s) const {
  if (!s) return 0;
  char buf[2048];
  int n = expand_into(s, tabwidth_, buf);
  char *copy = static_cast<char *>(need(malloc(n + 1)));
  memcpy(copy, buf, n + 1);
  return copy;
}

void DiffModel::push_row(DiffLine *row) {
  if (num_lines_ == lines_alloc_) {
    lines_alloc_ += 50;
    lines_ = static_cast<DiffLine **>(need(realloc(lines_, lines_alloc_ * sizeof(DiffLine *))));
  }
  lines_[num_lines_++] = row;
}

DiffLine *DiffModel::new_row() {
  DiffLine *row = static_cast<DiffLine *>(need(calloc(1, sizeof(DiffLine))));
  push_row(row);
  return row;
}

void DiffModel::free_row(DiffLine *row) {
  if (!row) return;
  if (row->right_raw != row->left_raw) free(row->right_raw);
  free(row->left_raw);
  free(row);
}

DiffLine *DiffModel::unchanged_row(const char *s) const {
  DiffLine *row = static_cast<DiffLine *>(need(calloc(1, sizeof(DiffLine))));
  set_both(row, s);
  return row;
}

void DiffModel::append_row(DiffLine *row) {
  push_row(row);
  widen(row);
}

// max_width_ grows to the longer expanded text of the row.
void DiffModel::widen(const DiffLine *row) {
  int ll = text_length(row->left_text), lr = text_length(row->right_text);
  if (ll > max_width_) max_width_ = ll;
  if (lr > max_width_) max_width_ = lr;
}

// A side given again replaces the old one, which is released unless the
// other side shares its block.
void DiffModel::set_side(DiffLine *row, bool right, const char *s) const {
  char buf[2048];
  int n = expand_into(s, tabwidth_, buf);
  char *&old = right ? row->right_raw : row->left_raw;
  if (old != (right ? row->left_raw : row->right_raw)) free(old);
  old = side_block(s, strlen(s), buf, n, right ? &row->right_text : &row->left_text);
}

// An unchanged row holds the same line twice: one block serves both sides.
void DiffModel::set_both(DiffLine *row, const char *s) const {
  set_side(row, false, s);
  row->right_raw = row->left_raw;
  row->right_text = row->left_text;
}

// A directory entry's side: the name is the raw text, so that finding,
// copying and opening the row use the real name; it shows escaped.
void DiffModel::set_entry_side(DiffLine *row, bool right, const char *name) const {
  std::string keep;
  char buf[2048];
  int n = expand_into(printable(name, &keep), tabwidth_, buf);
  (right ? row->right_raw : row->left_raw) =
      side_block(name, strlen(name), buf, n, right ? &row->right_text : &row->left_text);
}

void DiffModel::stretch(DiffLine *row) const {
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
DiffLine *DiffModel::row_for(int index) {
  return (index >= 0 && index < num_lines_) ? lines_[index] : new_row();
}

// A row given its texts: marked as changed or not, and measured.
void DiffModel::finish_row(DiffLine *row, bool changed) {
  row->changed = changed;
  widen(row);
  if (changed) stretch(row);
}

void DiffModel::add_line(const char *left, const char *right, bool changed, int index) {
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

// The donor's block becomes the right side: a long line is not copied again.
void DiffModel::add_right(DiffLine *donor, int index) {
  DiffLine *row = row_for(index);
  if (row->right_raw != row->left_raw) free(row->right_raw);
  row->right_raw = donor->right_raw;
  row->right_text = donor->right_text;
  free(donor);
  finish_row(row, true);
}

int DiffModel::find_row(const char *name) const {
  for (int i = 0; i < num_lines_; i++)
    if (lines_[i]->right_raw && strcmp(lines_[i]->right_raw, name) == 0) return i;
  return -1;
}

void DiffModel::drop_left(int i) {
  DiffLine *row = lines_[i];
  if (row->left_raw != row->right_raw) free(row->left_raw);
  row->left_raw = row->left_text = 0;
}

void DiffModel::mark_changed(int i) {
  DiffLine *row = lines_[i];
  int ll = text_length(row->left_text), lr = text_length(row->right_text);
  row->changed = true;
  row->change_start = 0;
  row->change_end = ll > lr ? ll : lr;
}

void DiffModel::mark_entry(const char *name, bool right_only) {
  int row = find_row(name);
  if (row < 0) return;
  if (right_only) drop_left(row);
  mark_changed(row);
}

void DiffModel::insert_left_only(const char *name) {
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

void DiffModel::add_entry(const char *name, bool left, bool right, bool changed) {
  DiffLine *row = new_row();
  if (left) set_entry_side(row, false, name);
  if (left && right) {
    row->right_raw = row->left_raw;
    row->right_text = row->left_text;
  } else if (right) {
    set_entry_side(row, true, name);
  }
  finish_row(row, changed);
}

void DiffModel::index() {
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
