// SPDX-License-Identifier: GPL-2.0-or-later
// UIdiff: builds the diff window around its view, loads it and shows it; a
// key typed over the window is its own and goes no further.
#include "viewer/UIdiff.h"

#include "viewer/DiffView.h"
#include "viewer/DiffWalk.h"

#include <string>

Fl_Event_Dispatch UIdiff::next_dispatch_ = 0;

namespace {

std::string side_of(const char *title, bool right) {
  std::string l, r;
  DiffWalk::split_title(title, &l, &r);
  return right ? r : l;
}

} // namespace

UIdiff::UIdiff(const char *left, const char *right, const char *title, int x, int y, int w, int h)
  : UIdiff(left, right, side_of(title, false), side_of(title, true), x, y, w, h) {
  // The caller's buffer does not outlive this call; the load may add a note.
  copy_label((std::string(title) + walk->note()).c_str());
  walk->note_whitespace();
}

UIdiff::UIdiff(const char *left, const char *right, const std::string &ltitle,
               const std::string &rtitle, int x, int y, int w, int h)
  : Fl_Overlay_Window(x, y, w, h), failed_(false), view(0), walk(0) {
  view = new DiffView(0, 0, w, h);
  view->callback(view_cb, this);
  walk = new DiffWalk(this, view);
  end();
  resizable(view);
  if (Fl::event_dispatch() != dispatch) {
    next_dispatch_ = Fl::event_dispatch();
    Fl::event_dispatch(dispatch);
  }
  // Any alert about the comparison counts, diff's own failures too.  A
  // load that waited showed the window already, and a close then stopped it.
  LoadOutcome first = walk->start(left, right, ltitle, rtitle);
  failed_ = !first.alert.empty();
  if (first.stopped) return;  // closed
  show();
  Fl::focus(this);  // its keys work at once, with or without a window manager
}

UIdiff::~UIdiff() {
  delete walk;
  walk = 0;
  if (view) {
    remove(view);
    delete view;
    view = 0;
  }
}

bool UIdiff::loading() const { return walk->loading(); }

namespace {

bool in_diff_window(Fl_Widget *w) {
  for (; w; w = w->parent())
    if (dynamic_cast<UIdiff *>(w)) return true;
  return false;
}

} // namespace

// The toolkit hands a key first to the focus widget, wherever it is, and
// then offers it as a shortcut to the widget under the mouse and to the
// first window.  A key the server delivers to a diff window (the pointer
// over it, or the window manager's focus on it) goes to that window alone.
// One delivered to another window while a diff window holds the focus gives
// that window its focus back first, as a window manager would have done.
// A modal window or a grab keeps the toolkit's own routing.
int UIdiff::dispatch(int event, Fl_Window *w) {
  if (event == FL_KEYBOARD && w && !Fl::grab() && (!Fl::modal() || Fl::modal() == w)) {
    if (UIdiff *d = dynamic_cast<UIdiff *>(w)) {
      Fl::e_number = event;
      return d->key();
    }
    if (in_diff_window(Fl::focus()) && !w->take_focus()) Fl::focus(w);
  }
  return next_dispatch_ ? next_dispatch_(event, w) : Fl::handle_(event, w);
}

// The walk's keys go to it, the others reach the view as shortcuts; Escape
// closes the window as the toolkit's own fallback does; every key is used.
int UIdiff::key() {
  if (Fl::event_key() == FL_Escape) do_callback();
  else if (!walk->key()) Fl_Overlay_Window::handle(FL_SHORTCUT);
  return 1;
}

// The view calls back when a press in a pane is released: after a double
// click, which has selected and copied the row, its entry opens.
void UIdiff::view_cb(Fl_Widget *, void *window) {
  if (Fl::event_clicks() > 0) static_cast<UIdiff *>(window)->walk->open_selected();
}

// While the window holds the keyboard focus its keys are its own, also those
// the server delivers elsewhere.
int UIdiff::handle(int event) {
  if (event == FL_KEYBOARD) return key();
  if (event == FL_SHORTCUT && walk->load_key()) return 1;
  return Fl_Overlay_Window::handle(event);
}

void UIdiff::draw_overlay() {}
