// SPDX-License-Identifier: GPL-2.0-or-later
// The tree comparison of the directory views against diff -rq on real
// trees: the entries of the top level that diff -rq reports something
// below are the ones marked, and those it reports on one side only are
// one-sided; side by side and one at a time alike.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/process.h"
#include "search/treecompare.h"
#include "support/blankpairs.h"
#include "support/scratch.h"
#include "support/trees.h"

namespace {

// The common form in which diff's report and compare's entries are held against each other. Sets
// are used because diff may report several things below one top-level entry, which count as a
// single mark, and because the order of its lines does not matter here.
struct Marks {
  std::set<std::string> differ, left_only, right_only;
  bool operator==(const Marks &o) const {
    return differ == o.differ && left_only == o.left_only && right_only == o.right_only;
  }
};

std::string show(const std::set<std::string> &s) {
  std::string out;
  for (const std::string &n : s) out += n + " ";
  return out;
}

// GoogleTest finds this operator by the argument's type and prints both sides of a failed
// comparison by name instead of as raw bytes.
std::ostream &operator<<(std::ostream &os, const Marks &m) {
  return os << "differ {" << show(m.differ) << "} left {" << show(m.left_only) << "} right {"
            << show(m.right_only) << "}";
}

// The top-level name of a path below root ("ROOT/NAME/..."), or "".
std::string top_of(const std::string &path, const std::string &root) {
  // The slash belongs to the prefix, so a sibling such as "/r/ab" is not taken for something below
  // "/r/a". With root "/r/a", "/r/a/top/sub" gives "top"; a path without a further slash gives its
  // whole rest.
  if (path.compare(0, root.size() + 1, root + "/") != 0) return "";
  std::string rest = path.substr(root.size() + 1);
  return rest.substr(0, rest.find('/'));
}

// What diff -rq (with options) says about a and b, by entry of the top level.
Marks diff_rq(const std::string &a, const std::string &b,
              const std::vector<std::string> &options = {}) {
  // The array holds pointers into options, a and b, which must stay unchanged until the child is
  // started. The "--" ends the options, and the null pointer ends the list.
  std::vector<const char *> argv = {"diff", "-rq"};
  for (const std::string &o : options) argv.push_back(o.c_str());
  argv.insert(argv.end(), {"--", a.c_str(), b.c_str(), 0});
  platform::Reader r;
  EXPECT_TRUE(platform::spawn_reader(argv.data(), true, &r));
  Marks m;
  char *line = 0;
  size_t cap = 0;
  ssize_t n;
  while ((n = getline(&line, &cap, r.out)) > 0) {
    // getline keeps the newline, but the last line of a stream may lack one, so it is cut only
    // where it is present.
    std::string s(line, line[n - 1] == '\n' ? n - 1 : n);
    if (s.compare(0, 8, "Only in ") == 0) {
      size_t colon = s.find(": ", 8);
      // "Only in /r/a/top/sub: extra" splits into the directory "/r/a/top/sub" and the name
      // "extra". Only when the directory is a root itself is the name one-sided at the top level.
      // Deeper down it makes its top-level entry differ, here "top"; top_of gives "" for the root
      // the directory is not under, so joining both results leaves the one name.
      std::string dir = s.substr(8, colon - 8), name = s.substr(colon + 2);
      if (dir == a) m.left_only.insert(name);
      else if (dir == b) m.right_only.insert(name);
      else m.differ.insert(top_of(dir, a) + top_of(dir, b));
    } else if (s.compare(0, 6, "Files ") == 0 || s.compare(0, 5, "File ") == 0) {
      // Both "Files P and Q differ" and "File P is a ... while file Q is a ..." name the first
      // tree's path right after the first word. It is read up to the next space, so paths in these
      // trees must not contain one.
      std::string path = s.substr(s.find(' ') + 1);
      m.differ.insert(top_of(path.substr(0, path.find(' ')), a));
    }
  }
  // getline allocates the buffer and grows it from call to call, so it is freed once, after the
  // last line.
  free(line);
  platform::finish_reader(&r);
  return m;
}

// The three tests are independent: an entry reported both as one-sided and as differing lands in
// two sets and so fails against diff's marks.
Marks marks_of(const std::vector<treecompare::Entry> &entries) {
  Marks m;
  for (const treecompare::Entry &e : entries) {
    if (e.left && !e.right) m.left_only.insert(e.name);
    if (e.right && !e.left) m.right_only.insert(e.name);
    if (e.differs) m.differ.insert(e.name);
  }
  return m;
}

void file(const std::string &path, const std::string &text) { scratch::write(path, text); }
void dir(const std::string &path) { scratch::make_dir(path); }
// The target comes first, as in symlink, and a relative one is resolved from the directory the
// link is in. A failed ASSERT leaves only this helper; the calling test goes on.
void link(const std::string &target, const std::string &path) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

// Both trees hold top/x, top/sub/deep/y and same.txt alike; each case
// changes something.
void common(const std::string &a, const std::string &b) {
  for (const std::string &root : {a, b}) {
    dir(root + "/top");
    dir(root + "/top/sub");
    dir(root + "/top/sub/deep");
    dir(root + "/plain");
    file(root + "/top/x", "x\n");
    file(root + "/top/sub/deep/y", "y\n");
    file(root + "/plain/z", "z\n");
    file(root + "/same.txt", "same\n");
  }
}

// The change is applied to the roots a and b after common has filled them, so each case states
// only its departure from two equal trees.
struct Case {
  const char *what;
  std::function<void(const std::string &, const std::string &)> change;
};

TEST(TreeCompare, MarksWhatDiffRqReports) {
  const Case cases[] = {
    {"identical trees", [](const std::string &, const std::string &) {}},
    {"a file deep down differs",
     [](const std::string &, const std::string &b) { file(b + "/top/sub/deep/y", "Y\n"); }},
    {"a file of the same size deep down differs",
     [](const std::string &, const std::string &b) { file(b + "/top/sub/deep/y", "z\n"); }},
    {"an entry deep down on the left only",
     [](const std::string &a, const std::string &) { file(a + "/top/sub/deep/extra", ""); }},
    {"an entry deep down on the right only",
     [](const std::string &, const std::string &b) { dir(b + "/top/sub/deep/newdir"); }},
    {"an empty subdirectory on one side",
     [](const std::string &a, const std::string &) { dir(a + "/plain/empty"); }},
    {"empty subdirectories on both sides",
     [](const std::string &a, const std::string &b) {
       dir(a + "/plain/empty");
       dir(b + "/plain/empty");
     }},
    {"a file against a directory below",
     [](const std::string &a, const std::string &b) {
       file(a + "/top/sub/odd", "");
       dir(b + "/top/sub/odd");
     }},
    {"a link loop on both sides",
     [](const std::string &a, const std::string &b) {
       // From top/sub, ".." is top, so following the link leads back into a directory that is
       // still being walked.
       link("..", a + "/top/sub/loop");
       link("..", b + "/top/sub/loop");
     }},
    {"a link loop beside a difference",
     [](const std::string &a, const std::string &b) {
       link("../..", a + "/top/sub/deep/loop");
       link("../..", b + "/top/sub/deep/loop");
       // The difference is under plain while the loop is under top, so meeting the loop must not
       // end the walk before the other entries are decided.
       file(b + "/plain/z", "changed\n");
     }},
    {"links to /dev/null on both sides, as masked units are, at the top and below",
     [](const std::string &a, const std::string &b) {
       for (const std::string &side : {a, b}) {
         link("/dev/null", side + "/masked.service");
         link("/dev/null", side + "/top/sub/masked.service");
       }
     }},
    {"links to one FIFO on both sides",
     [](const std::string &a, const std::string &b) {
       // The FIFO is made beside the two trees, in their common parent. From top, "../../fifo"
       // reaches it on either side, so both links lead to the very same file.
       ASSERT_EQ(mkfifo((a + "/../fifo").c_str(), 0600), 0);
       link("../../fifo", a + "/top/p");
       link("../../fifo", b + "/top/p");
     }},
    {"links to two devices, and to /dev/null beside a FIFO",
     [](const std::string &a, const std::string &b) {
       link("/dev/null", a + "/top/dev");
       link("/dev/zero", b + "/top/dev");
       link("/dev/null", a + "/plain/p");
       ASSERT_EQ(mkfifo((b + "/plain/p").c_str(), 0600), 0);
     }},
    {"top-level files that differ and one-sided ones",
     [](const std::string &a, const std::string &b) {
       file(b + "/same.txt", "other\n");
       file(a + "/only-left", "");
       dir(b + "/only-right");
     }},
  };
  for (const Case &c : cases) {
    // Fresh trees for each case, so that no change leaks into the next. diff is asked once, and
    // both widths must then give its answer on the same untouched trees.
    std::string root = scratch::make_dir(), a = root + "/a", b = root + "/b";
    dir(a);
    dir(b);
    common(a, b);
    c.change(a, b);
    Marks want = diff_rq(a, b);
    for (int width : {1, 4}) {
      std::vector<treecompare::Entry> entries;
      treecompare::Failure why;
      ASSERT_EQ(treecompare::COMPARED,
                treecompare::compare(a.c_str(), b.c_str(), &entries, &why, width))
        << c.what;
      EXPECT_EQ(marks_of(entries), want) << c.what << ", width " << width;
    }
    scratch::remove_tree(root);
  }
  EXPECT_TRUE(scratch::no_children());
}

// A loop on one side only, where the other side holds a real directory with
// a file in it: diff -rq stops at the loop with an error and lists nothing,
// but the two are not alike.
TEST(TreeCompare, ALoopOnOneSideOnlyIsADifference) {
  std::string root = scratch::make_dir(), a = root + "/a", b = root + "/b";
  dir(a);
  dir(b);
  common(a, b);
  link("..", a + "/top/sub/loop");
  dir(b + "/top/sub/loop");
  file(b + "/top/sub/loop/x", "x\n");
  for (int width : {1, 4}) {
    std::vector<treecompare::Entry> entries;
    treecompare::Failure why;
    ASSERT_EQ(treecompare::COMPARED, treecompare::compare(a.c_str(), b.c_str(), &entries, &why, width));
    // The expected mark is written out by hand, since diff's report cannot serve as the reference
    // here. The link leads to a/top, which holds an x with the same text as the one in b's
    // directory, so finding equal files there must not make the two pass as alike.
    EXPECT_EQ(marks_of(entries).differ, std::set<std::string>{"top"}) << width;
  }
  scratch::remove_tree(root);
}

// The pairs of the blank table at the top and in a subdirectory of their
// own each: with every set of diff's options the marks are what diff -q
// says of each pair, and what diff -rq with the same options says.
TEST(TreeCompare, DiffsOptionsDecideEveryPair) {
  std::string root = scratch::make_dir(), a = root + "/a", b = root + "/b";
  dir(a);
  dir(b);
  blankpairs::build(a, b, true);
  const blankpairs::Truth &truth = blankpairs::truth();
  for (int set = 0; set < blankpairs::SETS; set++) {
    const std::vector<std::string> &options = blankpairs::option_sets()[set];
    Marks want;
    for (size_t r = 0; r < blankpairs::pairs().size(); r++) {
      std::string name = blankpairs::pairs()[r].name;
      // Each pair is there twice, so a differing one marks two top-level entries: the file itself
      // and the directory that apart names for it.
      if (truth.left_rows[r][set] == 'D') want.differ.insert({name, blankpairs::apart(name)});
    }
    // Checks the reference first: if diff -rq and the outcomes for single pairs disagree, the
    // failure shows here and not as one of compare.
    EXPECT_EQ(diff_rq(a, b, options), want)
      << "diff -rq agrees with diff -q, " << blankpairs::set_text(set);
    for (int width : {1, 4}) {
      std::vector<treecompare::Entry> entries;
      treecompare::Failure why;
      ASSERT_EQ(treecompare::COMPARED,
                treecompare::compare(a.c_str(), b.c_str(), &entries, &why, width, options));
      EXPECT_EQ(marks_of(entries), want) << blankpairs::set_text(set) << ", width " << width;
    }
  }
  scratch::remove_tree(root);
  EXPECT_TRUE(scratch::no_children());
}

// While compare waits, for a diff that never answers (a pair alike but
// for blanks, under --ignore-all-space) or for the bytes of two large
// files, the poll runs often; once it says to stop, compare returns at
// once, stopped, with every child ended and reaped.
TEST(TreeCompare, APollRunsWhileItWaitsAndStopsIt) {
  trees::HangingDiff hang;
  std::string root = scratch::make_dir(), a = root + "/a", b = root + "/b";
  dir(a);
  dir(b);
  dir(a + "/blanks");
  dir(b + "/blanks");
  // These differ in bytes and even in size, 4 against 3, but are equal without the blank, so under
  // --ignore-all-space only diff can settle them.
  file(a + "/blanks/f", "a b\n");
  file(b + "/blanks/f", "ab\n");
  dir(a + "/large");
  dir(b + "/large");
  for (const std::string &side : {a, b}) {  // sparse: no room taken, read at memory speed
    file(side + "/large/big", "");
    // 64LL << 30 is 64 GiB a file. Holes read as zeros, so no early difference ends the reading,
    // and it is far from done when the poll says stop. The LL is needed because the value does not
    // fit in an int.
    ASSERT_EQ(truncate((side + "/large/big").c_str(), 64LL << 30), 0);
  }
  struct Wait {
    const char *what, *dir;
    std::vector<std::string> options;
  } waits[] = {{"a diff that never answers", "blanks", {"--ignore-all-space"}},
               {"large identical files", "large", {}}};
  for (const Wait &w : waits)
    for (int width : {1, 4}) {
      // The subdirectories themselves are passed as the two roots, so each kind of wait is met
      // alone.
      std::string l = a + "/" + w.dir, r = b + "/" + w.dir;
      // last begins at start, so worst also covers the time before the first poll.
      long long start = platform::monotonic_ms(), last = start, worst = 0;
      // Notes the longest gap between calls and says stop once 400 ms have passed. Calls at 0, 50
      // and 120 ms would make worst 70. After the stop, last still holds the time of the call that
      // refused.
      auto poll = [&] {
        long long now = platform::monotonic_ms();
        worst = std::max(worst, now - last);
        last = now;
        return now - start < 400;
      };
      std::vector<treecompare::Entry> entries;
      treecompare::Failure why;
      EXPECT_EQ(treecompare::compare(l.c_str(), r.c_str(), &entries, &why, width, w.options, poll),
                treecompare::STOPPED)
        << w.what << ", width " << width;
      long long ended = platform::monotonic_ms();
      EXPECT_LE(worst, 100) << w.what << ", width " << width;
      // Measured from the refusing poll to the return, so this bounds how long ending and reaping
      // the children may take.
      EXPECT_LT(ended - last, 250) << w.what << ", width " << width;
      EXPECT_TRUE(scratch::no_children()) << w.what << ", width " << width;
    }
  std::vector<pid_t> pids = hang.pids();
  // Only the blank pair starts a diff, once for width 1 and once for width 4; the large files are
  // compared without one.
  EXPECT_EQ(pids.size(), 2u) << "the hanging diff ran once for each width";
  for (pid_t p : pids) EXPECT_TRUE(trees::ends_soon(p)) << "diff " << p << " still runs";
  scratch::remove_tree(root);
}

TEST(TreeCompare, ByteOrderKindsAndAnEmptySide) {
  std::string root = scratch::make_dir();
  dir(root + "/a");
  file(root + "/a/b", "");
  file(root + "/a/B", "");
  file(root + "/a/new\nline", "");
  file(root + "/a/-dash", "");
  dir(root + "/a/\xc3\xa9t\xc3\xa9");
  ASSERT_EQ(mkfifo((root + "/a/fifo").c_str(), 0600), 0);
  std::vector<treecompare::Entry> entries;
  treecompare::Failure why;
  // A null second directory stands for an empty side, so each entry must come out as left only and
  // not as differing.
  ASSERT_EQ(treecompare::COMPARED, treecompare::compare((root + "/a").c_str(), 0, &entries, &why));
  std::vector<std::string> names;
  for (const treecompare::Entry &e : entries) {
    names.push_back(e.name);
    EXPECT_TRUE(e.left && !e.right && !e.differs) << e.name;
  }
  // Order by unsigned byte value: '-' is 0x2d, 'B' 0x42, 'b' 0x62, and the accented name starts
  // with 0xc3. Compared as signed chars, that last name would come first.
  EXPECT_EQ(names, (std::vector<std::string>{"-dash", "B", "b", "fifo", "new\nline",
                                             "\xc3\xa9t\xc3\xa9"}));
  EXPECT_EQ(entries[3].left_kind, platform::KIND_OTHER);
  EXPECT_EQ(entries[5].left_kind, platform::KIND_DIR);
  scratch::remove_tree(root);
}

// A FIFO on both sides is a difference without being opened, a
// subdirectory that cannot be read is marked, and a side that cannot be
// listed is named.
TEST(TreeCompare, FifosUnreadableSubdirectoriesAndMissingSides) {
  std::string root = scratch::make_dir(), a = root + "/a", b = root + "/b";
  for (const std::string &s : {a, b}) {
    dir(s);
    dir(s + "/locked");
    file(s + "/locked/f", "f\n");
    dir(s + "/pipes");
    ASSERT_EQ(mkfifo((s + "/pipes/p").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((s + "/top-pipe").c_str(), 0600), 0);
  }
  // Only b's copy is locked, and the files inside are equal, so a mark on this entry can come only
  // from the failure to read it.
  chmod((b + "/locked").c_str(), 0);
  bool can_lock = access((b + "/locked/f").c_str(), F_OK) != 0;  // not when root
  std::vector<treecompare::Entry> entries;
  treecompare::Failure why;
  ASSERT_EQ(treecompare::COMPARED, treecompare::compare(a.c_str(), b.c_str(), &entries, &why));
  // In byte order the entries are locked, pipes and top-pipe, which the indexes below rely on.
  // Where the lock has no effect, the equal contents leave locked unmarked.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].differs, can_lock);
  EXPECT_TRUE(entries[1].differs);
  EXPECT_TRUE(entries[2].differs);
  // Opened again so that the tree can be removed at the end.
  chmod((b + "/locked").c_str(), 0755);

  EXPECT_EQ(treecompare::UNLISTED,
            treecompare::compare(a.c_str(), (root + "/missing").c_str(), &entries, &why));
  // Sides count from 0, so 1 is the second directory.
  EXPECT_EQ(why.side, 1);
  EXPECT_EQ(why.err, ENOENT);
  scratch::remove_tree(root);
}

TEST(TreeCompare, DeepTreesAndManyEntries) {
  std::string root = scratch::make_dir(), a = root + "/a", b = root + "/b";
  std::string da = a, db = b;
  dir(a);
  dir(b);
  for (int i = 0; i < 200; i++) {
    da += "/d";
    db += "/d";
    dir(da);
    dir(db);
  }
  // The only difference lies 200 levels down and has the same size on both sides, so it takes a
  // look at the bytes, and the mark must travel all the way up to the top "d".
  file(da + "/end", "a\n");
  file(db + "/end", "b\n");
  for (int i = 0; i < 100000; i++) file(a + "/many" + std::to_string(i), "");
  std::vector<treecompare::Entry> entries;
  treecompare::Failure why;
  ASSERT_EQ(treecompare::COMPARED, treecompare::compare(a.c_str(), b.c_str(), &entries, &why));
  // The 100000 files on the left plus the shared "d". As "d" sorts before "many0", it is entry 0
  // and entry 1 is the first one-sided file.
  ASSERT_EQ(entries.size(), 100001u);
  EXPECT_EQ(entries[0].name, "d");
  EXPECT_TRUE(entries[0].differs);
  EXPECT_TRUE(entries[1].left && !entries[1].right);
  scratch::remove_tree(root);
}

} // namespace
