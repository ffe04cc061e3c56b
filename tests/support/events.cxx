// SPDX-License-Identifier: GPL-2.0-or-later
// Simulated input through the toolkit's public event fields.
#include "support/events.h"

namespace events {

// Fakes input by filling the toolkit's global event fields and then calling the widget's handle()
// directly, so no event queue or dispatch takes part and the widget's own answer comes back. The
// fields are not restored afterwards: one that a helper leaves alone, such as the button state in
// wheel(), keeps the value of the event before.
int mouse(Fl_Widget *w, int event, int x, int y, int clicks) {
  Fl::e_number = event;
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_x_root = x;
  Fl::e_y_root = y;
  Fl::e_clicks = clicks;
  Fl::e_is_click = 0;
  Fl::e_dx = Fl::e_dy = 0;
  Fl::e_keysym = (event == FL_PUSH || event == FL_RELEASE || event == FL_DRAG) ? FL_Button + 1 : 0;
  Fl::e_state = (event == FL_PUSH || event == FL_DRAG) ? FL_BUTTON1 : 0;
  return w->handle(event);
}

int push(Fl_Widget *w, int x, int y, int clicks) { return mouse(w, FL_PUSH, x, y, clicks); }
int drag(Fl_Widget *w, int x, int y) { return mouse(w, FL_DRAG, x, y); }
int release(Fl_Widget *w, int x, int y) { return mouse(w, FL_RELEASE, x, y); }

int wheel(Fl_Widget *w, int x, int y, int dy) {
  Fl::e_number = FL_MOUSEWHEEL;
  Fl::e_x = Fl::e_x_root = x;
  Fl::e_y = Fl::e_y_root = y;
  Fl::e_dx = 0;
  Fl::e_dy = dy;
  return w->handle(FL_MOUSEWHEEL);
}

namespace {

int key_event(Fl_Widget *w, int event, int keysym, int state) {
  Fl::e_number = event;
  Fl::e_keysym = keysym;
  Fl::e_state = state;
  // The key carries no text, so a widget can know it only by its symbol and modifier state.
  Fl::e_length = 0;
  Fl::e_text = (char *)"";
  return w->handle(event);
}

} // namespace

int key(Fl_Widget *w, int keysym, int state) { return key_event(w, FL_SHORTCUT, keysym, state); }
int keyboard(Fl_Widget *w, int keysym, int state) {
  return key_event(w, FL_KEYBOARD, keysym, state);
}

void clicks(int n) { Fl::e_clicks = n; }

} // namespace events
