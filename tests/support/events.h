// SPDX-License-Identifier: GPL-2.0-or-later
// Simulated input: the only place that writes the toolkit's event fields.
#ifndef TREVALO_TESTS_EVENTS_H
#define TREVALO_TESTS_EVENTS_H

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

namespace events {

// Sends a mouse event at window coordinates (x, y) to w and returns what
// its handle() answered.  clicks is the double-click count (0 or 1).
int mouse(Fl_Widget *w, int event, int x, int y, int clicks = 0);

// FL_PUSH, FL_DRAG and FL_RELEASE in one call each.
int push(Fl_Widget *w, int x, int y, int clicks = 0);
int drag(Fl_Widget *w, int x, int y);
int release(Fl_Widget *w, int x, int y);

// FL_MOUSEWHEEL with the given vertical step at (x, y).
int wheel(Fl_Widget *w, int x, int y, int dy);

// FL_SHORTCUT with the given key symbol and modifier state (FL_CTRL ...).
int key(Fl_Widget *w, int keysym, int state = 0);

// FL_KEYBOARD with the given key symbol and modifier state, as the focus
// widget receives it.
int keyboard(Fl_Widget *w, int keysym, int state = 0);

// Sets the click count that Fl::event_clicks() reports, for callbacks.
void clicks(int n);

} // namespace events

#endif
