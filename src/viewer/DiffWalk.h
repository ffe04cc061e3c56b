// SPDX-License-Identifier: GPL-2.0-or-later
// DiffWalk: the loads of one diff window and the views walked through in
// it.  Return, keypad Enter or a double click opens the entry of the
// selected row in the same window; Alt+Up or Alt+Left returns to the view
// it came from, where its first visible row and its selection were; F5
// loads the view on screen again; 'w' ignores all whitespace or no longer.
// What a load says goes to an alert, the only one the viewer shows.  The
// window's events run while a directory view's pairs are compared; its
// close stops the load, and the walk's keys do nothing meanwhile.
#ifndef TREVALO_DIFFWALK_H
#define TREVALO_DIFFWALK_H

#include <string>
#include <vector>

#include "viewer/DiffView.h"
#include "viewer/operands.h"
#include "viewer/outcome.h"

class Fl_Window;

class DiffWalk {
public:
  // One view of the walk: what it compares, the two sides of the window
  // title, and where the view stood when an entry was opened.
  struct Level {
    Operands what;
    std::string title[2];
    DiffView::Place place;
  };

  DiffWalk(Fl_Window *window, DiffView *view);

  // Loads the first view of the window: left against right as the user
  // gave them, titled "LEFT -vs- RIGHT" from the two sides and what the
  // load adds (a mode change).  Returns what the load said.
  LoadOutcome start(const std::string &left, const std::string &right, const std::string &ltitle,
                    const std::string &rtitle);

  // Acts on the key of the current event; 1 when it was one of the walk's.
  int key();
  // The same for F5 and 'w' alone, which also work as shortcuts, as the
  // view's own keys do.
  int load_key();
  // Opens the entry of the selected row; false when there is none to open
  // (no single row selected, "." or "..", not a directory view) or when it
  // could not be opened (the view it came from stays as it was).
  bool open_selected();
  // Back to the view the current one was opened from; false at the top.
  bool back();
  // The view on screen loaded again, its scroll position kept as far as
  // the new rows allow, the selection dropped.
  void reload();
  // Ignoring all whitespace, or no longer, in diff's options; the view is
  // loaded again and the title says so.
  void toggle_whitespace();

  // diff's options for the loads: the run's at first.
  const std::vector<std::string> &diff_options() const { return options_; }
  bool ignoring_whitespace() const;
  // A load runs, with the window's events inside it.
  bool loading() const { return loading_; }

  size_t depth() const { return levels_.size(); }
  const Level &current() const { return levels_.back(); }
  std::string title() const;
  // What the last load added to the title (a mode change), or "".
  const std::string &note() const { return note_; }
  // The window's title ends in " [ignoring whitespace]" exactly while all
  // whitespace is ignored.
  void note_whitespace();

  // The sides of a whole title "LEFT -vs- RIGHT", split at its first " -vs- ".
  static void split_title(const std::string &title, std::string *left, std::string *right);
  // title ending in " [ignoring whitespace]" when ignoring, else without it.
  static std::string noted(std::string title, bool ignoring);

private:
  Fl_Window *window_;
  DiffView *view_;
  std::vector<Level> levels_;  // the first view first, the one on screen last
  std::vector<std::string> options_;
  std::string note_;  // what the last load added to the title
  bool loading_ = false;

  LoadOutcome load(const Operands &what);
  bool events(bool *showing) const;
  void show_title();
  void back_to_current();  // the current level loaded again, where it stood
};

#endif
