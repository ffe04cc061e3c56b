// SPDX-License-Identifier: GPL-2.0-or-later
// The version-control loads against real cvs, subversion and git: a
// throwaway repository and working copy per test, the file view and the
// directory view, against the base (":") and a ":REV", working copies found
// beside the path and by the walk up, and the failures.  No toolkit, no
// display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "support/diffrows.h"
#include "support/loadtest.h"
#include "support/scratch.h"

using Rows = std::vector<std::string>;
using scratch::output;
using scratch::split;

namespace {

class VersionControl : public LoadTest {
protected:
  scratch::Env env;

  void SetUp() override {
    LoadTest::SetUp();
    env.set("HOME", dir.c_str());  // the tools keep their settings there
  }
  void TearDown() override {
    EXPECT_TRUE(loads.alerts.empty());
    LoadTest::TearDown();
  }
  void run(const std::vector<std::string> &argv, const std::string &cwd) {
    ASSERT_EQ(scratch::run(argv, cwd), 0) << argv[0] << " " << argv[1];
  }
  Rows load(const std::string &path, const char *path2) {
    EXPECT_EQ(loads.load(path.c_str(), path2), 1) << path;
    return diffrows::rows(loads.rows);
  }

  // A table of views: each path and second path with its rows, in
  // directory mode exactly for a directory.
  struct View {
    std::string path;
    const char *path2;
    Rows rows;
  };
  void expect_views(const std::vector<View> &cases) {
    for (const View &c : cases) {
      struct stat st;
      bool directory = stat(c.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      EXPECT_EQ(load(c.path, c.path2), c.rows) << c.path << " " << c.path2;
      EXPECT_EQ(loads.directory(), directory) << c.path;
    }
  }

  // A table of failures of prog: each leaves the view empty, not redrawn,
  // after one alert that holds the error text.
  struct Failure {
    std::string path;
    const char *path2, *error;
  };
  void expect_failures(const std::string &prog, const std::vector<Failure> &cases);

  // A subversion repository at dir/repo with the history below, checked
  // out at wc: its files stand in wc's subdirectory sub ("" for wc itself,
  // else ending in '/'), and revision two gives keep the text keep2 (null:
  // keep is not changed).
  void make_svn(const std::string &wc, const std::string &sub, const char *keep2);
};

// The history of both repositories: revision one imports f.txt and keep,
// revision two changes line two of f.txt and all of keep.  Then the working
// copy adds a fourth line to f.txt, schedules "addd" for addition and holds
// an unknown "unk".
const char kFirst[] = "one\ntwo\nthree\n", kSecond[] = "one\nTWO\nthree\n";
const char kWorking[] = "one\nTWO\nthree\nfour\n";

const Rows kAgainstBase = {"one$|one$", "TWO$|TWO$", "three$|three$", "~|four$|*"};
const Rows kAgainstFirst = {"one$|one$", "two$|TWO$|*", "three$|three$", "~|four$|*"};

// The working file with blanks where the revisions have none, seen with all
// whitespace ignored: the rows of the lines the revision has are unchanged,
// each side with its own text.
const char kWorkingBlanks[] = "one \nTWO\n   three\nfour\n";
const Rows kBlanksAgainstBase = {"one$|one $", "TWO$|TWO$", "three$|   three$", "~|four$|*"};
const Rows kBlanksAgainstFirst = {"one$|one $", "two$|TWO$|*", "three$|   three$", "~|four$|*"};

void VersionControl::make_svn(const std::string &wc, const std::string &sub, const char *keep2) {
  std::string url = "file://" + dir + "/repo/trunk", files = wc + "/" + sub;
  run({"svnadmin", "create", dir + "/repo"}, dir);
  scratch::make_dir(dir + "/imp");
  if (!sub.empty()) scratch::make_dir(dir + "/imp/" + sub);
  scratch::write(dir + "/imp/" + sub + "f.txt", kFirst);
  scratch::write(dir + "/imp/" + sub + "keep", "k\n");
  run({"svn", "import", "-q", "-m", "one", dir + "/imp", url}, dir);
  run({"svn", "checkout", "-q", url, wc}, dir);
  scratch::write(files + "f.txt", kSecond);
  if (keep2) scratch::write(files + "keep", keep2);
  run({"svn", "commit", "-q", "-m", "two", wc}, dir);
  scratch::write(files + "f.txt", kWorking);
  scratch::write(files + "addd", "a\n");
  run({"svn", "add", "-q", files + "addd"}, dir);
  scratch::write(files + "unk", "u\n");
}

class Subversion : public VersionControl {
protected:
  std::string wc;
  void SetUp() override {
    VersionControl::SetUp();
    wc = dir + "/wc";
    make_svn(wc, "", "K\n");
  }
};

TEST_F(Subversion, FileView) {
  EXPECT_EQ(load(wc + "/f.txt", ":"), kAgainstBase);
  EXPECT_FALSE(loads.directory());
  EXPECT_EQ(load(wc + "/f.txt", ":1"), kAgainstFirst);
  EXPECT_EQ(load(wc + "/keep", ":"), Rows{"K$|K$"});
  // A path without '/': the working copy is the current directory.
  scratch::Cwd here(wc);
  EXPECT_EQ(load("f.txt", ":1"), kAgainstFirst);
}

TEST_F(Subversion, DirectoryView) {
  const Rows status = {".|.", "..|..", ".svn|.svn", "~|addd|*", "f.txt|f.txt|*",
                       "keep|keep", "~|unk|*"};
  EXPECT_EQ(load(wc, ":"), status);
  EXPECT_TRUE(loads.directory());
  // Against a revision: what svn diff --summarize reports; unknown files
  // are no part of it.
  EXPECT_EQ(load(wc, ":1"), (Rows{".|.", "..|..", ".svn|.svn", "~|addd|*", "f.txt|f.txt|*",
                                  "keep|keep|*", "unk|unk"}));
  // The current directory: svn writes the names without a directory.
  scratch::Cwd here(wc);
  EXPECT_EQ(load(".", ":"), status);
}

class Cvs : public VersionControl {
protected:
  std::string root, wc;
  void SetUp() override {
    VersionControl::SetUp();
    root = dir + "/root";
    wc = dir + "/mod";
    run({"cvs", "-Q", "-d", root, "init"}, dir);
    scratch::make_dir(dir + "/imp");
    scratch::write(dir + "/imp/f.txt", kFirst);
    scratch::write(dir + "/imp/keep", "k\n");
    run({"cvs", "-Q", "-d", root, "import", "-m", "one", "mod", "vendor", "start"}, dir + "/imp");
    run({"cvs", "-Q", "-d", root, "checkout", "mod"}, dir);
    scratch::write(wc + "/f.txt", kSecond);
    scratch::write(wc + "/keep", "K\n");
    run({"cvs", "-Q", "commit", "-m", "two"}, wc);
    scratch::write(wc + "/f.txt", kWorking);
    scratch::write(wc + "/addd", "a\n");
    run({"cvs", "-Q", "add", "addd"}, wc);
    scratch::write(wc + "/unk", "u\n");
    // Outside its working copy cvs finds the repository only through this.
    env.set("CVSROOT", root.c_str());
  }
};

TEST_F(Cvs, FileView) {
  EXPECT_EQ(load(wc + "/f.txt", ":"), kAgainstBase);
  EXPECT_FALSE(loads.directory());
  EXPECT_EQ(load(wc + "/f.txt", ":1.1"), kAgainstFirst);
  EXPECT_EQ(load(wc + "/keep", ":1.1"), Rows{"k$|K$|*"});
  // An added file against nothing: every line added, as cvs diff -N shows.
  EXPECT_EQ(load(wc + "/addd", ":"), Rows{"~|a$|*"});
  EXPECT_EQ(load(wc + "/addd", ":1.1"), Rows{"~|a$|*"});
  // A path without '/', in the working copy, which names its repository.
  env.set("CVSROOT", ":");
  scratch::Cwd here(wc);
  EXPECT_EQ(load("f.txt", ":1.1"), kAgainstFirst);
}

TEST_F(Cvs, DirectoryView) {
  // cvs diff writes an Index line for each file that differs; the added
  // file is the working copy's alone, against any revision, as cvs -n
  // update says "A addd"; the unknown file is no part of cvs's loads.
  EXPECT_EQ(load(wc, ":"), (Rows{".|.", "..|..", "CVS|CVS", "~|addd|*", "f.txt|f.txt|*",
                                     "keep|keep", "unk|unk"}));
  EXPECT_TRUE(loads.directory());
  EXPECT_EQ(load(wc, ":1.1"), (Rows{".|.", "..|..", "CVS|CVS", "~|addd|*", "f.txt|f.txt|*",
                                    "keep|keep|*", "unk|unk"}));
  EXPECT_NE(output({"cvs", "-n", "-q", "update"}, wc).find("A addd\n"), std::string::npos);
}

// A FIFO in the place of a file that cvs records: cvs would wait on it for
// good.  The directory view marks it and keeps it from cvs; its file view
// says what it is, and so does a link to it.
TEST_F(Cvs, AFifoIsNeverRead) {
  scratch::remove_tree(wc + "/keep");
  ASSERT_EQ(mkfifo((wc + "/keep").c_str(), 0644), 0);
  ASSERT_EQ(symlink("keep", (wc + "/link").c_str()), 0);
  EXPECT_EQ(load(wc, ":"), (Rows{".|.", "..|..", "CVS|CVS", "~|addd|*", "f.txt|f.txt|*",
                                     "keep|keep|*", "link|link", "unk|unk"}));
  EXPECT_EQ(load(wc, ":1.1"), (Rows{".|.", "..|..", "CVS|CVS", "~|addd|*", "f.txt|f.txt|*",
                                    "keep|keep|*", "link|link", "unk|unk"}));
  for (const char *name : {"keep", "link"}) {
    std::string path = wc + "/" + name;
    EXPECT_EQ(loads.load(path.c_str(), ":"), 0);
    EXPECT_EQ(loads.alerts,
              std::vector<std::string>{"Unable to open \"" + path + "\":\n\nNot a regular file"});
    loads.alerts.clear();
  }
}

// A file named like an option, in the working copy itself and given
// without a directory.
TEST_F(Cvs, NameLikeAnOption) {
  scratch::write(wc + "/-x", "x\n");
  run({"cvs", "-Q", "add", "--", "-x"}, wc);
  run({"cvs", "-Q", "commit", "-m", "x", "--", "-x"}, wc);
  scratch::write(wc + "/-x", "x 2\n");
  EXPECT_EQ(load(wc + "/-x", ":"), Rows{"x$|x 2$|*"});
  env.set("CVSROOT", ":");
  scratch::Cwd here(wc);
  EXPECT_EQ(load("-x", ":"), Rows{"x$|x 2$|*"});
  EXPECT_EQ(load("-x", ":1.1"), Rows{"x$|x 2$|*"});
  loads.options = {"--ignore-all-space"};  // cvs update -p, not cvs diff, takes the name
  EXPECT_EQ(load("-x", ":"), Rows{"x$|x 2$|*"});
  EXPECT_EQ(load("-x", ":1.1"), Rows{"x$|x 2$|*"});
}

// --- working copies found by the walk up ------------------------------------

// An alert of a failed command: its fixed text, the command line beginning
// with prog, then the first lines of the command's standard error.
void expect_failed(std::vector<std::string> &alerts, const std::string &prog,
                   const std::string &error) {
  ASSERT_EQ(alerts.size(), 1u);
  const std::string &a = alerts[0];
  EXPECT_EQ(a.rfind("Diff command failed!\n\n" + prog + " ", 0), 0u) << a;
  EXPECT_NE(a.find("\n\n", 22), std::string::npos) << a;
  EXPECT_NE(a.find(error), std::string::npos) << a;
  alerts.clear();
}

void VersionControl::expect_failures(const std::string &prog, const std::vector<Failure> &cases) {
  for (const Failure &c : cases) {
    EXPECT_EQ(loads.load(c.path.c_str(), c.path2), 0) << c.path;
    EXPECT_EQ(loads.num_lines(), 0);
    expect_failed(loads.alerts, prog, c.error);
  }
}

// Subversion 1.7 and later keeps one .svn at the root of the working copy:
// files and directories below it are found by the walk up.  The whole
// working copy sits inside a git repository, which is farther away and
// loses.
class SubversionBelowRoot : public VersionControl {
protected:
  std::string wc, sub;
  void make(const std::string &top) {
    wc = top + "/wc";
    sub = wc + "/sub";
    run({"git", "init", "-q", dir}, dir);
    make_svn(wc, "sub/", nullptr);
  }
  void SetUp() override {
    VersionControl::SetUp();
    make(dir);
  }
};

TEST_F(SubversionBelowRoot, FileAndDirectoryViews) {
  const Rows status = {".|.", "..|..", "~|addd|*", "f.txt|f.txt|*", "keep|keep", "~|unk|*"};
  expect_views({
    {sub + "/f.txt", ":", kAgainstBase},
    {sub + "/f.txt", ":", kAgainstBase},
    {sub + "/f.txt", ":1", kAgainstFirst},
    {sub + "/keep", ":1", {"k$|k$"}},
    {sub, ":", status},
    {sub, ":", status},
    // Against a revision: changed and added files; unknown ones are not
    // versioned and stay unmarked.
    {sub, ":1", {".|.", "..|..", "~|addd|*", "f.txt|f.txt|*", "keep|keep", "unk|unk"}},
  });
  scratch::Cwd here(sub);
  EXPECT_EQ(load("f.txt", ":1"), kAgainstFirst);
  EXPECT_EQ(load(".", ":1")[3], "f.txt|f.txt|*");
}

// Under the C locale svn refuses any path that is not ASCII.
TEST_F(SubversionBelowRoot, WorkingCopyBelowANonAsciiName) {
  scratch::remove_tree(dir + "/wc");
  scratch::make_dir(dir + "/per\xc3\xb9");
  scratch::remove_tree(dir + "/repo");
  scratch::remove_tree(dir + "/imp");
  make(dir + "/per\xc3\xb9");
  EXPECT_EQ(load(sub + "/f.txt", ":1"), kAgainstFirst);
  EXPECT_EQ(load(sub, ":")[2], "~|addd|*");
  EXPECT_EQ(load(sub, ":1")[3], "f.txt|f.txt|*");
}

TEST_F(SubversionBelowRoot, FailuresSayWhy) {
  expect_failures("svn", {
    {sub + "/f.txt", ":nosuch", "Syntax error in revision argument 'nosuch'"},
    {sub, ":9", "No such revision 9"},
    {sub + "/unk", ":", "was not found"},
  });
}

TEST_F(Subversion, FileViewWithDiffsOptions) {
  scratch::write(wc + "/f.txt", kWorkingBlanks);
  loads.options = {"--ignore-all-space"};
  EXPECT_EQ(load(wc + "/f.txt", ":"), kBlanksAgainstBase);
  EXPECT_EQ(load(wc + "/f.txt", ":1"), kBlanksAgainstFirst);
  // An addition has no text in the base, nor a file in a revision before it.
  EXPECT_EQ(load(wc + "/addd", ":"), Rows{"~|a$|*"});
  EXPECT_EQ(load(wc + "/addd", ":1"), Rows{"~|a$|*"});
  // A file that is gone: every line removed, from svn cat.
  scratch::remove_tree(wc + "/keep");
  EXPECT_EQ(load(wc + "/keep", ":"), Rows{"K$|~|*"});
  expect_failures("svn", {{wc + "/f.txt", ":9", "No such revision 9"}});
  loads.options = {};
  EXPECT_EQ(load(wc + "/f.txt", ":1")[0], "one$|one $|*");
}

TEST_F(Cvs, FileViewWithDiffsOptions) {
  scratch::write(wc + "/f.txt", kWorkingBlanks);
  loads.options = {"--ignore-all-space"};
  EXPECT_EQ(load(wc + "/f.txt", ":"), kBlanksAgainstBase);
  EXPECT_EQ(load(wc + "/f.txt", ":1.1"), kBlanksAgainstFirst);
}

// ":" alone is the base in the working copies found beside the path too.
TEST_F(Subversion, EmptyRevisionIsTheBase) {
  EXPECT_EQ(load(wc + "/f.txt", ":"), kAgainstBase);
  EXPECT_EQ(load(wc, ":")[3], "~|addd|*");
}

TEST_F(Cvs, EmptyRevisionIsTheBase) {
  EXPECT_EQ(load(wc + "/f.txt", ":"), kAgainstBase);
  EXPECT_EQ(load(wc, ":")[4], "f.txt|f.txt|*");
}

// A git repository with its files in a subdirectory.  Commit one holds
// src/main.c, keep, gone, sub/deep, sub2/x and old/x, tagged v1; commit
// two changes main.c.  Then the working tree changes main.c and sub/deep,
// deletes gone and old, adds "added" to the index and leaves new.c,
// newdir/f and an ignored obj.o untracked.
class Git : public VersionControl {
protected:
  std::string repo, src;
  void git(std::vector<std::string> args) {
    args.insert(args.begin(), {"git", "-C", repo});
    run(args, dir);
  }
  void SetUp() override {
    VersionControl::SetUp();
    env.set("GIT_CONFIG_NOSYSTEM", "1");
    for (const char *v : {"GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME",
                          "GIT_COMMITTER_EMAIL"})
      env.set(v, "t");
    repo = dir + "/repo";
    src = repo + "/src";
    run({"git", "init", "-q", repo}, dir);
    for (const char *d : {"/src", "/src/sub", "/src/sub2", "/src/old"}) scratch::make_dir(repo + d);
    scratch::write(repo + "/.gitignore", "*.o\n");
    scratch::write(src + "/main.c", kFirst);
    for (const char *f : {"keep", "gone", "sub/deep", "sub2/x", "old/x"})
      scratch::write(src + "/" + f, std::string(f) + "\n");
    git({"add", "-A"});
    git({"commit", "-q", "-m", "one"});
    git({"tag", "v1"});
    scratch::write(src + "/main.c", kSecond);
    git({"commit", "-q", "-a", "-m", "two"});
    scratch::write(src + "/main.c", kWorking);
    scratch::write(src + "/sub/deep", "DEEP\n");
    scratch::remove_tree(src + "/gone");
    scratch::remove_tree(src + "/old");
    scratch::write(src + "/added", "a\n");
    git({"add", "src/added"});
    scratch::write(src + "/new.c", "n\n");
    scratch::make_dir(src + "/newdir");
    scratch::write(src + "/newdir/f", "f\n");
    scratch::write(src + "/obj.o", "o\n");
  }
};

TEST_F(Git, FileView) {
  run({"git", "-C", repo, "worktree", "add", "-q", "--detach", dir + "/wt", "v1"}, dir);
  expect_views({
    {src + "/main.c", ":", kAgainstBase},
    {src + "/main.c", ":", kAgainstBase},
    {src + "/main.c", ":HEAD~1", kAgainstFirst},
    {src + "/main.c", ":v1", kAgainstFirst},
    {src + "/main.c", ":master~1", kAgainstFirst},
    {src + "/keep", ":", {"keep$|keep$"}},
    {src + "/new.c", ":", {"~|n$|*"}},           // untracked
    {src + "/added", ":", {"~|a$|*"}},           // in the index only
    {dir + "/wt/src/main.c", ":", {"one$|one$", "two$|two$", "three$|three$"}},  // .git a file
  });
  scratch::Cwd here(src);
  EXPECT_EQ(load("main.c", ":HEAD~1"), kAgainstFirst);
}

TEST_F(Git, FileViewWithDiffsOptions) {
  scratch::write(src + "/main.c", kWorkingBlanks);
  scratch::write(src + "/new.c", "n \r\n");
  loads.options = {"--ignore-all-space", "--strip-trailing-cr"};
  expect_views({
    {src + "/main.c", ":", kBlanksAgainstBase},
    {src + "/main.c", ":v1", kBlanksAgainstFirst},
    {src + "/new.c", ":", {"~|n \r$|*"}},  // untracked: every line added
  });
  scratch::remove_tree(src + "/keep");  // gone: every line removed
  EXPECT_EQ(load(src + "/keep", ":"), Rows{"keep$|~|*"});
}

TEST_F(Git, DirectoryView) {
  const Rows since_head = {".|.", "..|..", "~|added|*", "gone|~|*", "keep|keep",
                           "main.c|main.c|*", "~|new.c|*", "~|newdir|*", "obj.o|obj.o",
                           "old|~|*", "sub|sub|*", "sub2|sub2"};
  EXPECT_EQ(load(src, ":"), since_head);
  EXPECT_TRUE(loads.directory());
  EXPECT_EQ(load(src, ":"), since_head);
  EXPECT_EQ(load(src, ":v1"), since_head);
  // The root: ".git" is a row, and src holds changes.
  EXPECT_EQ(load(repo, ":"), (Rows{".|.", "..|..", ".git|.git", ".gitignore|.gitignore",
                                   "src|src|*"}));
  // A link that git does not track leads to the directory's view; one that
  // it tracks is a file (its text).
  ASSERT_EQ(symlink("sub", (src + "/alias").c_str()), 0);
  EXPECT_EQ(load(src + "/alias", ":"), (Rows{".|.", "..|..", "deep|deep|*"}));
  EXPECT_TRUE(loads.directory());
  git({"add", "src/alias"});
  EXPECT_EQ(load(src + "/alias", ":"), (Rows{"~|sub|*"}));
  EXPECT_FALSE(loads.directory());
  git({"rm", "-q", "--cached", "src/alias"});
  unlink((src + "/alias").c_str());
  // Once committed, nothing is marked but what is still untracked.
  git({"add", "-A"});
  git({"commit", "-q", "-m", "three"});
  EXPECT_EQ(load(src, ":"), (Rows{".|.", "..|..", "added|added", "keep|keep", "main.c|main.c",
                                  "new.c|new.c", "newdir|newdir", "obj.o|obj.o", "sub|sub",
                                  "sub2|sub2"}));
  scratch::Cwd here(src);
  EXPECT_EQ(load(".", ":HEAD~1")[3], "gone|~|*");
}

TEST_F(Git, FailuresSayWhy) {
  expect_failures("git", {
    {src + "/main.c", ":nosuch", "fatal: Not a valid object name nosuch"},
    {src, ":nosuch", "fatal: bad revision 'nosuch'"},
    {src + "/main.c", ":-p", "fatal:"},  // never read as an option
  });
  // Without git on PATH: the command alone.
  std::string empty = dir + "/nobin";
  scratch::make_dir(empty);
  env.set("PATH", empty.c_str());
  EXPECT_EQ(loads.load((src + "/main.c").c_str(), ":"), 0);
  ASSERT_EQ(loads.alerts.size(), 1u);
  EXPECT_EQ(loads.alerts[0].rfind("Diff command failed!\n\ngit ", 0), 0u);
  EXPECT_EQ(loads.alerts[0].find("\n\n", 22), std::string::npos);
  loads.alerts.clear();
}

// Every setting by which git 2.39 runs a program, the hooks and the fetch
// from a promisor remote among them, names one that appends its name to a
// marker file and passes its input on; the filters have names that "-c"
// would split.  The tracked files' stat data is made dirty, so that a clean
// filter would have to run.  No view runs any of them; plain git commands
// in the same repositories do, so the settings are live.
TEST_F(Git, RepositoryStartsNoProgram) {
  std::string marker = dir + "/ran", script = dir + "/mark.sh", hooks = dir + "/hooks";
  scratch::write(script, "echo \"$1\" >>\"" + marker + "\"; cat\n");
  auto program = [&](const std::string &name) { return "sh " + script + " " + name; };
  scratch::make_dir(hooks);
  for (const char *h : {"applypatch-msg", "pre-applypatch", "post-applypatch", "pre-commit",
                        "pre-merge-commit", "prepare-commit-msg", "commit-msg", "post-commit",
                        "pre-rebase", "post-checkout", "post-merge", "pre-push", "pre-receive",
                        "update", "proc-receive", "post-receive", "post-update",
                        "reference-transaction", "push-to-checkout", "pre-auto-gc",
                        "post-rewrite", "sendemail-validate", "fsmonitor-watchman",
                        "p4-changelist", "p4-prepare-changelist", "p4-post-changelist",
                        "p4-pre-submit", "post-index-change"}) {
    scratch::write(hooks + "/" + h, "#!/bin/sh\nexec " + program(std::string("hook-") + h) + "\n");
    ASSERT_EQ(chmod((hooks + "/" + h).c_str(), 0755), 0);
  }
  scratch::write(repo + "/.gitattributes", "* diff=evil merge=evil filter=evil\n"
                 "src/keep filter=x=y\nsrc/main.c filter=a.b\nsrc/sub/deep filter==x\n"
                 "src/sub2/x filter=x=y.z=w\n");
  std::vector<std::string> keys = {
    "core.pager", "diff.external", "core.fsmonitor", "core.sshCommand", "core.gitProxy",
    "core.askPass", "core.editor", "core.alternateRefsCommand", "sequence.editor",
    "credential.helper", "uploadpack.packObjectsHook", "gpg.program", "gpg.ssh.program",
    "gpg.x509.program", "gpg.ssh.defaultKeyCommand", "sendemail.tocmd", "sendemail.ccCmd",
    "diff.evil.textconv", "diff.evil.command", "merge.evil.driver", "filter.evil.process",
    "difftool.evil.cmd", "mergetool.evil.cmd", "browser.evil.cmd", "man.evil.cmd",
    "guitool.evil.cmd", "remote.up.uploadpack", "remote.up.receivepack"};
  for (const char *f : {"x=y", "a.b", "=x", "x=y.z=w"})
    for (const char *k : {"clean", "smudge"}) keys.push_back(std::string("filter.") + f + "." + k);
  for (const char *cmd : {"ls-tree", "ls-files", "cat-file", "diff-index", "hash-object",
                          "rev-parse", "config", "diff", "status"})
    keys.push_back(std::string("pager.") + cmd);
  // A partial clone lacks the blobs and would fetch them from its promisor
  // remotes: over ssh, from a local repository, by a command.
  std::string clone = dir + "/clone";
  git({"config", "uploadpack.allowfilter", "true"});
  run({"git", "clone", "-q", "--filter=blob:none", "file://" + repo, clone}, dir);
  std::vector<std::pair<std::string, std::string> > settings = {
    {"diff.tool", "evil"}, {"merge.tool", "evil"}, {"core.hooksPath", hooks},
    {"remote.up.url", repo}, {"remote.up.promisor", "true"}, {"remote.origin.url", "ssh://h/r"},
    {"remote.cmd.url", "ext::" + program("ext")}, {"remote.cmd.promisor", "true"},
    {"protocol.allow", "always"}};
  for (const std::string &k : keys) settings.push_back({k, program(k)});
  for (const std::string &r : {repo, clone})
    for (const auto &kv : settings) run({"git", "-C", r, "config", kv.first, kv.second}, dir);
  scratch::write(clone + "/.gitattributes", "* diff=evil filter=evil\nsrc/keep filter=x=y\n");
  env.set("GIT_PAGER", ":");
  env.set("PAGER", ":");
  scratch::write(src + "/keep", "changed\n");
  for (const std::string &r : {repo, clone})
    for (const std::string &f : split(output({"git", "-C", r, "ls-files", "-z"}), '\0'))
      scratch::run({"touch", "-d", "@1000000000", r + "/" + f});
  unlink(marker.c_str());  // what that ls-files ran
  for (const char *rev : {":", ":HEAD~1"}) {
    for (const std::string &path : {repo, src, src + "/sub", src + "/keep", src + "/main.c",
                                    src + "/sub/deep", clone, clone + "/src"}) {
      SCOPED_TRACE(path + " " + rev);
      EXPECT_EQ(loads.load(path.c_str(), rev), 1);
      EXPECT_NE(access(marker.c_str(), F_OK), 0) << output({"cat", marker});
      unlink(marker.c_str());
    }
  }
  // A file as of a revision whose blob the partial clone lacks cannot be
  // shown without a fetch.
  EXPECT_EQ(loads.load((clone + "/src/main.c").c_str(), ":HEAD~1"), 0);
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << output({"cat", marker});
  ASSERT_EQ(loads.alerts.size(), 1u);
  EXPECT_NE(loads.alerts[0].find("could not fetch"), std::string::npos) << loads.alerts[0];
  loads.alerts.clear();
  // git itself runs them.  (A process filter stands in for the evil clean
  // and smudge; without a terminal there is no pager.)
  scratch::run({"git", "-C", repo, "status"});
  scratch::run({"git", "-C", repo, "diff", "--", "src/keep"});
  scratch::run({"git", "-C", repo, "diff", "--no-ext-diff", "--", "src/keep", "src/main.c"});
  // (A transport that echoes its input waits for git as git waits for it.)
  scratch::run({"sh", "-c", "for r in origin up cmd; do timeout 2 git fetch -q $r & done; wait"},
               clone);
  std::set<std::string> ran;
  for (const std::string &name : split(output({"cat", marker}), '\n')) ran.insert(name);
  for (const char *name : {"core.fsmonitor", "diff.evil.textconv", "diff.evil.command",
                           "filter.evil.process", "filter.x=y.clean", "filter.a.b.clean",
                           "hook-post-index-change", "core.sshCommand", "remote.up.uploadpack",
                           "ext"})
    EXPECT_EQ(ran.count(name), 1u) << name;
}

// A partial clone lacks its blobs and would fetch them from its remote,
// here a command.  The view refuses the fetch and says so.
TEST_F(Git, PartialCloneFetchesNothing) {
  std::string clone = dir + "/clone", mark = dir + "/fetched";
  git({"config", "uploadpack.allowfilter", "true"});
  run({"git", "clone", "-q", "--filter=blob:none", "--no-checkout", "file://" + repo, clone}, dir);
  run({"git", "-C", clone, "config", "remote.origin.url", "ext::sh -c touch% " + mark}, dir);
  run({"git", "-C", clone, "config", "protocol.ext.allow", "always"}, dir);
  scratch::make_dir(clone + "/src");
  scratch::write(clone + "/src/keep", "keep\n");
  EXPECT_EQ(loads.load((clone + "/src/keep").c_str(), ":"), 0);
  expect_failed(loads.alerts, "git", "could not fetch");
  EXPECT_NE(access(mark.c_str(), F_OK), 0);
}

// A working file that cannot be read counts as changed; the rest of the
// directory is still compared.
TEST_F(Git, UnreadableFileIsChanged) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ASSERT_EQ(chmod((src + "/sub2/x").c_str(), 0), 0);
  Rows rows = load(src, ":");
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[11], "sub2|sub2|*");
  EXPECT_EQ(rows[5], "main.c|main.c|*");
}

// Before the first commit there is nothing to compare with: every file is
// new.  A revision still has to exist.
TEST_F(VersionControl, GitBeforeTheFirstCommit) {
  std::string repo = dir + "/fresh";
  run({"git", "init", "-q", repo}, dir);
  scratch::write(repo + "/f", "a\nb\n");
  EXPECT_EQ(load(repo + "/f", ":"), (Rows{"~|a$|*", "~|b$|*"}));
  EXPECT_EQ(load(repo, ":"), (Rows{".|.", "..|..", ".git|.git", "~|f|*"}));
  EXPECT_EQ(loads.load((repo + "/f").c_str(), ":HEAD"), 0);
  expect_failed(loads.alerts, "git", "HEAD");
}

} // namespace
