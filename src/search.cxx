// The search globals, the filter parser, the tree walk, the result list and
// the opening of a comparison.
#include "search.h"

#include <stdlib.h>
#include <string.h>

// Holds the program's shared search state; parsefilter splits a private copy of its text in place,
// and both word arrays point into that copy, so the next call invalidates them.
UImain *UI = 0;
FileInfo **fiAry = 0;
int fiAryCount = 0;
bool projmode = false;
bool nocase = false;
bool onlydiff = false;
UIdiff *wDiff = 0;
int *FileLine = 0;
int *FoundLine = 0;
int lineMapCount = 0;
char *filter = 0;
char *filterAry[1024];
int filterCount = 0;
char *filterOAry[1024];
int filterOCount = 0;

static bool is_separator(char c) { return c == ' ' || c == ',' || c == ';'; }

// text must not point into filter, which is freed before text is read.
void parsefilter(const char *text) {
  filterCount = 0;
  filterOCount = 0;
  free(filter);
  size_t len = strlen(text);
  filter = static_cast<char *>(malloc(len + 1));
  memcpy(filter, text, len + 1);
  char *p = filter;
  while (*p) {
    while (is_separator(*p)) *p++ = '\0';
    if (!*p) break;
    // For "*.c,-foo", filterAry gets "*.c" and filterOAry gets "foo".
    if (*p == '-') filterOAry[filterOCount++] = p + 1;
    else filterAry[filterCount++] = p;
    // Keeps the index in bounds: further words overwrite slot 1023, which is never counted.
    if (filterCount == 1024) filterCount = 1023;
    if (filterOCount == 1024) filterOCount = 1023;
    while (*p && !is_separator(*p)) p++;
  }
}

void scandir(const char *, bool, const char *, bool) {}
void fillfilelist() {}
void printresult() {}
void showdiff(bool) {}
