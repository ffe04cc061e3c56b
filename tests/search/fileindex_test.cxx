// SPDX-License-Identifier: GPL-2.0-or-later
// The record index of the comparing pass against a plain scan of the table.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>

#include "search/FileInfo.h"
#include "search/fileindex.h"

namespace {

// Some names differ only in ASCII case, and the last two are an upper-case and a lower-case
// accented letter in UTF-8. fold_equal folds A to Z alone, so that pair must stay in separate
// groups even with nocase.
const char *names[] = {"a.c", "A.c", "a.C", "A.C", "b.c", "B.c", "ab.c", "", "\xc3\x89.c", "\xc3\xa9.c"};
const char *rels[] = {"", "x/", "X/", "x/y/", "x/Y/", "xy/"};

// A table where every key occurs several times, in a scrambled order.
struct Table {
  // Members are destroyed in reverse order, so tree and found outlive the records constructed from
  // them.
  TreeEntries tree;
  FoundTable found;
  std::vector<FileInfo> records;
  // Unsigned arithmetic wraps, so a seed gives the same table on each run. 300 draws over 6 * 10 =
  // 60 keys come to about five records a key.
  explicit Table(unsigned seed) {
    for (int i = 0; i < 300; i++) {
      seed = seed * 1103515245u + 12345u;
      // Directory and name use higher bits of the seed, because the lowest bits of such a
      // generator repeat after a few steps.
      int dir = tree.add_dir("/d", rels[(seed >> 16) % 6]);
      records.emplace_back(tree, tree.add(dir, names[(seed >> 8) % 10]), &found);
    }
  }
};

bool fold_equal(const char *a, const char *b) {
  for (;; a++, b++) {
    int x = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a;
    int y = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

bool same(const char *a, const char *b, bool nocase) {
  return nocase ? fold_equal(a, b) : !strcmp(a, b);
}

// The reference answer: rel counts only with proj, and k rises, so the matches come out in table
// order.
std::vector<int> scan(const Table &t, const char *name, const char *rel, bool proj, bool nocase) {
  std::vector<int> out;
  for (int k = 0; k < (int)t.records.size(); k++)
    if (same(name, t.records[k].name, nocase) && (!proj || same(rel, t.records[k].relDir, nocase)))
      out.push_back(k);
  return out;
}

void expect_same_as_scan(const Table &t, bool proj, bool nocase) {
  FileIndex index;
  index.build(t.records, proj, nocase);
  for (const char *n : names)
    for (const char *r : rels) {
      // A key without records gives a negative group; got then stays empty and must equal an empty
      // scan.
      int g = index.group_of(n, r);
      std::vector<int> got;
      if (g >= 0) got.assign(index.begin(g), index.end(g));
      EXPECT_EQ(got, scan(t, n, r, proj, nocase)) << "name '" << n << "' rel '" << r << "' proj "
                                                  << proj << " nocase " << nocase;
    }
  EXPECT_EQ(index.group_of("zz.c", ""), -1);
  // The way back from a record: the group it is said to be in must hold its own number.
  for (int k = 0; k < (int)t.records.size(); k++) {
    int g = index.group_of_record(k);
    EXPECT_NE(std::find(index.begin(g), index.end(g), k), index.end(g)) << k;
  }
}

TEST(FileIndex, GroupsExactlyWhatAScanFindsInTableOrder) {
  for (unsigned seed : {1u, 2u}) {
    Table t(seed);
    for (bool p : {false, true})
      for (bool nc : {false, true}) expect_same_as_scan(t, p, nc);
  }
}

TEST(FileIndex, AnEmptyTableMatchesNothing) {
  Table t(1);
  t.records.clear();
  FileIndex index;
  EXPECT_EQ(index.group_of("a.c", ""), -1);  // not built yet
  index.build(t.records, false, false);
  EXPECT_EQ(index.group_of("a.c", ""), -1);
  EXPECT_EQ(index.groups(), 0);
}

} // namespace
