// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: the unified-diff reader beside its right-hand file.  An input
// is the diff stream, the separator byte, then the right-hand file; both are
// read from memory.
#include <stdint.h>
#include <string.h>

#include <string>

#include "viewer/diffmodel.h"
#include "viewer/unifiedrows.h"
#include "fuzz_common.h"

namespace {

// File mode: an unchanged row holds the same line on both sides.
void check_file_rows(const DiffModel &view) {
  FUZZ_CHECK(!view.directory(), 0);
  for (int i = 0; i < view.num_lines(); i++) {
    const DiffLine *row = view.line(i);
    if (row->changed) continue;
    FUZZ_CHECK(row->left_raw && row->right_raw, i);
    FUZZ_CHECK(strcmp(row->left_raw, row->right_raw) == 0, i);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size), diff;
  std::string right = fuzz::cut(input, diff);
  DiffModel view;
  fuzz::MemStream d(diff), r(right);
  bool text = unified::read_rows(d.get(), r.get(), &view);
  if (fuzz::placeholder(d, r)) return 0;
  // The diff stream is read to its end.  Two binary files that differ give
  // no rows at all; otherwise the right-hand file is read to its end too,
  // its tail becoming unchanged rows.
  FUZZ_CHECK(fgetc(d.get()) == EOF, d.taken());
  if (!text) {
    FUZZ_CHECK(view.num_lines() == 0, view.num_lines());
    return 0;
  }
  FUZZ_CHECK(fgetc(r.get()) == EOF, r.taken());
  fuzz::check_rows(view, fuzz::max_pieces(diff) + fuzz::max_pieces(right));
  check_file_rows(view);
  view.clear();
  FUZZ_CHECK(view.num_lines() == 0 && view.lines_alloc() == 0, 0);
  return 0;
}
