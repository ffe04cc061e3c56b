// SPDX-License-Identifier: GPL-2.0-or-later
// A file as of a revision beside the working file, compared by diff with
// options that the version-control systems' own diffs lack: the text in
// memory on diff's standard input.
#ifndef TREVALO_VCREVTEXT_H
#define TREVALO_VCREVTEXT_H

#include <string>
#include <vector>

namespace vcrevtext {

// cvs's text of the working file path as of rev (the revision checked out
// for an empty one): cvs update -p.  False with the alert's text in *why.
bool cvs_text(const char *path, const std::string &rev, std::string *text, std::string *why);

// The unified diff of text, a file as it was, against the file path (the
// working file, or /dev/null for one that is gone): diff -u with options,
// text on its standard input.  False with the alert's text in *why.
bool diff_text(const std::string &text, const char *path, const std::vector<std::string> &options,
               std::string *out, std::string *why);

} // namespace vcrevtext

#endif
