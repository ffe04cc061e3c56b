// SPDX-License-Identifier: GPL-2.0-or-later
// Version-control views checked against the tools themselves: for each
// case a real git repository or subversion working copy, its directory view
// compared entry by entry with what git status (git diff --name-status and
// the untracked files, for another revision), svn status or svn diff
// --summarize print, and file views beside git diff and svn diff.  No
// toolkit, no display.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/diffrows.h"
#include "support/loadtest.h"
#include "support/scratch.h"

using Rows = std::vector<std::string>;
using Marks = std::map<std::string, char>;  // entry name: 'A', 'M' or 'D'

namespace {

using scratch::output;
using scratch::split;

bool exists(const std::string &p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// The rows a directory view of dir shows for marks: every entry that ls
// lists, marked as its kind says, and the deleted ones inserted in name
// order on the left.
Rows rows_for(const std::string &dir, const Marks &marks) {
  Rows rows;
  std::vector<std::string> names;
  for (const std::string &n : split(output({"ls", "-a1", "--", dir}, ""), '\n')) {
    auto m = marks.find(n);
    char kind = m == marks.end() ? 0 : m->second;
    rows.push_back(kind == 'A' ? "~|" + n + "|*" : kind == 'M' ? n + "|" + n + "|*" : n + "|" + n);
    names.push_back(n);
  }
  for (const auto &m : marks) {
    if (m.second != 'D') continue;
    size_t at = 0;
    while (at < names.size() && strcmp(names[at].c_str(), m.first.c_str()) <= 0) at++;
    rows.insert(rows.begin() + at, m.first + "|~|*");
    names.insert(names.begin() + at, m.first);
  }
  return rows;
}

// The entry below dir that a reported path falls in, and its kind: the
// entry's own report decides, a report deeper down makes it modified.
void mark(const std::string &dir, const std::string &path, char own, bool in_rev, Marks *m) {
  std::string top = path.substr(0, path.find('/'));
  if (top.empty() || top == ".") return;
  bool deeper = top.size() < path.size() && path.substr(top.size()) != "/";
  char kind = deeper ? (in_rev ? 'M' : 'A') : own;
  if (kind == 'D' && exists(dir + "/" + top)) kind = 'M';
  if (!m->count(top) || !deeper) (*m)[top] = kind;
}

class Tools : public LoadTest {
public:
  using LoadTest::dir;  // the cases' helpers reach the working copy and the loads
  using LoadTest::loads;
  scratch::Env env;

  void SetUp() override {
    LoadTest::SetUp();
    env.set("HOME", dir.c_str());
    env.set("GIT_CONFIG_NOSYSTEM", "1");
    for (const char *v : {"GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME",
                          "GIT_COMMITTER_EMAIL"})
      env.set(v, "t");
  }
  void TearDown() override {
    EXPECT_TRUE(loads.alerts.empty()) << loads.alerts[0];
    LoadTest::TearDown();
  }
  void run(const std::vector<std::string> &argv, const std::string &cwd) {
    ASSERT_EQ(scratch::run(argv, cwd), 0) << argv[0] << " " << argv[1] << " " << argv[2];
  }
  Rows load(const std::string &path, const std::string &rev) {
    EXPECT_EQ(loads.load(path.c_str(), rev.c_str()), 1) << path << " " << rev;
    return diffrows::rows(loads.rows);
  }
};

// --- git ----------------------------------------------------------------------

// What git itself reports below sub, a directory of the repository at
// repo ("" for its root, and it may be gone): git status for HEAD, git diff
// --name-status with the untracked files for another revision; untracked
// files each on its own, so that the entries of an untracked directory are
// marked too.
Marks git_marks(const std::string &repo, const std::string &sub, const std::string &rev) {
  std::string base = rev.empty() ? "HEAD" : rev, where = sub.empty() ? "." : sub;
  std::vector<std::pair<std::string, char> > reports;
  if (base == "HEAD") {
    for (const std::string &rec : split(output({"git", "status", "--porcelain", "-z", "-uall",
                                                 "--no-renames", "--", where}, repo), '\0')) {
      if (rec.size() < 4) continue;
      char x = rec[0], y = rec[1];
      char kind = x == '?' || x == 'A' ? 'A' : (x == 'D' || y == 'D') ? 'D' : 'M';
      reports.push_back({rec.substr(3), kind});
    }
  } else {
    std::vector<std::string> recs = split(output({"git", "diff", "--no-ext-diff", "--no-renames",
                                                   "--name-status", "-z", base, "--", where}, repo),
                                          '\0');
    for (size_t i = 0; i + 1 < recs.size(); i += 2)
      reports.push_back({recs[i + 1], recs[i][0] == 'A' ? 'A' : recs[i][0] == 'D' ? 'D' : 'M'});
    for (const std::string &p : split(output({"git", "ls-files", "-z", "--others",
                                               "--exclude-standard", "--", where}, repo), '\0'))
      reports.push_back({p, 'A'});
  }
  Marks m;
  std::string dir = sub.empty() ? repo : repo + "/" + sub;
  for (const auto &r : reports) {
    std::string rel = r.first;
    if (!sub.empty()) {
      if (rel.compare(0, sub.size() + 1, sub + "/") != 0) continue;
      rel = rel.substr(sub.size() + 1);
    }
    std::string top = rel.substr(0, rel.find('/'));
    int st = 1;
    std::string at = sub.empty() ? top : sub + "/" + top;
    output({"git", "cat-file", "-e", base + ":" + at}, repo, &st);
    mark(dir, rel, r.second, st == 0, &m);
  }
  return m;
}

std::string text(const Marks &m) {
  std::string s;
  for (const auto &e : m) s += e.first + ":" + e.second + " ";
  return s;
}

// A repository at dir/r.  Commit one: keep, mod, gone, d/x, d/y, an
// ignore file for *.o; commit two changes mod.  Each case goes on from
// there.
class GitCases : public Tools {
public:
  std::string repo;
  void git(std::vector<std::string> args) {
    args.insert(args.begin(), {"git", "-C", repo});
    run(args, dir);
  }
  void put(const std::string &name, const std::string &text) {
    scratch::write(repo + "/" + name, text);
  }
  // The file's stat data moved far from what the index holds, its bytes kept.
  void touch(const std::string &name) {
    run({"touch", "-d", "@1000000000", repo + "/" + name}, dir);
  }
  void make() {
    repo = dir + "/r";
    run({"git", "init", "-q", repo}, dir);
    scratch::make_dir(repo + "/d");
    for (const char *f : {"keep", "mod", "gone", "d/x", "d/y"}) put(f, std::string(f) + "\n");
    put(".gitignore", "*.o\n");
    git({"add", "-A"});
    git({"commit", "-q", "-m", "one"});
    put("mod", "mod 2\n");
    git({"commit", "-q", "-a", "-m", "two"});
  }
  // A repository elsewhere with two commits, for submodules.
  std::string make_module(const std::string &name) {
    std::string m = dir + "/" + name;
    run({"git", "init", "-q", m}, dir);
    scratch::write(m + "/f", "1\n");
    run({"git", "-C", m, "add", "f"}, dir);
    run({"git", "-C", m, "commit", "-q", "-m", "1"}, dir);
    scratch::write(m + "/f", "2\n");
    run({"git", "-C", m, "commit", "-q", "-a", "-m", "2"}, dir);
    return m;
  }
  void add_module(const std::string &from, const std::string &at) {
    git({"-c", "protocol.file.allow=always", "submodule", "--quiet", "add", from, at});
    run({"git", "-C", repo + "/" + at, "checkout", "-q", "HEAD~1"}, dir);
    git({"add", at});
  }
};

struct GitCase {
  const char *what;
  std::function<void(GitCases &)> make;
  std::string sub, rev;  // the directory viewed below the repository, the revision
  std::string marks;     // what git reports there, as text()
};

void each(const std::vector<std::string> &names,
          const std::function<void(const std::string &)> &f) {
  for (const std::string &n : names) f(n);
}

const std::vector<GitCase> kGitCases = {
  {"changed, added, untracked, deleted, ignored, deep", [](GitCases &t) {
     t.put("mod", "mod 3\n");
     t.put("d/x", "x 2\n");
     scratch::remove_tree(t.repo + "/gone");
     t.put("a", "a\n");
     t.git({"add", "a"});
     t.put("u", "u\n");
     t.put("obj.o", "o\n");
   }, "", "", "a:A d:M gone:D mod:M u:A "},
  {"staged, then put back as it was", [](GitCases &t) {
     t.put("keep", "other\n");
     t.git({"add", "keep"});
     t.put("keep", "keep\n");
   }, "", "", "keep:M "},
  {"touched but the same bytes", [](GitCases &t) {
     t.put("keep", "keep\n");
     t.put("d/x", "d/x\n");
   }, "", "", ""},
  {"symbolic links: one moved, one dangling, one as it was", [](GitCases &t) {
     each({"same", "moved", "dangling"}, [&](const std::string &n) {
       ASSERT_EQ(symlink(n == "dangling" ? "nowhere" : "keep", (t.repo + "/" + n).c_str()), 0);
     });
     t.git({"add", "-A"});
     t.git({"commit", "-q", "-m", "links"});
     unlink((t.repo + "/moved").c_str());
     ASSERT_EQ(symlink("mod", (t.repo + "/moved").c_str()), 0);
     t.put("keep", "longer text\n");  // what a link points at is no part of it
   }, "", "", "keep:M moved:M "},
  {"a mode alone", [](GitCases &t) {
     ASSERT_EQ(chmod((t.repo + "/keep").c_str(), 0755), 0);
     ASSERT_EQ(chmod((t.repo + "/d/y").c_str(), 0755), 0);
   }, "", "", "d:M keep:M "},
  {"submodules: moved, with changes, not initialised, as recorded", [](GitCases &t) {
     std::string m = t.make_module("m");
     for (const char *at : {"moved", "dirty", "uninit", "same"}) t.add_module(m, at);
     t.git({"commit", "-q", "-m", "modules"});
     t.git({"-C", t.repo + "/moved", "checkout", "-q", "master"});
     scratch::write(t.repo + "/dirty/new", "n\n");
     t.git({"submodule", "--quiet", "deinit", "-f", "uninit"});
   }, "", "", "dirty:M moved:M "},
  {"a sparse checkout: what lies outside is neither listed nor deleted", [](GitCases &t) {
     scratch::make_dir(t.repo + "/far");
     t.put("far/f", "f\n");
     t.git({"add", "-A"});
     t.git({"commit", "-q", "-m", "far"});
     t.git({"sparse-checkout", "set", "d"});
     t.put("d/x", "x 2\n");
   }, "", "", "d:M "},
  {"detached HEAD", [](GitCases &t) {
     t.git({"checkout", "-q", "--detach", "HEAD~1"});
     t.put("keep", "k\n");
   }, "", "", "keep:M "},
  {"another revision: changed since, added since, deleted since", [](GitCases &t) {
     t.put("late", "l\n");
     t.git({"add", "late"});
     t.git({"rm", "-q", "keep"});
     t.git({"commit", "-q", "-m", "three"});
     t.put("u", "u\n");
   }, "", "HEAD~2", "keep:D late:A mod:M u:A "},
  {"a tracked file replaced by a FIFO: marked, never read", [](GitCases &t) {
     unlink((t.repo + "/keep").c_str());
     ASSERT_EQ(mkfifo((t.repo + "/keep").c_str(), 0644), 0);
   }, "", "", "keep:M "},
  {"CRLF that the blob holds, text=auto, the stat data moved", [](GitCases &t) {
     t.put("crlf", "a\r\nb\r\n");
     t.git({"add", "crlf"});
     t.git({"commit", "-q", "-m", "crlf"});
     t.put(".gitattributes", "* text=auto\n");
     t.git({"add", ".gitattributes"});
     t.git({"commit", "-q", "-m", "attributes"});
     t.touch("crlf");
   }, "", "", ""},
  {"CRLF that the blob holds, core.autocrlf, the stat data moved", [](GitCases &t) {
     t.put("crlf", "a\r\nb\r\n");
     t.git({"add", "crlf"});
     t.git({"commit", "-q", "-m", "crlf"});
     t.git({"config", "core.autocrlf", "true"});
     t.touch("crlf");
     t.touch("keep");
   }, "", "", ""},
  {"inside an untracked directory: every entry added but the ignored", [](GitCases &t) {
     scratch::make_dir(t.repo + "/u");
     scratch::make_dir(t.repo + "/u/v");
     t.put("u/v/f", "f\n");
     t.put("u/w", "w\n");
     t.put("u/obj.o", "o\n");
   }, "u", "", "v:A w:A "},
  {"inside an untracked directory, against another revision", [](GitCases &t) {
     scratch::make_dir(t.repo + "/u");
     t.put("u/w", "w\n");
   }, "u", "HEAD~1", "w:A "},
  {"inside a directory in the place of a tracked file", [](GitCases &t) {
     unlink((t.repo + "/keep").c_str());
     scratch::make_dir(t.repo + "/keep");
     t.put("keep/z", "z\n");
   }, "keep", "", "z:A "},
  {"inside a deleted directory", [](GitCases &t) { t.git({"rm", "-r", "-q", "d"}); },
   "d", "", "x:D y:D "},
  {"inside a directory deleted since another revision", [](GitCases &t) {
     t.git({"rm", "-r", "-q", "d"});
     t.git({"commit", "-q", "-m", "no d"});
   }, "d", "HEAD~2", "x:D y:D "},
  {"below the root, names like options and beyond ASCII", [](GitCases &t) {
     scratch::make_dir(t.repo + "/d/-x");
     t.put("d/-x/f", "f\n");
     t.put("d/-y", "y\n");
     t.put("d/per\xc3\xb9", "p\n");
     t.git({"add", "-A"});
     t.git({"commit", "-q", "-m", "names"});
     t.put("d/-x/f", "f 2\n");
     t.put("d/-y", "y 2\n");
     t.put("d/per\xc3\xb9", "p 2\n");
     t.put("d/-new", "n\n");
   }, "d", "", "-new:A -x:M -y:M per\xc3\xb9:M "},
};

TEST_F(GitCases, DirectoryViewsAgreeWithGit) {
  for (const GitCase &c : kGitCases) {
    SCOPED_TRACE(c.what);
    make();
    c.make(*this);
    std::string at = c.sub.empty() ? repo : repo + "/" + c.sub;
    Rows got = load(at, ":" + c.rev);  // before git status writes the index
    Marks m = git_marks(repo, c.sub, c.rev);
    EXPECT_EQ(text(m), c.marks);
    EXPECT_EQ(got, rows_for(at, m));
    scratch::remove_tree(repo);
    scratch::remove_tree(dir + "/m");
  }
}

// Before the first commit, a corrupt index, a bare repository.
TEST_F(GitCases, UnbornCorruptAndBare) {
  repo = dir + "/r";
  run({"git", "init", "-q", repo}, dir);
  put("staged", "s\n");
  git({"add", "staged"});
  put("u", "u\n");
  Rows got = load(repo, ":");
  EXPECT_EQ(got, rows_for(repo, {{"staged", 'A'}, {"u", 'A'}}));
  // An unborn branch in a repository that has commits: nothing on it yet.
  git({"commit", "-q", "-m", "one"});
  git({"checkout", "-q", "--orphan", "fresh"});
  EXPECT_EQ(load(repo, ":"), rows_for(repo, {{"staged", 'A'}, {"u", 'A'}}));

  scratch::write(repo + "/.git/index", "DIRC garbage");
  EXPECT_EQ(loads.load(repo.c_str(), ":"), 0);
  ASSERT_EQ(loads.alerts.size(), 1u);
  EXPECT_NE(loads.alerts[0].find("git "), std::string::npos);
  EXPECT_NE(loads.alerts[0].find("index file smaller than expected"), std::string::npos)
      << loads.alerts[0];
  loads.alerts.clear();

  run({"git", "init", "-q", "--bare", dir + "/bare.git"}, dir);
  EXPECT_EQ(loads.load((dir + "/bare.git").c_str(), ":"), 0);
  EXPECT_EQ(loads.alerts, (std::vector<std::string>{"Not a working copy: " + dir + "/bare.git"}));
  loads.alerts.clear();
}

// A path whose directories hold a newline and bytes beyond ASCII.
TEST_F(GitCases, PathWithNewlineAndNonAscii) {
  std::string odd = dir + "/a\nb per\xc3\xb9";
  scratch::make_dir(odd);
  dir = odd;  // the repository goes there
  make();
  dir = odd.substr(0, odd.rfind('/'));
  put("mod", "m\n");
  EXPECT_EQ(load(repo, ":"), rows_for(repo, {{"mod", 'M'}}));
  EXPECT_EQ(load(repo + "/mod", ":HEAD~1"), (Rows{"mod$|m$|*"}));
}

// File views: the rows, and changed exactly when git diff shows something;
// or the alert of a view that shows nothing.
struct FileCase {
  std::string path, rev;
  Rows rows;
  std::string note, alert;
};

// Loads each case's file below top and checks its rows, its note and its
// alert; shown(case), when given, is what the system's own diff shows, ""
// for nothing.
void expect_file_views(Tools &t, const std::string &top, const std::vector<FileCase> &cases,
                       const std::function<std::string(const FileCase &)> &shown) {
  for (const FileCase &c : cases) {
    SCOPED_TRACE(c.path + " :" + c.rev);
    std::string path = top + "/" + c.path;
    if (!c.alert.empty()) {
      EXPECT_EQ(t.loads.load(path.c_str(), (":" + c.rev).c_str()), 0);
      EXPECT_EQ(t.loads.alerts, std::vector<std::string>{c.alert});
      EXPECT_EQ(t.loads.num_lines(), 0);
      t.loads.alerts.clear();
      continue;
    }
    Rows rows = t.load(path, ":" + c.rev);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(t.loads.title_note(), c.note);
    bool marked = false;
    for (const std::string &r : rows)
      marked = marked || (r.size() > 2 && r.substr(r.size() - 2) == "|*");
    if (!shown) continue;
    std::string diff = shown(c);
    EXPECT_EQ(marked || !c.note.empty(), !diff.empty()) << diff;
  }
}

TEST_F(GitCases, FileViewsShowWhatGitDiffShows) {
  make();
  ASSERT_EQ(symlink("keep", (repo + "/same").c_str()), 0);
  ASSERT_EQ(symlink("keep", (repo + "/moved").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (repo + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("d", (repo + "/dlink").c_str()), 0);
  put("-x", "x\n");
  put("fifo", "f\n");
  git({"add", "-A"});
  git({"commit", "-q", "-m", "three"});
  unlink((repo + "/moved").c_str());
  ASSERT_EQ(symlink("mod", (repo + "/moved").c_str()), 0);
  unlink((repo + "/dlink").c_str());
  ASSERT_EQ(symlink(".", (repo + "/dlink").c_str()), 0);
  ASSERT_EQ(chmod((repo + "/keep").c_str(), 0755), 0);
  scratch::remove_tree(repo + "/gone");
  put("-x", "x 2\n");
  unlink((repo + "/fifo").c_str());
  ASSERT_EQ(mkfifo((repo + "/fifo").c_str(), 0644), 0);
  git({"rm", "-r", "-q", "d"});
  const std::string fifo = "Unable to open \"" + repo + "/fifo\":\n\nNot a regular file";
  expect_file_views(*this, repo, {
    {"same", "", {"keep|keep"}, "", ""},
    {"moved", "", {"keep|mod|*"}, "", ""},
    {"dangling", "", {"nowhere|nowhere"}, "", ""},
    {"dlink", "", {"d|.|*"}, "", ""},  // a link to a directory: its text too
    {"keep", "", {"keep$|keep$"}, " (mode 100644 -> 100755)", ""},
    {"gone", "", {"gone$|~|*"}, "", ""},
    {"gone", "HEAD~1", {"gone$|~|*"}, "", ""},
    {"d/x", "", {"d/x$|~|*"}, "", ""},  // in a deleted directory
    {"d/x", "HEAD~1", {"d/x$|~|*"}, "", ""},
    {"mod", "HEAD~2", {"mod$|mod 2$|*"}, "", ""},
    {"-x", "", {"x$|x 2$|*"}, "", ""},
    {"fifo", "", {}, "", fifo},
    {"fifo", "HEAD~1", {}, "", fifo},
  }, [&](const FileCase &c) {
    return output({"git", "diff", "--no-ext-diff", c.rev.empty() ? "HEAD" : c.rev, "--", c.path},
                   repo);
  });
  // Where git takes no note of the executable bit, neither does the loads.
  git({"config", "core.fileMode", "false"});
  EXPECT_EQ(load(repo + "/keep", ":"), (Rows{"keep$|keep$"}));
  EXPECT_EQ(loads.title_note(), "");
  EXPECT_EQ(output({"git", "diff", "HEAD", "--", "keep"}, repo), "");
  git({"config", "core.fileMode", "true"});
  // A name like an option, given without a directory.
  scratch::Cwd here(repo);
  EXPECT_EQ(load("-x", ":"), (Rows{"x$|x 2$|*"}));
}

// A revision typed like an option is taken as a revision: git writes no
// file of the user's choosing and the view fails with its error.
TEST_F(GitCases, ARevisionLikeAnOptionIsNoOption) {
  make();
  std::string out = dir + "/written";
  for (const std::string &path : {repo, repo + "/keep"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(loads.load(path.c_str(), (":--output=" + out).c_str()), 0);
    EXPECT_EQ(access(out.c_str(), F_OK), -1);
    ASSERT_FALSE(loads.alerts.empty());
    loads.alerts.clear();
  }
}

// --- subversion -------------------------------------------------------------

// What svn itself reports below sub, a directory of the working copy wc
// ("" for wc itself, and it may be gone): status without a revision, diff
// --summarize with one.  A directory that svn reports unversioned, or
// obstructed (in the place of a file), has every entry its own.
Marks svn_marks(const std::string &wc, const std::string &sub, const std::string &rev) {
  std::string where = sub.empty() ? "." : sub, dir = sub.empty() ? wc : wc + "/" + sub;
  Marks m;
  std::string self = output({"svn", "status", "--depth", "empty", "--", where}, wc);
  if (self[0] == '?' || self[0] == '~') {
    for (const std::string &n : split(output({"ls", "-A1", "--", dir}, ""), '\n')) m[n] = 'A';
    return m;
  }
  std::vector<std::string> argv = {"svn", "status", "--", where};
  if (!rev.empty()) argv = {"svn", "diff", "--summarize", "-r", rev, "--", where};
  for (const std::string &line : split(output(argv, wc), '\n')) {
    if (line.size() < 9 || line[7] != ' ' || line.compare(0, 3, "---") == 0) continue;
    char c = line[0];
    std::string path = line.substr(8);
    char kind = c == 'A' || c == '?' ? 'A' : c == 'D' || c == '!' ? 'D' : 'M';
    if (path == where) continue;
    if (!sub.empty()) {
      if (path.compare(0, sub.size() + 1, sub + "/") != 0) continue;
      path = path.substr(sub.size() + 1);
    }
    // A revision's summary names the directories whose content changed.
    mark(dir, path, kind, true, &m);
  }
  return m;
}

// A repository and its working copy at dir/wc.  Revision one: f, keep,
// gone, miss, obs, d/e/x, -x, a@b, c@d, jp (which svn takes for binary), a
// link lnk to keep and a link dlnk to d; revision two changes keep.
class SvnCases : public Tools {
public:
  std::string wc;
  void make() {
    std::string url = "file://" + dir + "/repo/trunk", imp = dir + "/imp";
    wc = dir + "/wc";
    run({"svnadmin", "create", dir + "/repo"}, dir);
    scratch::make_dir(imp);
    scratch::make_dir(imp + "/d");
    scratch::make_dir(imp + "/d/e");
    for (const char *f : {"f", "keep", "gone", "miss", "obs", "d/e/x", "-x", "a@b", "c@d"})
      scratch::write(imp + "/" + f, std::string(f) + "\n");
    scratch::write(imp + "/jp", "\xe6\x97\xa5\xe6\x9c\xac\n");
    ASSERT_EQ(symlink("keep", (imp + "/lnk").c_str()), 0);
    ASSERT_EQ(symlink("d", (imp + "/dlnk").c_str()), 0);
    run({"svn", "import", "-q", "-m", "one", imp, url}, dir);
    run({"svn", "checkout", "-q", url, wc}, dir);
    scratch::write(wc + "/keep", "keep 2\n");
    run({"svn", "commit", "-q", "-m", "two", wc}, dir);
    scratch::remove_tree(imp);
  }
};

struct SvnCase {
  const char *what;
  std::function<void(SvnCases &)> make;
  std::string sub, rev, marks;  // the directory viewed below wc, the revision
};

const std::vector<SvnCase> kSvnCases = {
  {"M, A, ?, D, !, ~ and a change two levels down", [](SvnCases &t) {
     scratch::write(t.wc + "/f", "f 2\n");
     t.run({"svn", "rm", "-q", t.wc + "/gone"}, t.dir);
     scratch::remove_tree(t.wc + "/miss");
     scratch::remove_tree(t.wc + "/obs");
     scratch::make_dir(t.wc + "/obs");
     scratch::write(t.wc + "/d/e/x", "x 2\n");
     scratch::write(t.wc + "/addd", "a\n");
     t.run({"svn", "add", "-q", t.wc + "/addd"}, t.dir);
     scratch::write(t.wc + "/unk", "u\n");
   }, "", "", "addd:A d:M f:M gone:D miss:D obs:M unk:A "},
  {"a link moved", [](SvnCases &t) {
     unlink((t.wc + "/lnk").c_str());
     ASSERT_EQ(symlink("f", (t.wc + "/lnk").c_str()), 0);
   }, "", "", "lnk:M "},
  {"against revision one", [](SvnCases &t) {
     scratch::write(t.wc + "/d/e/x", "x 2\n");
     t.run({"svn", "rm", "-q", t.wc + "/gone"}, t.dir);
     scratch::write(t.wc + "/unk", "u\n");
   }, "", "1", "d:M gone:D keep:M "},
  {"a working copy locked by another svn", [](SvnCases &t) {
     scratch::write(t.wc + "/f", "f 2\n");
     t.run({"sqlite3", t.wc + "/.svn/wc.db",
            "insert into wc_lock (wc_id, local_dir_relpath, locked_levels) values (1, 'd', -1)"},
           t.dir);
   }, "", "", "d:M f:M "},
  {"inside an unversioned directory: every entry added", [](SvnCases &t) {
     scratch::make_dir(t.wc + "/u");
     scratch::make_dir(t.wc + "/u/v");
     scratch::write(t.wc + "/u/v/f", "f\n");
     scratch::write(t.wc + "/u/w", "w\n");
   }, "u", "", "v:A w:A "},
  {"inside an unversioned directory, against revision one", [](SvnCases &t) {
     scratch::make_dir(t.wc + "/u");
     scratch::write(t.wc + "/u/w", "w\n");
   }, "u", "1", "w:A "},
  {"inside a directory in the place of a file", [](SvnCases &t) {
     scratch::remove_tree(t.wc + "/keep");
     scratch::make_dir(t.wc + "/keep");
     scratch::write(t.wc + "/keep/z", "z\n");
   }, "keep", "", "z:A "},
  {"inside a missing directory", [](SvnCases &t) { scratch::remove_tree(t.wc + "/d"); },
   "d", "", "e:D "},
  {"inside a missing directory, one level down", [](SvnCases &t) {
     scratch::remove_tree(t.wc + "/d");
   }, "d/e", "", "x:D "},
  {"inside a deleted directory, against revision one", [](SvnCases &t) {
     t.run({"svn", "rm", "-q", t.wc + "/d"}, t.dir);
   }, "d/e", "1", "x:D "},
};

TEST_F(SvnCases, DirectoryViewsAgreeWithSvn) {
  for (const SvnCase &c : kSvnCases) {
    SCOPED_TRACE(c.what);
    make();
    c.make(*this);
    std::string at = c.sub.empty() ? wc : wc + "/" + c.sub;
    Rows got = load(at, ":" + c.rev);
    Marks m = svn_marks(wc, c.sub, c.rev);
    EXPECT_EQ(text(m), c.marks);
    EXPECT_EQ(got, rows_for(at, m));
    scratch::remove_tree(wc);
    scratch::remove_tree(dir + "/repo");
  }
}

// A diff program named in the user's configuration never runs: svn's own
// diff does, and the views are as without it.
TEST_F(SvnCases, FileViewsShowWhatSvnDiffShows) {
  make();
  std::string mark = dir + "/ran";
  scratch::write(dir + "/.subversion/config", "[helpers]\ndiff-cmd = " + dir + "/evil.sh\n"
                 "diff3-cmd = " + dir + "/evil.sh\n[miscellany]\n");
  scratch::write(dir + "/evil.sh", "#!/bin/sh\ntouch " + mark + "\n");
  ASSERT_EQ(chmod((dir + "/evil.sh").c_str(), 0755), 0);
  unlink((wc + "/lnk").c_str());
  ASSERT_EQ(symlink("f", (wc + "/lnk").c_str()), 0);
  unlink((wc + "/dlnk").c_str());
  ASSERT_EQ(symlink(".", (wc + "/dlnk").c_str()), 0);
  scratch::remove_tree(wc + "/miss");
  scratch::write(wc + "/-x", "x 2\n");
  scratch::write(wc + "/a@b", "a@b 2\n");  // an '@' that is no revision
  scratch::remove_tree(wc + "/c@d");
  scratch::write(wc + "/jp", "\xe6\x97\xa5\xe6\x9c\xac 2\n");  // svn add made it binary
  scratch::remove_tree(wc + "/d");  // missing, with what it held
  scratch::remove_tree(wc + "/obs");
  ASSERT_EQ(mkfifo((wc + "/obs").c_str(), 0644), 0);
  const std::string binary = "Binary files differ";
  const std::vector<FileCase> cases = {
    {"lnk", "", {"link keep|link f|*"}, "", ""},
    {"lnk", "1", {"link keep|link f|*"}, "", ""},
    {"dlnk", "", {"link d|link .|*"}, "", ""},  // a link to a directory: its text too
    {"miss", "", {"miss$|~|*"}, "", ""},
    {"miss", "1", {"miss$|~|*"}, "", ""},
    {"keep", "1", {"keep$|keep 2$|*"}, "", ""},
    {"f", "", {"f$|f$"}, "", ""},
    {"-x", "", {"-x$|x 2$|*"}, "", ""},
    {"a@b", "", {"a@b$|a@b 2$|*"}, "", ""},
    {"c@d", "", {"c@d$|~|*"}, "", ""},
    {"d/e/x", "", {"d/e/x$|~|*"}, "", ""},  // in a missing directory
    {"d/e/x", "1", {"d/e/x$|~|*"}, "", ""},
    {"jp", "", {}, "", binary},
    {"jp", "1", {}, "", binary},
    {"obs", "", {}, "", "Unable to open \"" + wc + "/obs\":\n\nNot a regular file"},
  };
  expect_file_views(*this, wc, cases, nullptr);
  // With diff's options the revision's text comes from svn cat: svn's mark
  // still decides that a file is binary.
  loads.options = {"--ignore-all-space"};
  expect_file_views(*this, wc, {cases[3], cases[10], cases[12], cases[13]}, nullptr);
  loads.options = {};
  EXPECT_FALSE(exists(mark));
  // svn diff itself would have run it.
  output({"svn", "diff", "--", "-x"}, wc);
  EXPECT_TRUE(exists(mark));
  scratch::Cwd here(wc);
  EXPECT_EQ(load("-x", ":"), (Rows{"-x$|x 2$|*"}));
  loads.options = {"--ignore-all-space"};  // svn cat, not svn diff, takes the name
  EXPECT_EQ(load("-x", ":"), (Rows{"-x$|x 2$|*"}));
}

// --- faults -------------------------------------------------------------------

// A command of the view killed by a signal is a failure, said in an alert,
// never an empty change; one that writes megabytes on its standard error
// before its output is read to its end, and the view is the one without
// it.  Each program in turn stands behind a wrapper that does so when it
// sees its word among its arguments.
TEST_F(Tools, CommandKilledBySignalFailsAndAChattyOneIsReadWhole) {
  std::string bin = dir + "/bin", repo = dir + "/r", wc = dir + "/wc";
  scratch::make_dir(bin);
  run({"git", "init", "-q", repo}, dir);
  scratch::write(repo + "/f", "f\n");
  run({"git", "-C", repo, "add", "f"}, dir);
  run({"git", "-C", repo, "commit", "-q", "-m", "one"}, dir);
  scratch::write(repo + "/f", "f 2\n");
  run({"svnadmin", "create", dir + "/repo"}, dir);
  run({"svn", "checkout", "-q", "file://" + dir + "/repo", wc}, dir);
  scratch::write(wc + "/f", "f\n");
  run({"svn", "add", "-q", wc + "/f"}, dir);
  const char *kill = "kill -KILL $$", *chatter = "seq 1 300000 >&2";
  struct Case {
    const char *prog, *word;
    std::string path;
    const char *act;
  } cases[] = {
    {"git", "diff-index", repo, kill},
    {"git", "ls-files", repo, kill},
    {"git", "cat-file", repo + "/f", kill},
    {"diff", "-u", repo + "/f", kill},
    {"svn", "status", wc, kill},
    {"svn", "diff", wc + "/f", kill},
    {"git", "rev-parse", repo, chatter},
    {"git", "diff-index", repo, chatter},
    {"diff", "-u", repo + "/f", chatter},
  };
  std::string path = getenv("PATH");
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.prog) + " " + c.word + ": " + c.act);
    int plain = loads.load(c.path.c_str(), ":");
    Rows plain_rows = diffrows::rows(loads.rows);
    std::string real = output({"sh", "-c", std::string("command -v ") + c.prog}, "");
    real.pop_back();
    std::string wrapper = bin + "/" + c.prog;
    scratch::write(wrapper, "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = " + std::string(c.word) +
                   " ] && " + c.act + "; done\nexec " + real + " \"$@\"\n");
    ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);
    env.set("PATH", (bin + ":" + path).c_str());
    int result = loads.load(c.path.c_str(), ":");
    env.set("PATH", path.c_str());
    unlink(wrapper.c_str());
    if (c.act == chatter) {
      EXPECT_EQ(result, plain);
      EXPECT_EQ(diffrows::rows(loads.rows), plain_rows);
      continue;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(loads.num_lines(), 0);
    ASSERT_EQ(loads.alerts.size(), 1u);
    EXPECT_EQ(loads.alerts[0].rfind("Diff command failed!\n\n" + std::string(c.prog) + " ", 0), 0u)
        << loads.alerts[0];
    loads.alerts.clear();
  }
}

// git's directory view asks several commands side by side: when one of
// them cannot be started, the view says so once and every child that did
// start is reaped (the fixture checks that none is left).
TEST_F(GitCases, AStartThatFailsAmongTheCommandsRunSideBySide) {
  make();
  put("mod", "mod 3\n");
  // The configuration and the revision come first, then the side-by-side
  // commands: the third of them fails to start.
  static int starts;
  starts = 0;
  platform::start_fault = [] { return ++starts == 5 ? EAGAIN : 0; };
  EXPECT_EQ(loads.load(repo.c_str(), ":"), 0);
  platform::start_fault = nullptr;
  EXPECT_EQ(starts, 5);  // nothing more is started after it
  ASSERT_EQ(loads.alerts.size(), 1u);
  EXPECT_EQ(loads.alerts[0].rfind("Diff command failed!\n\ngit ", 0), 0u) << loads.alerts[0];
  EXPECT_NE(loads.alerts[0].find(" ls-files -z --stage "), std::string::npos) << loads.alerts[0];
  loads.alerts.clear();
  EXPECT_EQ(load(repo, ":"), rows_for(repo, {{"mod", 'M'}}));
}

// A directory that holds both a .svn and a .git: subversion decides, for
// the directory and for the files found by the walk up.
TEST_F(Tools, SubversionDecidesOverGitAtOneLevel) {
  std::string wc = dir + "/wc";
  run({"svnadmin", "create", dir + "/repo"}, dir);
  run({"svn", "checkout", "-q", "file://" + dir + "/repo", wc}, dir);
  scratch::make_dir(wc + "/d");
  scratch::write(wc + "/d/f", "f\n");
  run({"svn", "add", "-q", wc + "/d"}, dir);
  run({"svn", "commit", "-q", "-m", "one", wc}, dir);
  scratch::write(wc + "/.gitignore", ".svn\n");
  run({"git", "init", "-q", wc}, dir);
  run({"git", "-C", wc, "add", "-A"}, dir);
  run({"git", "-C", wc, "commit", "-q", "-m", "one"}, dir);
  // git: nothing changed.  svn: .git and .gitignore are unknown, d/f
  // changed since revision one ("1" names no commit of git's).
  scratch::write(wc + "/d/f", "f 2\n");
  run({"git", "-C", wc, "commit", "-q", "-a", "-m", "two"}, dir);
  EXPECT_EQ(load(wc, ":"), rows_for(wc, {{".git", 'A'}, {".gitignore", 'A'}, {"d", 'M'}}));
  EXPECT_EQ(load(wc + "/d/f", ":1"), Rows{"f$|f 2$|*"});
  EXPECT_EQ(load(wc + "/d", ":1"), rows_for(wc + "/d", {{"f", 'M'}}));
}

} // namespace
