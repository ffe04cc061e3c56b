// SPDX-License-Identifier: GPL-2.0-or-later
// Whether two files hold the same bytes, found out without starting a
// program: the cheap answer for pairs that any diff would call identical.
#ifndef TREVALO_PLATFORM_SAMEBYTES_H
#define TREVALO_PLATFORM_SAMEBYTES_H

namespace platform {

// True when a and b (links followed) are two regular files of the same size
// whose bytes are equal.  False for anything else: files that differ, a
// path that is not a regular file, one that cannot be read.  Only the first
// answer is certain; a false leaves the pair to a real comparison.  Uses
// buffers of its own: one caller at a time.
bool same_bytes(const char *a, const char *b);

} // namespace platform

#endif
