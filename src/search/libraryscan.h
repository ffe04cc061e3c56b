// SPDX-License-Identifier: GPL-2.0-or-later
// Library mode's pairs: the walk notes each second-tree entry that matches
// a group of records; a record's copies are then its group's entries, in
// the order the walk met them, and each pair is decided from content keys
// made once per file.
#ifndef TREVALO_LIBRARYSCAN_H
#define TREVALO_LIBRARYSCAN_H

#include <functional>
#include <string>
#include <vector>

#include "search/contentkeys.h"

class FileIndex;

class LibraryScan {
public:
  // The second-tree entry e, at path, matches the records of group g;
  // other: it is neither a file nor a directory, as the walk found it.
  void note(int g, int e, const std::string &path, bool other);

  // The entries of group g, in walk order.
  const std::vector<int> &entries(int g) const;

  // Makes the keys of every file of a pair, side by side on width threads:
  // the records of each group that has entries (first_path gives a
  // record's path) and those entries.  events is called now and then on
  // this thread; false from it stops the work and makes the result false.
  bool key(const FileIndex &index, const std::function<std::string(int)> &first_path, int width,
           const std::function<bool()> &events);

  // How the pair of record k and entry e is decided, once key has run.
  ContentKeys::Outcome decide(int k, int e) const;
  // Why the pair could not be compared when decide says CHANGED.
  std::string changed_why(int k, int e) const;
  // Whether the walk found entry e neither a file nor a directory.
  bool other(int e) const { return entryOther_[e]; }

private:
  std::vector<std::vector<int> > groupEntries_;  // per group, the entries met
  std::vector<int> entryFile_;                   // per entry, its number in keys_
  std::vector<bool> entryOther_;
  std::vector<int> recordFile_;                  // per record, its number in keys_
  ContentKeys keys_;
};

#endif
