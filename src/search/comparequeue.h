// SPDX-License-Identifier: GPL-2.0-or-later
// The quiet comparisons of the comparing pass: run side by side, recorded
// one after another in the order they were asked for, exactly as if each
// had been run and waited for on its own.  A walk goes on while they run:
// whatever reads or changes the file table waits for them first.
#ifndef TREVALO_COMPAREQUEUE_H
#define TREVALO_COMPAREQUEUE_H

#include <string>
#include <vector>

// Compares the second-tree file second with the first-tree file first and
// has record k of the file table receive the copy (name, dir, rel) with the
// outcome: for two readable regular files whether their bytes are the
// same (unless a diff option is given: bytesDecide), otherwise what
// `diff -q` says: 0 identical, 1 different, any other end (2, a signal) not
// compared, with diff's error lines as the reason.  other: one of the two is
// known to be neither a regular file nor a directory and must not be read;
// the copy is recorded as not identical, as it is when the byte comparison
// finds such a file.  A diff that cannot be started ends the program after
// an alert, once every earlier outcome is recorded; a child that cannot be
// had for lack of resources is waited for instead, with fewer running.
void comparequeue_add(int k, const std::string &second, const std::string &first,
                      const std::string &name, const std::string &dir, const std::string &rel,
                      bool other);

// Has record k receive the copy (name, dir, rel) with an outcome already
// known, in its place among the comparisons asked for: identical, not, or
// (trouble not empty) not compared, for that reason.  An identical copy
// that the listing leaves out (only differing copies listed) is counted
// and not kept.
void comparequeue_decided(int k, const std::string &name, const std::string &dir,
                          const std::string &rel, bool same,
                          const std::string &trouble = std::string());

// From now on diff -q takes diff_options too, and with any it decides
// every pair, also two files of the same bytes.
void comparequeue_options(const std::vector<std::string> &diff_options);

// Waits for every comparison asked for and records it: the file table is
// then what the one-at-a-time walk would have made of it so far.
void comparequeue_finish();

// As comparequeue_finish, then ends the helper processes.
void comparequeue_stop();

// The least record that a comparison not yet recorded is for, -1 when
// there is none.
int comparequeue_least_record();

// For a program about to end: records nothing more, waits for the children
// that run and ends the helper processes.
void comparequeue_abandon();

#endif
