// SPDX-License-Identifier: GPL-2.0-or-later
// Library mode by content keys against `cmp` run on every pair, by name
// and by content: trees of equal sizes, empty files, one byte changed at
// the start or the end, renamed copies, links, FIFOs, keys that all
// collide; files that change between the walk and their reading; things
// that must never be opened; a file of 2 GB among small ones.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "search/FileInfo.h"
#include "search/contentkeys.h"
#include "search/search.h"
#include "support/program.h"
#include "support/searchlog.h"
#include "support/scratch.h"
#include "support/trees.h"

namespace {

namespace fs = std::filesystem;

// Everything but the directories below root, by relative path, in the
// order of the walk: directory by directory, each one's names by their
// bytes, a subdirectory's entries at its place.
std::vector<std::string> files_below(const std::string &root) {
  std::vector<std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.push_back(e.path().string().substr(root.size() + 1));
  std::sort(out.begin(), out.end(), [](const std::string &p, const std::string &q) {
    return scratch::split(p, '/') < scratch::split(q, '/');
  });
  return out;
}

std::string base(const std::string &rel) { return rel.substr(rel.rfind('/') + 1); }

// Whether path is a regular file once links are followed, and its size.
bool regular(const std::string &path, off_t *size) {
  struct stat st;
  *size = 0;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = st.st_size;
  return true;
}

// The table as library mode must make it, one "first =|! second" line per
// pair in its order: for each first-tree file in walk order, the files of
// its name (in project mode, of its relative path) in walk order, identical
// when cmp says so (anything but two regular files differs); then, by
// content, every file of another name that cmp finds the same, both
// regular and not empty.
std::vector<std::string> cmp_truth(const std::string &a, const std::string &b,
                                   bool by_content = false, bool proj = false) {
  std::vector<std::string> out;
  std::vector<std::string> ps = files_below(a), qs = files_below(b);
  auto same = [&](const std::string &p, const std::string &q) {
    off_t size_p, size_q;
    if (!regular(a + "/" + p, &size_p) || !regular(b + "/" + q, &size_q)) return false;
    int status = scratch::run({"cmp", "-s", "--", a + "/" + p, b + "/" + q});
    EXPECT_NE(status, 2) << p << " " << q;
    return status == 0;
  };
  auto nonempty = [](const std::string &path) {
    off_t size;
    return regular(path, &size) && size > 0;
  };
  for (const std::string &p : ps) {
    for (const std::string &q : qs)
      if (proj ? p == q : base(p) == base(q)) out.push_back(p + (same(p, q) ? " = " : " ! ") + q);
    for (const std::string &q : qs)
      if (by_content && base(p) != base(q) && nonempty(a + "/" + p) && same(p, q))
        out.push_back(p + " = " + q);
  }
  return out;
}

// The current search's table, record by record, each record's copies in
// their order.
std::vector<std::string> table_lines() {
  std::vector<std::string> out;
  const ::Search &found = *trees::current();
  for (int i = 0; i < found.fiAryCount(); i++) {
    const FileInfo &r = found.record(i);
    for (int j = 0; j < r.foundCount; j++)
      out.push_back(std::string(r.relDir) + r.name + (r.foundSame(j) ? " = " : " ! ") +
                    r.foundRelDir(j) + r.foundName(j));
  }
  return out;
}

std::multiset<std::string> table_pairs() {
  std::vector<std::string> lines = table_lines();
  return std::multiset<std::string>(lines.begin(), lines.end());
}

std::string text(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = (char)('a' + (i * 7 + seed) % 26);
  return s;
}

std::string flip(std::string s, size_t at) {
  s[at] ^= 1;
  return s;
}

class ContentKeysTest : public trees::SearchTest {
protected:
  trees::FakeDiff fake;
  void SetUp() override {
    trees::SearchTest::SetUp();
    searchlog::pump = [] { return 1; };  // a window stays open
  }
  void TearDown() override {
    contentkeysCollide = false;
    contentkeysBeforeReading = 0;
    trees::SearchTest::TearDown();
  }
};

struct TreeCase {
  const char *what;
  std::vector<std::string> first, second;
};

const size_t BIG = 200 * 1024;  // more than one block of every reader
const TreeCase tree_cases[] = {
    {"equal sizes, one byte changed at the start, the middle, the end",
     {"s=" + text(300, 1), "m=" + text(300, 2), "e=" + text(300, 3), "same=" + text(300, 4)},
     {"s=" + flip(text(300, 1), 0), "m=" + flip(text(300, 2), 150), "e=" + flip(text(300, 3), 299),
      "same=" + text(300, 4)}},
    {"empty files, and an empty file against one byte",
     {"z=", "d/z=", "one="},
     {"z=", "x/z=x", "one=1"}},
    {"big files changed in their last byte, or in their first",
     {"big=" + text(BIG, 5), "p/big=" + text(BIG, 6)},
     {"big=" + text(BIG, 5), "q/big=" + flip(text(BIG, 5), BIG - 1), "r/big=" + flip(text(BIG, 6), 0),
      "s/big=" + text(BIG, 6)}},
    {"deep paths, one name in many directories, small and big files changed in their last byte",
     {"s/r/c/lib/index.js=" + text(900, 1), "s/r/c/index.js=" + text(900, 2),
      "s/r/c/deep/er/still/index.js=" + text(BIG, 3), "s/r/index.js=" + text(900, 4)},
     {"s/r/c/lib/index.js=" + flip(text(900, 1), 899), "s/r/c/index.js=" + text(900, 2),
      "s/r/c/deep/er/still/index.js=" + flip(text(BIG, 3), BIG - 1), "s/r/index.js=" + text(900, 4),
      "s/index.js=" + text(900, 4)}},
    {"one name in many places with three contents of one size and other sizes",
     {"n=" + text(64, 1), "a/n=" + text(64, 2), "b/n=" + text(64, 1), "c/n=" + text(65, 1)},
     {"n=" + text(64, 2), "x/n=" + text(64, 3), "y/n=" + text(64, 1), "z/n=" + text(63, 1),
      "w/n=" + text(64, 3)}},
    {"renamed copies, one of them changed under its old name",
     {"util.c=" + text(300, 7), "sub/index.js=" + text(200, 8), "COPYING=" + text(500, 9)},
     {"lib/lib_util.c=" + text(300, 7), "vendor-foo.js=" + text(200, 8),
      "util.c=" + flip(text(300, 7), 3), "COPYING.lib=" + text(500, 9)}},
    {"a renamed copy also present under its own name; several renamed copies of one file",
     {"a.c=" + text(40, 1), "s.c=" + text(50, 2)},
     {"a.c=" + text(40, 1), "x/b.c=" + text(40, 1), "x/s1.c=" + text(50, 2),
      "y/s2.c=" + text(50, 2), "s3.c=" + text(50, 2), "z/s.c=" + text(50, 3)}},
    {"empty files of other names", {"e=", "d/f=", "g=" + text(5, 1)}, {"y=", "e=", "d/x=", "h="}},
    {"a file renamed and changed, or grown", {"r.c=" + text(300, 5)},
     {"q.c=" + flip(text(300, 5), 100), "r2.c=" + text(301, 5), "r3.c=" + text(300, 6)}},
    {"links to files on both sides, followed as the walk follows them",
     {"orig=" + text(30, 4), "l->orig"},
     {"real.c=" + text(30, 4), "link.h->real.c", "d/orig->../real.c"}},
    {"FIFOs are never read", {"p|", "q=" + text(10, 1)}, {"p|", "p2|", "q2=" + text(10, 1)}},
};

// Each tree by name alone, and by content; with true keys and with keys
// that all collide, which the bytes must refute; in project mode, which
// reads the pairs of one size on its threads; one comparison at a time and
// side by side.
TEST_F(ContentKeysTest, EveryPairAsCmpSaysWithKeysTrueOrColliding) {
  struct Way {
    bool proj, by_content, collide;
  } ways[] = {{false, false, false}, {false, true, false}, {false, false, true},
              {false, true, true},   {true, false, false}};
  for (const Way &w : ways)
    for (const TreeCase &c : tree_cases) {
      trees::TempDir ta, tb;
      ta.build(c.first);
      tb.build(c.second);
      search.first = ta.path();
      search.second = tb.path();
      search.proj = w.proj;
      search.by_content = w.by_content;
      contentkeysCollide = w.collide;
      std::vector<std::string> truth = cmp_truth(ta.path(), tb.path(), w.by_content, w.proj);
      for (int jobs : {1, 4}) {
        search.jobs = jobs;
        trees::run(search);
        EXPECT_EQ(table_lines(), truth) << c.what << (w.proj ? ", project" : "")
                                        << (w.by_content ? ", by content" : "")
                                        << (w.collide ? ", keys colliding" : "") << ", " << jobs;
      }
    }
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_TRUE(searchlog::alerts.empty());
}

TEST_F(ContentKeysTest, RegularPairsNeedNoDiffWhateverTheirBytes) {
  a.build({"x=1\n", "y=22\n", "d/x=1\n"});
  b.build({"x=2\n", "y=22\n", "x2/x=1\n", "y2/y=3\n"});
  trees::run(search);
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_EQ(table_lines(), cmp_truth(a.path(), b.path()));
}

// By content, diff's options decide the pairs of one name only: a renamed
// copy is one of the same bytes, identical under every option, and a file
// that the options would take for the same under another name is none.
TEST_F(ContentKeysTest, RenamedCopiesAreTheirBytesWhateverDiffsOptions) {
  a.build({"x=a b\n", "y=one\n"});
  b.build({"v=a b\n", "w=a  b\n", "x=a  b\n", "z=one\n"});
  search.by_content = true;
  search.options = {"--ignore-all-space"};
  trees::run(search);
  EXPECT_EQ(table_lines(), (std::vector<std::string>{"x = x", "x = v", "y = z"}));
  search.options.clear();
  trees::run(search);
  EXPECT_EQ(table_lines(), (std::vector<std::string>{"x ! x", "x = v", "y = z"}));
  auto c = fake.call_set();
  // Record x holds the bytes of v, met first: v stands for them against x.
  EXPECT_EQ(c.count({"-q", "--ignore-all-space", "--", b / "v", b / "x"}), 1u);
  EXPECT_EQ(c.size(), 2u);  // and the probe of the option
}

TEST_F(ContentKeysTest, IdenticalCopiesNeverListedAreNotKept) {
  a.build({"x=1\n", "d/x=1\n", "y=1\n"});
  b.build({"x=1\n", "e/x=2\n", "y=1\n"});
  search.onlydiff = true;
  trees::run(search);
  EXPECT_EQ(table_pairs(), (std::multiset<std::string>{"x ! e/x", "d/x ! e/x"}));
  EXPECT_EQ(trees::current()->progress().compared, 5);
}

// Things that must not be opened, on either side and in both modes: a FIFO
// would block, /dev/zero would never end.  Not identical, without a diff,
// unless both sides are one special file: links to /dev/null (masked
// units), or to one FIFO, are identical as diff says.
TEST_F(ContentKeysTest, FifosAndDevicesAreNeverOpened) {
  a.build({"p|", "z=zero\n", "n=1\n", "q->/dev/zero", "u->/dev/null", "s->p", "v->/dev/null"});
  b.build({"p|", "z->/dev/zero", "n=1\n", "d/p=1\n", "q=1\n", "u->/dev/null", "s->" + a / "p",
           "v->/dev/zero"});
  for (bool proj : {false, true})
    for (int jobs : {1, 4}) {
      search.proj = proj;
      search.jobs = jobs;
      trees::run(search);
      std::multiset<std::string> want{"p ! p", "z ! z", "n = n", "q ! q", "u = u", "s = s",
                                      "v ! v"};
      if (!proj) want.insert("p ! d/p");
      EXPECT_EQ(table_pairs(), want) << proj << " " << jobs;
    }
  EXPECT_TRUE(fake.calls().empty());
}

// An option that changes what diff compares: in both modes the bytes and
// the white-space-free keys decide what they can, and diff only the pair
// that differs in what the option ignores (in library mode once for the
// class of its key); a FIFO on either side still never goes to it.
TEST_F(ContentKeysTest, WithADiffOptionDiffDecidesOnlyWhatTheKeysLeaveOpen) {
  a.build({"x=1\n", "d/x=1\n", "y=22\n", "c=1\r\n", "p|", "q|", "u->/dev/null"});
  b.build({"x=2\n", "y=22\n", "c=1\n", "p|", "q=1\n", "u->/dev/null"});
  const std::string option = "--strip-trailing-cr";
  search.options = {option};
  for (bool proj : {false, true}) {
    search.proj = proj;
    trees::run(search);
    std::multiset<std::string> want{"x ! x", "y = y", "c = c", "p ! p", "q ! q", "u = u"};
    if (!proj) want.insert("d/x ! x");
    EXPECT_EQ(table_pairs(), want) << proj;
  }
  auto c = fake.call_set();
  EXPECT_EQ(c.count({"-q", option, "--", b / "c", a / "c"}), 2u);
  EXPECT_EQ(c.count({"-q", option, "--", "/dev/null", "/dev/null"}), 2u);  // the probes
  EXPECT_EQ(c.size(), 4u);
}

// Links to nothing and directories taken as files are no regular files:
// diff decides them, as it would any pair that is not two regular files.
TEST_F(ContentKeysTest, WhatIsNoRegularFileGoesToDiff) {
  a.build({"l=1\n", "d/f=1\n", "e/"});
  b.build({"l->nowhere", "d/f=1\n", "e/"});
  search.sub1 = search.sub2 = false;
  trees::run(search);
  auto c = fake.call_set();
  EXPECT_EQ(c.size(), 3u);
  EXPECT_EQ(c.count({"-q", "--", b / "l", a / "l"}), 1u);
  EXPECT_EQ(c.count({"-q", "--", b / "d", a / "d"}), 1u);
  EXPECT_EQ(table_pairs(), (std::multiset<std::string>{"l ! l", "d = d", "e = e"}));
}

// ---- Files that change between the walk and their reading ----

TEST(ContentKeysChanges, AFileThatChangedIsNeverIdenticalOnWhatWasSeen) {
  trees::TempDir d;
  d.build({"a1=same\n", "b1=same\n", "a2=same\n", "b2=same\n", "a3=same\n", "b3=same\n",
           "a4=same\n", "b4=same\n"});
  for (int width : {1, 3}) {
    ContentKeys keys;
    std::vector<int> ids;
    for (const char *n : {"a1", "b1", "a2", "b2", "a3", "b3", "a4", "b4"})
      ids.push_back(keys.add(d / n, n[0] == 'b'));
    ASSERT_TRUE(keys.look(width, [] { return true; }));
    for (size_t i = 0; i < ids.size(); i += 2) keys.want_alike({ids[i]}, {ids[i + 1]});
    scratch::write(d / "b2", "same, and longer\n");  // grew after the look
    unlink((d / "b3").c_str());                      // vanished
    scratch::write(d / "b4", "SAME\n");              // other bytes, the same size
    ASSERT_TRUE(keys.key(width, [] { return true; }));
    EXPECT_EQ(keys.decide(ids[0], ids[1]), ContentKeys::SAME) << width;
    EXPECT_EQ(keys.decide(ids[2], ids[3]), ContentKeys::CHANGED) << width;
    EXPECT_EQ(keys.decide(ids[4], ids[5]), ContentKeys::CHANGED) << width;
    EXPECT_EQ(keys.decide(ids[6], ids[7]), ContentKeys::DIFFER) << width;  // as read
    EXPECT_EQ(keys.files_read(), 8) << width;
    d.build({"b2=same\n", "b3=same\n", "b4=same\n"});
  }
}

// A first-tree file that grows or vanishes once the walk has seen it,
// before it is read for its key: its pairs are not compared, with the
// reason, and never identical on what was seen before.
std::string changing;  // the file the hook changes, and how
bool vanishing = false;
void change_it() {
  if (vanishing) unlink(changing.c_str());
  else scratch::write(changing, "same, and longer\n");
}

// So too where diff ignores white space, which reads files of other sizes
// too for their white-space-free keys: without it a copy of another size
// differs unread.
TEST_F(ContentKeysTest, AFirstTreeFileChangingBeforeItsReadingIsNotCompared) {
  for (const std::vector<std::string> &options :
       {std::vector<std::string>{}, std::vector<std::string>{"--ignore-all-space"}})
    for (bool vanish : {false, true}) {
      SCOPED_TRACE(std::string(vanish ? "vanishing" : "growing") + (options.empty() ? "" : ", -w"));
      trees::TempDir ta, tb;
      ta.build({"x=same\n", "y=same\n"});
      tb.build({"x=same\n", "d/y=same\n", "y=same\n", "e/x= same\n"});
      search.first = ta.path();
      search.second = tb.path();
      search.options = options;
      changing = ta / "x";
      vanishing = vanish;
      contentkeysBeforeReading = change_it;
      trees::run(search);
      EXPECT_EQ(trees::dump_table(), options.empty() ? "x !e/x ?x\ny =d/y =y\n"
                                                     : "x ?e/x ?x\ny =d/y =y\n");
      EXPECT_EQ(searchlog::lines[1], "@B4289374720PROG/x non confrontabile con LIBR/x");
      ASSERT_EQ(trees::current()->record(0).foundCount, 2);
      for (int j = options.empty(); j < 2; j++)
        EXPECT_STREQ(trees::current()->record(0).trouble(j),
                     (ta / "x" + ": cambiato durante la ricerca").c_str());
    }
  for (const auto &call : fake.calls()) EXPECT_EQ(call.back(), "/dev/null");  // the probes
}

// A file that cannot be opened for its white-space-free key (the shim
// fails that open) is never taken as different on a guess: diff decides
// the pair, here identical.  The shim fails the first open in diff too,
// which then says why in its own words.
TEST_F(ContentKeysTest, AFileUnreadableForItsKeyIsDecidedByDiff) {
  a.build({"same=a b\n", "other=x\n"});
  b.build({"same=a  b\n", "other=y\n"});
  struct Case {
    const char *mode;
    int nth;  // which open of the first tree's file fails: in library mode
              // its look, then its reading; in project mode its reading
  } cases[] = {{"--library", 1}, {"--library", 2}, {"--project", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " open " + std::to_string(c.nth));
    program::Options options;
    options.fail_open = {a / "same", c.nth, EACCES};
    program::Outcome o = program::run(
        {"--print", c.mode, "--all", "--ignore-all-space", a.path(), b.path()}, options);
    bool lib = c.mode[2] == 'l';
    std::string prog = lib ? "PROG/" : "PROG-1/", libr = lib ? "LIBR/" : "PROG-2/";
    std::string same = c.nth == 1 ? " non confrontabile con " : " copia di ";
    EXPECT_EQ(o.out, prog + "other differente da " + libr + "other\n" + prog + "same" + same +
                         libr + "same\n");
    if (c.nth == 1) EXPECT_NE(o.err.find(a / "same" + ": Permission denied\n"), std::string::npos);
    else EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, c.nth == 1 ? 2 : 1);
  }
}

// ---- A file of 2 GB among small ones ----

long peak_kb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST_F(ContentKeysTest, AHugeFileIsReadInBoundedMemory) {
  const off_t huge = 2LL << 30;
  a.build({"s=1\n", "d/s=2\n"});
  b.build({"s=1\n"});
  for (const trees::TempDir *t : {&a, &b}) {
    int fd = open((*t / "h").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, huge), 0);  // sparse: no room taken
    ASSERT_EQ(pwrite(fd, t == &a ? "a" : "b", 1, huge - 1), 1);
    close(fd);
  }
  long before = peak_kb();
  trees::run(search);
  EXPECT_LT(peak_kb() - before, 64 * 1024);  // far below the file's size
  EXPECT_EQ(table_pairs(), (std::multiset<std::string>{"s = s", "d/s ! s", "h ! h"}));
}

} // namespace
