// DiffView input: mouse, wheel and keys, the arrow repeat, selection and
// copying, horizontal scrolling and layout on resize.
#include "DiffView.h"

int DiffView::handle(int event) { return Fl_Group::handle(event); }
void DiffView::resize(int X, int Y, int W, int H) { Fl_Widget::resize(X, Y, W, H); }
void DiffView::scroll_cb(Fl_Widget *, void *) {}
void DiffView::timeout_cb(void *) {}
void DiffView::select(int, int, bool) {}
char *DiffView::selection() { return 0; }
int DiffView::selection_length() { return 0; }
void DiffView::showline(int) {}
