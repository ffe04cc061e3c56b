// SPDX-License-Identifier: GPL-2.0-or-later
// Shared pieces of the fuzz targets: memory streams, cutting an input into
// parts, and the properties that every filled model of rows must keep.
#ifndef TREVALO_FUZZ_COMMON_H
#define TREVALO_FUZZ_COMMON_H

#include <stddef.h>
#include <stdio.h>

#include <string>

class DiffModel;

namespace fuzz {

// Reports a broken property and aborts, so that the fuzzer keeps the input.
[[noreturn]] void fail(const char *what, const char *file, int line, long detail);

#define FUZZ_CHECK(cond, detail) \
  ((cond) ? (void)0 : fuzz::fail(#cond, __FILE__, __LINE__, (long)(detail)))

// The byte that cuts an input into its streams (ASCII record separator):
// never part of a diff or a listing that the fuzzer needs to build.
const char kCut = '\x1e';

// Splits data at the first kCut: head is before it, the return value after
// it (empty, and head all of data, when there is none).
std::string cut(const std::string &data, std::string &head);

// A read-only stdio stream over its own copy of some bytes; embedded NULs
// and a missing last newline stay as they are.
class MemStream {
  std::string bytes_;
  FILE *fp_;
public:
  explicit MemStream(const std::string &bytes);
  ~MemStream();
  MemStream(const MemStream &) = delete;
  MemStream &operator=(const MemStream &) = delete;
  FILE *get() const { return fp_; }
  size_t size() const { return bytes_.size(); }
  long taken() const { return ftell(fp_); }  // bytes read so far
};

// Most lines a reader with a 1024-byte line buffer can take from bytes: one
// per newline, one per 1023 bytes without one, and one for a last line.
size_t max_pieces(const std::string &bytes);

// True when a reader took not one byte of two streams that held some: the
// placeholder that stands in until the reader is written.  The properties
// of what a reader builds are then skipped (a note says so once).
bool placeholder(const MemStream &a, const MemStream &b);

// Checks every row: at least one side, raw and expanded texts come in
// pairs, each expanded text is expand_tabs of its raw text (no tab or
// newline, at most 2047 characters), a changed row's stretch lies inside
// its texts, the row array grows in steps of 50, max_width() covers every
// text, and there are no more than max_rows rows.
void check_rows(const DiffModel &view, size_t max_rows);

} // namespace fuzz

#endif
