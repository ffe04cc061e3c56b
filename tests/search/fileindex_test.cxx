// SPDX-License-Identifier: GPL-2.0-or-later
// The record index of the comparing pass against a plain scan of the table.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "search/FileInfo.h"
#include "search/fileindex.h"
#include "search/search.h"

namespace {

// The last two names are the UTF-8 bytes of an upper and a lower case accented letter. They must
// stay different even with nocase, since only A to Z fold.
const char *names[] = {"a.c", "A.c", "a.C", "A.C", "b.c", "B.c", "ab.c", "", "\xc3\x89.c", "\xc3\xa9.c"};
const char *rels[] = {"", "x/", "X/", "x/y/", "x/Y/", "xy/"};

void append(const char *name, const char *rel) {
  fiAry = static_cast<FileInfo **>(realloc(fiAry, (fiAryCount + 1) * sizeof *fiAry));
  fiAry[fiAryCount++] = new FileInfo(name, "/d", rel);
}

// A table where every key occurs several times, in a scrambled order.
void fill(unsigned seed) {
  clearfilelist();
  for (int i = 0; i < 300; i++) {
    seed = seed * 1103515245u + 12345u;
    append(names[(seed >> 8) % 10], rels[(seed >> 16) % 6]);
  }
}

// Folds ASCII only: 'A' (65) becomes 97 and equals 'a', while bytes outside A to Z compare as they
// are.
bool fold_equal(const char *a, const char *b) {
  for (;; a++, b++) {
    int x = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a;
    int y = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
    if (x != y) return false;
    // x equals y here, so a zero ends both strings at once; a prefix such as "" against "a.c" has
    // already failed above.
    if (!x) return true;
  }
}

std::vector<int> scan(const char *name, const char *rel) {
  std::vector<int> out;
  for (int k = 0; k < fiAryCount; k++) {
    bool n = nocase ? fold_equal(name, fiAry[k]->name) : !strcmp(name, fiAry[k]->name);
    // Outside projmode the directory is ignored, so one name matches in all six.
    bool r = !projmode || (nocase ? fold_equal(rel, fiAry[k]->relDir) : !strcmp(rel, fiAry[k]->relDir));
    if (n && r) out.push_back(k);
  }
  return out;
}

void expect_same_as_scan() {
  std::vector<int> got;
  for (const char *n : names)
    for (const char *r : rels) {
      // got is reused between lookups, so each lookup must replace its contents, not add to them.
      fileindex_lookup(n, r, &got);
      EXPECT_EQ(got, scan(n, r)) << "name '" << n << "' rel '" << r << "' proj " << projmode
                                 << " nocase " << nocase;
    }
  fileindex_lookup("zz.c", "", &got);
  EXPECT_TRUE(got.empty());
}

TEST(FileIndex, FindsExactlyWhatAScanFindsInTableOrder) {
  fill(1);
  for (bool p : {false, true})
    for (bool nc : {false, true}) {
      projmode = p;
      nocase = nc;
      expect_same_as_scan();
    }
  clearfilelist();
}

TEST(FileIndex, FollowsTheTableWhenItIsReplacedOrGrows) {
  projmode = true;
  nocase = false;
  fill(1);
  expect_same_as_scan();
  fill(2);  // another table of the same size, as a search started inside a walk leaves
  // Both tables hold 300 records, so an index that noticed only a new count would answer from the
  // old one.
  expect_same_as_scan();
  append("a.c", "");
  expect_same_as_scan();
  clearfilelist();
  std::vector<int> got;
  // This name was found just before; a stale index would return positions in a table now empty.
  fileindex_lookup("a.c", "", &got);
  EXPECT_TRUE(got.empty());
}

} // namespace
