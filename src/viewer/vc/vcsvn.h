// SPDX-License-Identifier: GPL-2.0-or-later
// subversion's side of the version-control view: svn run with its own diff
// and no program from the user's configuration, the file view, and what
// svn status (or svn diff --summarize against a revision) reports below a
// directory, as changes by entry.
#ifndef TREVALO_VCSVN_H
#define TREVALO_VCSVN_H

#include <initializer_list>
#include <string>
#include <vector>

#include "viewer/vc/vcchanges.h"
#include "viewer/vc/vcrun.h"

namespace vcsvn {

// svn's subcommand sub with args: never interactive, its internal diff,
// no diff-cmd, diff3-cmd or diff extensions from a configuration.
vcrun::Command command(const char *sub, std::initializer_list<std::string> args);

// What the working copy holds at path: "file", "dir", or "" for nothing it
// knows of (or any failure: no alert).  A path that is gone may still be
// held.
std::string node_kind(const char *path);

// What svn diff shows for the working file path against rev (empty: its
// base), in *out; a symbolic link is shown as svn stores it ("link
// TARGET"), and a file that is gone with every line removed; a file that
// svn:mime-type marks binary and that changed is said to be binary in
// *side, as svn diff tells.  False with the alert's text in *why.
// With diff's options the revision's text (svn cat) is compared with the
// working file by diff with them, and *side keeps it for the rows' left
// sides.
bool file_diff(const char *path, const std::string &rev, std::string *out, vc::FileSide *side,
               const std::vector<std::string> &options, std::string *why);

// The entries of dir that svn reports changed, at any depth below it,
// appended to *c: added and unversioned ones, modified, replaced,
// conflicting and obstructed ones and directories holding a change, then
// deleted and missing ones.  Every entry of a directory that the working
// copy does not hold as one is added; a directory that is gone holds the
// entries of its base (or rev), each deleted.  False with the alert's text
// in *why.
bool changes(const char *dir, const std::string &rev, vc::Changes *c, std::string *why);

} // namespace vcsvn

#endif
