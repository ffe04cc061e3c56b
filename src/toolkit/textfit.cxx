// SPDX-License-Identifier: GPL-2.0-or-later
// Breaking long message lines to a width in pixels.
#include "toolkit/textfit.h"

#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <string.h>

namespace {

// Bytes of the UTF-8 character at s (1 for a byte that starts none).
int char_bytes(const char *s, const char *end) {
  int n = fl_utf8len1(*s);
  return n < 1 || n > end - s ? 1 : n;
}

// Appends the line [s, end) to out, broken to max_width.
void fit_line(const char *s, const char *end, double max_width, std::string &out) {
  while (s < end) {
    double w = 0;
    const char *p = s, *brk = 0;
    while (p < end) {
      int n = char_bytes(p, end);
      double cw = fl_width(p, n);
      if (w + cw > max_width && p > s) break;
      w += cw;
      p += n;
      if ((p[-1] == '/' || p[-1] == ' ') && w >= max_width * 2 / 3) brk = p;
    }
    if (p < end && brk) p = brk;
    out.append(s, p - s);
    if (p < end) out += '\n';
    s = p;
  }
}

} // namespace

std::string fit_to_width(const char *text, double max_width) {
  std::string out;
  const char *end = text + strlen(text);
  for (const char *s = text;;) {
    const char *nl = static_cast<const char *>(memchr(s, '\n', end - s));
    const char *stop = nl ? nl : end;
    fit_line(s, stop, max_width, out);
    if (!nl) break;
    out += '\n';
    s = nl + 1;
  }
  return out;
}
