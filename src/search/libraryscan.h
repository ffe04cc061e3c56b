// SPDX-License-Identifier: GPL-2.0-or-later
// Library mode's pairs: the walk notes each second-tree entry that matches
// a group of records, or that may hold a record's bytes under another
// name; a record's copies are then its group's entries, in the order the
// walk met them, and, by content, the entries of its bytes under other
// names; each pair is decided from content keys made once per file.
#ifndef TREVALO_LIBRARYSCAN_H
#define TREVALO_LIBRARYSCAN_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "search/contentkeys.h"

class FileIndex;

class LibraryScan {
public:
  // options: diff's, for the pairs that differ only in what they ignore;
  // by_content: records pair by content too.
  LibraryScan(const std::vector<std::string> &options, bool by_content)
    : byContent_(by_content), keys_(options) {}

  // The second-tree entry e, at path, matches the records of group g (-1:
  // none); content: a record may pair with it by content.
  void note(int g, int e, const std::string &path, bool content);

  // The entries of group g, in walk order.
  const std::vector<int> &entries(int g) const;

  // Makes the keys of every file of a pair, side by side on width threads:
  // the records of each group that has entries (first_path gives a
  // record's path) and those entries; by content, every record and every
  // entry noted for content.  events is called now and then on this
  // thread; false from it stops the work and makes the result false.
  bool key(const FileIndex &index, const std::function<std::string(int)> &first_path, int width,
           const std::function<bool()> &events);

  // How the pair of record k and entry e is decided, once key has run.
  ContentKeys::Outcome decide(int k, int e) const;
  // Why the pair could not be compared when decide says CHANGED.
  std::string changed_why(int k, int e) const;

  // By content, once key has run: the entries noted for content that hold
  // the bytes of record k, of group g, under a name of another group (its
  // renamed copies), in walk order, into *out; none for an empty record.
  void renamed_copies(int k, int g, std::vector<int> *out) const;

private:
  bool byContent_;
  std::vector<std::vector<int> > groupEntries_;  // per group, the entries met
  std::vector<int> entryFile_;                   // per entry, its number in keys_
  std::vector<int> entryGroup_;                  // per entry, its group or -1
  std::vector<int> contentEntries_;              // the entries noted for content
  std::vector<std::pair<int, int> > byClass_;    // their class of bytes and entry, in order
  std::vector<int> recordFile_;                  // per record, its number in keys_
  ContentKeys keys_;

  void sort_by_class();
};

#endif
