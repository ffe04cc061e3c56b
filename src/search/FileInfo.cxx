// SPDX-License-Identifier: GPL-2.0-or-later
// FileInfo records: private copies of their strings, copy arrays grown by
// one element per copy, and the emptying of the file table.
#include "search/FileInfo.h"

#include <stdlib.h>
#include <string.h>

#include "search/resultsink.h"
#include "search/search.h"

unsigned fiAryEpoch = 0;

static char *copy_string(const char *s) {
  size_t n = strlen(s) + 1;
  char *c = new char[n];
  memcpy(c, s, n);
  return c;
}

// Grows a realloc'd array by one element; the program cannot go on without it.
template <class T> static T *grow(T *array, int count) {
  T *a = static_cast<T *>(realloc(array, (count + 1) * sizeof(T)));
  if (!a) abort();
  return a;
}

FileInfo::FileInfo(const char *name_, const char *dir_, const char *relDir_)
  : name(copy_string(name_)), relDir(copy_string(relDir_)), dir(copy_string(dir_)),
    foundCount(0), foundDir(0), foundRelDir(0), foundName(0), foundSame(0), foundTrouble(0) {}

FileInfo::~FileInfo() {
  for (int j = 0; j < foundCount; j++) {
    delete[] foundName[j];
    delete[] foundDir[j];
    delete[] foundRelDir[j];
    if (foundTrouble) delete[] foundTrouble[j];
  }
  free(foundName);
  free(foundRelDir);
  free(foundDir);
  free(foundSame);
  free(foundTrouble);
  delete[] name;
  delete[] dir;
  delete[] relDir;
}

int FileInfo::AddFound(const char *name_, const char *dir_, const char *relDir_, bool same,
                       const char *trouble) {
  foundName = grow(foundName, foundCount);
  foundRelDir = grow(foundRelDir, foundCount);
  foundDir = grow(foundDir, foundCount);
  foundSame = grow(foundSame, foundCount);
  // Most records never meet a pair that cannot be compared: no array then.
  if (trouble && !foundTrouble) {
    foundTrouble = static_cast<char **>(calloc(foundCount + 1, sizeof(char *)));
    if (!foundTrouble) abort();
  } else if (foundTrouble) {
    foundTrouble = grow(foundTrouble, foundCount);
  }
  foundName[foundCount] = copy_string(name_);
  foundDir[foundCount] = copy_string(dir_);
  foundRelDir[foundCount] = copy_string(relDir_);
  foundSame[foundCount] = same && !trouble;
  if (foundTrouble) foundTrouble[foundCount] = trouble ? copy_string(trouble) : 0;
  return ++foundCount;
}

void clearfilelist() {
  if (searchSink) searchSink->clear();
  for (int i = 0; i < fiAryCount; i++) delete fiAry[i];
  free(fiAry);
  fiAry = 0;
  fiAryCount = 0;
  fiAryEpoch++;
}
