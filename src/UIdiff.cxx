// UIdiff: builds the diff window around its view, loads it and shows it.
#include "UIdiff.h"

#include "DiffView.h"

UIdiff::UIdiff(const char *left, const char *right, const char *title, int x, int y, int w, int h)
  : Fl_Overlay_Window(x, y, w, h), view(0) {
  copy_label(title);  // the caller's buffer does not outlive this call
  view = new DiffView(0, 0, w, h);
  view->load(left, right);
  end();
  resizable(view);
  show();
}

UIdiff::~UIdiff() {
  if (view) {
    remove(view);
    delete view;
    view = 0;
  }
}

void UIdiff::draw_overlay() {}
