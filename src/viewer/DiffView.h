// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView: the side-by-side diff widget.  Rows live in DiffView.cxx, the
// loader in DiffView_load.cxx, drawing in DiffView_draw.cxx and input
// handling in DiffView_handle.cxx.
#ifndef TREVALO_DIFFVIEW_H
#define TREVALO_DIFFVIEW_H

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>

#include <stdio.h>
#include <string>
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

class DiffView : public Fl_Group {
  int lines_alloc_;      // row slots allocated, a multiple of 50
  int num_lines_;        // rows in use
  bool directory_;       // showing a directory comparison
  DiffLine **lines_;     // the rows, in display order
  char linefmt_[16];     // printf format of a line number
  int linenum_width_;    // width of the line-number column in pixels
  int max_width_;        // widest text: characters while loading, then pixels
  int select_start_;     // first selected row, -1 for none
  int select_end_;       // last selected row, -1 for none
  bool select_right_;    // the selection is in the right pane
  bool showlinenum_;     // draw line numbers
  int drag_;             // mouse mode: 0 none, 1 overview, 2 select, 3/4 arrows
  int tabwidth_;         // columns between tab stops
  Fl_Color textcolor_;   // text colour
  uchar textfont_;       // text font number
  uchar textsize_;       // text size, also the row height
  int topline_;          // vertical scroll position in pixels
  Fl_Scrollbar lscroll_; // horizontal scrollbar under the left pane
  Fl_Scrollbar rscroll_; // horizontal scrollbar under the right pane

  // Worked out once a load ends, so that a redraw costs only what is on
  // screen: each row's line number on either side (0 without that side) and
  // the runs of consecutive changed rows as first and last row.
  std::vector<int> leftnum_;
  std::vector<int> rightnum_;
  std::vector<std::pair<int, int> > runs_;

  // The two arguments of the last load, kept for a reload; a null argument
  // is remembered as such.
  std::string source_[2];
  bool has_source_[2] = {false, false};
  std::string title_note_;  // what the last load adds to the window's title

  // diff's options for this view: the run's, with all whitespace ignored
  // or not as the 'w' key says.
  std::vector<std::string> diff_options_;
  Fl_Callback *options_cb_ = 0;  // told when the 'w' key changed them
  void *options_data_ = 0;

  DiffLine *new_row();
  void push_row(DiffLine *row);
  static void free_row(DiffLine *row);
  DiffLine *unchanged_row(const char *s);
  void append_row(DiffLine *row);
  DiffLine *row_for(int index);
  void finish_row(DiffLine *row, bool changed);
  void add_right(DiffLine *donor, int index);
  void set_side(DiffLine *row, bool right, const char *s);
  void set_both(DiffLine *row, const char *s);
  void widen(const DiffLine *row);
  void stretch(DiffLine *row);
  void reset_scrollbars();
  void index_rows();
  void set_entry_side(DiffLine *row, bool right, const char *name);

  // Unified-diff pieces (DiffView_load.cxx).
  struct RightFile;
  bool read_hunk(FILE *diff, RightFile &right, int old_count, int new_count, int last[2]);
  void drop_newline(const int last[2]);
  struct BothFiles;  // DiffView_bothsides.cxx
  void add_alike(BothFiles &b, long long left_until, long long right_until);
  bool read_both_hunk(BothFiles &b, int old_count, int new_count);

  // Drawing pieces (DiffView_draw.cxx).
  void draw_strip();
  void draw_pane(bool right);
  void draw_overview();
  void draw_linenumbers();

  // Input pieces (DiffView_handle.cxx).
  int page() const;             // height of the row area
  int limit() const;            // largest scroll position (may be negative)
  bool scrollable() const;      // the rows do not all fit
  int text_width() const;       // visible width of a pane's text area
  int row_at(int my) const;     // row under the mouse, at most n - 1
  void scroll_to(long long t);  // topline_ clamped to 0 .. max(0, limit)
  void damage_content();        // content-only redraw
  int push_event();
  int anchor(bool right);
  int arrow_up();
  int arrow_down();
  int drag_event(int event);
  int follow_overview();
  int extend_selection();
  int release_event();
  int key_event();
  int change_key(bool next);
  int wheel_event();
  void repeat();
  const char *selected_raw(int row) const;
  size_t selected_bytes() const;
  void copy_text(const char *text, int clipboard = 0);
  void copy_selection(int clipboard = 0);

public:
  DiffView(int X, int Y, int W, int H, const char *L = 0);
  ~DiffView();

  // Rows (DiffView.cxx).
  char *expand_tabs(const char *s);
  void add_line(const char *left, const char *right, bool changed, int index);
  void clear();

  // Directory rows, used by the directory reader and the version-control
  // marks.  mark_entry marks the row of name, when there is one, and with
  // right_only takes its left side away first.
  int find_row(const char *name) const;   // first row whose right_raw is name
  void drop_left(int row);                // the row loses its left side
  void mark_changed(int row);             // whole longer text marked
  void mark_entry(const char *name, bool right_only);
  void insert_left_only(const char *name); // in name order, changed, shown escaped

  // Loading (DiffView_load.cxx).  The readers work on any pair of streams.
  int load(const char *path, const char *path2);
  // False when diff found the two files binary and different: no rows then.
  bool read_unified(FILE *diff, FILE *right);
  // The same when diff ignored some differences: each row's texts come
  // from the left-hand and the right-hand file, which are read beside it.
  bool read_unified_both(FILE *diff, FILE *left, FILE *right);
  void read_listing(FILE *listing);
  void read_dirdiff(FILE *diff, const char *path);
  void measure();   // widths to pixels, line-number format, scrollbars, redraw

  // Pairs the loader hands over (DiffView_empty.cxx): two directories, and
  // the null device as either side, an empty file (an empty directory
  // beside a directory).
  static bool null_device(const char *path);
  static bool own_pair(const char *path, const char *path2);
  int load_own(const char *path, const char *path2);
  int load_empty_side(const char *path, const char *path2);

  // Directory views of two trees (DiffView_trees.cxx): a null side is an
  // empty directory.  add_entry appends a directory row for name, shown
  // with its control characters escaped.
  int load_trees(const char *left, const char *right);
  void add_entry(const char *name, bool left, bool right, bool changed);
  // The rows of one directory's listing, "." and ".." among them, in byte
  // order, on both sides and unchanged; 0, or why it cannot be listed.
  int list_entries(const char *dir);

  // Reloading (DiffView_reload.cxx): the arguments of the last load are
  // remembered by it; reload runs it again with them, keeps the scroll
  // position as far as the new rows allow and drops the selection.
  void remember_source(const char *path, const char *path2);
  int reload();

  // diff's options for the loads (DiffView_reload.cxx): the run's at first.
  // toggle_whitespace adds ignoring all whitespace to them or takes it away,
  // reloads, and then calls what options_callback gave.
  const std::vector<std::string> &diff_options() const { return diff_options_; }
  void diff_options(const std::vector<std::string> &options) { diff_options_ = options; }
  bool ignoring_whitespace() const;
  void toggle_whitespace();
  void options_callback(Fl_Callback *cb, void *data) {
    options_cb_ = cb;
    options_data_ = data;
  }

  // Drawing and input (DiffView_draw.cxx, DiffView_handle.cxx).
  void draw() override;
  int handle(int event) override;
  void resize(int X, int Y, int W, int H) override;
  static void scroll_cb(Fl_Widget *bar, void *view);
  static void timeout_cb(void *view);
  void select(int start, int end, bool right);
  char *selection();
  int selection_length();
  void showline(int line);

  // Read access for the window, the tests and the benchmarks.
  int num_lines() const { return num_lines_; }
  int lines_alloc() const { return lines_alloc_; }
  const DiffLine *line(int i) const { return lines_[i]; }
  bool directory() const { return directory_; }
  void directory(bool d) { directory_ = d; }
  const std::string &title_note() const { return title_note_; }
  const char *linefmt() const { return linefmt_; }
  int linenum_width() const { return linenum_width_; }
  int max_width() const { return max_width_; }
  int select_start() const { return select_start_; }
  int select_end() const { return select_end_; }
  bool select_right() const { return select_right_; }
  bool showlinenum() const { return showlinenum_; }
  int drag() const { return drag_; }
  int tabwidth() const { return tabwidth_; }
  Fl_Color textcolor() const { return textcolor_; }
  uchar textfont() const { return textfont_; }
  uchar textsize() const { return textsize_; }
  int topline() const { return topline_; }
  void topline(int t) { topline_ = t; }
  Fl_Scrollbar *lscroll() { return &lscroll_; }
  Fl_Scrollbar *rscroll() { return &rscroll_; }
  int left_number(int row) const { return leftnum_[row]; }
  int right_number(int row) const { return rightnum_[row]; }
  const std::vector<std::pair<int, int> > &change_runs() const { return runs_; }

  // For tests and benchmarks: a selection without copying it, and the mouse
  // mode that the arrow boxes show.
  void selection_range(int start, int end, bool right) {
    select_start_ = start;
    select_end_ = end;
    select_right_ = right;
  }
  void drag(int mode) { drag_ = mode; }
};

#endif
