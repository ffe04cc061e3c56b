// SPDX-License-Identifier: GPL-2.0-or-later
// Shared pieces of the fuzz targets: memory streams, cutting an input and
// the row properties of a filled model of rows.
#include "fuzz_common.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "search/printable.h"
#include "viewer/diffmodel.h"

namespace fuzz {

void fail(const char *what, const char *file, int line, long detail) {
  fprintf(stderr, "%s:%d: property broken: %s (%ld)\n", file, line, what, detail);
  abort();
}

std::string cut(const std::string &data, std::string &head) {
  // Only the first kCut counts. Later ones stay in the returned text, so a caller can cut again,
  // as fuzz_bothsides does to get three streams from one input. head must not be the same string
  // as data, because it is written before the tail is taken.
  size_t at = data.find(kCut);
  if (at == std::string::npos) {
    head = data;
    return std::string();
  }
  head = data.substr(0, at);
  return data.substr(at + 1);
}

MemStream::MemStream(const std::string &bytes) : bytes_(bytes) {
  // data() is never null, so an empty stream is a valid zero-size buffer.
  fp_ = fmemopen(const_cast<char *>(bytes_.data()), bytes_.size(), "r");
  if (!fp_) fail("fmemopen", __FILE__, __LINE__, (long)bytes_.size());
}

// Closes the stream while bytes_, the buffer it reads, still exists: members are destroyed after
// this body has run.
MemStream::~MemStream() { fclose(fp_); }

size_t max_pieces(const std::string &bytes) {
  size_t newlines = 0;
  for (char c : bytes) newlines += c == '\n';
  // A piece ends at a newline, or fills the 1023 bytes that the buffer has beside its NUL, or is
  // the unfinished last one. 2500 bytes with one newline give 1 + 2 + 1 = 4, an upper bound and
  // not an exact count.
  return newlines + bytes.size() / 1023 + 1;
}

bool placeholder(const MemStream &a, const MemStream &b) {
  // Two empty streams give false, so an empty input still has its properties checked.
  if (a.taken() > 0 || b.taken() > 0 || a.size() + b.size() == 0) return false;
  static bool told = false;
  if (!told) fprintf(stderr, "note: the reader took no input; its properties are skipped\n");
  told = true;
  return true;
}

namespace {

int length(const char *s) { return s ? (int)strlen(s) : 0; }

void check_side(const DiffModel &view, const char *raw, const char *text, int row) {
  // Both pointers are null or neither is, so past the next line both can be read.
  FUZZ_CHECK(!raw == !text, row);
  if (!raw) return;
  FUZZ_CHECK(strlen(text) <= 2047, row);
  FUZZ_CHECK(!strchr(text, '\t') && !strchr(text, '\n'), row);
  // A text line as read, or a directory entry's name shown escaped.
  std::string keep;
  char *expanded = view.expand_tabs(raw);
  char *escaped = view.expand_tabs(printable(raw, &keep));
  FUZZ_CHECK(strcmp(expanded, text) == 0 || strcmp(escaped, text) == 0, row);
  free(expanded);
  free(escaped);
  FUZZ_CHECK(length(text) <= view.max_width(), row);
}

} // namespace

void check_rows(const DiffModel &view, size_t max_rows) {
  int n = view.num_lines(), alloc = view.lines_alloc();
  FUZZ_CHECK(n >= 0 && n <= alloc, n);
  FUZZ_CHECK(alloc % 50 == 0, alloc);
  FUZZ_CHECK((size_t)n <= max_rows, n);
  for (int i = 0; i < n; i++) {
    const DiffLine *row = view.line(i);
    FUZZ_CHECK(row != 0, i);
    FUZZ_CHECK(row->left_raw || row->right_raw, i);
    check_side(view, row->left_raw, row->left_text, i);
    check_side(view, row->right_raw, row->right_text, i);
    if (!row->changed) continue;
    int ll = length(row->left_text), lr = length(row->right_text);
    FUZZ_CHECK(row->change_start >= 0, i);
    FUZZ_CHECK(row->change_start <= row->change_end, i);
    // A missing side has length 0 and the longer text sets the limit: with 5 and 8 characters the
    // stretch may end at 8 at most.
    FUZZ_CHECK(row->change_end <= (ll > lr ? ll : lr), i);
  }
}

} // namespace fuzz
