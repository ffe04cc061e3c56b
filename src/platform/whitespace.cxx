// SPDX-License-Identifier: GPL-2.0-or-later
// diff's white space, read from the locale once, and the copy that leaves
// it out.
#include "platform/whitespace.h"

#include <ctype.h>
#include <locale.h>

namespace platform {

namespace {

WhiteSpace make_white_space() {
  WhiteSpace ws;
  // diff calls setlocale(LC_ALL, ""): the same variables choose ours.  A
  // locale that is not installed leaves diff in C, whose set is in anyway.
  locale_t theirs = newlocale(LC_CTYPE_MASK, "", (locale_t)0);
  locale_t c = newlocale(LC_CTYPE_MASK, "C", (locale_t)0);
  for (int b = 0; b < 256; b++)
    ws.is[b] = (c && isspace_l(b, c)) || (theirs && isspace_l(b, theirs)) || b == ' ' ||
               (b >= '\t' && b <= '\r');
  if (theirs) freelocale(theirs);
  if (c) freelocale(c);
  return ws;
}

} // namespace

const WhiteSpace &diff_white_space() {
  static const WhiteSpace ws = make_white_space();
  return ws;
}

size_t strip_white(const WhiteSpace &ws, const char *from, size_t n, char *out) {
  size_t kept = 0;
  for (size_t i = 0; i < n; i++) {
    unsigned char b = (unsigned char)from[i];
    out[kept] = (char)b;
    kept += !ws.is[b];
  }
  return kept;
}

} // namespace platform
