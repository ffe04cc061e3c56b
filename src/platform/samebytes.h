// SPDX-License-Identifier: GPL-2.0-or-later
// Whether two files hold the same bytes, found out without starting a
// program: the answer that any diff would give for pairs of regular files,
// and for pairs with a special file, which is never read; and, where diff
// ignores white space, whether they differ beyond it.
#ifndef TREVALO_PLATFORM_SAMEBYTES_H
#define TREVALO_PLATFORM_SAMEBYTES_H

#include <atomic>

#include "platform/dirlist.h"

namespace platform {

struct WhiteSpace;

// What the bytes of two paths say about them.
enum Bytes {
  BYTES_SAME,     // two readable regular files with equal bytes, or one
                  // special file on both sides (see same_special)
  BYTES_DIFFER,   // two readable regular files whose sizes or bytes differ
  BYTES_SPECIAL,  // a FIFO, a device or a socket, not the same on both sides
  BYTES_UNKNOWN   // anything else: a directory, a link to nothing, one unreadable
};

// Compares a and b (links followed).  Files of different sizes are opened
// but never read; a FIFO or a device is never opened.  Buffers of its own
// per thread: threads may call it side by side.  Once *stop is set (when
// stop is given) it reads no further block and says BYTES_UNKNOWN.
Bytes compare_bytes(const char *a, const char *b, const std::atomic<bool> *stop = 0);

// As compare_bytes for a diff that ignores white space (blanks, the bytes
// it may ignore): equal bytes are the same under any option, and two
// regular files whose bytes differ are BYTES_DIFFER only when they still
// differ with every byte of blanks taken out (their white-space-free
// keys, read whole); BYTES_UNKNOWN when those keys are equal, or a file
// cannot be read whole: diff decides.  With blanks null, compare_bytes.
Bytes compare_bytes_blank_free(const char *a, const char *b, const WhiteSpace *blanks,
                               const std::atomic<bool> *stop = 0);

// What the walk's facts alone say of two files: true with *out set when
// they decide (BYTES_SAME for one regular file seen twice, BYTES_DIFFER for
// regular files of different sizes, BYTES_UNKNOWN when either is no regular
// file seen whole: diff decides); BYTES_SPECIAL when either is a FIFO, a
// device or a socket, which the facts cannot tell from one special file on
// both sides: same_special can; false when the contents of two regular
// files of one size must decide.
bool bytes_by_facts(const FileFacts &a, const FileFacts &b, Bytes *out);

// The contents of two regular files that the walk saw with size bytes
// each, read once and compared.
enum Seen {
  SEEN_SAME,
  SEEN_DIFFER,
  SEEN_CHANGED_A,  // a is not the file of that size the walk saw any more
  SEEN_CHANGED_B,  // b likewise (a is as seen)
  SEEN_UNREADABLE, // one could not be opened or read, or the stop came
  SEEN_ALIKE       // the bytes differ, not the white-space-free keys: for diff
};

// Opens a and b without blocking and compares their bytes, reading each
// once and no further than size bytes and its end: a file that vanished,
// or that ends elsewhere, is no longer the one the walk saw (nothing but
// the walk's stat looks at it).  *err says why a file could not be opened.
// Buffers per thread, as compare_bytes.
Seen compare_seen(const char *a, const char *b, long long size, int *err,
                  const std::atomic<bool> *stop = 0);

// As compare_seen for a diff that ignores white space (blanks), a seen
// with size_a bytes and b with size_b: the bytes when the sizes agree,
// then, when they differ, each file read whole (and checked against its
// size) for its white-space-free key: SEEN_DIFFER when the keys differ,
// SEEN_ALIKE when they are equal.  With blanks null, compare_seen.
Seen compare_seen_blank_free(const char *a, long long size_a, const char *b, long long size_b,
                             const WhiteSpace *blanks, int *err,
                             const std::atomic<bool> *stop = 0);

// Whether a and b (links followed) are one FIFO, socket or device, which
// is identical to itself as diff says, without being opened: the same
// inode of one file system (two links to /dev/null, or to one FIFO), or
// two device nodes of one device number.  Any other pair with a special
// file differs.
bool same_special(const char *a, const char *b);

} // namespace platform

#endif
