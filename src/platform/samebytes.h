// SPDX-License-Identifier: GPL-2.0-or-later
// Whether two files hold the same bytes, found out without starting a
// program: the answer that any diff would give for pairs of regular files,
// and for pairs with a special file, which is never read.
#ifndef TREVALO_PLATFORM_SAMEBYTES_H
#define TREVALO_PLATFORM_SAMEBYTES_H

#include <atomic>

namespace platform {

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

// True when compare_bytes says BYTES_SAME.
bool same_bytes(const char *a, const char *b);

// Whether a and b (links followed) are one FIFO, socket or device, which
// is identical to itself as diff says, without being opened: the same
// inode of one file system (two links to /dev/null, or to one FIFO), or
// two device nodes of one device number.  Any other pair with a special
// file differs.
bool same_special(const char *a, const char *b);

} // namespace platform

#endif
