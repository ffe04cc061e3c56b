// SPDX-License-Identifier: GPL-2.0-or-later
// Pieces of reading unified diffs that the readers share: a line of any
// length, the hunk header and the notice about binary files.
#ifndef TREVALO_UNIFIED_H
#define TREVALO_UNIFIED_H

#include <stdio.h>
#include <stddef.h>

namespace unified {

// One line of a stream at a time, of any length, newline included: the
// buffer grows to the longest line read, so memory follows the rows kept.
// A NUL byte inside a line (diff takes a file for text when none is near
// its start) would end the row's text there; it becomes the symbol for
// null, U+2400, so that the rest of the line and its newline stay.
struct LineBuf {
  char *text = 0;
  size_t cap = 0;
  LineBuf() = default;
  LineBuf(const LineBuf &) = delete;
  LineBuf &operator=(const LineBuf &) = delete;
  ~LineBuf();
  bool read(FILE *f);

private:
  void show_nuls(size_t n);
};

struct Hunk {
  int old_start, old_count, new_start, new_count;
};

// "@@ -%d,%d +%d,%d @@": with both counts the text after the fourth number
// is not examined; a header that leaves a count out (a range of one line)
// must end in " @@".
bool parse_header(const char *s, Hunk *h);

// What diff writes, in the C locale, instead of hunks for two files that it
// takes for binary and that differ.
bool binary_notice(const char *s);

} // namespace unified

#endif
