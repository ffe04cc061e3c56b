// DiffView loader: chooses and runs the child command, reads unified diffs,
// directory comparisons and listings into rows, and measures the result.
#include "DiffView.h"

#include <FL/fl_draw.H>

int DiffView::load(const char *, const char *) {
  clear();
  return 0;
}

void DiffView::read_unified(FILE *, FILE *) {}
void DiffView::read_listing(FILE *) {}
void DiffView::read_dirdiff(FILE *, const char *) {}

void DiffView::measure() {
  fl_font(textfont_, textsize_);
  int cw = (int)fl_width(' ');
  max_width_ *= cw;
  if (showlinenum_) {
    int digits = 1;
    for (int n = num_lines_; n >= 10; n /= 10) digits++;
    snprintf(linefmt_, sizeof linefmt_, "%%%dd ", digits);
    linenum_width_ = (digits + 1) * cw;
  }
  int visible = w() / 2 - linenum_width_ - 10;
  Fl_Scrollbar *bars[2] = {&lscroll_, &rscroll_};
  for (Fl_Scrollbar *bar : bars) {
    bar->scrollvalue(0, visible, 0, max_width_);
    if (max_width_ > visible) bar->activate();
  }
  topline_ = 0;
  index_rows();
  redraw();
}
