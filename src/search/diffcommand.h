// SPDX-License-Identifier: GPL-2.0-or-later
// The diff commands of the directory views and of the empty side: each kind
// of call is composed in one place, so that options meant for every
// comparison of a run reach all of them.
#ifndef TREVALO_DIFFCOMMAND_H
#define TREVALO_DIFFCOMMAND_H

#include <string>
#include <vector>

// diff -q for two files with diff's options (--ignore-all-space and the
// like): the words of the command, the operands behind "--".
std::vector<std::string> quiet_diff_words(const std::string &a, const std::string &b,
                                          const std::vector<std::string> &options);

// diff -u for two files, the same way.
std::vector<std::string> unified_diff_words(const std::string &a, const std::string &b,
                                            const std::vector<std::string> &options);

namespace platform {
struct WhiteSpace;
}

// Whether the bytes of two files decide their pair alone: only while no
// option is given.
bool bytes_decide(const std::vector<std::string> &options);

// The white space diff may ignore under options, for the keys that spare
// it the pairs it would only confirm: null when no option is given, for
// then the bytes decide.
const platform::WhiteSpace *ignored_white_space(const std::vector<std::string> &options);

// Pointers into words for a child's argument vector, ending in a null.
std::vector<const char *> argv_of(const std::vector<std::string> &words);

#endif
