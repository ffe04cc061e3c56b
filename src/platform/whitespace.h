// SPDX-License-Identifier: GPL-2.0-or-later
// The bytes that diff takes for white space when it ignores blanks, blank
// lines or line ends, and a block of bytes with them taken out.
#ifndef TREVALO_PLATFORM_WHITESPACE_H
#define TREVALO_PLATFORM_WHITESPACE_H

#include <stddef.h>

namespace platform {

// One flag per byte value.
struct WhiteSpace {
  bool is[256];
};

// The bytes that diff's --ignore-space-change, --ignore-all-space,
// --ignore-blank-lines and --strip-trailing-cr may ignore, newline
// included: those isspace() takes in the C locale and in the locale a
// child started with our environment runs in.  diff tests single bytes
// only, so a multibyte character (a non-breaking space in UTF-8) is never
// one.  Made on the first call, which must come before any thread or
// helper process that uses it is started.
const WhiteSpace &diff_white_space();

// The n bytes at from with every white-space byte taken out, into out
// (room for n bytes; it may be from itself); returns how many were kept.
size_t strip_white(const WhiteSpace &ws, const char *from, size_t n, char *out);

} // namespace platform

#endif
