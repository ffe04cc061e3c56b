// SPDX-License-Identifier: GPL-2.0-or-later
// Escapes for the control characters and backslashes of a shown name.
#include "search/printable.h"

namespace {

// Takes an unsigned char because a UTF-8 byte of 128 or more, held in a signed char, would be
// negative and count as a control character.
bool is_control(unsigned char c) { return c < 32 || c == 127; }

bool is_escaped(unsigned char c) { return is_control(c) || c == '\\'; }

// Bytes without a short form get exactly two hex digits, high half first: 27 splits into 1 and 11,
// giving \x1b.
void append_escape(std::string *out, unsigned char c) {
  static const char hex[] = "0123456789abcdef";
  if (c == '\\') *out += "\\\\";
  else if (c == '\n') *out += "\\n";
  else if (c == '\t') *out += "\\t";
  else {
    *out += "\\x";
    *out += hex[c >> 4];
    *out += hex[c & 15];
  }
}

} // namespace

// The result points into s or *keep, so it holds only while that string lives unchanged.
const char *printable(const char *s, std::string *keep) {
  const char *p = s;
  while (*p && !is_escaped((unsigned char)*p)) p++;
  if (!*p) return s;
  keep->assign(s, p - s);
  for (; *p; p++) {
    if (is_escaped((unsigned char)*p)) append_escape(keep, (unsigned char)*p);
    else *keep += *p;
  }
  return keep->c_str();
}
