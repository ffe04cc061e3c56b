// SPDX-License-Identifier: GPL-2.0-or-later
// The comparing pass of library mode by content keys: the walk notes each
// second-tree file that matches records, and once it is over every pair is
// decided from keys made once per file, in the order the walk met them.
#ifndef TREVALO_LIBRARYSCAN_H
#define TREVALO_LIBRARYSCAN_H

#include <functional>
#include <string>
#include <vector>

#include "search/contentkeys.h"

class LibraryScan {
public:
  // The second-tree file name in the directory dir (relative prefix rel)
  // matches the records in matches.
  void note(const std::string &name, const std::string &dir, const std::string &rel,
            const std::vector<int> &matches);

  // After the walk: makes the keys, then hands every pair to the
  // comparison queue in walk order.  events is called now and then on this
  // thread; false from it stops the work (a newer search began, or the
  // file table is gone) and makes the result false.
  bool finish(const std::function<bool()> &events);

private:
  struct Second {
    std::string name, dir, rel;
    int file;  // its number in keys_
  };
  std::vector<Second> seconds_;
  std::vector<int> recordFile_;  // record index -> number in keys_, -1 before its first pair
  ContentKeys keys_;

  int record_file(int k);
  bool each_pair(const std::function<bool()> &events, const std::function<void(int, const Second &)> &pair);
  void hand_on(int k, const Second &s);
  void record_changed(int k, const Second &s);
};

#endif
