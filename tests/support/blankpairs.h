// SPDX-License-Identifier: GPL-2.0-or-later
// Pairs of files that differ in blanks, tabs, line ends, blank lines or a
// final newline, and what GNU diff says of each under each set of options:
// the table that the search, the report and the viewer are tested with.
#ifndef TREVALO_TESTS_BLANKPAIRS_H
#define TREVALO_TESTS_BLANKPAIRS_H

#include <string>
#include <vector>

namespace blankpairs {

// The sets of options, in the order of Pair::same.
inline const std::vector<std::vector<std::string> > &option_sets() {
  static const std::vector<std::vector<std::string> > sets = {
    {},
    {"--ignore-space-change"},
    {"--ignore-all-space"},
    {"--ignore-blank-lines"},
    {"--strip-trailing-cr"},
    {"--ignore-all-space", "--ignore-blank-lines"},
  };
  return sets;
}

struct Pair {
  const char *name;         // the file's name in both trees
  const char *left, *right;
  const char *same;         // per option set: 'S' identical, 'D' different
};

inline const std::vector<Pair> &pairs() {
  static const std::vector<Pair> table = {
    {"blanks", "a b\nc\n", "a  b\nc\n", "DSSDDS"},
    {"inserted", "ab\n", "a b\n", "DDSDDS"},
    {"tab", "\tx\ny\n", "        x\ny\n", "DSSDDS"},
    {"trailing", "x\ny\n", "x  \ny\n", "DSSDDS"},
    {"crlf", "x\r\ny\r\n", "x\ny\n", "DSSDSS"},
    {"blankline", "x\ny\n", "x\n\ny\n", "DDDSDS"},
    {"finalnl", "x\ny", "x\ny\n", "DSSDDS"},
    {"cronly", "x\ry\r", "x\ny\n", "DDDDDD"},
    {"combined", "a b\n\nc\n", "ab\nc\n", "DDDDDS"},
    {"text", "a\n", "b\n", "DDDDDD"},
    {"same", "a b\n", "a b\n", "SSSSSS"},
  };
  return table;
}

} // namespace blankpairs

#endif
