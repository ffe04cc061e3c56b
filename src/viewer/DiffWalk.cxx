// SPDX-License-Identifier: GPL-2.0-or-later
// DiffWalk: the views a diff window went through, from its first view down
// to the one on screen; opening a row adds one, going back removes it.
#include "viewer/DiffWalk.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "search/printable.h"
#include "toolkit/uihooks.h"
#include "viewer/DiffView.h"

namespace {

const char kSeparator[] = " -vs- ";

// A side of the title with "/NAME" behind it, one slash between.
std::string below(const std::string &title, const char *name) {
  std::string keep;
  std::string t = title;
  if (t.empty() || t[t.size() - 1] != '/') t += '/';
  return t + printable(name, &keep);
}

// A path with "/NAME" behind it, one slash between.
std::string join(const std::string &dir, const char *name) {
  if (!dir.empty() && dir[dir.size() - 1] == '/') return dir + name;
  return dir + "/" + name;
}

bool is_dot(const char *name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

// Why path cannot be opened as the entry of a row, or null: it vanished, or
// it cannot be read (a directory listed, a file opened).  Nothing waits
// for a writer of a FIFO.
const char *entry_error(const std::string &path) {
  if (DiffView::null_device(path.c_str())) return 0;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return strerror(errno);
  if (S_ISDIR(st.st_mode)) {
    DIR *d = opendir(path.c_str());
    if (!d) return strerror(errno);
    closedir(d);
    return 0;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return strerror(errno);
  close(fd);
  return 0;
}

// False after the alert that names the first side that cannot be opened.
bool can_open(const DiffWalk::Level &c) {
  for (const std::string &p : c.path) {
    if (const char *why = entry_error(p)) {
      uihooks.alert(("Unable to open \"" + p + "\":\n\n" + why).c_str());
      return false;
    }
  }
  return true;
}

} // namespace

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
  return l.title[0] + kSeparator + l.title[1] + view_->title_note();
}

int DiffWalk::load(const Level &l) {
  return view_->load(l.path[0].c_str(), l.has_right ? l.path[1].c_str() : 0);
}

std::string DiffWalk::noted(std::string title, bool ignoring) {
  const std::string note = " [ignoring whitespace]";
  size_t n = note.size();
  bool has = title.size() >= n && title.compare(title.size() - n, n, note) == 0;
  if (has) title.erase(title.size() - n);
  return ignoring ? title + note : title;
}

void DiffWalk::show() {
  if (window_) window_->copy_label(noted(title(), view_->ignoring_whitespace()).c_str());
}

// The first visible row and the selection of l, as far as the rows loaded
// now allow.
void DiffWalk::restore(const Level &l) {
  int rows = view_->num_lines() * view_->textsize(), page = view_->h() - 10;
  int top = l.topline < rows - page ? l.topline : rows - page;
  view_->topline(top > 0 ? top : 0);
  if (l.select_end < view_->num_lines())
    view_->selection_range(l.select_start, l.select_end, l.select_right);
  view_->redraw();
}

int DiffWalk::start(const char *left, const char *right, const std::string &ltitle,
                    const std::string &rtitle) {
  Level l;
  l.path[0] = left ? left : "";
  l.has_right = right != 0;
  l.path[1] = right ? right : "";
  l.title[0] = ltitle;
  l.title[1] = rtitle;
  levels_.assign(1, l);
  show();
  if (!left) return 0;
  int loaded = load(l);
  show();  // with what the view adds to the title
  return loaded;
}

// The level below for the entry name, present on the sides given.  A
// version-control view opens the entry against the same revision; two
// directories open it on each side that has it, the null device (an empty
// file or directory) standing for the other.
bool DiffWalk::child(const char *name, bool left, bool right, Level *c) const {
  const Level &p = levels_.back();
  c->has_right = p.has_right;
  bool vc = !p.has_right || (!p.path[1].empty() && p.path[1][0] == ':');
  c->path[0] = left || vc ? join(p.path[0], name) : "/dev/null";
  if (vc) c->path[1] = p.path[1];
  else c->path[1] = right ? join(p.path[1], name) : "/dev/null";
  for (int s = 0; s < 2; s++) c->title[s] = below(p.title[s], name);
  return vc;
}

bool DiffWalk::open_selected() {
  if (!view_->directory() || levels_.empty()) return false;
  int row = view_->select_start();
  if (row < 0 || view_->select_end() != row || row >= view_->num_lines()) return false;
  const DiffLine *line = view_->line(row);
  const char *name = line->left_raw ? line->left_raw : line->right_raw;
  if (!name || is_dot(name)) return false;
  Level c;
  bool vc = child(name, line->left_raw != 0, line->right_raw != 0, &c);
  if (!vc && !can_open(c)) return false;  // the view stays as it is
  Level &p = levels_.back();
  p.topline = view_->topline();
  p.select_start = view_->select_start();
  p.select_end = view_->select_end();
  p.select_right = view_->select_right();
  if (!load(c)) {  // it said why; the view it came from comes back
    load(p);
    restore(p);
    return false;
  }
  levels_.push_back(c);
  show();
  return true;
}

bool DiffWalk::back() {
  if (levels_.size() < 2) return false;
  levels_.pop_back();
  const Level &p = levels_.back();
  load(p);
  restore(p);
  show();
  return true;
}

int DiffWalk::key() {
  int k = Fl::event_key();
  if (k == FL_Enter || k == FL_KP_Enter) {
    open_selected();
    return 1;
  }
  if (Fl::event_state(FL_ALT) && (k == FL_Up || k == FL_Left)) {
    back();
    return 1;
  }
  return 0;
}
