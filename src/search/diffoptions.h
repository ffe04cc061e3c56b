// SPDX-License-Identifier: GPL-2.0-or-later
// The options of diff that say what to ignore when two files are compared,
// and whether the installed diff knows them.  The commands that take them
// are composed in search/diffcommand.h.
#ifndef TREVALO_DIFFOPTIONS_H
#define TREVALO_DIFFOPTIONS_H

#include <functional>
#include <string>
#include <vector>

// The option words the command line passes on to diff, as --help lists them.
extern const char *const kDiffOptionNames[4];

// The option that ignores all whitespace, which the diff window toggles.
extern const char kIgnoreAllSpace[];

// Whether options holds option.
bool has_diff_option(const std::vector<std::string> &options, const char *option);

// options with option added at the end when it is absent, or taken out.
std::vector<std::string> toggle_diff_option(const std::vector<std::string> &options,
                                            const char *option);

// Whether diff -q with options is alike both ways round and passes it on:
// a file alike to a second and a third makes those two alike.  Not with
// --ignore-blank-lines, whose blank lines left unmatched depend on the
// order of the operands ("\nx\n" against "x\n\n" is alike one way only).
bool diff_alike_is_equivalence(const std::vector<std::string> &options);

// The first of options that the diff found on PATH rejects, or "" when it
// takes them all.  Each option is tried on two empty inputs, at every call
// (a search makes one); a diff that cannot be started rejects nothing here
// (the comparisons then say that it is missing).  events is called while
// a try runs; false from it ends the try, and the answer is "".
std::string unsupported_diff_option(const std::vector<std::string> &options,
                                    const std::function<bool()> &events);

#endif
