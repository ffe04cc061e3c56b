// SPDX-License-Identifier: GPL-2.0-or-later
// SearchRequest: everything a search is told, its only input.  The main
// window builds one from its widgets, the command line from its options.
#ifndef TREVALO_REQUEST_H
#define TREVALO_REQUEST_H

#include <string>
#include <vector>

struct SearchRequest {
  enum Mode { LIBRARY, PROJECT };
  std::string first, second;     // the two trees: the project, then the library or copy
  bool subdirs1 = true;          // walk the subdirectories of the first tree
  bool subdirs2 = true;          // and of the second
  Mode mode = LIBRARY;           // PROJECT: a name matches at the same relative path only
  bool nocase = false;           // names compare without regard to A-Z case
  bool onlydiff = true;          // list differing copies (and missing ones) only
  std::string filter;            // the filter text, as typed
  // diff's own option words (such as "--ignore-all-space"); when any is
  // given, diff decides every pair of one name, never the bytes or the
  // content keys.
  std::vector<std::string> diff_options;
  // Library mode: a first-tree file also pairs with every second-tree file
  // that holds its bytes under another name, an identical copy under any
  // option (empty files never pair so).
  bool by_content = false;
  int jobs = 0;                  // comparisons at once: 0 one per processor (at most 16)
};

#endif
