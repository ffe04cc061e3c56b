// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: the directory reader.  An input is the left path up to the
// first newline, then the listing of the right directory, the separator
// byte, and the lines of the comparison ("Only in", "Files ... and", status
// lines of version control and anything else); streams come from memory.
#include <stdint.h>
#include <string.h>

#include <string>

#include "viewer/DiffView.h"
#include "fuzz_common.h"

namespace {

// Lines of bytes, the last one counted also without its newline.
int lines_of(const std::string &bytes) {
  int n = 0;
  for (char c : bytes) n += c == '\n';
  return n + (!bytes.empty() && bytes.back() != '\n');
}

// Directory mode: names carry no newline, a row with both sides names one
// entry, and every listed entry keeps its row on the right.
void check_directory_rows(DiffView &view, int listed) {
  FUZZ_CHECK(view.directory(), 0);
  int right = 0;
  for (int i = 0; i < view.num_lines(); i++) {
    const DiffLine *row = view.line(i);
    FUZZ_CHECK(!row->left_raw || !strchr(row->left_raw, '\n'), i);
    FUZZ_CHECK(!row->right_raw || !strchr(row->right_raw, '\n'), i);
    if (row->left_raw && row->right_raw)
      FUZZ_CHECK(strcmp(row->left_raw, row->right_raw) == 0, i);
    if (row->right_raw) right++;
  }
  FUZZ_CHECK(right == listed, right);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  size_t nl = input.find('\n');
  std::string path = input.substr(0, nl);
  std::string rest = nl == std::string::npos ? std::string() : input.substr(nl + 1);
  std::string listing, diff = fuzz::cut(rest, listing);
  DiffView view(0, 0, 640, 480);
  view.directory(true);
  fuzz::MemStream l(listing), d(diff);
  view.read_listing(l.get());
  view.read_dirdiff(d.get(), path.c_str());
  if (fuzz::placeholder(l, d)) return 0;
  FUZZ_CHECK(fgetc(l.get()) == EOF, l.taken());
  FUZZ_CHECK(fgetc(d.get()) == EOF, d.taken());
  fuzz::check_rows(view, fuzz::max_pieces(listing) + fuzz::max_pieces(diff));
  check_directory_rows(view, lines_of(listing));
  return 0;
}
