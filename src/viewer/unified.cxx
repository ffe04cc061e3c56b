// SPDX-License-Identifier: GPL-2.0-or-later
// The shared pieces of the unified readers: lines of any length, hunk
// headers and the binary notice.
#include "viewer/unified.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include <string>

namespace unified {

LineBuf::~LineBuf() { free(text); }

bool LineBuf::read(FILE *f) {
  ssize_t n = getline(&text, &cap, f);
  if (n < 0) return false;
  if (memchr(text, '\0', n)) show_nuls((size_t)n);
  return true;
}

void LineBuf::show_nuls(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; i++) {
    if (text[i]) s += text[i];
    else s += "\xe2\x90\x80";
  }
  if (s.size() >= cap) {
    char *bigger = static_cast<char *>(realloc(text, s.size() + 1));
    if (!bigger) abort();  // no memory for the rows either
    text = bigger;
    cap = s.size() + 1;
  }
  memcpy(text, s.c_str(), s.size() + 1);
}

namespace {

// Scanning rules of scanf: a blank matches any run of white space, %d skips
// white space and takes an optionally signed decimal number.
void skip_space(const char *&s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
}

bool scan_int(const char *&s, int *v) {
  char *end;
  errno = 0;
  long n = strtol(s, &end, 10);
  if (end == s) return false;
  if (n > INT_MAX) n = INT_MAX;
  if (n < INT_MIN) n = INT_MIN;
  *v = (int)n;
  s = end;
  return true;
}

bool scan_char(const char *&s, char c) {
  if (*s != c) return false;
  s++;
  return true;
}

// A range "start,count", or "start" alone, which is a range of one line.
bool scan_range(const char *&s, int *start, int *count, bool *counted) {
  if (!scan_int(s, start)) return false;
  *counted = scan_char(s, ',');
  if (!*counted) *count = 1;
  else if (!scan_int(s, count)) return false;
  return true;
}

} // namespace

bool parse_header(const char *s, Hunk *h) {
  bool c1, c2;
  if (!scan_char(s, '@') || !scan_char(s, '@')) return false;
  skip_space(s);
  if (!scan_char(s, '-') || !scan_range(s, &h->old_start, &h->old_count, &c1)) return false;
  skip_space(s);
  if (!scan_char(s, '+') || !scan_range(s, &h->new_start, &h->new_count, &c2)) return false;
  if (c1 && c2) return true;
  skip_space(s);
  return scan_char(s, '@') && scan_char(s, '@');
}

bool binary_notice(const char *s) {
  const char tail[] = " differ\n";
  size_t n = strlen(s), t = sizeof tail - 1;
  return strncmp(s, "Binary files ", 13) == 0 && n >= t && strcmp(s + n - t, tail) == 0;
}

} // namespace unified
