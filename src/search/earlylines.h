// SPDX-License-Identifier: GPL-2.0-or-later
// Early lines: how far the list of a running search is final, for a sink
// that takes lines as soon as their place in the list is final.
#ifndef TREVALO_EARLYLINES_H
#define TREVALO_EARLYLINES_H

#include <string>
#include <vector>

class FileInfo;

class EarlyLines {
public:
  // Before the comparing pass.  A record's lines are final once no copy
  // can come for it any more and its comparisons are recorded.  in_order:
  // project mode with names compared exactly, where a record can receive a
  // copy only from the entry of its own relative path, which the second
  // walk meets in the byte order the first one did, so a record is done
  // with once the walk is past it; otherwise any entry may still bring a
  // copy, until done_before says otherwise.
  void begin(bool in_order);

  // The comparing walk is at the entry name in the directory of relative
  // prefix rel: with in_order, no record before it gets a copy any more.
  void passed(const std::string &rel, const std::string &name);

  // No record before k gets a copy any more: all of them once the walk of
  // project mode is over, record by record as library mode hands on its
  // pairs.
  void done_before(int k) { doneBefore_ = k; }

  // The end of the records of table whose lines are final: each has all
  // its copies, and no comparison of its own or of a record before it is
  // still to be recorded (queue_least: the least record still waiting for
  // one, -1 for none).
  int final_end(const std::vector<FileInfo> &table, int queue_least);

private:
  bool inOrder_ = false;
  std::string passed_;  // relative path of the entry the comparing walk is at
  int doneBefore_ = 0;
  int next_ = 0;        // the first record not known to be final

  bool done_with(const std::vector<FileInfo> &table, int i) const;
};

// True when path a comes before path b in the order of a walk, where the
// entries of a directory follow each other by strcmp of their names and a
// subdirectory's entries stand at its place: a '/' ranks below every byte.
bool walk_order_less(const std::string &a, const std::string &b);

#endif
