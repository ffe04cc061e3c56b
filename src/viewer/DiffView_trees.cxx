// SPDX-License-Identifier: GPL-2.0-or-later
// DiffView directory views of two trees: one row per name of either side,
// in byte order, the name shown with its control characters escaped; rows
// on one side only, files that differ and subdirectories with a difference
// below are marked.
#include "viewer/DiffView.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "search/printable.h"
#include "search/treecompare.h"
#include "toolkit/uihooks.h"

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

// A side is one block, as set_side makes it: the name, its terminator, then
// the name as shown.  The name is the row's raw text, so that finding,
// copying and opening the row use the real name.
void DiffView::set_entry_side(DiffLine *row, bool right, const char *name) {
  std::string keep;
  char *shown = expand_tabs(printable(name, &keep));
  size_t raw = strlen(name), n = strlen(shown);
  char *block = static_cast<char *>(malloc(raw + 1 + n + 1));
  if (!block) abort();
  memcpy(block, name, raw + 1);
  memcpy(block + raw + 1, shown, n + 1);
  free(shown);
  (right ? row->right_raw : row->left_raw) = block;
  (right ? row->right_text : row->left_text) = block + raw + 1;
}

void DiffView::add_entry(const char *name, bool left, bool right, bool changed) {
  DiffLine *row = new_row();
  if (left) set_entry_side(row, false, name);
  if (left && right) {
    row->right_raw = row->left_raw;
    row->right_text = row->left_text;
  } else if (right) {
    set_entry_side(row, true, name);
  }
  finish_row(row, changed);
}

int DiffView::list_entries(const char *dir) {
  std::vector<platform::DirEntry> entries;
  platform::DirId id;
  if (!platform::list_dir(dir, &entries, &id)) return errno ? errno : EIO;
  for (const char *dot : {".", ".."}) entries.push_back(platform::DirEntry{dot, platform::KIND_DIR});
  std::sort(entries.begin(), entries.end(),
            [](const platform::DirEntry &a, const platform::DirEntry &b) {
              return strcmp(a.name.c_str(), b.name.c_str()) < 0;
            });
  for (const platform::DirEntry &e : entries) add_entry(e.name.c_str(), true, true, false);
  return 0;
}

int DiffView::load_trees(const char *left, const char *right) {
  clear();
  directory_ = true;
  std::vector<treecompare::Entry> entries;
  treecompare::Failure why;
  if (!treecompare::compare(left, right, &entries, &why, 0, diff_options_)) {
    clear();
    std::string path = why.side == 0 ? left : right;
    uihooks.alert(("Unable to open \"" + path + "\":\n\n" + strerror(why.err)).c_str());
    return 0;
  }
  add_dots(&entries);
  std::sort(entries.begin(), entries.end(),
            [](const treecompare::Entry &a, const treecompare::Entry &b) {
              return strcmp(a.name.c_str(), b.name.c_str()) < 0;
            });
  for (const treecompare::Entry &e : entries)
    add_entry(e.name.c_str(), e.left, e.right, e.differs || e.left != e.right);
  measure();
  return 1;
}
