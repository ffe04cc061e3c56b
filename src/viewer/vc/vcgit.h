// SPDX-License-Identifier: GPL-2.0-or-later
// git's side of the version-control view: git run so that no setting of the
// repository can start a program, the file as of a revision beside the
// working file, and which entries of a directory changed since a revision.
#ifndef TREVALO_VCGIT_H
#define TREVALO_VCGIT_H

#include <initializer_list>
#include <string>

#include "viewer/vc/vcchanges.h"
#include "viewer/vc/vcrun.h"

namespace vcgit {

// git with args in directory dir: no pager, no colour, no fsmonitor, no
// fetch from a remote, literal paths, and our locale.
vcrun::Command command(const std::string &dir, std::initializer_list<std::string> args);

// The unified diff of the working file path against the file as of rev
// (every line added when rev lacks it), in *out.  An empty rev is HEAD, or
// nothing at all before the first commit.  False after an alert.
bool file_diff(const char *path, const std::string &rev, std::string *out);

// The entries of the working directory dir that changed since rev (empty:
// as above), appended to *c: the added ones, the modified ones, the deleted
// ones, each in name order.  False after an alert.
bool changes(const char *dir, const std::string &rev, vc::Changes *c);

} // namespace vcgit

#endif
