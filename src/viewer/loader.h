// SPDX-License-Identifier: GPL-2.0-or-later
// The viewer's loaders: what a load compares chooses one, which runs diff
// or a version-control system, fills a model with the rows and says what
// happened.  None of them shows anything.
#ifndef TREVALO_LOADER_H
#define TREVALO_LOADER_H

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "viewer/diffmodel.h"
#include "viewer/operands.h"
#include "viewer/outcome.h"

namespace loader {

// What a load runs while it waits (the window's events): false stops it.
using Poll = std::function<bool()>;

// The rows of the comparison what names, with diff's options, in *rows
// (emptied first): a revision of a working copy (load_revision), a side
// that is empty (a directory beside it: load_trees, a file:
// load_empty_side), two directories (load_trees), or two paths of which one
// may be a directory (load_pair).  A failure leaves no rows.  poll, when
// given, runs every few milliseconds while a directory view's pairs are
// compared; once it returns false the load ends, stopped, without rows.
LoadOutcome load(const Operands &what, const std::vector<std::string> &options, DiffModel *rows,
                 const Poll &poll = Poll());

// Two files, or a file and its namesake in the other side's directory:
// diff -u with the options, the right-hand file read beside it.  dir says
// which of the two paths is a directory.
LoadOutcome load_pair(const std::string &left, const std::string &right, const bool dir[2],
                      const std::vector<std::string> &options, DiffModel *rows);

// A file beside the empty side (or two empty sides: no rows).
LoadOutcome load_empty_side(const Operand &left, const Operand &right,
                            const std::vector<std::string> &options, DiffModel *rows);

// A directory view of two trees, a null side standing for an empty
// directory: one row per name of either side, marked as the trees compare,
// poll running meanwhile as load says.
LoadOutcome load_trees(const char *left, const char *right,
                       const std::vector<std::string> &options, DiffModel *rows,
                       const Poll &poll = Poll());

// The working file or directory path against rev of its working copy (""
// for the base): cvs, subversion or git.
LoadOutcome load_revision(const std::string &path, const std::string &rev,
                          const std::vector<std::string> &options, DiffModel *rows);

// --- pieces the loaders share -------------------------------------------------

// The files beside a diff are read through buffers of this size: a long
// line then costs few reads.
const size_t kReadBuffer = 1 << 16;

// path is a directory, after following links; a path of any length.
bool is_dir(const std::string &path);

// The rows of a diff stream beside the right-hand file and, when diff's
// options are given, the left-hand file (null for none); both files are
// closed.  False, and no rows, when diff found the files binary.
bool read_text(FILE *diff, FILE *left, FILE *right, DiffModel *rows);

// The same for a diff that runs as the child argv, which is then reaped:
// "Binary files differ", or what the rows show and, when diff could not
// compare (status 2, a signal), its command and its error lines.
LoadOutcome finish_text(platform::Reader *diff, const char *const argv[], FILE *left, FILE *right,
                        DiffModel *rows);

// The rows of the directory dir's listing, "." and ".." among them, in
// byte order, on both sides and unchanged; 0, or why it cannot be listed.
int list_rows(const char *dir, DiffModel *rows);

} // namespace loader

#endif
