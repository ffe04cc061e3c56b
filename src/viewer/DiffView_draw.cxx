// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView drawing: panes, middle strip with arrows and overview, line
// numbers.  A redraw visits only the rows on screen and the change runs.
#include "viewer/DiffView.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <stdio.h>
#include <string.h>

namespace {

// Every row fits into the pane height h - 10.
bool all_fit(int n, int ts, int h) { return (long long)n * ts <= h - 10; }

// The pixel rows [lo, hi] of the overview track that the mark of the change
// run a..b covers, for n rows mapped onto s pixels: a band from a*s/n up to
// (b+1)*s/n - 1 (exclusive), or a single line when that band is empty.
void mark_span(long long a, long long b, long long s, long long n, long long &lo, long long &hi) {
  long long y0 = a * s / n, y1 = (b + 1) * s / n - 1;
  lo = y0;
  hi = y0 < y1 ? y1 - 1 : y0;
}

// Paints the pixel rows lo..hi of the mark column that starts at (mx, my).
void paint_mark(int mx, int my, long long lo, long long hi) {
  if (hi > lo) fl_rectf(mx, my + (int)lo, 8, (int)(hi - lo + 1));
  else fl_xyline(mx, my + (int)lo, mx + 7);
}

typedef DiffModel::Runs Runs;

// The last run, from runs[j] on, whose mark begins at or above pixel row
// hi + 1 and so touches a band that ends at hi (s > 0).
size_t last_touching(const Runs &runs, size_t j, long long hi, long long s, long long n) {
  long long last_row = ((hi + 2) * n - 1) / s;  // a*s/n <= hi+1 exactly when a <= last_row
  auto past = std::upper_bound(runs.begin() + j, runs.end(), last_row,
    [](long long row, const std::pair<int, int> &r) { return row < r.first; });
  return (size_t)(past - runs.begin()) - 1;
}

// Paints the marks of the change runs, n rows onto s track pixels, at
// (mx, my).  Marks of neighbouring runs often share pixel rows: runs whose
// marks touch are joined into one band first, found by bisection, so the
// cost follows the track height rather than the number of runs, and the
// pixels are those of painting every run by itself.
void paint_marks(const Runs &runs, long long s, long long n, int mx, int my) {
  long long lo, hi, klo, khi;
  for (size_t i = 0; i < runs.size();) {
    mark_span(runs[i].first, runs[i].second, s, n, lo, hi);
    size_t j = i, k;
    while (s > 0 && (k = last_touching(runs, j, hi, s, n)) != j) {
      mark_span(runs[k].first, runs[k].second, s, n, klo, khi);
      hi = std::max(hi, khi);
      j = k;
    }
    paint_mark(mx, my, lo, hi);
    i = j + 1;
  }
}

// Draws the part of text that can show in a text area tw pixels wide that
// starts at pixel tx, with column 0 of the text at ox and columns cw pixels
// wide: its cost follows the visible columns, not the length of the text.
// The part starts at a character boundary and reaches far enough for every
// visible character, each of which takes at most four bytes.
void draw_visible(const char *text, int ox, int tx, int tw, int cw, int baseline) {
  size_t from = cw > 0 && tx > ox ? (size_t)(tx - ox) / cw : 0;
  size_t span = 4 * ((size_t)(cw > 0 ? tw / cw : tw) + 2);
  size_t len = strnlen(text, from + span + 4);
  if (from >= len) return;
  while (from > 0 && (text[from] & 0xC0) == 0x80) from--;
  size_t to = std::min(len, from + span);
  while (to < len && (text[to] & 0xC0) == 0x80) to++;
  fl_draw(text + from, (int)(to - from), ox + (int)from * cw, baseline);
}

} // namespace

void DiffView::draw() {
  uchar d = damage();
  int pw = (w() - 10) / 2, sx = x() + pw;
  if (d & (FL_DAMAGE_ALL | FL_DAMAGE_CHILD)) {
    Fl_Group::draw();
    fl_color(FL_LIGHT1);  // the corner between the two scrollbars
    fl_rectf(sx, y() + h() - 10, 10, 10);
  } else {
    fl_color(color());
    fl_rectf(x(), y(), pw, h() - 10);
    fl_rectf(x() + (w() + 10) / 2, y(), pw, h() - 10);
  }
  draw_strip();
  if (num_lines() <= 0) return;
  fl_font(textfont_, textsize_);
  draw_pane(false);
  draw_pane(true);
  draw_overview();
  if (showlinenum_) draw_linenumbers();
}

// The strip between the panes with its two arrow boxes, which look inactive
// while there is nothing to scroll.
void DiffView::draw_strip() {
  int sx = x() + (w() - 10) / 2, Y = y(), H = h();
  bool dim = all_fit(num_lines(), textsize_, H);
  fl_color(FL_LIGHT1);
  fl_rectf(sx, Y, 10, H - 10);
  bool was_inactive = (flags() & INACTIVE) != 0;
  if (dim) set_flag(INACTIVE);
  draw_box(drag_ == 3 ? FL_DOWN_BOX : FL_UP_BOX, sx, Y, 10, 10, FL_LIGHT1);
  draw_box(drag_ == 4 ? FL_DOWN_BOX : FL_UP_BOX, sx, Y + H - 20, 10, 10, FL_LIGHT1);
  if (dim && !was_inactive) clear_flag(INACTIVE);
  fl_color(dim ? fl_inactive(labelcolor()) : labelcolor());
  fl_polygon(sx + 2, Y + 5, sx + 6, Y + 5, sx + 4, Y + 3);
  fl_polygon(sx + 2, Y + H - 17, sx + 4, Y + H - 15, sx + 6, Y + H - 17);
}

// The visible rows of one pane: selected, changed, plain or missing.
void DiffView::draw_pane(bool right) {
  int ts = textsize_, pw = (w() - 10) / 2;
  int tx = (right ? x() + (w() + 10) / 2 : x()) + linenum_width_, tw = pw - linenum_width_;
  int cw = (int)fl_width(' ');
  int ox = tx - (int)lscroll_.value();
  bool shows_selection = model_.directory() || (right ? select_right_ : !select_right_);
  Fl_Color missing = fl_color_average(textcolor_, color(), 0.1f);
  Fl_Color changed_bg = fl_color_average(selection_color(), color(), 0.33f);
  Fl_Color changed_fg = fl_contrast(textcolor_, selection_color());
  int first = topline_ / ts;
  int last = std::min(num_lines(), first + (h() + ts - 1) / ts);
  int bottom = y() + ts - topline_ % ts;
  fl_push_clip(tx, y(), tw, h() - 10);
  for (int k = first; k < last; k++, bottom += ts) {
    if (k < 0) continue;
    const DiffLine *row = model_.line(k);
    const char *text = right ? row->right_text : row->left_text;
    int top = bottom - ts;
    if (!text) {
      fl_color(missing);
      fl_rectf(tx, top, tw, ts);
      continue;
    }
    if (shows_selection && select_start_ <= k && k <= select_end_) {
      fl_color(textcolor_);
      fl_rectf(tx, top, tw, ts);
      fl_color(color());
    } else if (row->changed) {
      fl_color(changed_bg);
      fl_rectf(tx, top, tw, ts);
      fl_color(selection_color());
      fl_rectf(ox + cw * row->change_start, top, (row->change_end - row->change_start) * cw, ts);
      fl_color(changed_fg);
    } else {
      fl_color(textcolor_);
    }
    draw_visible(text, ox, tx, tw, cw, bottom - fl_descent());
  }
  fl_pop_clip();
}

// The overview in the strip: the thumb for the visible part, the marks of
// the change runs over it, and the thumb's outline.
void DiffView::draw_overview() {
  int sx = x() + (w() - 10) / 2, Y = y(), H = h(), ts = textsize_;
  long long n = num_lines(), s = H - 32, top = 0, bot = s;
  if (!all_fit(num_lines(), ts, H)) {
    top = s * topline_ / ts / n;
    bot = s * ((long long)topline_ + H - 10) / ts / n;
  }
  int ty = Y + 10 + (int)top, th = (int)(bot - top + 2);
  fl_color(fl_color_average(FL_DARK2, textcolor_, 0.5f));
  fl_rectf(sx, ty, 10, th);

  fl_color(selection_color());
  paint_marks(model_.change_runs(), s, n, sx + 1, Y + 11);

  fl_color(textcolor_);
  fl_rect(sx, ty, 10, th);
}

// Line numbers of both files beside the panes: rows without a side get no
// number on it and do not advance its count.
void DiffView::draw_linenumbers() {
  int X = x(), Y = y(), W = w(), H = h(), ts = textsize_;
  int rx = X + (W + 10) / 2;
  fl_push_clip(X, Y, W, H - 10);
  fl_color(fl_color_average(color(), textcolor_, 0.75f));
  fl_yxline(X + linenum_width_ - 2, Y, Y + H - 10);
  fl_yxline(rx + linenum_width_ - 2, Y, Y + H - 10);
  fl_color(textcolor_);
  long long base0 = (long long)Y + ts - fl_descent() - topline_;  // baseline of row 0
  long long k = base0 >= Y ? 0 : (Y - base0 + ts - 1) / ts;       // first baseline not above Y
  char num[32];
  for (; k < num_lines(); k++) {
    long long base = base0 + k * ts;
    if (base >= Y + H - 10) break;
    if (model_.left_number(k)) {
      snprintf(num, sizeof num, linefmt_, model_.left_number(k));
      fl_draw(num, X, (int)base);
    }
    if (model_.right_number(k)) {
      snprintf(num, sizeof num, linefmt_, model_.right_number(k));
      fl_draw(num, rx, (int)base);
    }
  }
  fl_pop_clip();
}
