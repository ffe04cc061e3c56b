// SPDX-License-Identifier: GPL-2.0-or-later
// The tree walk without a window: both passes over real temporary trees,
// compared by real GNU diff behind a fake that logs every call.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "search/FileInfo.h"
#include "search/search.h"
#include "search/searchprogress.h"
#include "support/searchlog.h"
#include "support/trees.h"

namespace {

int always_shown() { return 1; }

// Records and copies in a fixed order, for trees whose listing order the
// case does not care about.
std::string sorted(const std::string &dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    std::sort(w.begin() + 1, w.end());
    std::string l = w[0];
    for (size_t i = 1; i < w.size(); i++) l += " " + w[i];
    lines.push_back(l);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string &l : lines) out += l + "\n";
  return out;
}

class WalkTest : public trees::SearchTest {
protected:
  trees::FakeDiff fake;

  void SetUp() override {
    trees::SearchTest::SetUp();
    searchlog::pump = always_shown;
    search.jobs = 1;
  }
  // The pairs of "B/second A/first" lines that diff has to decide.
  std::vector<std::string> needing_diff(const std::vector<std::string> &pairs) const {
    std::vector<std::string> out;
    for (const std::string &p : pairs) {
      size_t sp = p.find(' ');
      if (!trees::bytes_decide(b / p.substr(2, sp - 2), a / p.substr(sp + 3)))
        out.push_back(p);
    }
    return out;
  }
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const auto &c : fake.calls()) {
      EXPECT_EQ(c.size(), 4u);
      if (c.size() == 4) {
        EXPECT_EQ(c[0], "-q");
        EXPECT_EQ(c[1], "--");
      }
      out.push_back(trees::call_text(c, a.path(), b.path()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

struct WalkCase {
  const char *what;
  std::vector<std::string> first, second;
  bool proj, nc, sub1, sub2;
  const char *filter;
  const char *table;                // sorted dump of the file table
  std::vector<std::string> diffs;   // pairs compared, "B/second A/first", in any order
  // 'L': the link <L> is listed before the directory <D> beside it, 'D':
  // after it; the table is then compared in the order of the walk.
  char order = 0;
};

const WalkCase walk_cases[] = {
  {"library: every same-named file anywhere is a copy",
   {"a.c=1\n", "sub/b.h=2\n"}, {"x/a.c=1\n", "y/a.c=2\n", "b.h=2\n"}, false, false, true, true, "",
   "a.c !y/a.c =x/a.c\nsub/b.h =b.h\n",
   {"B/b.h A/sub/b.h", "B/x/a.c A/a.c", "B/y/a.c A/a.c"}},
  {"library: one copy goes to every record of its name",
   {"a.c=1\n", "s/a.c=2\n"}, {"a.c=1\n"}, false, false, true, true, "",
   "a.c =a.c\ns/a.c !a.c\n", {"B/a.c A/a.c", "B/a.c A/s/a.c"}},
  {"project: only the same relative prefix matches",
   {"sub/a.c=1\n"}, {"sub/a.c=1\n", "a.c=1\n", "other/a.c=1\n"}, true, false, true, true, "",
   "sub/a.c =sub/a.c\n", {"B/sub/a.c A/sub/a.c"}},
  {"subdirectories off: a directory is collected and compared like a file",
   {"d/x=1\n", "f=1\n"}, {"d/x=1\n", "f=2\n"}, false, false, false, false, "",
   "d =d\nf !f\n", {"B/d A/d", "B/f A/f"}},
  {"subdirectories off on one side only: the other side descends",
   {"d/x=1\n"}, {"d/x=1\n"}, false, false, false, true, "", "d\n", {}},
  {"case matters without nocase", {"a.c=1\n"}, {"A.C=1\n"}, false, false, true, true, "",
   "a.c\n", {}},
  {"nocase: names ignore A-Z case", {"a.c=1\n"}, {"A.C=1\n"}, false, true, true, true, "",
   "a.c =A.C\n", {"B/A.C A/a.c"}},
  {"nocase in project mode: prefixes too", {"sub/a.c=1\n"}, {"SUB/A.c=1\n", "sub/A.c=2\n"},
   true, true, true, true, "", "sub/a.c !sub/A.c =SUB/A.c\n",
   {"B/SUB/A.c A/sub/a.c", "B/sub/A.c A/sub/a.c"}},
  {"patterns stay case-sensitive under nocase", {"x.bak=1\n", "y.BAK=1\n"}, {"x.bak=1\n"},
   false, true, true, true, "-.BAK", "x.bak =x.bak\n", {"B/x.bak A/x.bak"}},
  {"exclusion by relative prefix, the directory itself is still entered",
   {"src/old/a.c=1\n", "src/a.c=1\n", "src/old/n/b.c=1\n"}, {"a.c=1\n", "b.c=1\n"},
   false, false, true, true, "-src/old", "src/a.c =a.c\n", {"B/a.c A/src/a.c"}},
  {"exclusion applies to the second pass and to directories",
   {"a.c=1\n"}, {"skip/a.c=1\n", "keep/a.c=1\n"}, false, false, true, true, "-skip",
   "a.c =keep/a.c\n", {"B/keep/a.c A/a.c"}},
  {"inclusion is a substring test on names, directories are still descended",
   {"a.c=1\n", "a.cpp=1\n", "b.cs=1\n", "d.h=1\n", "zz/e.c=1\n"}, {}, false, false, true, true,
   ".c", "a.c\na.cpp\nb.cs\nzz/e.c\n", {}},
  {"empty directories add nothing", {"e/"}, {"e/"}, false, false, true, true, "", "", {}},
  {"a name without records starts no child", {"a.c=1\n"}, {"b.c=1\n"}, false, false, true, true,
   "", "a.c\n", {}},
  {"a FIFO on both sides is not identical and never read", {"p|"}, {"p|"}, false, false, true,
   true, "", "p !p\n", {}},
  {"a FIFO on one side is not identical and never read", {"q=1\n", "r|"}, {"q|", "r=1\n"},
   false, false, true, true, "", "q !q\nr !r\n", {}},
  {"nocase: Z and z fold, the neighbours of A-Z do not",
   {"zed.c=1\n", "Quiz=1\n", "[x]=1\n", "@at=1\n"}, {"ZED.C=1\n", "quiZ=1\n", "{x}=1\n", "`at=1\n"},
   false, true, true, true, "", "@at\nQuiz =quiZ\n[x]\nzed.c =ZED.C\n",
   {"B/ZED.C A/zed.c", "B/quiZ A/Quiz"}},
  {"nocase in project mode: a Z of the prefix folds too", {"Z/a=1\n", "y/z=1\n"},
   {"z/A=1\n", "Y/Z=2\n"}, true, true, true, true, "", "Z/a =z/A\ny/z !Y/Z\n",
   {"B/Y/Z A/y/z", "B/z/A A/Z/a"}},
  // Links.  <L> and <D> are a link and a directory side by side, <B> the
  // second root.
  {"a link back up is not walked again", {"real/a.c=1\n", "real/up->.."}, {"a.c=1\n"}, false,
   false, true, true, "", "real/a.c =a.c\n", {"B/a.c A/real/a.c"}},
  {"links to the directory itself and to the root are not walked again",
   {"p/a.c=1\n", "p/me->.", "p/q/top->../.."}, {"a.c=1\n"}, false, false, true, true, "",
   "p/a.c =a.c\n", {"B/a.c A/p/a.c"}},
  {"project: a link met before its directory hides none of its pairs", {"<D>/a.c=1\n"},
   {"<L>-><D>", "<D>/a.c=1\n"}, true, false, true, true, "", "<D>/a.c =<D>/a.c\n",
   {"B/<D>/a.c A/<D>/a.c"}, 'L'},
  {"project: a link met after its directory", {"<D>/a.c=1\n"}, {"<L>-><D>", "<D>/a.c=1\n"},
   true, false, true, true, "", "<D>/a.c =<D>/a.c\n", {"B/<D>/a.c A/<D>/a.c"}, 'D'},
  {"library: a copy through the link and one through the directory, in listing order",
   {"a.c=1\n"}, {"<L>-><D>", "<D>/a.c=1\n"}, false, false, true, true, "",
   "a.c =<L>/a.c =<D>/a.c\n", {"B/<D>/a.c A/a.c", "B/<L>/a.c A/a.c"}, 'L'},
  {"library: the directory met first gives the first copy", {"a.c=1\n"},
   {"<L>-><D>", "<D>/a.c=1\n"}, false, false, true, true, "", "a.c =<D>/a.c =<L>/a.c\n",
   {"B/<D>/a.c A/a.c", "B/<L>/a.c A/a.c"}, 'D'},
  {"a link in the first tree: a record through each way, in listing order",
   {"<L>-><D>", "<D>/a.c=1\n"}, {"a.c=2\n"}, false, false, true, true, "",
   "<L>/a.c !a.c\n<D>/a.c !a.c\n", {"B/a.c A/<D>/a.c", "B/a.c A/<L>/a.c"}, 'L'},
  {"directories linked to each other: followed until they lead back to an ancestor",
   {"x/f=1\n", "x/toy->../y", "y/g=1\n", "y/tox->../x"}, {"f=1\n", "g=1\n"}, false, false,
   true, true, "", "x/f =f\nx/toy/g =g\ny/g =g\ny/tox/f =f\n",
   {"B/f A/x/f", "B/f A/y/tox/f", "B/g A/x/toy/g", "B/g A/y/g"}},
  {"a link to a directory outside the tree is followed", {"a.c=1\n", "out-><B>/lib"},
   {"lib/o.c=1\n"}, false, false, true, true, "", "a.c\nout/o.c =lib/o.c\n",
   {"B/lib/o.c A/out/o.c"}},
  {"a link that never resolves is a file that diff cannot read", {"self->self"},
   {"self->self"}, false, false, true, true, "", "self ?self\n", {"B/self A/self"}},
  {"a dangling link likewise", {"gone->nowhere"}, {"gone->nowhere"}, false, false, true, true,
   "", "gone ?gone\n", {"B/gone A/gone"}},
  // Project mode looks only in the second tree's directories that lead to
  // records.
  {"project: a FIFO, a socket or a device on either side is not identical and never opened",
   {"p|", "s@", "z=zero\n", "n->/dev/null", "q=1\n"},
   {"p=1\n", "s@", "z->/dev/zero", "n->/dev/zero", "q|"}, true, false, true, true, "",
   "n !n\np !p\nq !q\ns !s\nz !z\n", {}},
  {"project: a directory on one side and a file on the other", {"x/a=1\n", "y=1\n"},
   {"x=1\n", "y/a=1\n"}, true, false, true, true, "", "x/a\ny\n", {}},
  {"project nocase: each case variant of a directory of the first tree is looked in",
   {"p/q/a.c=1\n"}, {"P/Q/a.c=1\n", "p/Q/A.c=2\n", "P/q/b.c=1\n", "p/q/a.c=1\n", "p/r/a.c=1\n"},
   true, true, true, true, "", "p/q/a.c !p/Q/A.c =P/Q/a.c =p/q/a.c\n",
   {"B/P/Q/a.c A/p/q/a.c", "B/p/Q/A.c A/p/q/a.c", "B/p/q/a.c A/p/q/a.c"}},
  {"project nocase: an excluded directory of the second tree is not looked in, a variant is",
   {"SKIP/a.c=1\n"}, {"skip/a.c=1\n", "Skip/a.c=1\n"}, true, true, true, true, "-skip",
   "SKIP/a.c =Skip/a.c\n", {"B/Skip/a.c A/SKIP/a.c"}},
  {"library: copies compared, not compared and differing side by side", {"a.c=1\n"},
   {"x/a.c=1\n", "y/a.c->nowhere", "z/a.c=2\n"}, false, false, true, true, "",
   "a.c !z/a.c =x/a.c ?y/a.c\n", {"B/x/a.c A/a.c", "B/y/a.c A/a.c", "B/z/a.c A/a.c"}},
};

void PrintTo(const WalkCase &c, std::ostream *os) { *os << c.what; }

// Names in the walk's order: as readdir gives them, sorted by their bytes.
std::vector<std::string> readdir_names(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  while (struct dirent *e = d ? readdir(d) : 0)
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
  if (d) closedir(d);
  std::sort(names.begin(), names.end(),
            [](const std::string &x, const std::string &y) { return strcmp(x.c_str(), y.c_str()) < 0; });
  return names;
}

// What the placeholders of a case stand for.
struct Names {
  std::string link, dir, second_root;
  std::string put(std::string s) const {
    for (const auto &p : {std::make_pair("<L>", link), std::make_pair("<D>", dir),
                          std::make_pair("<B>", second_root)})
      for (size_t at; (at = s.find(p.first)) != std::string::npos;)
        s.replace(at, strlen(p.first), p.second);
    return s;
  }
  std::vector<std::string> put(const std::vector<std::string> &v) const {
    std::vector<std::string> out;
    for (const std::string &s : v) out.push_back(put(s));
    return out;
  }
};

class WalkCases : public WalkTest, public ::testing::WithParamInterface<WalkCase> {
protected:
  // Builds both trees; where the case asks for an order, with names chosen
  // until the byte order has the link where wanted.
  Names build(const WalkCase &c) {
    for (int k = 0; k < 64; k++) {
      std::string x = "l" + std::to_string(k), y = "d" + std::to_string(k);
      if (k % 2) std::swap(x, y);  // so that either may come first
      Names n{x, y, b.path()};
      std::vector<std::string> first = n.put(c.first), second = n.put(c.second);
      if (k % 2) {
        std::reverse(first.begin(), first.end());
        std::reverse(second.begin(), second.end());
      }
      a.build(first);
      b.build(second);
      if (!c.order || link_first(c, n) == (c.order == 'L')) return n;
      for (const trees::TempDir *t : {&a, &b}) {
        scratch::remove_tree(t->path());
        scratch::make_dir(t->path());
      }
    }
    ADD_FAILURE() << "no names give the listing order of " << c.what;
    return Names();
  }
  // Whether the directory that holds the link lists it before <D>.
  bool link_first(const WalkCase &c, const Names &n) {
    for (const auto &side : {std::make_pair(&c.first, &a), std::make_pair(&c.second, &b)})
      for (const std::string &item : *side.first)
        if (item.find("<L>->") != std::string::npos) {
          std::vector<std::string> names = readdir_names(*side.second / item.substr(0, item.find("<L>")));
          auto at = [&](const std::string &x) { return std::find(names.begin(), names.end(), x); };
          return at(n.link) < at(n.dir);
        }
    ADD_FAILURE() << "no link in " << c.what;
    return false;
  }
};

TEST_P(WalkCases, TableAndDiffs) {
  const WalkCase &c = GetParam();
  Names n = build(c);
  search.proj = c.proj;
  search.nc = c.nc;
  search.sub1 = c.sub1;
  search.sub2 = c.sub2;
  search.filter = c.filter;
  trees::run(search);
  std::string got = trees::dump_table();
  EXPECT_EQ(c.order ? got : sorted(got), n.put(c.table)) << c.what;
  std::vector<std::string> diffs = n.put(c.diffs);
  std::sort(diffs.begin(), diffs.end());
  EXPECT_EQ(calls(), needing_diff(diffs)) << c.what;
  EXPECT_EQ(trees::check_dirs(a.path(), b.path()), "") << c.what;
  EXPECT_TRUE(searchlog::alerts.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Trees, WalkCases, ::testing::ValuesIn(walk_cases),
                         [](const ::testing::TestParamInfo<WalkCase> &i) {
                           return "case" + std::to_string(i.index);
                         });

// Depth first in listing order: the prefix + name of every a.c below dir.
void expected_order(const std::string &dir, const std::string &rel, std::vector<std::string> *out) {
  for (const std::string &n : readdir_names(dir)) {
    if (n.find('.') == std::string::npos) expected_order(dir + "/" + n, rel + n + "/", out);
    else out->push_back(rel + n);
  }
}

TEST_F(WalkTest, RecordsAndCopiesStandInByteOrderDepthFirst) {
  std::vector<std::string> tree;
  for (const char *d : {"", "m/", "k/", "k/q/", "z/", "b/", "z/y/x/"})
    for (const char *f : {"a.c", "e.c"}) tree.push_back(std::string(d) + f + "=" + d + "\n");
  a.build(tree);
  b.build(tree);
  trees::run(search);
  std::vector<std::string> order_a, order_b;
  expected_order(a.path(), "", &order_a);
  expected_order(b.path(), "", &order_b);
  // Each subdirectory at its place among its parent's entries.
  EXPECT_EQ(order_a, (std::vector<std::string>{"a.c", "b/a.c", "b/e.c", "e.c", "k/a.c", "k/e.c",
                                               "k/q/a.c", "k/q/e.c", "m/a.c", "m/e.c", "z/a.c",
                                               "z/e.c", "z/y/x/a.c", "z/y/x/e.c"}));
  const ::Search &found = *trees::current();
  ASSERT_EQ(found.fiAryCount(), (int)order_a.size());
  for (int i = 0; i < found.fiAryCount(); i++) {
    const FileInfo &r = found.record(i);
    EXPECT_EQ(std::string(r.relDir) + r.name, order_a[i]);
    std::vector<std::string> copies;
    for (int j = 0; j < r.foundCount; j++)
      copies.push_back(std::string(r.foundRelDir(j)) + r.foundName(j));
    std::vector<std::string> want;
    for (const std::string &p : order_b)
      if (p.substr(p.rfind('/') + 1) == r.name) want.push_back(p);
    EXPECT_EQ(copies, want) << order_a[i];
    // Identical exactly where both live in the same directory.
    for (int j = 0; j < r.foundCount; j++)
      EXPECT_EQ(r.foundSame(j), strcmp(r.relDir, r.foundRelDir(j)) == 0);
  }
}

int checks = 0;
int count_check() { return ++checks; }

TEST_F(WalkTest, EventsRunOncePerDirectoryEntered) {
  a.build({"x/y/a=1", "z/"});
  b.build({"a=1", "q/"});
  checks = 0;
  searchlog::pump = count_check;
  trees::run(search);
  EXPECT_EQ(checks, 1 + 4 + 2);  // the driver's before the walks, then each directory
}

long long clock_ms = 0, clock_step = 0;
long long stepping_clock() { return clock_ms += clock_step; }
std::vector<long> files_at_check;
int note_files() {  // the walks' checks, not the listing's
  if (!searchlog::walked) files_at_check.push_back(trees::current()->progress().files);
  return 1;
}

TEST_F(WalkTest, EventsAlsoRunWithinADirectoryOnceTimeHasPassed) {
  // The first tree: 200 files in big/; the second, walked in project mode:
  // 10 files in big/ that match records, or that match none.
  struct {
    long long step;  // each read of the clock this many ms after the one before
    bool matching;
    bool in_big, in_few;  // checks after the start of that directory
  } cases[] = {
    {0, true, false, false},   // no time passes: checks at directory starts only
    {10, false, true, false},  // 16 entries between reads, 160 between checks
    {50, false, true, false},  // the small directory is too small to read the clock at all...
    {50, true, true, true},    // ...unless its entries start comparisons
  };
  search.proj = true;
  std::vector<std::string> big;
  for (int f = 0; f < 200; f++) big.push_back("big/f" + std::to_string(f) + "=1");
  a.build(big);
  progressClock = stepping_clock;
  searchlog::pump = note_files;
  for (const auto &c : cases) {
    trees::TempDir second;
    for (int f = 0; f < 10; f++)
      second.build({std::string(c.matching ? "big/f" : "big/g") + std::to_string(f) + "=1"});
    search.second = second.path();
    clock_step = c.step;
    files_at_check.clear();
    trees::run(search);
    // The driver's check, then the starts: the first root, big/, the
    // second root, its directory.
    std::vector<long> starts = {0, 0, 0, 200, 200};
    int big_checks = 0, few_checks = 0;
    for (long f : files_at_check) {
      big_checks += f > 0 && f < 200;
      few_checks += f > 200;
    }
    std::string what = std::to_string(c.step) + (c.matching ? " matching" : "");
    EXPECT_EQ(big_checks > 0, c.in_big) << what;
    EXPECT_EQ(few_checks > 0, c.in_few) << what;
    EXPECT_EQ(files_at_check.size(), starts.size() + big_checks + few_checks) << what;
  }
}

// The second walk of project mode lists only the directories whose
// relative path (under nocase, in any case) leads to records: its cost
// follows the first tree, not the second.  Library mode looks everywhere.
TEST_F(WalkTest, ProjectModeListsOnlyTheSecondTreesDirectoriesThatLeadToRecords) {
  a.build({"src/lib/x.c=1\n", "src/y.c=1\n", "empty/"});
  b.build({"src/lib/x.c=1\n", "SRC/y.c=1\n", "src/y.c=2\n", "src/other/z.c=1\n",
           "big/a=1\n", "big/b/c=1\n", "empty/e=1\n", "src/lib/more=1\n"});
  struct {
    bool proj, nc;
    long files;  // files met by both walks
  } cases[] = {{true, false, 2 + 3}, {true, true, 2 + 4}, {false, false, 2 + 8}};
  for (const auto &c : cases) {
    search.proj = c.proj;
    search.nc = c.nc;
    trees::run(search);
    EXPECT_EQ(trees::current()->progress().files, c.files) << c.proj << c.nc;
  }
}

TEST_F(WalkTest, MissingRootsAlertAndContributeNothing) {
  a.build({"a.c=1\n"});
  search.second = b / "nowhere";
  trees::run(search);
  EXPECT_EQ(trees::dump_table(), "a.c\n");
  ASSERT_EQ(searchlog::alerts.size(), 1u);
  EXPECT_EQ(searchlog::alerts[0], "Errore apertura directory " + b.path() + "/nowhere");
  search.first = a / "a.c";  // a file is no directory either
  trees::run(search);
  EXPECT_EQ(trees::current()->fiAryCount(), 0);
  ASSERT_EQ(searchlog::alerts.size(), 3u);
  EXPECT_EQ(searchlog::alerts[1], "Errore apertura directory " + a.path() + "/a.c");
  std::string deep = b.path() + "/" + std::string(3000, 'x');  // past any message buffer
  search.first = a.path();
  search.second = deep;
  trees::run(search);
  ASSERT_EQ(searchlog::alerts.size(), 4u);
  EXPECT_EQ(searchlog::alerts[3], "Errore apertura directory " + deep);
}

TEST_F(WalkTest, UnreadableSubdirectoryAlertsAndTheWalkGoesOn) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  a.build({"locked/a.c=1\n", "b.c=1\n"});
  chmod((a / "locked").c_str(), 0);
  trees::run(search);
  chmod((a / "locked").c_str(), 0755);
  EXPECT_EQ(trees::dump_table(), "b.c\n");
  ASSERT_EQ(searchlog::alerts.size(), 1u);
  EXPECT_EQ(searchlog::alerts[0], "Errore apertura directory " + a.path() + "/locked");
}

// A directory that goes away between the listing of its parent and its own.
int vanish_check = 0, vanish_at = 0;
std::string vanish_from, vanish_to;
int vanishing_pump() {
  if (++vanish_check == vanish_at) rename(vanish_from.c_str(), vanish_to.c_str());
  return 1;
}

TEST_F(WalkTest, ADirectoryThatVanishesDuringTheWalkAlertsAndNothingReadIsLost) {
  // Checks: the driver's (1), the first root (2), A/gone (3), the second
  // root (4), B/gone (5).
  struct {
    int at;
    const char *side, *table;
  } cases[] = {
    {3, "A", "a.c =a.c\n"},
    {5, "B", "a.c =a.c\ngone/x.c\n"},
  };
  for (const auto &c : cases) {
    trees::TempDir ta, tb, away;
    ta.build({"a.c=1\n", "gone/x.c=1\n"});
    tb.build({"a.c=1\n", "gone/x.c=1\n"});
    search.first = ta.path();
    search.second = tb.path();
    const trees::TempDir &side = c.side[0] == 'A' ? ta : tb;
    vanish_from = side / "gone";
    vanish_to = away / "gone";
    vanish_check = 0;
    vanish_at = c.at;
    searchlog::alerts.clear();
    searchlog::pump = vanishing_pump;
    trees::run(search);
    EXPECT_EQ(trees::dump_table(), c.table) << c.side;
    EXPECT_EQ(searchlog::alerts, std::vector<std::string>{"Errore apertura directory " + vanish_from})
        << c.side;
  }
}

// A first-tree file that grows, shrinks or vanishes once the first walk
// has seen it, before its pair is read: not compared, with the reason, in
// project mode as in library mode (where the content keys find it out).
int change_check = 0;
std::string change_path, change_to;
int changing_pump() {
  if (++change_check == 3) {  // the second root: the first walk is over
    if (change_to == "gone") unlink(change_path.c_str());
    else scratch::write(change_path, change_to);
  }
  return 1;
}

// So too where diff ignores white space, for a pair of one size and for
// one of two sizes read whole for their white-space-free keys; diff is
// asked only whether it knows the option.
TEST_F(WalkTest, AFileThatChangesAfterTheWalkSawItIsNotCompared) {
  a.build({"x=same\n", "y=same\n", "z=a b\n"});
  b.build({"x=same\n", "d/y=same\n", "y=same\n", "z=a  b\n"});
  search.proj = true;
  for (const std::vector<std::string> &options :
       {std::vector<std::string>{}, std::vector<std::string>{"--ignore-all-space"}})
    for (const char *changed : {"x", "z"})
      for (const char *to : {"same, and longer\n", "sa\n", "gone"}) {
        if (options.empty() && changed[0] == 'z') continue;  // a difference by size alone
        SCOPED_TRACE(std::string(changed) + " to " + to + (options.empty() ? "" : ", -w"));
        search.options = options;
        change_check = 0;
        change_path = a / changed;
        change_to = to;
        searchlog::pump = changing_pump;
        trees::run(search);
        std::string z = options.empty() ? "z !z\n" : "z =z\n";
        EXPECT_EQ(trees::dump_table(), changed[0] == 'x' ? "x ?x\ny =y\n" + z : "x =x\ny =y\nz ?z\n");
        ASSERT_EQ(trees::current()->fiAryCount(), 3);
        int k = changed[0] == 'x' ? 0 : 2;
        EXPECT_STREQ(trees::current()->record(k).trouble(0),
                     (a / changed + ": cambiato durante la ricerca").c_str());
        EXPECT_EQ(searchlog::lines[k], std::string("@B4289374720PROG-1/") + changed +
                                           " non confrontabile con PROG-2/" + changed);
        a.build({"x=same\n", "z=a b\n"});
      }
  for (const auto &call : fake.calls()) EXPECT_NE(call.back(), a / "x");  // only z's blanks
}

TEST_F(WalkTest, UnreadableFileIsNotCompared) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  a.build({"a.c=1\n"});
  b.build({"a.c=1\n"});
  chmod((b / "a.c").c_str(), 0);
  trees::run(search);
  EXPECT_EQ(trees::dump_table(), "a.c ?a.c\n");
  ASSERT_EQ(trees::current()->fiAryCount(), 1);
  // diff's own line, behind the name the fake diff ran it by.
  std::string why = trees::current()->record(0).trouble(0);
  EXPECT_NE(why.find("diff: " + b / "a.c" + ": Permission denied"), std::string::npos) << why;
}

TEST_F(WalkTest, LinksToSiblingsAreWalkedOnEveryPath) {
  // d0 holds two links to d1, d1 two to d2 and so on: d5 is reached by 63
  // paths from the root (1 + 2 + ... + 32), f5 then stands in 63 records.
  std::vector<std::string> tree;
  for (int i = 0; i < 6; i++) {
    std::string d = "d" + std::to_string(i) + "/";
    tree.push_back(d + "f" + std::to_string(i) + "=x\n");
    if (i < 5)
      for (const char *l : {"l1", "l2"})
        tree.push_back(d + l + "->../d" + std::to_string(i + 1));
  }
  a.build(tree);
  b.build({"f2->nowhere"});  // a link to nothing: diff decides it
  trees::run(search);
  std::map<std::string, int> records;
  const ::Search &found = *trees::current();
  for (int i = 0; i < found.fiAryCount(); i++) records[found.record(i).name]++;
  EXPECT_EQ(records, (std::map<std::string, int>{{"f0", 1}, {"f1", 3}, {"f2", 7}, {"f3", 15},
                                                  {"f4", 31}, {"f5", 63}}));
  EXPECT_EQ(fake.calls().size(), 7u);
  EXPECT_EQ(trees::check_dirs(a.path(), b.path()), "");
}

TEST_F(WalkTest, PathsLongerThanTheDisplayLimitReachDiffWhole) {
  std::string deep;
  for (int i = 0; i < 15; i++) deep += std::string(199, 'a' + i) + "/";
  a.build({deep + "a.c=same\n", deep + "b.c=1\n"});
  b.build({deep + "a.c=same\n", deep + "b.c->nowhere"});  // diff decides the link
  search.proj = true;
  trees::run(search);
  EXPECT_EQ(sorted(trees::dump_table()), sorted(deep + "a.c =" + deep + "a.c\n" + deep +
                                                "b.c ?" + deep + "b.c\n"));
  EXPECT_EQ(trees::check_dirs(a.path(), b.path()), "");
  auto c = fake.calls();
  ASSERT_EQ(c.size(), 1u);  // a.c: two regular files, decided by their bytes
  EXPECT_GT(c[0][2].size(), 3000u);
  EXPECT_EQ(c[0][2].substr(0, b.path().size() + 1 + deep.size()), b.path() + "/" + deep);
}

TEST_F(WalkTest, PathsThatLookLikeOptionsStayPaths) {
  // Roots typed relative to the working directory, beginning with '-'.
  trees::TempDir cwd;
  cwd.build({"-a/-r=1\n", "-b/-r->nowhere", "-a/-q=1\n", "-b/-q=1\n"});
  char old[4096];
  ASSERT_TRUE(getcwd(old, sizeof old));
  ASSERT_EQ(chdir(cwd.path().c_str()), 0);
  search.first = "-a";
  search.second = "-b";
  trees::run(search);
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(sorted(trees::dump_table()), "-q =-q\n-r ?-r\n");
  auto c = fake.call_set();
  EXPECT_EQ(c.count({"-q", "--", "-b/-r", "-a/-r"}), 1u);
  EXPECT_EQ(c.size(), 1u);  // -q: two regular files, decided by their bytes
}

TEST_F(WalkTest, AwkwardNamesAreWalkedAndComparedWhole) {
  const std::string odd[] = {"with blank", "quote\"'s", "100%s%n", "new\nline", "\xff\xfe.bin",
                             "-leading"};
  std::vector<std::string> ta, tb;
  for (const std::string &n : odd) {
    ta.push_back("d/" + n + "=same");
    tb.push_back("e/" + n + "=same");
  }
  a.build(ta);
  b.build(tb);
  trees::run(search);
  const ::Search &found = *trees::current();
  ASSERT_EQ(found.fiAryCount(), 6);
  for (int i = 0; i < found.fiAryCount(); i++) {
    const FileInfo &r = found.record(i);
    ASSERT_EQ(r.foundCount, 1) << r.name;
    EXPECT_TRUE(r.foundSame(0)) << r.name;
    EXPECT_STREQ(r.foundName(0), r.name);
  }
  EXPECT_EQ(trees::check_dirs(a.path(), b.path()), "");
}

// A copy is the second tree's entry, stored once however many records
// pair with it, and an outcome: a few bytes each, in arrays that double.
TEST(FileRecords, CopiesReferToEntriesStoredOnceAndCostAFewBytes) {
  TreeEntries first;
  FoundTable found;
  int d = first.add_dir("/x", "");
  FileInfo r(first, first.add(d, "a.c"), &found);
  EXPECT_EQ(r.foundCount, 0);
  int p = found.entries.add_dir("/y/p", "p/"), q = found.entries.add_dir("/y/q", "q/");
  int root = found.entries.add_dir("/y", "");
  EXPECT_EQ(r.AddFound(found.entries.add(p, "a.c"), true), 1);
  EXPECT_EQ(r.AddFound(found.entries.add(q, "A\nc"), false), 2);
  EXPECT_EQ(r.AddFound(found.entries.add(root, "a.c"), true, "diff: gone"), 3);
  EXPECT_STREQ(r.foundName(0), "a.c");
  EXPECT_STREQ(r.foundName(1), "A\nc");
  EXPECT_STREQ(r.foundShownName(1), "A\\nc");
  EXPECT_STREQ(r.foundDir(1), "/y/q");
  EXPECT_STREQ(r.foundRelDir(2), "");
  EXPECT_EQ(r.foundSame(0) + 2 * r.foundSame(1) + 4 * r.foundSame(2), 1);  // trouble: not the same
  EXPECT_EQ(r.trouble(1), nullptr);
  EXPECT_STREQ(r.trouble(2), "diff: gone");
  // 1,000 records with the same 1,000 copies each: the entries' strings
  // are there once, and a copy costs what the allocator says.
  std::vector<int> entries;
  for (int e = 0; e < 1000; e++)
    entries.push_back(found.entries.add(root, "lib-" + std::to_string(e) + ".js"));
  std::vector<FileInfo> records;
  for (int k = 0; k < 1000; k++)
    records.emplace_back(first, first.add(d, "lib.js"), &found);
  size_t before = mallinfo2().uordblks;
  for (FileInfo &rec : records)
    for (int e : entries) rec.AddFound(e, e % 3 != 0);
  double per_copy = double(mallinfo2().uordblks - before) / 1e6;
  EXPECT_LE(per_copy, 10.0) << "bytes per copy";
  EXPECT_STREQ(records[999].foundName(999), "lib-999.js");
  EXPECT_TRUE(records[999].foundSame(998));
  records[0].drop_copies();
  EXPECT_EQ(records[0].foundCount, 0);
}

// ---- Exit paths ----

// The alert hook of a dying child: the message and every copy recorded so
// far, as "second first =|!" lines, go to a file the test reads afterwards.
std::string alert_file;
void alert_to_file(const char *message) {
  FILE *f = fopen(alert_file.c_str(), "w");
  fprintf(f, "%s\n--\n", message);
  const ::Search &s = *trees::current();
  for (int i = 0; i < s.fiAryCount(); i++)
    for (int j = 0; j < s.record(i).foundCount; j++)
      fprintf(f, "%s/%s %s/%s %c\n", s.record(i).foundDir(j), s.record(i).foundName(j),
              s.record(i).dir, s.record(i).name, s.record(i).foundSame(j) ? '=' : '!');
  fclose(f);
}

class ExitTest : public WalkTest {
protected:
  trees::TempDir scratch;
  void SetUp() override {
    WalkTest::SetUp();
    alert_file = scratch / "alert";
    searchlog::on_alert = alert_to_file;
  }
};

TEST_F(ExitTest, MissingDiffEndsTheProgramAtTheFirstMatch) {
  a.build({"a.c=1\n", "b.c=1\n", "c.c=1\n", "p=1\n"});
  b.build({"a.c=1\n", "b.c->nowhere", "c.c->nowhere", "p|"});
  // Neither the FIFO pair nor a.c, two regular files, needs a diff: each is
  // recorded when the listing meets it before the first pair that does (a
  // link to nothing).
  std::vector<std::string> names = readdir_names(b.path());
  auto at = [&](const std::string &n) {
    return std::find(names.begin(), names.end(), n) - names.begin();
  };
  std::string before;
  for (const std::string &n : readdir_names(a.path()))
    if ((n == "p" || n == "a.c") && at(n) < std::min(at("b.c"), at("c.c")))
      before += b / n + " " + a / n + (n == "p" ? " !\n" : " =\n");
  for (int jobs : {1, 4}) {
    search.jobs = jobs;
    trees::PathGuard no_diff(scratch.path());
    EXPECT_EQ(trees::run(search), ::Search::NO_DIFF) << jobs;
    EXPECT_TRUE(scratch::no_children()) << jobs;
    EXPECT_EQ(trees::slurp(alert_file),
              "Esecuzione fallita\nComando diff non disponibile\n--\n" + before)
        << jobs;
    unlink(alert_file.c_str());
  }
}

TEST_F(ExitTest, NoMatchNeverLooksForDiff) {
  a.build({"a.c=1\n"});
  b.build({"b.c=1\n"});
  trees::PathGuard no_diff(scratch.path());
  trees::run(search);
  EXPECT_EQ(trees::dump_table(), "a.c\n");
  EXPECT_TRUE(searchlog::alerts.empty());
}

// Pairs in the order the serial walk compares them, "second first".
std::vector<std::string> serial_pairs(const trees::FakeDiff &fake) {
  std::vector<std::string> pairs;
  for (const auto &c : fake.calls()) pairs.push_back(c[2] + " " + c[3]);
  return pairs;
}

TEST_F(ExitTest, DiffVanishingMidWalkStopsAtTheFirstPairThatCannotStart) {
  // Every pair needs a diff: the second tree's files are links to nothing.
  std::vector<std::string> ta, tb;
  for (int d = 0; d < 4; d++)
    for (int f = 0; f < 8; f++) {
      std::string name = "d" + std::to_string(d) + "/f" + std::to_string(f);
      ta.push_back(name + "=" + std::to_string((d + f) % 3) + "\n");
      tb.push_back(name + "->nowhere");
    }
  a.build(ta);
  b.build(tb);
  search.proj = false;
  trees::run(search);  // the whole serial walk: the order of all pairs
  std::vector<std::string> order = serial_pairs(fake);
  ASSERT_EQ(order.size(), 32u * 4);
  std::map<std::string, char> outcome;
  const ::Search &all = *trees::current();
  for (int i = 0; i < all.fiAryCount(); i++)
    for (int j = 0; j < all.record(i).foundCount; j++)
      outcome[std::string(all.record(i).foundDir(j)) + "/" + all.record(i).foundName(j) + " " +
              all.record(i).dir + "/" + all.record(i).name] =
          all.record(i).foundSame(j) ? '=' : '!';
  for (int jobs : {1, 6}) {
    trees::FakeDiff dying(true);
    dying.remove_after(37);
    search.jobs = jobs;
    EXPECT_EQ(trees::run(search), ::Search::NO_DIFF) << jobs;
    EXPECT_TRUE(scratch::no_children()) << jobs;
    std::multiset<std::vector<std::string> > started = dying.call_set();
    size_t first_missing = 0;
    while (first_missing < order.size()) {
      std::string s = order[first_missing];
      size_t sp = s.find(' ');
      if (!started.count({"-q", "--", s.substr(0, sp), s.substr(sp + 1)})) break;
      first_missing++;
    }
    // One at a time the calls start in walk order, so the 38th pair is the
    // first that cannot start.  Side by side the helpers start their calls
    // in any order, so an earlier pair may be the one that finds diff gone;
    // either way at least 37 calls ran and the walk stops at that pair.
    EXPECT_GE(started.size(), 37u) << jobs;
    EXPECT_LT(first_missing, order.size()) << jobs;
    if (jobs == 1) {
      EXPECT_EQ(first_missing, 37u);
    }
    // Recorded: exactly the pairs before it, with their outcomes.
    std::string text = trees::slurp(alert_file);
    std::string head = "Esecuzione fallita\nComando diff non disponibile\n--\n";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << jobs;
    std::istringstream in(text.substr(head.size()));
    std::set<std::string> recorded, want;
    for (std::string line; std::getline(in, line);) recorded.insert(line);
    for (size_t i = 0; i < first_missing; i++) want.insert(order[i] + " " + outcome[order[i]]);
    EXPECT_EQ(recorded, want) << jobs;
  }
}

} // namespace
