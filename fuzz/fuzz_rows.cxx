// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: tab expansion and the row operations of DiffModel (add_line
// with any texts, flags and indices, the directory-row edits and clear),
// checked against a plain model of what each operation must leave behind.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/printable.h"
#include "viewer/diffmodel.h"
#include "fuzz_common.h"

namespace {

// Reads the fuzzer's bytes as a script; past the end every read gives 0.
struct Script {
  const uint8_t *p, *end;
  bool done() const { return p >= end; }
  uint8_t byte() { return p < end ? *p++ : 0; }
  // A text of up to 4095 bytes, cut at an embedded NUL as a C string is.
  std::string text() {
    size_t n = byte();
    n |= (size_t)(byte() & 0x0f) << 8;
    n = std::min(n, (size_t)(end - p));
    std::string s(reinterpret_cast<const char *>(p), n);
    p += n;
    return s.substr(0, s.find('\0'));
  }
};

// What expanding tabs must give: up to the first newline, blanks to the next
// multiple of the tab width, at most 2047 characters; the carriage return
// that ends the line (or the text) is not shown.
std::string expanded(const std::string &s, int tabwidth) {
  std::string out;
  int col = 0;
  bool cut = false;
  char last = 0;
  for (char c : s) {
    if (c == '\n') break;
    if (c == '\t') {
      do {
        if (out.size() < 2047) out += ' ';
        col++;
      } while (col % tabwidth);
    } else {
      if (out.size() >= 2047) {
        cut = true;
        break;
      }
      out += c;
      col++;
    }
    last = c;
  }
  if (!cut && last == '\r' && !out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

struct Side {
  bool present = false;
  std::string raw;
  bool escaped = false;  // a directory entry's name, shown with its controls escaped

  std::string shown() const {
    std::string keep;
    return escaped ? printable(raw.c_str(), &keep) : raw;
  }
};

struct Row {
  Side left, right;
  bool changed = false;
  int start = 0, end = 0;
  bool stretch_known = true;  // false for texts that expand alike
};

struct Model {
  std::vector<Row> rows;
  int max_width = 0;
  bool directory = false;
  int tabwidth = 8;

  int len(const Side &s) const { return s.present ? (int)expanded(s.shown(), tabwidth).size() : 0; }

  void widen(const Row &r) { max_width = std::max({max_width, len(r.left), len(r.right)}); }

  void stretch(Row &r) {
    int ll = len(r.left), lr = len(r.right);
    r.stretch_known = true;
    r.start = 0;
    if (!r.left.present) { r.end = lr; return; }
    if (!r.right.present) { r.end = ll; return; }
    if (directory) { r.end = std::max(ll, lr); return; }
    std::string a = expanded(r.left.shown(), tabwidth), b = expanded(r.right.shown(), tabwidth);
    int s = 0;
    while (s < ll && s < lr && a[s] == b[s]) s++;
    r.start = s;
    if (ll != lr) { r.end = std::max(ll, lr); return; }
    int e = ll;
    while (e > s && a[e - 1] == b[e - 1]) e--;
    if (e == s) r.stretch_known = false;  // identical expansions
    r.end = e;
  }

  void add_line(const Side &l, const Side &r, bool changed, int index) {
    bool existing = index >= 0 && index < (int)rows.size();
    if (!existing) rows.push_back(Row());
    Row &row = existing ? rows[index] : rows.back();
    if (l.present) row.left = l;
    if (r.present) row.right = r;
    row.changed = changed;
    widen(row);
    if (changed) stretch(row);
  }

  int find_row(const std::string &name) const {
    for (size_t i = 0; i < rows.size(); i++)
      if (rows[i].right.present && rows[i].right.raw == name) return (int)i;
    return -1;
  }

  void mark_changed(int i) {
    Row &r = rows[i];
    r.changed = true;
    r.stretch_known = true;
    r.start = 0;
    r.end = std::max(len(r.left), len(r.right));
  }

  void insert_left_only(const std::string &name) {
    size_t at = 0;
    while (at < rows.size() && !(rows[at].right.present && strcmp(rows[at].right.raw.c_str(), name.c_str()) > 0))
      at++;
    Row r;
    r.left.present = true;
    r.left.raw = name;
    r.left.escaped = true;
    rows.insert(rows.begin() + at, r);
    mark_changed((int)at);
    widen(rows[at]);
  }
};

Side side(Script &s, bool present) {
  Side d;
  if (present) {
    d.present = true;
    d.raw = s.text();
  }
  return d;
}

const char *arg(const Side &s) { return s.present ? s.raw.c_str() : 0; }

void check_side(const Side &want, const char *raw, int i) {
  FUZZ_CHECK(want.present == (raw != 0), i);
  if (want.present) FUZZ_CHECK(want.raw == raw, i);
}

void compare(const DiffModel &view, const Model &m) {
  FUZZ_CHECK(view.num_lines() == (int)m.rows.size(), view.num_lines());
  // Rows are only ever added, so the array is the smallest multiple of 50.
  FUZZ_CHECK(view.lines_alloc() == (view.num_lines() + 49) / 50 * 50, view.lines_alloc());
  FUZZ_CHECK(view.max_width() == m.max_width, view.max_width());
  for (int i = 0; i < view.num_lines(); i++) {
    const DiffLine *row = view.line(i);
    const Row &want = m.rows[i];
    check_side(want.left, row->left_raw, i);
    check_side(want.right, row->right_raw, i);
    FUZZ_CHECK(row->changed == want.changed, i);
    if (want.changed && want.stretch_known) {
      FUZZ_CHECK(row->change_start == want.start, i);
      FUZZ_CHECK(row->change_end == want.end, i);
    }
  }
  fuzz::check_rows(view, m.rows.size());
}

// expand_tabs on its own: null gives null, anything else what expanded() says.
void check_expand(const DiffModel &view, const std::string &s) {
  FUZZ_CHECK(view.expand_tabs(0) == 0, 0);
  char *e = view.expand_tabs(s.c_str());
  FUZZ_CHECK(e && expanded(s, view.tabwidth()) == e, (long)s.size());
  free(e);
}

void step(Script &s, DiffModel &view, Model &m) {
  uint8_t op = s.byte();
  int n = (int)m.rows.size();
  switch (op & 7) {
  case 0: case 1: case 2: {  // add_line
    int8_t b = (int8_t)s.byte();
    int index = b >= 0 ? b % (n + 2) : b;  // existing rows, the end, past it, negative
    Side l = side(s, op & 0x10), r = side(s, op & 0x20);
    bool changed = op & 0x40;
    bool existing = index >= 0 && index < n;
    if (!existing && !l.present && !r.present) return;  // a row needs a side
    view.add_line(arg(l), arg(r), changed, index);
    m.add_line(l, r, changed, index);
    break;
  }
  case 3: {  // an entry of a directory comparison loses its left side
    std::string name = s.text();
    int i = view.find_row(name.c_str());
    FUZZ_CHECK(i == m.find_row(name), i);
    if (i < 0) break;
    view.drop_left(i);
    view.mark_changed(i);
    m.rows[i].left = Side();
    m.mark_changed(i);
    break;
  }
  case 4: {  // an entry that differs
    std::string name = s.text();
    int i = view.find_row(name.c_str());
    FUZZ_CHECK(i == m.find_row(name), i);
    if (i >= 0) {
      view.mark_changed(i);
      m.mark_changed(i);
    }
    break;
  }
  case 5: {  // an entry only on the left
    std::string name = s.text();
    view.insert_left_only(name.c_str());
    m.insert_left_only(name);
    break;
  }
  case 6:
    check_expand(view, s.text());
    break;
  case 7:
    if (op & 0x80) {
      view.clear();
      m = Model();
      FUZZ_CHECK(view.lines_alloc() == 0 && view.num_lines() == 0, 0);
      FUZZ_CHECK(!view.directory() && view.max_width() == 0, 0);
    } else {
      m.directory = !m.directory;
      view.directory(m.directory);
    }
    break;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Script s = {data, data + size};
  DiffModel view;
  Model m;
  for (int steps = 0; !s.done() && steps < 512; steps++) step(s, view, m);
  compare(view, m);
  return 0;
}
