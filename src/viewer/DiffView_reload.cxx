// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView reload: the arguments of the last load, and loading them again,
// also with whitespace ignored or no longer.
#include "viewer/DiffView.h"

#include "search/diffoptions.h"

void DiffView::remember_source(const char *path, const char *path2) {
  const char *given[2] = {path, path2};
  for (int i = 0; i < 2; i++) {
    has_source_[i] = given[i] != 0;
    source_[i] = given[i] ? given[i] : "";
  }
}

// The load records its arguments again, so it is handed copies of them.
// A load that fails leaves no rows and has alerted already.
int DiffView::reload() {
  std::string path = source_[0], path2 = source_[1];
  bool has[2] = {has_source_[0], has_source_[1]};
  int top = topline_;
  int ok = load(has[0] ? path.c_str() : 0, has[1] ? path2.c_str() : 0);
  scroll_to(top);
  redraw();
  return ok;
}

bool DiffView::ignoring_whitespace() const {
  return has_diff_option(diff_options_, kIgnoreAllSpace);
}

void DiffView::toggle_whitespace() {
  diff_options_ = toggle_diff_option(diff_options_, kIgnoreAllSpace);
  reload();
  if (options_cb_) options_cb_(this, options_data_);
}
