// SPDX-License-Identifier: GPL-2.0-or-later
// The unified readers: hunks paired into rows, the right-hand file read in
// step with them (and ahead of a silent diff), or both files read beside
// the hunks when diff ignored some differences.
#include "viewer/unifiedrows.h"

#include "viewer/diffmodel.h"
#include "viewer/unified.h"

#include <poll.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace unified {

namespace {

// What the rows read ahead of a silent diff may hold, about: the bytes of
// the lines, their shown texts and a share for each row.  diff may still
// say that the files are binary, and then no row is wanted.
const size_t kReadAhead = 8 << 20;
const size_t kRowShare = sizeof(DiffLine) + 32;

void chop_newline(char *s) {
  size_t n = strlen(s);
  if (n && s[n - 1] == '\n') s[n - 1] = '\0';
}

// The right-hand file as the reader takes it, one whole line at a time.
// diff writes nothing until it has compared the whole pair, so while its
// stream is still silent at the start, lines are read ahead into unchanged
// rows, as far as kReadAhead allows (a line that does not fit is read in
// part, the rest once diff has spoken); each is then taken exactly where
// the reader would have read its line.
struct RightFile {
  DiffModel &rows;
  FILE *file;
  LineBuf line;  // the right-hand file's current line
  std::deque<DiffLine *> ahead;
  long long next = 1;  // number of the next line
  bool ended = false;
  size_t room = kReadAhead;  // what reading ahead may still take

  RightFile(DiffModel &m, FILE *f) : rows(m), file(f) {}
  ~RightFile() {
    for (DiffLine *row : ahead) DiffModel::free_row(row);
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
    Piece piece = line.read_part(file, room, &taken);
    room -= taken;
    if (piece == PIECE_END) ended = true;
    if (piece != PIECE_LINE) return;
    DiffLine *row = rows.unchanged_row(line.text);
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
      row = rows.unchanged_row(line.text);
    }
    if (row) next++;
    return row;
  }
  // The row read ahead for the next line when it holds t, taken off.
  DiffLine *ahead_with(const char *t) {
    if (ahead.empty() || strcmp(ahead.front()->right_raw, t) != 0) return 0;
    DiffLine *row = ahead.front();
    ahead.pop_front();
    next++;
    return row;
  }
  // An added line t, which is the right-hand file's next line: the row read
  // ahead gives its block when it holds the same text.
  void added(const char *t, int pair) {
    if (DiffLine *row = ahead_with(t)) return rows.add_right(row, pair);
    rows.add_line(0, t, true, pair);
    drop();
  }
  // A context line t: an unchanged row, and the right-hand line beside it
  // dropped.  The row read ahead serves when it holds the same text.
  void context(const char *t) {
    if (DiffLine *row = ahead_with(t)) return rows.append_row(row);
    rows.add_line(t, t, false, -1);
    drop();
  }
  // Reads the next line and drops it.
  void drop() {
    if (!ahead.empty()) {
      DiffModel::free_row(ahead.front());
      ahead.pop_front();
      next++;
    } else if (line.read(file)) {
      next++;
    }
  }
};

// The row that the last diff line gave text to and its sides (1 left, 2
// right): a following "\ No newline at end of file" takes their newline
// away, for that line of the file has none.
struct Last {
  int row = -1, sides = 0;
  void drop_newline(DiffModel &rows) const {
    if (row < 0 || row >= rows.num_lines()) return;
    const DiffLine *l = rows.line(row);
    char *left = (sides & 1) ? l->left_raw : 0;
    char *right = (sides & 2) ? l->right_raw : 0;
    if (left) chop_newline(left);
    if (right && right != left) chop_newline(right);  // unless one shared block
  }
};

// The lines of one hunk.  False when the diff stream ends inside it.
bool read_hunk(FILE *diff, LineBuf &buf, RightFile &right, Hunk h, Last *last) {
  DiffModel &rows = right.rows;
  int pair = -1;  // row that the next added line completes, -1 for none
  while (h.open()) {
    if (!buf.read(diff)) return false;
    char c = buf.text[0];
    const char *t = buf.text + 1;
    if (c == '\\') {  // not a line of either file
      last->drop_newline(rows);
    } else if (c == '-') {
      if (pair == -1) pair = rows.num_lines();
      rows.add_line(t, 0, true, -1);
      *last = Last{rows.num_lines() - 1, 1};
    } else if (c == '+') {
      right.added(t, pair);
      *last = Last{pair >= 0 && pair < rows.num_lines() ? pair : rows.num_lines() - 1, 2};
      if (pair != -1) pair++;
    } else {
      right.context(t);
      *last = Last{rows.num_lines() - 1, 3};
      pair = -1;
    }
    h.took(c);
  }
  return true;
}

} // namespace

bool read_rows(FILE *diff, FILE *file, DiffModel *rows) {
  RightFile right(*rows, file);
  right.read_ahead(diff);
  LineBuf buf;
  Last last;
  bool hunks = false, binary = false;
  while (buf.read(diff)) {
    if (binary) continue;  // nothing after the notice is a hunk of text
    if (buf.text[0] == '\\') {  // the marker after the last line of a hunk
      last.drop_newline(*rows);
      continue;
    }
    last = Last();
    Hunk h;
    if (!parse_header(buf.text, &h)) {
      binary = binary || (!hunks && binary_notice(buf.text));
      continue;
    }
    hunks = true;
    while (right.next < h.new_start) {  // catch-up
      DiffLine *row = right.take();
      if (!row) break;
      rows->append_row(row);
    }
    if (!read_hunk(diff, buf, right, h, &last)) break;
  }
  if (binary) return false;
  while (DiffLine *row = right.take()) rows->append_row(row);  // the tail
  return true;
}

// --- both files --------------------------------------------------------------

namespace {

// One of the two files, read in step with the hunks.
struct Side {
  FILE *file;
  LineBuf line;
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
long long first_line(long long start, long long count) { return count > 0 ? start : start + 1; }

struct BothFiles {
  FILE *stream;  // the diff
  LineBuf diff;  // its current line
  Side left, right;
  DiffModel &rows;
  std::vector<std::string> lgap, rgap;  // lines alike, before a hunk or at the end
  BothFiles(FILE *d, FILE *l, FILE *r, DiffModel &m) : stream(d), left(l), right(r), rows(m) {}
};

// Lines that diff found alike, up to the given line numbers (< 0: to the
// ends).  They pair one to one, unless blank lines were ignored: then a
// blank line facing a line that is not blank stands alone.  Lines alike in
// diff's eyes are both blank or both not.
void add_alike(BothFiles &b, long long left_until, long long right_until) {
  b.left.take_until(left_until, &b.lgap);
  b.right.take_until(right_until, &b.rgap);
  const std::vector<std::string> &l = b.lgap, &r = b.rgap;
  size_t i = 0, j = 0;
  while (i < l.size() || j < r.size()) {
    size_t lrest = l.size() - i, rrest = r.size() - j;
    if (lrest && rrest && blank(l[i]) == blank(r[j])) {
      b.rows.add_line(l[i].c_str(), r[j].c_str(), false, -1);
      i++, j++;
    } else if (lrest && (!rrest || blank(l[i]))) {
      b.rows.add_line(l[i++].c_str(), 0, false, -1);
    } else {
      b.rows.add_line(0, r[j++].c_str(), false, -1);
    }
  }
}

// The lines of one hunk, paired as read_hunk pairs them; a marker is
// passed over, for the files' own texts tell where a newline is missing.
// False when the diff stream ends inside it.
bool read_both_hunk(BothFiles &b, Hunk h) {
  int pair = -1;  // row that the next added line completes, -1 for none
  while (h.open()) {
    if (!b.diff.read(b.stream)) return false;
    char c = b.diff.text[0];
    const char *t = b.diff.text + 1;
    if (c == '-') {
      if (pair == -1) pair = b.rows.num_lines();
      b.rows.add_line(b.left.take(t), 0, true, -1);
    } else if (c == '+') {
      b.rows.add_line(0, b.right.take(t), true, pair);
      if (pair != -1) pair++;
    } else if (c != '\\') {
      const char *l = b.left.take(t);
      b.rows.add_line(l, b.right.take(t), false, -1);
      pair = -1;
    }
    h.took(c);
  }
  return true;
}

} // namespace

bool read_rows_both(FILE *diff, FILE *left, FILE *right, DiffModel *rows) {
  BothFiles b(diff, left, right, *rows);
  bool hunks = false;
  while (b.diff.read(diff)) {
    Hunk h;
    if (!parse_header(b.diff.text, &h)) {
      if (hunks || !binary_notice(b.diff.text)) continue;
      while (b.diff.read(diff)) {}  // nothing after the notice is a hunk of text
      return false;
    }
    hunks = true;
    add_alike(b, first_line(h.old_start, h.old_count), first_line(h.new_start, h.new_count));
    if (!read_both_hunk(b, h)) break;
  }
  add_alike(b, -1, -1);  // the tails
  return true;
}

} // namespace unified
