// SPDX-License-Identifier: GPL-2.0-or-later
// ResultList: a browser over a source of lines, drawn and measured one
// visible line at a time, whose items are the numbers of their lines.
#include "app/resultlist.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

#include <utility>

namespace {

// The text behind the leading format codes of s, read as Fl_Browser reads
// them.  *bg is the colour of the last "@B" code and *filled whether there
// is one; "@." ends the codes, "@@" stands for one '@' of the text.  The
// codes that change the font or its size are not read: every line of the
// list is one text line high.
const char *after_codes(const char *s, Fl_Color *bg, bool *filled) {
  while (*s == '@' && *++s && *s != '@') {
    char code = *s++;
    if (code == '.') break;
    if (code == 'B') {
      char *end;
      *bg = static_cast<Fl_Color>(strtoul(s, &end, 10));
      *filled = true;
      s = end;
    }
  }
  return s;
}

} // namespace

ResultList::ResultList(int x, int y, int w, int h, const char *label)
  : Fl_Browser_(x, y, w, h, label) {}

bool ResultList::enter_key(int key) { return key == FL_Enter || key == FL_KP_Enter; }

void ResultList::source(const Source *s) {
  source_ = s;
  size_ = s ? s->lines() : 0;
  new_list();
}

// Nothing to redraw when the count stands, as it does at most event checks.
void ResultList::lines(long n) {
  if (n <= 0) {
    clear();
    return;
  }
  if (n == size_) return;
  for (; size_ > n; size_--) deleting(item(size_));
  size_ = n;
  redraw_lines();
}

void ResultList::changed(long n) {
  if (n >= 1 && n <= size_) redraw_line(item(n));
}

void ResultList::removed(long n) {
  if (n < 1 || n > size_) return;
  deleting(item(n));
  follow_removal(n);
  size_--;
  redraw_lines();
}

// The base class holds the top line and the selected one as items, which
// are line numbers here: those after line n move up one with their lines.
// In ascending order, so that the first move never lands on the second.
void ResultList::follow_removal(long n) {
  long a = line_of(top()), b = line_of(selection());
  if (a > b) std::swap(a, b);
  if (a > n) replacing(item(a), item(a - 1));
  if (b > n && b != a) replacing(item(b), item(b - 1));
}

void ResultList::clear() {
  size_ = 0;
  new_list();
}

std::string ResultList::text(long n) const {
  if (n < 1 || n > size_) return std::string();
  return fetch(n);
}

int ResultList::value() const { return static_cast<int>(line_of(selection())); }

void ResultList::value(int n) {
  if (n >= 1 && n <= size_) select(item(n), 1, 0);
}

int ResultList::topline() const { return static_cast<int>(line_of(top())); }

void ResultList::topline(int n) {
  long line = n > size_ ? size_ : n;
  long at = line > 1 ? (line - 1) * line_height() : 0;
  int bx, by, bw, bh;
  bbox(bx, by, bw, bh);
  long last = full_height() - bh;
  position(static_cast<int>(at > last ? last : at));
}

int ResultList::handle(int event) {
  if (event == FL_KEYBOARD && enter_key(Fl::event_key())) {
    do_callback();
    return 1;
  }
  return Fl_Browser_::handle(event);
}

void *ResultList::item(long n) const {
  if (n < 1 || n > size_) return nullptr;
  return reinterpret_cast<void *>(static_cast<uintptr_t>(n));
}

long ResultList::line_of(void *item) {
  return static_cast<long>(reinterpret_cast<uintptr_t>(item));
}

void *ResultList::item_first() const { return item(1); }
void *ResultList::item_next(void *p) const { return item(line_of(p) + 1); }
void *ResultList::item_prev(void *p) const { return item(line_of(p) - 1); }
void *ResultList::item_last() const { return item(size_); }

int ResultList::line_height() const {
  if (textfont() != heightFont_ || textsize() != heightSize_) {
    fl_font(textfont(), textsize());
    height_ = fl_height() > 2 ? fl_height() : 2;
    heightFont_ = textfont();
    heightSize_ = textsize();
  }
  return height_;
}

int ResultList::item_height(void *) const { return line_height(); }
int ResultList::item_quick_height(void *) const { return line_height(); }

int ResultList::full_height() const {
  long all = size_ * line_height();
  return all > INT_MAX ? INT_MAX : static_cast<int>(all);
}

int ResultList::incr_height() const { return textsize() + 2; }

const char *ResultList::fetch(long n) const {
  scratch_.clear();
  if (source_) source_->text(n, &scratch_);
  if (scratch_.size() > most) scratch_.resize(most);
  return scratch_.c_str();
}

int ResultList::item_width(void *item) const {
  Fl_Color bg;
  bool filled;
  const char *s = after_codes(fetch(line_of(item)), &bg, &filled);
  fl_font(textfont(), textsize());
  return static_cast<int>(fl_width(s)) + 6;
}

// As Fl_Browser draws a line of one field: the "@B" background unless the
// line is selected (the base class has filled it with the selection
// colour then), the text 3 pixels in from either side.
void ResultList::item_draw(void *item, int x, int y, int w, int h) const {
  if (w <= 6) return;
  Fl_Color bg = 0;
  bool filled = false;
  const char *s = after_codes(fetch(line_of(item)), &bg, &filled);
  bool selected = item_selected(item);
  if (filled && !selected) {
    fl_color(bg);
    fl_rectf(x, y, w, h);
  }
  fl_font(textfont(), textsize());
  Fl_Color c = textcolor();
  if (selected) c = fl_contrast(c, selection_color());
  if (!active_r()) c = fl_inactive(c);
  fl_color(c);
  fl_draw(s, x + 3, y, w - 6, h, FL_ALIGN_LEFT, 0, 0);
}
