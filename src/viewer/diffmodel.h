// SPDX-License-Identifier: GPL-2.0-or-later
// The rows of a comparison, without the toolkit: each row a line of the
// left text beside a line of the right text, with tabs expanded, the
// change marks and stretches, the directory flag, and once the rows are
// final their line numbers and runs of changes.  The loaders fill one; the
// diff widget draws one.
#ifndef TREVALO_DIFFMODEL_H
#define TREVALO_DIFFMODEL_H

#include <stddef.h>

#include <utility>
#include <vector>

// One row: a line of the left text beside a line of the right text.  A side
// that the row lacks has both of its pointers null.
struct DiffLine {
  char *left_raw;    // left text as given, newline included
  char *left_text;   // left text with tabs expanded, no newline
  char *right_raw;   // right text as given
  char *right_text;  // right text with tabs expanded
  bool changed;      // the row is part of a difference
  int change_start;  // first differing column of the expanded texts
  int change_end;    // one past the last differing column
};

class DiffModel {
public:
  typedef std::vector<std::pair<int, int> > Runs;  // first and last row of each

  DiffModel();
  ~DiffModel();
  DiffModel(DiffModel &&other) noexcept;
  DiffModel &operator=(DiffModel &&other) noexcept;
  DiffModel(const DiffModel &) = delete;
  DiffModel &operator=(const DiffModel &) = delete;

  // A new copy of s with tabs expanded, up to its first newline and at
  // most 2047 columns; null for null.  The caller frees it.
  char *expand_tabs(const char *s) const;

  // Stores a row, or completes row index when there is one (a side not
  // given keeps its text); the texts are copied.  A changed row gets its
  // stretch from the texts it now has.
  void add_line(const char *left, const char *right, bool changed, int index);

  // No rows, not a directory.
  void clear();

  // Directory rows.  find_row gives the first row whose right_raw is name,
  // -1 for none; drop_left takes a row's left side away; mark_changed marks
  // a row over its whole longer text; mark_entry marks the row of name when
  // there is one, with right_only taking its left side away first.
  int find_row(const char *name) const;
  void drop_left(int row);
  void mark_changed(int row);
  void mark_entry(const char *name, bool right_only);
  // An entry only on the left, inserted in name order and marked.
  void insert_left_only(const char *name);
  // A directory row for name on the sides given, appended; the row shows
  // the name with its control characters escaped.
  void add_entry(const char *name, bool left, bool right, bool changed);

  // Rows made whole before they are placed (the right-hand file read ahead
  // of diff): an unchanged row of s, placed by append_row as
  // add_line(s, s, false, -1) would, or given by add_right as the right
  // side of row index (or of a new row), changed.  free_row frees one that
  // is never placed.
  DiffLine *unchanged_row(const char *s) const;
  void append_row(DiffLine *row);
  void add_right(DiffLine *donor, int index);
  static void free_row(DiffLine *row);

  // The line numbers and the runs of changes, worked out once the rows are
  // final, so that drawing costs only what is on screen.
  void index();

  int num_lines() const { return num_lines_; }
  int lines_alloc() const { return lines_alloc_; }
  const DiffLine *line(int i) const { return lines_[i]; }
  bool directory() const { return directory_; }
  void directory(bool d) { directory_ = d; }
  int max_width() const { return max_width_; }  // in characters
  int tabwidth() const { return tabwidth_; }
  // A row's line number on either side, 0 without that side; after index().
  int left_number(int row) const { return leftnum_[row]; }
  int right_number(int row) const { return rightnum_[row]; }
  const Runs &change_runs() const { return runs_; }

private:
  int lines_alloc_;   // row slots allocated, a multiple of 50
  int num_lines_;     // rows in use
  bool directory_;    // a directory comparison
  DiffLine **lines_;  // the rows, in display order
  int max_width_;     // widest expanded text, in characters
  int tabwidth_;      // columns between tab stops
  std::vector<int> leftnum_, rightnum_;
  Runs runs_;

  DiffLine *new_row();
  void push_row(DiffLine *row);
  DiffLine *row_for(int index);
  void finish_row(DiffLine *row, bool changed);
  void set_side(DiffLine *row, bool right, const char *s) const;
  void set_both(DiffLine *row, const char *s) const;
  void set_entry_side(DiffLine *row, bool right, const char *name) const;
  void widen(const DiffLine *row);
  void stretch(DiffLine *row) const;
  void release();
};

#endif
