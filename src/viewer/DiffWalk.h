// SPDX-License-Identifier: GPL-2.0-or-later
// DiffWalk: walking down and back in the directory views of one diff
// window.  Return, keypad Enter or a double click opens the entry of the
// selected row in the same window; Alt+Up or Alt+Left returns to the view
// it came from, where its first visible row and its selection were.
#ifndef TREVALO_DIFFWALK_H
#define TREVALO_DIFFWALK_H

#include <string>
#include <vector>

class DiffView;
class Fl_Window;

class DiffWalk {
public:
  // One view of the walk: the two paths as the view loads them and the two
  // sides of the window title.
  struct Level {
    std::string path[2];
    bool has_right = true;  // a version-control view may have none
    std::string title[2];
    int topline = 0;  // where the view stood when an entry was opened
    int select_start = -1, select_end = -1;
    bool select_right = false;
  };

  DiffWalk(Fl_Window *window, DiffView *view) : window_(window), view_(view) {}

  // Loads the first view of the window: left against right (null for a
  // version-control view without a revision), titled "LEFT -vs- RIGHT"
  // from the two sides and what the view adds (a mode change).  Returns
  // what the load returned, 0 for no left path.
  int start(const char *left, const char *right, const std::string &ltitle,
            const std::string &rtitle);

  // Acts on the key of the current event; 1 when it was one of the walk's.
  int key();
  // Opens the entry of the selected row; false when there is none to open
  // (no single row selected, "." or "..", not a directory view) or when it
  // could not be opened (the view it came from stays).
  bool open_selected();
  // Back to the view the current one was opened from; false at the top.
  bool back();

  size_t depth() const { return levels_.size(); }
  const Level &current() const { return levels_.back(); }
  std::string title() const;

  // The sides of a whole title "LEFT -vs- RIGHT", split at its first " -vs- ".
  static void split_title(const std::string &title, std::string *left, std::string *right);
  // title ending in " [ignoring whitespace]" when ignoring, else without it.
  static std::string noted(std::string title, bool ignoring);

private:
  Fl_Window *window_;
  DiffView *view_;
  std::vector<Level> levels_;  // the first view first, the one on screen last

  int load(const Level &l);
  void show();
  void restore(const Level &l);
  // The level below for an entry; true when it is a version-control view.
  bool child(const char *name, bool left, bool right, Level *c) const;
};

#endif
