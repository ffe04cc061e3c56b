// SPDX-License-Identifier: GPL-2.0-or-later
// Pieces of reading unified diffs that the readers share: a line of any
// length, the hunk header and the notice about binary files.
#ifndef TREVALO_UNIFIED_H
#define TREVALO_UNIFIED_H

#include <stdio.h>
#include <stddef.h>

namespace unified {

// What read_part took.
enum Piece {
  PIECE_LINE,  // a whole line is there (the last one of the stream may lack its newline)
  PIECE_PART,  // the bytes allowed ran out inside the line: the part is kept
  PIECE_END    // the stream has ended, no line begun
};

// One line of a stream at a time, of any length, newline included: the
// buffer grows to the longest line read, so memory follows the rows kept.
// A line can also be taken a part at a time, so that a reader that may
// not need it yet never holds more of it than it allows.  A NUL byte
// inside a line (diff takes a file for text when none is near its start)
// would end the row's text there; it becomes "^@", as less and cat -v show
// it, so that the rest of the line and its newline stay.
struct LineBuf {
  char *text = 0;
  size_t cap = 0;
  LineBuf() = default;
  LineBuf(const LineBuf &) = delete;
  LineBuf &operator=(const LineBuf &) = delete;
  ~LineBuf();
  // The next line, or the rest of the one that read_part began; false at
  // the end of the stream.
  bool read(FILE *f);
  // At most most bytes more of the current line; *taken says how many
  // the stream gave.
  Piece read_part(FILE *f, size_t most, size_t *taken);

private:
  size_t len = 0;        // bytes of the current line, as the stream gave them
  bool partial = false;  // the current line goes on in the stream
  void complete();
  void show_nuls();
};

// A hunk's ranges.  The counts are wide: a count past the range of int
// still names every line of its hunk.
struct Hunk {
  long long old_start, old_count, new_start, new_count;
  // Lines of the hunk are still to come.
  bool open() const { return old_count > 0 || new_count > 0; }
  // Counts a line of the hunk that begins with c off the sides it holds:
  // '-' the old, '+' the new, '\\' neither (a marker), anything else both.
  void took(char c);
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
