// SPDX-License-Identifier: GPL-2.0-or-later
// Classes of files that may be alike to a diff that ignores white space,
// split by diff -q itself: each member against the first of each class
// found so far, so that the diff runs grow with the files, not the pairs.
#ifndef TREVALO_CLASSSPLIT_H
#define TREVALO_CLASSSPLIT_H

#include <functional>
#include <string>
#include <vector>

// Splits each of classes (file numbers, each class in its order; path
// names a file) by `diff -q OPTIONS first member` against the first member
// of each class found so far in it, stopping at the first that agrees; a
// member that agrees with none starts a class of its own.
// (*first_of)[c][m] becomes the first of the class of member m of class c,
// or -1 when diff could not say (trouble, no process): that member's pairs
// are for diff one by one.  Up to width diffs run at once, one per class;
// poll is called on this thread meanwhile, and false from it ends them all
// and makes the result false.
bool split_classes(const std::vector<std::vector<int> > &classes,
                   const std::function<const std::string &(int)> &path,
                   const std::vector<std::string> &options, int width,
                   const std::function<bool()> &poll, std::vector<std::vector<int> > *first_of);

#endif
