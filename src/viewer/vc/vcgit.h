// SPDX-License-Identifier: GPL-2.0-or-later
// git's side of the version-control view: git run so that no setting of the
// repository can start a program, the file as of a revision beside the
// working file, and which entries of a directory changed since a revision.
#ifndef TREVALO_VCGIT_H
#define TREVALO_VCGIT_H

#include <initializer_list>
#include <string>
#include <vector>

#include "viewer/vc/vcchanges.h"
#include "viewer/vc/vcrun.h"

namespace vcgit {

// One setting of git's configuration for a run, over the repository's own.
struct Setting {
  std::string key, value;
};
typedef std::vector<Setting> Settings;

// git with args in directory dir: no pager, no colour, no fsmonitor, no
// fetch from a remote, no write to the index, literal paths, our locale,
// and the settings given.
// Settings go in git's environment, where a key is taken whole whatever
// it holds ("filter.x=y.clean" is one key, as "-c" could not say).
vcrun::Command command(const std::string &dir, std::initializer_list<std::string> args,
                       const Settings &settings = {});

// What rev holds at path, a path below the directory dir: "tree", "blob",
// "commit", or "" for nothing there (and for any failure: no alert).
std::string object_type(const std::string &dir, const std::string &path, const std::string &rev);

// True when the index of dir's repository holds path, below dir.  No alert.
bool in_index(const std::string &dir, const std::string &path);

// The NUL-separated records of a -z output.
std::vector<std::string> records(const std::string &out);

// The revision to compare with in dir: rev, or HEAD for an empty one, or ""
// when HEAD has no commit yet.  False with the alert's text in *why.
bool resolve(const std::string &dir, const std::string &rev, std::string *out, std::string *why);

// The unified diff of the working file path against the file as of rev
// (every line added when rev lacks it, every line removed when the working
// file is gone, also with the directories above it), in *out, and what is
// shown beside it in *side.  A symbolic link is its text.  An empty
// rev is HEAD, or nothing at all before the first commit.  False with the
// alert's text in *why.
// With diff's options diff takes them, and *side keeps the file's text as
// of rev for the rows' left sides.
bool file_diff(const char *path, const std::string &rev, std::string *out, vc::FileSide *side,
               const std::vector<std::string> &options, std::string *why);

// The entries of the working directory dir that changed since rev (empty:
// as above), appended to *c: the added ones, the modified ones, the deleted
// ones, each in name order.  The index's stat data decides which files
// need to be read, and git compares them as git status does; no filter of
// the repository runs, and nothing but a regular file is read.  Inside a
// directory that git does not track every entry is added but the ignored;
// a directory that is gone holds rev's entries there, each deleted.  False
// with the alert's text in *why.
bool changes(const char *dir, const std::string &rev, vc::Changes *c, std::string *why);

} // namespace vcgit

#endif
