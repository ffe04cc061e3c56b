// SPDX-License-Identifier: GPL-2.0-or-later
// The loader of a directory view of two trees: one row per name of either
// side, in byte order, the name shown with its control characters escaped;
// rows on one side only, files that differ and subdirectories with a
// difference below are marked.
#include "viewer/loader.h"

#include "search/treecompare.h"

#include <string.h>

#include <algorithm>

namespace loader {

namespace {

// The rows "." and ".." that a listing of either side begins with.
void add_dots(std::vector<treecompare::Entry> *entries) {
  for (const char *dot : {"..", "."}) {
    treecompare::Entry e;
    e.name = dot;
    e.left = e.right = true;
    e.left_kind = e.right_kind = platform::KIND_DIR;
    entries->insert(entries->begin(), e);
  }
}

} // namespace

LoadOutcome load_trees(const char *left, const char *right,
                       const std::vector<std::string> &options, DiffModel *rows,
                       const Poll &poll) {
  std::vector<treecompare::Entry> entries;
  treecompare::Failure why;
  treecompare::Outcome end = treecompare::compare(left, right, &entries, &why, 0, options, poll);
  if (end == treecompare::STOPPED) return LoadOutcome::stopped_by_poll();
  if (end == treecompare::UNLISTED)
    return LoadOutcome::failed(unable_to_open(why.side == 0 ? left : right, strerror(why.err)));
  rows->directory(true);
  add_dots(&entries);
  std::sort(entries.begin(), entries.end(),
            [](const treecompare::Entry &a, const treecompare::Entry &b) {
              return strcmp(a.name.c_str(), b.name.c_str()) < 0;
            });
  for (const treecompare::Entry &e : entries)
    rows->add_entry(e.name.c_str(), e.left, e.right, e.differs || e.left != e.right);
  return LoadOutcome::shown();
}

} // namespace loader
