// SPDX-License-Identifier: GPL-2.0-or-later
// DiffWalk: the views a diff window went through, from its first view down
// to the one on screen; opening a row adds one, going back removes it.
#include "viewer/DiffWalk.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <string.h>

#include "search/diffoptions.h"
#include "viewer/runoptions.h"
#include "search/printable.h"
#include "toolkit/uihooks.h"
#include "viewer/loader.h"
#include "viewer/walkentry.h"

namespace {

const char kSeparator[] = " -vs- ";

// A side of the title with "/NAME" behind it, one slash between.
std::string below(const std::string &title, const char *name) {
  std::string keep;
  return loader::below(title, printable(name, &keep));
}

bool is_dot(const char *name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

} // namespace

DiffWalk::DiffWalk(Fl_Window *window, DiffView *view)
  : window_(window), view_(view), options_(run_diff_options()) {}

void DiffWalk::split_title(const std::string &title, std::string *left, std::string *right) {
  size_t at = title.find(kSeparator);
  if (at == std::string::npos) {
    *left = title;
    right->clear();
    return;
  }
  *left = title.substr(0, at);
  *right = title.substr(at + strlen(kSeparator));
}

std::string DiffWalk::title() const {
  const Level &l = levels_.back();
  return l.title[0] + kSeparator + l.title[1] + note_;
}

std::string DiffWalk::noted(std::string title, bool ignoring) {
  const std::string note = " [ignoring whitespace]";
  size_t n = note.size();
  bool has = title.size() >= n && title.compare(title.size() - n, n, note) == 0;
  if (has) title.erase(title.size() - n);
  return ignoring ? title + note : title;
}

bool DiffWalk::ignoring_whitespace() const { return has_diff_option(options_, kIgnoreAllSpace); }

void DiffWalk::show_title() {
  if (window_) window_->copy_label(noted(title(), ignoring_whitespace()).c_str());
}

void DiffWalk::note_whitespace() {
  if (!window_) return;
  const char *label = window_->label() ? window_->label() : "";
  std::string t = noted(label, ignoring_whitespace());
  if (t != label) window_->copy_label(t.c_str());  // the window keeps its own copy
}

// The window's events, run while a load waits: false once the window is
// closed, or no window is left on the screen.  A first load that waits
// puts the window on the screen, where it answers meanwhile.
bool DiffWalk::events(bool *showing) const {
  if (!*showing) {
    window_->show();
    Fl::focus(window_);  // its keys work at once, as when it opens
    *showing = true;
  }
  return uihooks.check() != 0 && window_->shown();
}

// The comparison what, loaded afresh into the view; then what the load said
// goes to an alert.  The rows on screen go first, so that their memory
// serves the new ones.
LoadOutcome DiffWalk::load(const Operands &what) {
  view_->clear();
  DiffModel rows;
  loader::Poll poll;
  bool showing = window_ && window_->shown();
  if (window_) poll = [this, &showing] { return events(&showing); };
  loading_ = true;
  LoadOutcome o = loader::load(what, options_, &rows, poll);
  loading_ = false;
  view_->rows(std::move(rows));
  note_ = o.note;
  if (!o.alert.empty()) uihooks.alert(o.alert.c_str());
  return o;
}

LoadOutcome DiffWalk::start(const std::string &left, const std::string &right,
                            const std::string &ltitle, const std::string &rtitle) {
  Level l;
  l.what = operands_of(left, right);
  l.title[0] = ltitle;
  l.title[1] = rtitle;
  levels_.assign(1, l);
  show_title();  // on the window while the load runs
  LoadOutcome o = load(l.what);
  show_title();
  return o;
}

bool DiffWalk::open_selected() {
  if (loading_) return false;
  const DiffModel &rows = view_->rows();
  DiffView::Place here = view_->place();
  int row = here.select_start;
  if (!rows.directory() || row < 0 || here.select_end != row || row >= rows.num_lines()) return false;
  const DiffLine *line = rows.line(row);
  const char *name = line->left_raw ? line->left_raw : line->right_raw;
  if (!name || is_dot(name)) return false;
  const Level &p = levels_.back();
  Level c;
  c.what = loader::entry_of(p.what, name, line->left_raw != 0, line->right_raw != 0);
  for (int s = 0; s < 2; s++) c.title[s] = below(p.title[s], name);
  std::string trouble = loader::entry_trouble(c.what);
  if (!trouble.empty()) {  // the view it came from stays as it is
    uihooks.alert(trouble.c_str());
    return false;
  }
  levels_.back().place = here;
  LoadOutcome o = load(c.what);
  if (o.stopped) return false;  // the window is gone
  if (!o.loaded) {  // it said why; the view it came from comes back
    back_to_current();
    return false;
  }
  levels_.push_back(c);
  show_title();
  return true;
}

bool DiffWalk::back() {
  if (levels_.size() < 2) return false;
  levels_.pop_back();
  back_to_current();
  return true;
}

void DiffWalk::back_to_current() {
  const Level &p = levels_.back();
  load(p.what);
  view_->place(p.place);
  show_title();
}

void DiffWalk::reload() {
  DiffView::Place top;
  top.topline = view_->place().topline;
  load(levels_.back().what);
  view_->place(top);
}

void DiffWalk::toggle_whitespace() {
  options_ = toggle_diff_option(options_, kIgnoreAllSpace);
  reload();
  note_whitespace();
}

int DiffWalk::key() {
  if (loading_) return 1;  // no key of the walk until the view is there
  int k = Fl::event_key();
  if (k == FL_Enter || k == FL_KP_Enter) {
    open_selected();
    return 1;
  }
  if (Fl::event_state(FL_ALT) && (k == FL_Up || k == FL_Left)) {
    back();
    return 1;
  }
  return load_key();
}

int DiffWalk::load_key() {
  if (loading_) return 0;
  int k = Fl::event_key();
  if (k == FL_F + 5) {
    reload();
    return 1;
  }
  if (k == 'w' && !Fl::event_state(FL_CTRL | FL_ALT | FL_META)) {
    toggle_whitespace();
    return 1;
  }
  return 0;
}
