// SPDX-License-Identifier: GPL-2.0-or-later
// Test helpers for work on the file system: scratch directories, files,
// commands run without a shell, environment changes undone at scope end.
#ifndef TREVALO_TESTS_SCRATCH_H
#define TREVALO_TESTS_SCRATCH_H

#include <string>
#include <utility>
#include <vector>

namespace scratch {

std::string make_dir();  // a new empty directory under TMPDIR or /tmp
void remove_tree(const std::string &path);
void write(const std::string &path, const std::string &text);
void make_dir(const std::string &path);

// Runs argv (found on PATH) in cwd, or here when cwd is empty, with its
// output discarded; returns its exit status.
int run(const std::vector<std::string> &argv, const std::string &cwd = "");

// Runs argv (found on PATH) in cwd, or here when cwd is empty, in the C
// locale; its standard output whole, its exit status in *status.
std::string output(const std::vector<std::string> &argv, const std::string &cwd = "",
                   int *status = nullptr);

// Everything in the git repository repo committed, by an author of the
// test's own, with none of the user's settings (HOME is home); the
// repository is made first when there is none.  False when git failed.
bool git_commit(const std::string &repo, const std::string &home);

// The pieces of s between the separators (none after a last one).
std::vector<std::string> split(const std::string &s, char sep);

// True when this process has no child, running or unreaped.
bool no_children();

// Environment variables set (or unset, with a null value) until the end of
// the scope.
class Env {
  std::vector<std::pair<std::string, std::pair<bool, std::string> > > saved_;
public:
  void set(const char *name, const char *value);
  ~Env();
};

// The current directory changed until the end of the scope.
class Cwd {
  std::string old_;
public:
  explicit Cwd(const std::string &dir);
  ~Cwd();
};

} // namespace scratch

#endif
