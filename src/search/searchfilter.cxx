// SPDX-License-Identifier: GPL-2.0-or-later
// The filter parser and the substring tests of the walk.
#include "search/searchfilter.h"

#include <stdlib.h>
#include <string.h>

namespace {

bool is_separator(char c) { return c == ' ' || c == ',' || c == ';'; }

} // namespace

SearchFilter::~SearchFilter() { free(filter); }

void SearchFilter::parsefilter(const char *text) {
  filterCount = 0;
  filterOCount = 0;
  // The old patterns point into this buffer, so text must not come from it.
  free(filter);
  size_t len = strlen(text);
  filter = static_cast<char *>(malloc(len + 1));
  if (!filter) abort();
  memcpy(filter, text, len + 1);
  char *p = filter;
  // Separators become NULs that end each pattern in place: "foo,-bak" gives inclusion "foo" and
  // exclusion "bak".
  while (*p) {
    while (is_separator(*p)) *p++ = '\0';
    if (!*p) break;
    if (*p == '-') filterOAry[filterOCount++] = p + 1;
    else filterAry[filterCount++] = p;
    // A 1024th pattern lands in the last slot, which the tests never reach; later ones overwrite
    // it.
    if (filterCount == 1024) filterCount = 1023;
    if (filterOCount == 1024) filterOCount = 1023;
    while (*p && !is_separator(*p)) p++;
  }
}

// Case counts, even under nocase. Pattern "src/" passes a top-level directory src but excludes
// everything inside it.
bool SearchFilter::excluded(const char *name, const char *rel) const {
  for (int i = 0; i < filterOCount; i++)
    if (strstr(name, filterOAry[i]) || strstr(rel, filterOAry[i])) return true;
  return false;
}

// The walk enters subdirectories without asking this.
bool SearchFilter::included(const char *name) const {
  if (filterCount == 0) return true;
  for (int i = 0; i < filterCount; i++)
    if (strstr(name, filterAry[i])) return true;
  return false;
}
