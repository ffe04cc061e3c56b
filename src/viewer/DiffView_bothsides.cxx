// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView's unified reader for comparisons that ignore some differences
// (blanks, blank lines, carriage returns): diff's hunks say which lines
// differ, and every row takes its texts from the two files themselves, so
// lines that differ only in what is ignored are unchanged rows with their
// own texts on both sides.
#include "viewer/DiffView.h"

#include <string>
#include <vector>

#include "viewer/unified.h"

namespace {

// One of the two files, read in step with the hunks.
struct Side {
  FILE *file;
  unified::LineBuf line;
  long long next = 1;  // number of the next line

  explicit Side(FILE *f) : file(f) {}
  // The next line; fallback (the diff's copy of it) once the file has ended.
  const char *take(const char *fallback) {
    if (!line.read(file)) return fallback;
    next++;
    return line.text;
  }
  // The lines before line number until, or to the end when until < 0.
  void take_until(long long until, std::vector<std::string> *out) {
    out->clear();
    while ((until < 0 || next < until) && line.read(file)) {
      out->push_back(line.text);
      next++;
    }
  }
};

// A line that --ignore-blank-lines may leave out.
bool blank(const std::string &s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// The first line of a hunk's range; a range of no lines names the line before it.
long long first_line(int start, int count) { return count > 0 ? start : (long long)start + 1; }

void count_down(int *n) {
  if (*n > 0) --*n;
}

} // namespace

struct DiffView::BothFiles {
  FILE *stream;           // the diff
  unified::LineBuf diff;  // its current line
  Side left, right;
  std::vector<std::string> lgap, rgap;  // lines alike, before a hunk or at the end
  BothFiles(FILE *d, FILE *l, FILE *r) : stream(d), left(l), right(r) {}
};

// Lines that diff found alike, up to the given line numbers (< 0: to the
// ends).  They pair one to one, unless blank lines were ignored: then a
// blank line facing a line that is not blank stands alone.  Lines alike in
// diff's eyes are both blank or both not.
void DiffView::add_alike(BothFiles &b, long long left_until, long long right_until) {
  b.left.take_until(left_until, &b.lgap);
  b.right.take_until(right_until, &b.rgap);
  const std::vector<std::string> &l = b.lgap, &r = b.rgap;
  size_t i = 0, j = 0;
  while (i < l.size() || j < r.size()) {
    size_t lrest = l.size() - i, rrest = r.size() - j;
    if (lrest && rrest && blank(l[i]) == blank(r[j])) {
      add_line(l[i].c_str(), r[j].c_str(), false, -1);
      i++, j++;
    } else if (lrest && (!rrest || blank(l[i]))) {
      add_line(l[i++].c_str(), 0, false, -1);
    } else {
      add_line(0, r[j++].c_str(), false, -1);
    }
  }
}

// The lines of one hunk, paired as read_hunk pairs them.  False when the
// diff stream ends inside it.
bool DiffView::read_both_hunk(BothFiles &b, int old_count, int new_count) {
  int pair = -1;  // row that the next added line completes, -1 for none
  while (old_count > 0 || new_count > 0) {
    if (!b.diff.read(b.stream)) return false;
    const char *t = b.diff.text + 1;
    switch (b.diff.text[0]) {
    case '\\':  // the files' own texts tell where a newline is missing
      break;
    case '-':
      if (pair == -1) pair = num_lines_;
      add_line(b.left.take(t), 0, true, -1);
      count_down(&old_count);
      break;
    case '+':
      add_line(0, b.right.take(t), true, pair);
      if (pair != -1) pair++;
      count_down(&new_count);
      break;
    default: {
      const char *l = b.left.take(t);
      add_line(l, b.right.take(t), false, -1);
      pair = -1;
      count_down(&old_count);
      count_down(&new_count);
    }
    }
  }
  return true;
}

bool DiffView::read_unified_both(FILE *diff, FILE *left, FILE *right) {
  BothFiles b(diff, left, right);
  bool hunks = false;
  while (b.diff.read(diff)) {
    unified::Hunk h;
    if (!unified::parse_header(b.diff.text, &h)) {
      if (hunks || !unified::binary_notice(b.diff.text)) continue;
      while (b.diff.read(diff)) {}  // nothing after the notice is a hunk of text
      return false;
    }
    hunks = true;
    add_alike(b, first_line(h.old_start, h.old_count), first_line(h.new_start, h.new_count));
    if (!read_both_hunk(b, h.old_count, h.new_count)) break;
  }
  add_alike(b, -1, -1);  // the tails
  return true;
}
