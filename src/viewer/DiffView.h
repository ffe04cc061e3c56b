// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView: the side-by-side diff widget.  It draws the rows of a
// DiffModel (viewer/diffmodel.h) that a loader filled, as Fl_Text_Display
// draws an Fl_Text_Buffer, and answers the mouse, the wheel and the keys:
// scrolling, selecting and copying.  Its setup and measurement live in
// DiffView.cxx, drawing in DiffView_draw.cxx and input handling in
// DiffView_handle.cxx.
#ifndef TREVALO_DIFFVIEW_H
#define TREVALO_DIFFVIEW_H

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>

#include <stddef.h>

#include "viewer/diffmodel.h"

class DiffView : public Fl_Group {
public:
  // Where the view stands: its vertical scroll position and its selection.
  struct Place {
    int topline = 0;
    int select_start = -1, select_end = -1;
    bool select_right = false;
  };

  DiffView(int X, int Y, int W, int H, const char *L = 0);
  ~DiffView();

  // The rows shown: new rows replace the old ones whole, with the view's
  // position and selection, and are measured and drawn.
  const DiffModel &rows() const { return model_; }
  void rows(DiffModel &&rows);
  // No rows, no selection, at the top.
  void clear();

  // Where the view stands, and a place to stand at as far as the rows
  // allow: the scroll position within its range, the selection only while
  // its rows are there.
  Place place() const;
  void place(const Place &p);

  uchar textfont() const { return textfont_; }
  uchar textsize() const { return textsize_; }  // also the height of a row
  Fl_Color textcolor() const { return textcolor_; }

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

protected:
  DiffModel model_;      // the rows
  char linefmt_[16];     // printf format of a line number
  int linenum_width_;    // width of the line-number column in pixels
  int max_width_;        // widest text in pixels
  int select_start_;     // first selected row, -1 for none
  int select_end_;       // last selected row, -1 for none
  bool select_right_;    // the selection is in the right pane
  bool showlinenum_;     // draw line numbers
  int drag_;             // mouse mode: 0 none, 1 overview, 2 select, 3/4 arrows
  Fl_Color textcolor_;   // text colour
  uchar textfont_;       // text font number
  uchar textsize_;       // text size, also the row height
  int topline_;          // vertical scroll position in pixels
  Fl_Scrollbar lscroll_; // horizontal scrollbar under the left pane
  Fl_Scrollbar rscroll_; // horizontal scrollbar under the right pane

private:
  int num_lines() const { return model_.num_lines(); }
  void measure();  // widths to pixels, line-number format, scrollbars, redraw
  void reset_scrollbars();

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
};

#endif
