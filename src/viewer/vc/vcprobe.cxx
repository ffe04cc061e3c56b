// SPDX-License-Identifier: GPL-2.0-or-later
// Finding the working copy of a path, the cvs commands of the
// version-control view, and which system's commands run.
#include "viewer/vc/vcprobe.h"

#include "platform/dirlist.h"
#include "viewer/vc/vccvs.h"
#include "viewer/vc/vcgit.h"
#include "viewer/vc/vcrevtext.h"
#include "viewer/vc/vcsvn.h"

#include <stdlib.h>
#include <string.h>

namespace vc {

namespace {

using vcwhere::exists;

// The directory that holds path's entries: path itself for a directory,
// else what comes before its base name, with the '/' ("" for a bare name).
std::string probe_dir(const char *path, bool directory) {
  if (directory) return std::string(path) + "/";
  const char *slash = strrchr(path, '/');
  return std::string(path, slash ? slash + 1 - path : 0);
}

// From dir up to the root: the nearest directory holding ".svn" or ".git".
System walk_up(const std::string &dir) {
  char *real = realpath(dir.empty() ? "." : dir.c_str(), 0);
  if (!real) return NONE;
  std::string d = real;
  free(real);
  for (;;) {
    std::string base = d == "/" ? "" : d;
    if (exists(base + "/.svn")) return SVN;
    if (exists(base + "/.git")) return GIT;
    if (base.empty()) return NONE;
    size_t slash = d.rfind('/');
    d = slash == 0 ? "/" : d.substr(0, slash);
  }
}

} // namespace

Place find(const char *path, bool directory) {
  std::string dir = probe_dir(path, directory);
  Place p;
  p.beside = true;
  if (exists(dir + "CVS")) p.system = CVS;
  else if (exists(dir + ".svn")) p.system = SVN;
  if (p.system != NONE) return p;
  p.beside = false;
  p.system = walk_up(directory ? dir : vcwhere::above(path).dir);
  return p;
}

// cvs diff: a file's view with added and removed files as against nothing
// (every line added, or removed); a directory's of its own files alone, so
// that the files that cvs must not read can be kept from it.
void Job::choose_cvs() {
  command_.argv = {"cvs"};
  if (!directory_) command_.argv.push_back("-ql");
  command_.argv.push_back("diff");
  if (directory_) command_.argv.push_back("-l");
  if (!rev_.empty()) command_.argv.insert(command_.argv.end(), {"-r", rev_});
  command_.argv.push_back("-u");
  if (!directory_) command_.argv.push_back("-N");
  command_.accept = 1;  // cvs diff found differences
}

// A working copy that keeps links as links: git tracking it, subversion
// holding it.
bool Job::link_is_text() const {
  vcwhere::Above w = vcwhere::above(path_.c_str());
  if (place_.system == GIT) return vcgit::in_index(w.dir, w.rest);
  if (place_.system == SVN) return !vcsvn::node_kind(path_.c_str()).empty();
  return false;
}

bool Job::gone_directory() const {
  vcwhere::Above w = vcwhere::above(path_.c_str());
  if (place_.system == GIT) return vcgit::object_type(w.dir, w.rest, rev_) == "tree";
  if (place_.system == SVN) return vcsvn::node_kind(path_.c_str()) == "dir";
  return false;
}

bool Job::choose(const char *path, const char *rev) {
  path_ = path;
  rev_ = rev ? rev : "";
  kind_ = vcwhere::kind(path);
  directory_ = kind_ == vcwhere::DIRECTORY;
  place_ = find(path, directory_);
  bool to_dir = kind_ == vcwhere::LINK && platform::path_kind(path_) == platform::KIND_DIR;
  if (to_dir && !link_is_text()) {
    directory_ = true;  // a link that only leads to a directory
    place_ = find(path, true);
  } else if (kind_ == vcwhere::GONE) {
    directory_ = gone_directory();
  }
  if (place_.system != CVS) return chosen();  // git's and svn's commands are their own
  choose_cvs();
  command_.argv.insert(command_.argv.end(), {"--", path_});
  return true;
}

bool Job::unreadable() const {
  if (place_.system != CVS) return kind_ == vcwhere::SPECIAL;
  return !directory_ && platform::path_kind(path_) == platform::KIND_OTHER;
}

// cvs's file view with diff's options: the revision's text beside the
// working file, compared by diff.
bool Job::cvs_text_diff(const std::vector<std::string> &options, std::string *why) {
  const char *p = path_.c_str();
  if (!vcrevtext::cvs_text(p, rev_, &side_.left, why)) return false;
  side_.has_left = true;
  return vcrevtext::diff_text(side_.left, p, options, &out_, why);
}

// cvs's directory view: the files that cvs diff names changed, its added
// files marked, and the files that it records but that are no regular file
// to read marked changed and kept from it; cvs then compares the others by
// name.
bool Job::cvs_directory(std::string *why) {
  std::vector<std::string> names;
  bool kept = false;
  for (const vccvs::Entry &e : vccvs::entries(path_)) {
    if (e.version == "0") changes_.push_back({e.name, ADDED});
    if (platform::path_kind(path_ + "/" + e.name) == platform::KIND_OTHER) {
      changes_.push_back({e.name, MODIFIED});
      kept = true;
    } else {
      names.push_back(e.name);
    }
  }
  std::string out;
  vcrun::Command c = command_;
  if (kept) {
    if (names.empty()) return true;
    c.argv.pop_back();  // the directory: its files by name instead
    c.argv.insert(c.argv.end(), names.begin(), names.end());
    c.setup.dir = path_.c_str();
  }
  if (!vcrun::capture(c, &out, why)) return false;
  for (const std::string &name : vccvs::diff_names(out)) changes_.push_back({name, MODIFIED});
  return true;
}

bool Job::run(const std::vector<std::string> &options, std::string *why) {
  const char *p = path_.c_str();
  if (place_.system == CVS && directory_) return cvs_directory(why);
  if (place_.system == CVS && !options.empty()) return cvs_text_diff(options, why);
  if (place_.system == CVS) return vcrun::capture(command_, &out_, why);
  if (place_.system == SVN && directory_) return vcsvn::changes(p, rev_, &changes_, why);
  if (place_.system == SVN) return vcsvn::file_diff(p, rev_, &out_, &side_, options, why);
  if (directory_) return vcgit::changes(p, rev_, &changes_, why);
  return vcgit::file_diff(p, rev_, &out_, &side_, options, why);
}

} // namespace vc
