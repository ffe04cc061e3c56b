// SPDX-License-Identifier: GPL-2.0-or-later
// Temporary directory trees, a fake `diff` that logs its arguments, and the
// file table as text: the fixtures of the search tests.
#ifndef TREVALO_TESTS_TREES_H
#define TREVALO_TESTS_TREES_H

#include <gtest/gtest.h>

#include "search/search.h"
#include "support/scratch.h"

#include <set>
#include <string>
#include <vector>

namespace trees {

// A fresh directory under $TMPDIR, removed with all it holds at the end.
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &rel) const { return path_ + "/" + rel; }

  // Builds entries below the directory, each given as one of
  //   "dir/"          a directory (parents made as needed)
  //   "path=content"  a regular file with that content
  //   "path->target"  a symbolic link
  //   "path|"         a FIFO
  //   "path@"         a Unix socket
  void build(const std::vector<std::string> &items) const;

private:
  std::string path_;
};

// Creates the directories leading to path (the last component excluded).
void make_parents(const std::string &path);

// Replaces PATH while it lives; the old value comes back at the end.
class PathGuard {
public:
  explicit PathGuard(const std::string &path);

private:
  scratch::Env env_;
};

// A `diff` placed first on PATH that records each call and then runs the
// real diff with the same arguments.
class FakeDiff {
public:
  // alone: PATH holds nothing else, so once the fake is gone no diff is found.
  explicit FakeDiff(bool alone = false);
  ~FakeDiff();

  // The arguments of every call (without the program name) in the order
  // the calls started; meaningful when calls ran one at a time.
  std::vector<std::vector<std::string> > calls() const;
  // The same calls as a set, for calls that ran side by side.
  std::multiset<std::vector<std::string> > call_set() const;
  // After its nth call the fake is no longer a program: later starts fail.
  // It stays readable, so a call started just before still runs whole.
  void remove_after(int n);
  // Each call takes at least this long.
  void slow(double seconds);
  // A call given this option fails as a diff without it does: a message
  // on standard error, status 2.
  void reject(const std::string &option);
  // Calls running right now, and the most that ever ran at once.
  int running() const;
  int most_at_once() const;
  const std::string &dir() const { return bin_.path(); }

private:
  TempDir bin_, log_;
  PathGuard *path_;
  int remove_after_ = 0;
  double slow_ = 0;
  std::string reject_;
  void write_script();
};

// A diff first on PATH that never answers (it execs sleep), each call's
// pid written first.
class HangingDiff {
public:
  HangingDiff();
  ~HangingDiff();
  std::vector<pid_t> pids() const;  // of every call, in order

private:
  TempDir bin_;
  PathGuard *path_;
};

// pid has ended (whoever reaps it) within a second.
bool ends_soon(pid_t pid);

// The arguments of one call with the two roots written as A and B, as
// "second first" (the "-q" and "--" in front are checked separately).
std::string call_text(const std::vector<std::string> &args, const std::string &a,
                      const std::string &b);

// One search as the driver runs it, without a window.
struct SearchSetup {
  std::string first, second;
  bool sub1 = true, sub2 = true, proj = false, nc = false, onlydiff = false;
  std::string filter;
  int jobs = 0;                      // as SearchRequest::jobs
  std::vector<std::string> options;  // diff's
  bool by_content = false;           // as SearchRequest::by_content
};
SearchRequest request_of(const SearchSetup &s);

// Runs the search s describes with the recording sink; it stays the
// current search until the next run.  Returns how it ended.
::Search::End run(const SearchSetup &s);

// The search that runs or ran last (null before the first), for tests
// that read it, also from inside its events.
const ::Search *current();

// The current search's file table: one line per record, relative prefix
// and name, then per copy " =" (identical), " !" (not) or " ?" (not
// compared) and its relative prefix and name.
std::string dump_table();

// Checks that every record's directories are its root joined with its
// relative prefix; returns the first offending line, or "".
std::string check_dirs(const std::string &a, const std::string &b);

// Two fresh trees and a search over them, with the recording sink in place;
// the table is emptied and the defaults come back at the end.  The walk's
// clock stands still, so that events run at directory starts only, unless
// a test sets progressClock itself.
class SearchTest : public ::testing::Test {
protected:
  TempDir a, b;
  SearchSetup search;
  void SetUp() override;
  void TearDown() override;

private:
  long long (*clock_)() = 0;
};

// A relative prefix of directories whose names are 200 times one byte, and
// the form the list shows it in (each byte as shown), at least shown_size
// bytes long once shown.
struct LongPath {
  std::string rel, shown;
};
LongPath long_path(char byte, const std::string &shown_byte, size_t shown_size);

// v in ascending order, for lines whose order is the system's.
std::vector<std::string> sorted(std::vector<std::string> v);

// Reads a whole file.
std::string slurp(const std::string &path);

// True when p and q (links followed) are regular files that can be read:
// a pair decided by its bytes, without a diff.
bool bytes_decide(const std::string &p, const std::string &q);

} // namespace trees

#endif
