// SPDX-License-Identifier: GPL-2.0-or-later
// The version-control view: finds the working copy that holds a file or a
// directory (cvs, subversion or git) and chooses and runs the commands that
// compare it with a revision.
#ifndef TREVALO_VCPROBE_H
#define TREVALO_VCPROBE_H

#include <string>
#include <vector>

#include "viewer/vc/vcchanges.h"
#include "viewer/vc/vcrun.h"
#include "viewer/vc/vcwhere.h"

namespace vc {

enum System { NONE, CVS, SVN, GIT };

// Where a working copy was found: beside the path (a CVS or .svn directory
// next to the file, or inside the directory), or by the walk up from there
// (from the nearest directory that exists, for a path that is gone) to the
// nearest directory holding ".svn" or ".git".  Where one directory holds
// both, ".svn" decides.
struct Place {
  System system = NONE;
  bool beside = false;
};

Place find(const char *path, bool directory);

// One view of a working file or directory against a revision.
class Job {
  Place place_;
  std::string path_, rev_;  // rev_ empty for none
  vcwhere::Kind kind_ = vcwhere::GONE;
  bool directory_ = false;
  vcrun::Command command_;  // cvs
  std::string out_;         // a file view's unified diff
  Changes changes_;         // the directory views' marks beyond the stream
  FileSide side_;           // git's and svn's file views

  bool link_is_text() const;
  bool gone_directory() const;
  void choose_cvs();
  bool cvs_text_diff(const std::vector<std::string> &options, std::string *why);
  bool cvs_directory(std::string *why);

public:
  Job() = default;
  Job(const Job &) = delete;  // command_ may point into path_
  Job &operator=(const Job &) = delete;

  // Finds path's working copy and chooses the commands; rev null or empty
  // for none.  False when no working copy holds path.  The view is of a
  // directory for one on disk, and for one that is gone where the revision
  // (git) or the working copy (subversion) holds one.  In git's and
  // subversion's working copies a symbolic link that they keep is a file,
  // its text, whatever it leads to.
  bool choose(const char *path, const char *rev);
  bool chosen() const { return place_.system != NONE; }
  bool directory() const { return directory_; }
  // The working side is gone: a directory view then has no listing.
  bool gone() const { return kind_ == vcwhere::GONE; }
  // The working side is not to be read: a FIFO, a socket, a device (for
  // cvs, which follows links, also what a link leads to).
  bool unreadable() const;

  // Runs the commands to their end: a file view's unified diff in out(),
  // a directory view's changes in changes().  False with the alert's text
  // in *why.  A file view with diff's options compares the file as of the
  // revision with the working file by diff with them, and keeps that text
  // in side() for the rows' left sides.
  bool run(const std::vector<std::string> &options, std::string *why);

  const std::string &out() const { return out_; }
  // What changed in the directory: the entries marked, added or deleted.
  const Changes &changes() const { return changes_; }

  // The working side when it is not the file to read, and the title's note.
  const FileSide &side() const { return side_; }
};

} // namespace vc

#endif
