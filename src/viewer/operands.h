// SPDX-License-Identifier: GPL-2.0-or-later
// What a load compares, made once from what the user gave: on each side a
// path (a file or a directory) or the empty side, and on the right a
// revision of the working copy that holds the left path instead.
#ifndef TREVALO_OPERANDS_H
#define TREVALO_OPERANDS_H

#include <string>

struct Operand {
  enum Kind {
    PATH,     // a file or a directory
    EMPTY,    // the null device: an empty file, or beside a directory an empty directory
    REVISION  // the right side only: the left path as of a revision of its working copy
  };
  Kind kind = PATH;
  // PATH and EMPTY: the path as given; REVISION: the revision, "" for the base.
  std::string text;

  static Operand empty() { return Operand{EMPTY, "/dev/null"}; }
};

struct Operands {
  Operand left, right;
};

// A path as a side: the empty side for the null device, or a link to it.
Operand operand_of(const std::string &path);

// The operands of two paths as the user gave them: a second path ":REV"
// (":" for the base) is a revision; the null device, or a link to it, is
// the empty side; anything else is a path.
Operands operands_of(const std::string &left, const std::string &right);

#endif
