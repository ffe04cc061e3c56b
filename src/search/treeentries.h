// SPDX-License-Identifier: GPL-2.0-or-later
// The files of one tree that a search keeps: each directory's path,
// relative prefix and shown prefix stored once, each file's name and shown
// name once, however many pairs refer to them.
#ifndef TREVALO_TREEENTRIES_H
#define TREVALO_TREEENTRIES_H

#include <memory>
#include <string>
#include <vector>

class TreeEntries {
public:
  // A directory of the tree: path as the walk reached it, rel its relative
  // prefix; returns its number.
  int add_dir(const std::string &path, const std::string &rel);
  // The file name of directory dir; returns its number.
  int add(int dir, const std::string &name);

  // File f's strings, which stay where they are as more are added.  The
  // shown forms escape what printable() escapes, and are the plain ones
  // where there is nothing to escape.
  const char *name(int f) const { return files_[f].name; }
  const char *shown_name(int f) const { return files_[f].shownName; }
  const char *dir(int f) const { return dirs_[files_[f].dir].path; }
  const char *rel(int f) const { return dirs_[files_[f].dir].rel; }
  const char *shown_rel(int f) const { return dirs_[files_[f].dir].shownRel; }
  // dir(f) + "/" + name(f)
  std::string path(int f) const;

private:
  struct Dir {
    const char *path, *rel, *shownRel;
  };
  struct File {
    const char *name, *shownName;
    int dir;
  };
  std::vector<Dir> dirs_;
  std::vector<File> files_;
  std::vector<std::unique_ptr<char[]> > blocks_;  // the strings, never moved
  char *free_ = 0;                                // the unused end of the last block
  size_t room_ = 0;                               // its size

  const char *keep(const std::string &s);
  const char *keep_shown(const char *plain);
};

#endif
