// SPDX-License-Identifier: GPL-2.0-or-later
// The diff widget with the state it keeps for drawing and for its mouse
// modes in reach of a test, as a widget derived from it reaches it; and the
// rows a test gives it, built in a model first.
#ifndef TREVALO_TESTS_VIEWPROBE_H
#define TREVALO_TESTS_VIEWPROBE_H

#include <string>
#include <utility>
#include <vector>

#include "viewer/DiffView.h"

class ViewProbe : public DiffView {
public:
  using DiffView::DiffView;

  // Rows given as add_line takes them, then shown; directory as the
  // directory flag.
  struct Row {
    const char *left, *right;
    bool changed;
  };
  void show(const std::vector<Row> &rows, bool directory = false) {
    DiffModel m;
    m.directory(directory);
    for (const Row &r : rows) m.add_line(r.left, r.right, r.changed, -1);
    DiffView::rows(std::move(m));
  }
  using DiffView::rows;

  int num_lines() const { return rows().num_lines(); }
  int drag() const { return drag_; }
  void drag(int mode) { drag_ = mode; }
  int topline() const { return topline_; }
  void topline(int t) { topline_ = t; }
  int select_start() const { return select_start_; }
  int select_end() const { return select_end_; }
  bool select_right() const { return select_right_; }
  // A selection without copying it.
  void selection_range(int start, int end, bool right) {
    select_start_ = start;
    select_end_ = end;
    select_right_ = right;
  }
  const char *linefmt() const { return linefmt_; }
  int linenum_width() const { return linenum_width_; }
  int max_width() const { return max_width_; }
  bool showlinenum() const { return showlinenum_; }
  Fl_Scrollbar *lscroll() { return &lscroll_; }
  Fl_Scrollbar *rscroll() { return &rscroll_; }
};

#endif
