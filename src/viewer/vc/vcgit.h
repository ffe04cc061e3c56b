// SPDX-License-Identifier: GPL-2.0-or-later
// git's side of the version-control view: git run so that no setting of the
// repository can start a program, the file as of a revision beside the
// working file, and which entries of a directory changed since a revision.
#ifndef TREVALO_VCGIT_H
#define TREVALO_VCGIT_H

#include <initializer_list>
#include <set>
#include <string>

#include "viewer/vc/vcrun.h"

class DiffView;

namespace vcgit {

// git with args in directory dir: no pager, no colour, no fsmonitor, no
// fetch from a remote, literal paths, and our locale.
vcrun::Command command(const std::string &dir, std::initializer_list<std::string> args);

// The unified diff of the working file path against the file as of rev
// (every line added when rev lacks it), in *out.  An empty rev is HEAD, or
// nothing at all before the first commit.  False after an alert.
bool file_diff(const char *path, const std::string &rev, std::string *out);

// The entries of a directory that changed since a revision, by name.
struct Changes {
  std::set<std::string> changed;     // on both sides: modified, or holds a change
  std::set<std::string> right_only;  // added or untracked
  std::set<std::string> left_only;   // deleted
};

// What changed in the working directory dir since rev (empty: as above);
// false after an alert.
bool changes(const char *dir, const std::string &rev, Changes *c);

// Marks the rows of a directory listing with c.
void mark(DiffView &view, const Changes &c);

} // namespace vcgit

#endif
