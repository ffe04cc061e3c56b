// SPDX-License-Identifier: GPL-2.0-or-later
// UIdiff: the diff window, one DiffView filling a double-buffered window.
// It takes the keyboard focus when it opens and keeps every key delivered to
// it: the walk's keys (Return, keypad Enter, Alt+Up, Alt+Left, F5, w) go to
// its walk, which loads the views and shows what they say; the view's keys
// (Space, Page Down, BackSpace, Page Up, Up, Down, Home, End, n, p, Ctrl+C,
// and Left and Right for its scrollbars) arrive at the view as shortcuts;
// Escape closes the window; any other key goes nowhere.
#ifndef TREVALO_UIDIFF_H
#define TREVALO_UIDIFF_H

#include <FL/Fl.H>
#include <FL/Fl_Overlay_Window.H>

#include <string>

class DiffView;
class DiffWalk;

class UIdiff : public Fl_Overlay_Window {
  static Fl_Event_Dispatch next_dispatch_;  // the dispatcher found installed
  static int dispatch(int event, Fl_Window *w);
  int key();
  static void view_cb(Fl_Widget *, void *window);
  bool failed_;  // the first load said why it went wrong

public:
  DiffView *view;  // the diff widget, owned by the window
  DiffWalk *walk;  // the views walked through in it, owned by the window

  // title is "LEFT -vs- RIGHT"; the sides of a walk are split from it.
  UIdiff(const char *left, const char *right, const char *title, int x, int y, int w, int h);
  UIdiff(const char *left, const char *right, const std::string &ltitle,
         const std::string &rtitle, int x, int y, int w, int h);
  virtual ~UIdiff();
  // The comparison the window opened with could not be shown whole, and an
  // alert said why (--compare then ends with status 2).
  bool failed() const { return failed_; }
  // A load runs in it, with the events inside it.
  bool loading() const;
  int handle(int event) override;
  void draw_overlay() override;
};

#endif
