// DiffView drawing: panes, middle strip with arrows and overview, line
// numbers.
#include "DiffView.h"

#include <FL/fl_draw.H>

void DiffView::draw() { Fl_Group::draw(); }
void DiffView::draw_strip() {}
void DiffView::draw_pane(bool) {}
void DiffView::draw_overview() {}
void DiffView::draw_linenumbers() {}
