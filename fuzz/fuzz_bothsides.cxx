// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: the unified reader that takes each row's texts from both
// files (diff run with options that ignore some differences).  An input is
// the diff stream, the separator byte, the left-hand file, the separator
// byte again, then the right-hand file; all three are read from memory.
#include <stdint.h>
#include <string.h>

#include <string>

#include "viewer/diffmodel.h"
#include "viewer/unifiedrows.h"
#include "fuzz_common.h"

namespace {

// The rows' texts of one side, joined.
std::string side(const DiffModel &view, bool right) {
  std::string s;
  for (int i = 0; i < view.num_lines(); i++) {
    const char *t = right ? view.line(i)->right_raw : view.line(i)->left_raw;
    if (t) s += t;
  }
  return s;
}

// The file as its rows show it: a NUL byte becomes "^@".
std::string as_shown(const std::string &file) {
  std::string s;
  for (char c : file) {
    if (c) s += c;
    else s += "^@";
  }
  return s;
}

// Whatever the hunks say, each side's rows show its whole file first, in
// order; only lines the hunks hold beyond its end come from the diff.
bool shown_whole(const std::string &shown, const std::string &file) {
  std::string f = as_shown(file);
  return shown.compare(0, f.size(), f) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size), diff, left;
  std::string rest = fuzz::cut(input, diff);
  std::string right = fuzz::cut(rest, left);
  DiffModel view;
  fuzz::MemStream d(diff), l(left), r(right);
  bool text = unified::read_rows_both(d.get(), l.get(), r.get(), &view);
  FUZZ_CHECK(fgetc(d.get()) == EOF, d.taken());
  if (!text) {
    FUZZ_CHECK(view.num_lines() == 0, view.num_lines());
    return 0;
  }
  // Both files are read to their ends and shown whole.
  FUZZ_CHECK(fgetc(l.get()) == EOF, l.taken());
  FUZZ_CHECK(fgetc(r.get()) == EOF, r.taken());
  FUZZ_CHECK(shown_whole(side(view, false), left), left.size());
  FUZZ_CHECK(shown_whole(side(view, true), right), right.size());
  fuzz::check_rows(view, fuzz::max_pieces(diff) + fuzz::max_pieces(left) + fuzz::max_pieces(right));
  view.clear();
  FUZZ_CHECK(view.num_lines() == 0 && view.lines_alloc() == 0, 0);
  return 0;
}
