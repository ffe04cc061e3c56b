// SPDX-License-Identifier: GPL-2.0-or-later
// FileInfo: one file of the first tree with every copy of it found in the
// second tree.  A copy is a second-tree entry, kept once in the search's
// FoundTable however many records pair with it, and the pair's outcome.
#ifndef TREVALO_FILEINFO_H
#define TREVALO_FILEINFO_H

#include <stdint.h>

#include <string>
#include <vector>

#include "search/treeentries.h"

// The second tree's side of the copies: the entries that pair with
// records, and the reasons why pairs could not be compared.
struct FoundTable {
  TreeEntries entries;
  std::vector<std::string> troubles;
};

class FileInfo {
public:
  const char *name;       // the file's name, without any directory
  const char *relDir;     // relative prefix of its directory below the first root
  const char *dir;        // its directory as the walk reached it
  const char *shownName;  // name as the list shows it (see printable)
  const char *shownRel;   // relDir likewise
  int foundCount = 0;     // copies found

  // File f of the first tree's entries; its copies go into found.
  FileInfo(const TreeEntries &first, int f, FoundTable *found);
  ~FileInfo();
  FileInfo(FileInfo &&o) noexcept;

  // Appends the second-tree entry with the outcome of its comparison:
  // identical (same), different, or, with a trouble text (diff's error
  // lines), not compared at all; returns the new foundCount.
  int AddFound(int entry, bool same, const char *trouble = 0);

  // Copy j: its entry, name, directory, relative prefix and shown forms.
  int foundEntry(int j) const { return (int)copies_[j].entry; }
  const char *foundName(int j) const { return entries().name(foundEntry(j)); }
  const char *foundDir(int j) const { return entries().dir(foundEntry(j)); }
  const char *foundRelDir(int j) const { return entries().rel(foundEntry(j)); }
  const char *foundShownName(int j) const { return entries().shown_name(foundEntry(j)); }
  const char *foundShownRel(int j) const { return entries().shown_rel(foundEntry(j)); }
  // Whether the quiet comparison found copy j identical.
  bool foundSame(int j) const { return copies_[j].outcome == SAME; }
  // Why copy j could not be compared, or null when it was.
  const char *trouble(int j) const;

  // Lets the copies go, once listed by a search that keeps no result:
  // foundCount is 0 again.
  void drop_copies();

private:
  // A copy: the entry, and SAME, DIFFERS or TROUBLE + the reason's index.
  struct Copy {
    uint32_t entry, outcome;
  };
  enum : uint32_t { SAME = 0, DIFFERS = 1, TROUBLE = 2 };
  FoundTable *found_;
  Copy *copies_ = 0;
  int capacity_ = 0;  // copies room was made for, twice as many at each step

  const TreeEntries &entries() const { return found_->entries; }

  FileInfo(const FileInfo &) = delete;
  FileInfo &operator=(const FileInfo &) = delete;
  FileInfo &operator=(FileInfo &&) = delete;
};

#endif
