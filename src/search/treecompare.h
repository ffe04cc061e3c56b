// SPDX-License-Identifier: GPL-2.0-or-later
// Two directories compared entry by entry, for a directory view: which
// names each side holds and which of those on both sides differ, a
// subdirectory counting as different when anything below it does.
#ifndef TREVALO_TREECOMPARE_H
#define TREVALO_TREECOMPARE_H

#include <functional>
#include <string>
#include <vector>

#include "platform/dirlist.h"

namespace treecompare {

// One name of either directory.
struct Entry {
  std::string name;
  bool left = false, right = false;  // present on that side
  platform::EntryKind left_kind = platform::KIND_FILE, right_kind = platform::KIND_FILE;
  // On both sides and not alike: two files whose contents differ, two
  // different kinds of thing, two FIFOs or devices that are not one and the
  // same, or two directories below which something differs (a file, an
  // entry on one side only, at any depth) or cannot be read.
  bool differs = false;
};

// Which side could not be listed, and why.
struct Failure {
  int side = -1;  // 0 left, 1 right
  int err = 0;
};

// How a comparison ended.
enum Outcome {
  COMPARED,  // every entry is marked
  UNLISTED,  // a side could not be listed: *why says which
  STOPPED    // poll said to stop: the marks are not to be trusted
};

// What the caller runs while compare waits: false stops the comparison.
using Poll = std::function<bool()>;

// The entries of the directories left and right, in the byte order of
// their names, "." and ".." left out.  A null side is an empty directory.
// Files are compared as the search compares them: equal bytes are alike,
// other bytes are not, and diff -q decides the rest; width comparisons run
// at once (0: one per processor, at most 16; 1: one after another, here).
// With diff's options (--ignore-all-space and the like) files whose bytes
// differ are not alike when they still differ with all white space taken
// out, and diff -q with the options decides those that do not.  Below a subdirectory, a link back to a
// directory it lies in is not followed.  UNLISTED, with *why set, when a
// side cannot be listed.  poll, when given, is called on this thread at
// least every 25 ms while the comparison runs; once it returns false the
// comparison ends at once, its children ended and reaped, and compare
// returns STOPPED.
Outcome compare(const char *left, const char *right, std::vector<Entry> *out, Failure *why,
                int width = 0, const std::vector<std::string> &options = {},
                const Poll &poll = Poll());

} // namespace treecompare

#endif
