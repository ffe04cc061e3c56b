// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView loader: chooses and runs the child command, reads unified diffs,
// directory comparisons and listings into rows, and measures the result.
#include "viewer/DiffView.h"

#include "platform/dirlist.h"
#include "platform/openfile.h"
#include "search/diffcommand.h"
#include "platform/process.h"
#include "toolkit/uihooks.h"
#include "viewer/vc/vcprobe.h"
#include "viewer/vc/vcrun.h"
#include "viewer/unified.h"

#include <FL/fl_draw.H>

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <string>

namespace {

using platform::base_name;
using platform::kNotRegular;
using unified::LineBuf;

// Both inputs are read through buffers of this size: a long line then
// costs few reads.
const size_t kReadBuffer = 1 << 16;

// What the rows read ahead of a silent diff may hold, about: the bytes of
// the lines, their shown texts and a share for each row.  diff may still
// say that the files are binary, and then no row is wanted.
const size_t kReadAhead = 8 << 20;
const size_t kRowShare = sizeof(DiffLine) + 32;

// The command, the paths composed for it and what is read beside it.
struct Plan {
  const char *argv[12];
  int argc = 0;
  std::vector<std::string> words;  // diff's command, its paths never cut
                                   // (a cut path would name another file)
  bool directory = false;
  const char *second = 0;  // the right-hand file, or the directory to list
  const char *first = 0;   // the left-hand file, read when diff ignores something
  vc::Job vc;              // a version-control view

  Plan() { argv[0] = 0; }
  void add(const char *a) {
    argv[argc++] = a;
    argv[argc] = 0;
  }
};

// dir, '/', name.
std::string join(const char *dir, const char *name) {
  return std::string(dir) + "/" + name;
}

// A directory, after following links; a path of any length.
bool is_dir(const char *p) { return platform::path_kind(p) == platform::KIND_DIR; }

// Something that exists, after following links, but is neither a regular
// file nor a directory: a FIFO, a socket, a device.  Reading one can block
// for good or never end, so it is neither opened nor handed to a child.
bool is_special(const char *p) { return platform::path_kind(p) == platform::KIND_OTHER; }

void count_down(int *n) {
  if (*n > 0) --*n;
}

bool starts(const char *s, const char *prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

void chop_newline(char *s) {
  size_t n = strlen(s);
  if (n && s[n - 1] == '\n') s[n - 1] = '\0';
}

void alert_open(const char *path, const char *why) {
  uihooks.alert(("Unable to open \"" + std::string(path) + "\":\n\n" + why).c_str());
}

void alert_open(const char *path, int err) { alert_open(path, strerror(err)); }

// diff ran but could not compare: exit status 2, or killed by a signal.
bool comparison_failed(int status) { return status == 2 || status < 0; }

// Two paths that are not a revision nor two directories: diff -u with the
// view's options on the pair, or on a file and its namesake inside the
// other side's directory.
void choose_pair(const char *path, const char *path2, const std::vector<std::string> &options,
                 Plan *plan) {
  bool d1 = is_dir(path), d2 = is_dir(path2);
  std::string a = d1 && !d2 ? join(path, base_name(path2)) : path;
  std::string b = !d1 && d2 ? join(path2, base_name(path)) : path2;
  plan->words = unified_diff_words(a, b, options);
  for (const std::string &w : plan->words) plan->add(w.c_str());
  plan->first = plan->words[plan->words.size() - 2].c_str();
  plan->second = plan->words.back().c_str();
}

// A working copy of cvs, subversion or git against a revision, the working
// copy itself as the second input; false when none holds path.
bool choose_vc(const char *path, const char *rev, Plan *plan) {
  bool found = plan->vc.choose(path, rev);
  plan->directory = plan->vc.directory();
  plan->second = path;
  return found;
}

// The first operand of the command that must not be read, or null.
const char *special_operand(const char *const argv[]) {
  int i = 0;
  while (argv[i] && strcmp(argv[i], "--") != 0) i++;
  for (; argv[i]; i++)
    if (is_special(argv[i])) return argv[i];
  return 0;
}

} // namespace

// --- file mode ---------------------------------------------------------------

// The right-hand file as the unified reader takes it, one whole line at a
// time.  diff writes nothing until it has compared the whole pair, so while
// its stream is still silent at the start, lines are read ahead into
// unchanged rows, as far as kReadAhead allows (a line that does not fit is
// read in part, the rest once diff has spoken); each is then taken exactly
// where the reader would have read its line.  It also holds the diff
// stream's current line.
struct DiffView::RightFile {
  DiffView &view;
  FILE *file;
  LineBuf line;      // the right-hand file's current line
  LineBuf diffline;  // the diff stream's current line
  std::deque<DiffLine *> ahead;
  long long next = 1;  // number of the next line
  bool ended = false;
  size_t room = kReadAhead;  // what reading ahead may still take

  RightFile(DiffView &v, FILE *f) : view(v), file(f) {}
  ~RightFile() {
    for (DiffLine *row : ahead) free_row(row);
  }

  void read_ahead(FILE *diff) {
    struct pollfd p = {fileno(diff), POLLIN, 0};
    if (p.fd < 0) return;  // a stream in memory has all its text at once
    while (!ended && room > 0 && poll(&p, 1, 0) == 0)
      for (int i = 0; i < 256 && !ended && room > 0; i++) read_one_ahead();
  }
  // A line, or as much of it as there is room for, into a row read ahead.
  void read_one_ahead() {
    size_t taken;
    unified::Piece piece = line.read_part(file, room, &taken);
    room -= taken;
    if (piece == unified::PIECE_END) ended = true;
    if (piece != unified::PIECE_LINE) return;
    DiffLine *row = view.unchanged_row(line.text);
    ahead.push_back(row);
    room -= std::min(room, strlen(row->right_text) + kRowShare);
  }
  // The next line as an unchanged row that the caller places; null at the end.
  DiffLine *take() {
    DiffLine *row = 0;
    if (!ahead.empty()) {
      row = ahead.front();
      ahead.pop_front();
    } else if (line.read(file)) {
      row = view.unchanged_row(line.text);
    }
    if (row) next++;
    return row;
  }
  // An added line t, which is the right-hand file's next line: the row read
  // ahead gives its block when it holds the same text.
  void added(const char *t, int pair) {
    if (!ahead.empty() && strcmp(ahead.front()->right_raw, t) == 0) {
      view.add_right(ahead.front(), pair);
      ahead.pop_front();
      next++;
      return;
    }
    view.add_line(0, t, true, pair);
    drop();
  }
  // Reads the next line and drops it.
  void drop() {
    if (!ahead.empty()) {
      free_row(ahead.front());
      ahead.pop_front();
      next++;
    } else if (line.read(file)) {
      next++;
    }
  }
  // A context line t: an unchanged row, and the right-hand line beside it
  // dropped.  The row read ahead serves when it holds the same text.
  void context(const char *t) {
    if (!ahead.empty() && strcmp(ahead.front()->right_raw, t) == 0) {
      view.append_row(ahead.front());
      ahead.pop_front();
      next++;
      return;
    }
    view.add_line(t, t, false, -1);
    drop();
  }
};

// last[0] is the row that the last diff line gave text to, last[1] its
// sides (1 left, 2 right).  A following "\ No newline at end of file" takes
// their newline away: that line of the file has none.
void DiffView::drop_newline(const int last[2]) {
  if (last[0] < 0 || last[0] >= num_lines_) return;
  DiffLine *row = lines_[last[0]];
  char *left = (last[1] & 1) ? row->left_raw : 0;
  char *right = (last[1] & 2) ? row->right_raw : 0;
  if (left) chop_newline(left);
  if (right && right != left) chop_newline(right);  // unless one shared block
}

// The lines of one hunk.  False when the diff stream ends inside it.
bool DiffView::read_hunk(FILE *diff, RightFile &right, int old_count, int new_count,
                         int last[2]) {
  int pair = -1;  // row that the next added line completes, -1 for none
  while (old_count > 0 || new_count > 0) {
    if (!right.diffline.read(diff)) return false;
    const char *buf = right.diffline.text;
    const char *t = buf + 1;
    if (buf[0] == '\\') {  // not a line of either file
      drop_newline(last);
    } else if (buf[0] == '-') {
      if (pair == -1) pair = num_lines_;
      add_line(t, 0, true, -1);
      last[0] = num_lines_ - 1, last[1] = 1;
      count_down(&old_count);
    } else if (buf[0] == '+') {
      last[0] = pair >= 0 && pair < num_lines_ ? pair : num_lines_, last[1] = 2;
      right.added(t, pair);
      if (pair != -1) pair++;
      count_down(&new_count);
    } else {
      right.context(t);
      last[0] = num_lines_ - 1, last[1] = 3;
      pair = -1;
      count_down(&old_count);
      count_down(&new_count);
    }
  }
  return true;
}

bool DiffView::read_unified(FILE *diff, FILE *file) {
  RightFile right(*this, file);
  right.read_ahead(diff);
  int last[2] = {-1, 0};
  bool hunks = false, binary = false;
  while (right.diffline.read(diff)) {
    const char *buf = right.diffline.text;
    if (binary) continue;  // nothing after the notice is a hunk of text
    if (buf[0] == '\\') {  // the marker after the last line of a hunk
      drop_newline(last);
      continue;
    }
    last[0] = -1;
    unified::Hunk h;
    if (!unified::parse_header(buf, &h)) {
      binary = binary || (!hunks && unified::binary_notice(buf));
      continue;
    }
    hunks = true;
    while (right.next < h.new_start) {  // catch-up
      DiffLine *row = right.take();
      if (!row) break;
      append_row(row);
    }
    if (!read_hunk(diff, right, h.old_count, h.new_count, last)) break;
  }
  if (binary) return false;
  while (DiffLine *row = right.take()) append_row(row);  // the tail
  return true;
}

// --- directory mode ----------------------------------------------------------

void DiffView::read_listing(FILE *listing) {
  LineBuf name;
  while (name.read(listing)) {
    chop_newline(name.text);
    add_line(name.text, name.text, false, -1);
  }
}

namespace {

// "Only in DIR: NAME", rest after the prefix.  A left directory that itself
// holds ": " is recognised by its full text; an entry that matches no row
// at the first ": " is tried at the later ones (a right directory holding
// ": ").
void only_in(DiffView &v, char *rest, const char *path) {
  chop_newline(rest);
  size_t plen = strlen(path);
  if (strncmp(rest, path, plen) == 0 && starts(rest + plen, ": ")) {
    v.insert_left_only(rest + plen + 2);
    return;
  }
  for (char *s = strstr(rest, ": "); s; s = strstr(s + 1, ": "))
    if (v.find_row(s + 2) >= 0) {
      v.mark_entry(s + 2, true);
      return;
    }
}

// "Files LEFT/NAME and RIGHT/NAME differ", rest after the prefix.  The name
// is the base name before the first " and ", unless a later " and " gives a
// name that the line also ends with: a directory or a name holding " and ".
void files_differ(DiffView &v, char *rest) {
  chop_newline(rest);
  char *first = strstr(rest, " and ");
  std::string name = base_name(std::string(rest, first).c_str());
  for (char *s = first; s; s = strstr(s + 1, " and ")) {
    std::string candidate = base_name(std::string(rest, s).c_str());
    std::string tail = "/" + candidate + " differ";
    size_t alen = strlen(s + 5);
    if (alen >= tail.size() && strcmp(s + 5 + alen - tail.size(), tail.c_str()) == 0) {
      name = candidate;
      break;
    }
  }
  v.mark_entry(name.c_str(), false);
}

// A status line of svn has its seven columns and then one more blank.
const char *status_path(char *line) {
  chop_newline(line);
  return base_name(line + 7 + (line[7] == ' '));
}

void dir_line(DiffView &v, char *line, const char *path) {
  if (starts(line, "Only in ") && strstr(line + 8, ": ")) {
    only_in(v, line + 8, path);
  } else if (starts(line, "Files ") && strstr(line + 6, " and ")) {
    files_differ(v, line + 6);
  } else if (starts(line, "Common subdirectories: ")) {
    return;
  } else if (starts(line, "Index: ")) {
    chop_newline(line);
    v.mark_entry(base_name(line + 7), false);
  } else if (starts(line, "M      ")) {
    v.mark_entry(status_path(line), false);
  } else if (starts(line, "?      ") || starts(line, "A      ")) {
    v.mark_entry(status_path(line), true);
  } else if (starts(line, "? ")) {
    chop_newline(line);
    v.mark_entry(base_name(line + 2), true);
  }
}

} // namespace

void DiffView::read_dirdiff(FILE *diff, const char *path) {
  LineBuf line;
  while (line.read(diff)) dir_line(*this, line.text, path);
}

// --- the load ----------------------------------------------------------------

namespace {

// File mode: the right-hand file beside the diff stream, and the left-hand
// text too when diff ignores some differences (left, null for none; it is
// closed here).  Two files that diff takes for binary are not shown as
// lines of text.
int load_file(DiffView &v, platform::Reader *diff, const char *const argv[],
              const char *right_path, const vc::FileSide &side, FILE *left) {
  const char *why = "";
  // A directory cannot be read as lines, so it counts as a file that
  // cannot be opened; nor can anything else that is not a regular file.
  // A version-control view may hold the working side in memory.
  FILE *right = side.in_memory ? vc::side_stream(side)
                               : platform::open_regular(right_path, kReadBuffer, &why);
  if (!right) {
    std::string reason = why;
    if (left) fclose(left);
    platform::finish_reader(diff);
    alert_open(right_path, reason.c_str());
    return 0;
  }
  setvbuf(diff->out, 0, _IOFBF, kReadBuffer);
  platform::widen_pipe(diff->out, 1 << 20);
  bool text = !side.binary && (left ? v.read_unified_both(diff->out, left, right)
                                     : v.read_unified(diff->out, right));
  if (left) fclose(left);
  fclose(right);
  std::string errors;
  int status = platform::finish_reader(diff, &errors);
  if (!text) {
    v.clear();
    uihooks.alert("Binary files differ");
    return 0;
  }
  if (comparison_failed(status)) vcrun::alert_failed(argv, errors);
  return 1;
}

// Directory mode: the whole listing of dir first, then the diff stream.  A
// directory that is gone has no listing.
int load_directory(DiffView &v, platform::Reader *diff, const char *const argv[],
                   const char *path, const char *dir, bool gone) {
  int err = gone ? 0 : v.list_entries(dir);
  if (err) {
    platform::finish_reader(diff);
    v.clear();
    alert_open(dir, err);
    return 0;
  }
  v.read_dirdiff(diff->out, path);
  std::string errors;
  if (comparison_failed(platform::finish_reader(diff, &errors))) vcrun::alert_failed(argv, errors);
  return 1;
}

// The rows of what a version-control command found changed beside its
// stream.
void mark_changes(DiffView &v, const vc::Changes &changes) {
  for (const vc::Change &c : changes) {
    if (c.kind == vc::DELETED) v.insert_left_only(c.name.c_str());
    else v.mark_entry(c.name.c_str(), c.kind == vc::ADDED);
  }
}

} // namespace

int DiffView::load(const char *path, const char *path2) {
  remember_source(path, path2);
  clear();
  title_note_.clear();
  if (!path) return 0;
  if (own_pair(path, path2)) return load_own(path, path2);
  Plan plan;
  bool found = true;
  if (!path2 || path2[0] == ':') found = choose_vc(path, path2 ? path2 + 1 : 0, &plan);
  else choose_pair(path, path2, diff_options_, &plan);
  if (!found) {
    directory_ = plan.directory;  // a directory outside any working copy
    if (path2) uihooks.alert(("Not a working copy: " + std::string(path)).c_str());
    return 0;
  }
  const char *special = plan.vc.chosen() && plan.vc.unreadable() ? path
                                                                   : special_operand(plan.argv);
  if (special) {
    alert_open(special, kNotRegular);
    return 0;
  }
  platform::Reader diff;
  if (plan.vc.chosen()) {
    if (!plan.vc.run(&diff, diff_options_)) return 0;  // it said why
  } else if (!platform::spawn_reader(plan.argv, true, &diff)) {
    vcrun::alert_failed(plan.argv, "");  // the command whole: the alert breaks it
    return 0;
  }
  directory_ = plan.directory;
  // The left-hand text, read beside the stream when diff ignores something.
  // A left-hand file that cannot be read leaves diff to say why, and the
  // right-hand file is shown as without options.
  FILE *left = 0;
  if (!directory_ && !diff_options_.empty()) {
    const char *why;
    left = plan.vc.chosen() ? vc::left_stream(plan.vc.side())
                            : platform::open_regular(plan.first, kReadBuffer, &why);
  }
  int ok = directory_ ? load_directory(*this, &diff, plan.argv, path, plan.second, plan.vc.gone())
                      : load_file(*this, &diff, plan.argv, plan.second, plan.vc.side(), left);
  if (!ok) return 0;
  mark_changes(*this, plan.vc.changes());
  title_note_ = plan.vc.side().note;
  measure();
  return 1;
}

void DiffView::measure() {
  fl_font(textfont_, textsize_);
  int cw = (int)fl_width(' ');
  max_width_ *= cw;
  if (showlinenum_) {
    int digits = 1;
    for (int n = num_lines_; n >= 10; n /= 10) digits++;
    snprintf(linefmt_, sizeof linefmt_, "%%%dd ", digits);
    linenum_width_ = (digits + 1) * cw;
  }
  int visible = w() / 2 - linenum_width_ - 10;
  Fl_Scrollbar *bars[2] = {&lscroll_, &rscroll_};
  for (Fl_Scrollbar *bar : bars) {
    bar->scrollvalue(0, visible, 0, max_width_);
    if (max_width_ > visible) bar->activate();
  }
  topline_ = 0;
  index_rows();
  redraw();
}
