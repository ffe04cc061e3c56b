// SPDX-License-Identifier: GPL-2.0-or-later
// The shared pieces of the unified readers: lines of any length, hunk
// headers and the binary notice.
#include "viewer/unified.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

namespace unified {

LineBuf::~LineBuf() { free(text); }

namespace {

// Room for n bytes and a terminator in *text.
void reserve(char **text, size_t *cap, size_t n) {
  if (n < *cap) return;
  size_t bigger = *cap ? *cap : 128;
  while (bigger <= n) bigger *= 2;
  char *p = static_cast<char *>(realloc(*text, bigger));
  if (!p) abort();  // no memory for the rows either
  *text = p;
  *cap = bigger;
}

} // namespace

bool LineBuf::read(FILE *f) {
  size_t taken;
  if (partial) return read_part(f, (size_t)-1, &taken) == PIECE_LINE;
  ssize_t n = getline(&text, &cap, f);
  if (n < 0) return false;
  len = (size_t)n;
  complete();
  return true;
}

Piece LineBuf::read_part(FILE *f, size_t most, size_t *taken) {
  if (!partial) len = 0;
  reserve(&text, &cap, len);
  size_t had = len;
  int c = 0;
  while (most > 0 && c != '\n' && c != EOF) {
    size_t step = most < 65536 ? most : 65536;
    reserve(&text, &cap, len + step);
    char *p = text + len, *end = p + step;
    while (p < end && (c = getc_unlocked(f)) != EOF && (*p++ = (char)c) != '\n') {}
    most -= p - (text + len);
    len = p - text;
  }
  *taken = len - had;
  partial = c != '\n' && c != EOF;
  if (partial) {
    text[len] = '\0';
    return PIECE_PART;
  }
  if (len == 0) return PIECE_END;
  complete();
  return PIECE_LINE;
}

void LineBuf::complete() {
  text[len] = '\0';
  if (memchr(text, '\0', len)) show_nuls();
}

void LineBuf::show_nuls() {
  size_t nuls = 0;
  for (size_t i = 0; i < len; i++) nuls += text[i] == '\0';
  reserve(&text, &cap, len + nuls);
  text[len + nuls] = '\0';
  for (size_t i = len; i-- > 0;) {  // from the end, in place
    if (text[i]) {
      text[i + nuls] = text[i];
    } else {
      text[i + nuls] = '@';
      text[i + --nuls] = '^';
    }
  }
}

namespace {

// Scanning rules of scanf: a blank matches any run of white space, %d skips
// white space and takes an optionally signed decimal number.
void skip_space(const char *&s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
}

// A number past the range of long long is taken as its end.
bool scan_int(const char *&s, long long *v) {
  char *end;
  errno = 0;
  long long n = strtoll(s, &end, 10);
  if (end == s) return false;
  *v = n;
  s = end;
  return true;
}

bool scan_char(const char *&s, char c) {
  if (*s != c) return false;
  s++;
  return true;
}

// A range "start,count", or "start" alone, which is a range of one line.
bool scan_range(const char *&s, long long *start, long long *count, bool *counted) {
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

void Hunk::took(char c) {
  if (c == '\\') return;
  if (c != '+' && old_count > 0) old_count--;
  if (c != '-' && new_count > 0) new_count--;
}

bool binary_notice(const char *s) {
  const char tail[] = " differ\n";
  size_t n = strlen(s), t = sizeof tail - 1;
  return strncmp(s, "Binary files ", 13) == 0 && n >= t && strcmp(s + n - t, tail) == 0;
}

} // namespace unified
