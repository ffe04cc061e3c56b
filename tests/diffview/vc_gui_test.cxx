// DiffView::load in version-control mode against real cvs and subversion:
// a throwaway repository and working copy per test, the file view and the
// directory view, with and without a ":REV" second path.
#include <gtest/gtest.h>

#include <FL/x.H>

#include <string>
#include <vector>

#include "DiffView.h"
#include "support/diffrows.h"
#include "support/events.h"
#include "support/hooks.h"
#include "support/scratch.h"

using Rows = std::vector<std::string>;

namespace {

class VersionControl : public ::testing::Test {
protected:
  std::string dir;
  scratch::Env env;
  DiffView view{0, 0, 640, 480};

  void SetUp() override {
    fl_open_display();
    hooks::install();
    dir = scratch::make_dir();
    env.set("HOME", dir.c_str());  // the tools keep their settings there
  }
  void TearDown() override {
    EXPECT_TRUE(hooks::alerts.empty());
    EXPECT_TRUE(scratch::no_children());
    hooks::restore();
    scratch::remove_tree(dir);
  }
  void run(const std::vector<std::string> &argv, const std::string &cwd) {
    ASSERT_EQ(scratch::run(argv, cwd), 0) << argv[0] << " " << argv[1];
  }
  Rows load(const std::string &path, const char *path2) {
    EXPECT_EQ(view.load(path.c_str(), path2), 1) << path;
    return diffrows::rows(view);
  }
};

// The history of both repositories: revision one imports f.txt and keep,
// revision two changes line two of f.txt and all of keep.  Then the working
// copy adds a fourth line to f.txt, schedules "addd" for addition and holds
// an unknown "unk".
const char kFirst[] = "one\ntwo\nthree\n", kSecond[] = "one\nTWO\nthree\n";
const char kWorking[] = "one\nTWO\nthree\nfour\n";

const Rows kAgainstBase = {"one$|one$", "TWO$|TWO$", "three$|three$", "~|four$|*"};
const Rows kAgainstFirst = {"one$|one$", "two$|TWO$|*", "three$|three$", "~|four$|*"};

class Subversion : public VersionControl {
protected:
  std::string wc;
  void SetUp() override {
    VersionControl::SetUp();
    std::string url = "file://" + dir + "/repo/trunk";
    wc = dir + "/wc";
    run({"svnadmin", "create", dir + "/repo"}, dir);
    scratch::make_dir(dir + "/imp");
    scratch::write(dir + "/imp/f.txt", kFirst);
    scratch::write(dir + "/imp/keep", "k\n");
    run({"svn", "import", "-q", "-m", "one", dir + "/imp", url}, dir);
    run({"svn", "checkout", "-q", url, wc}, dir);
    scratch::write(wc + "/f.txt", kSecond);
    scratch::write(wc + "/keep", "K\n");
    run({"svn", "commit", "-q", "-m", "two", wc}, dir);
    scratch::write(wc + "/f.txt", kWorking);
    scratch::write(wc + "/addd", "a\n");
    run({"svn", "add", "-q", wc + "/addd"}, dir);
    scratch::write(wc + "/unk", "u\n");
  }
};

TEST_F(Subversion, FileView) {
  EXPECT_EQ(load(wc + "/f.txt", nullptr), kAgainstBase);
  EXPECT_FALSE(view.directory());
  EXPECT_EQ(load(wc + "/f.txt", ":1"), kAgainstFirst);
  EXPECT_EQ(load(wc + "/keep", nullptr), Rows{"K$|K$"});
  // A path without '/': the working copy is the current directory.
  scratch::Cwd here(wc);
  EXPECT_EQ(load("f.txt", ":1"), kAgainstFirst);
}

// F5 runs the same comparison again: without a second path against the
// base, with ":1" against revision one, each with the file as it is now.
TEST_F(Subversion, ReloadKeepsTheVersionControlArguments) {
  struct {
    const char *path2;
    Rows before, after;
  } cases[] = {
    {nullptr, kAgainstBase, {"one$|one$", "TWO$|TWO$", "three$|three$"}},
    {":1", kAgainstFirst, {"one$|one$", "two$|TWO$|*", "three$|three$"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path2 ? c.path2 : "no second path");
    scratch::write(wc + "/f.txt", kWorking);
    EXPECT_EQ(load(wc + "/f.txt", c.path2), c.before);
    scratch::write(wc + "/f.txt", kSecond);
    EXPECT_EQ(events::key(&view, FL_F + 5), 1);
    EXPECT_EQ(diffrows::rows(view), c.after);
  }
}

TEST_F(Subversion, DirectoryView) {
  const Rows status = {".|.", "..|..", ".svn|.svn", "~|addd|*", "f.txt|f.txt|*",
                       "keep|keep", "~|unk|*"};
  EXPECT_EQ(load(wc, nullptr), status);
  EXPECT_TRUE(view.directory());
  // svn status takes a revision only together with -u: given one, it writes
  // nothing on its standard output and the listing stays unmarked.
  EXPECT_EQ(load(wc, ":1"), (Rows{".|.", "..|..", ".svn|.svn", "addd|addd", "f.txt|f.txt",
                                  "keep|keep", "unk|unk"}));
  // The current directory: svn writes the names without a directory.
  scratch::Cwd here(wc);
  EXPECT_EQ(load(".", nullptr), status);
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
  EXPECT_EQ(load(wc + "/f.txt", nullptr), kAgainstBase);
  EXPECT_FALSE(view.directory());
  EXPECT_EQ(load(wc + "/f.txt", ":1.1"), kAgainstFirst);
  EXPECT_EQ(load(wc + "/keep", ":1.1"), Rows{"k$|K$|*"});
  // A path without '/', in the working copy, which names its repository.
  env.set("CVSROOT", nullptr);
  scratch::Cwd here(wc);
  EXPECT_EQ(load("f.txt", ":1.1"), kAgainstFirst);
}

TEST_F(Cvs, DirectoryView) {
  // cvs diff writes an Index line for each file that differs; added and
  // unknown files get none on its standard output.
  EXPECT_EQ(load(wc, nullptr), (Rows{".|.", "..|..", "CVS|CVS", "addd|addd", "f.txt|f.txt|*",
                                     "keep|keep", "unk|unk"}));
  EXPECT_TRUE(view.directory());
  EXPECT_EQ(load(wc, ":1.1"), (Rows{".|.", "..|..", "CVS|CVS", "addd|addd", "f.txt|f.txt|*",
                                    "keep|keep|*", "unk|unk"}));
}

} // namespace
