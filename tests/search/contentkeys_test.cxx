// SPDX-License-Identifier: GPL-2.0-or-later
// Library mode by content keys against `cmp` run on every pair: trees of
// equal sizes, empty files, one byte changed at the start or the end, keys
// that all collide; files that change between the walk and their reading;
// things that must never be opened; a file of 2 GB among small ones.
#include <gtest/gtest.h>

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
#include "support/searchlog.h"
#include "support/scratch.h"
#include "support/trees.h"

namespace {

namespace fs = std::filesystem;

// Every regular file below root by relative path.
std::vector<std::string> files_below(const std::string &root) {
  std::vector<std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.push_back(e.path().string().substr(root.size() + 1));
  std::sort(out.begin(), out.end());
  return out;
}

std::string base(const std::string &rel) { return rel.substr(rel.rfind('/') + 1); }

// The table as library mode must make it, one "first =|! second" line per
// pair of equal names, decided by cmp.
std::multiset<std::string> cmp_truth(const std::string &a, const std::string &b) {
  std::multiset<std::string> out;
  for (const std::string &p : files_below(a))
    for (const std::string &q : files_below(b))
      if (base(p) == base(q)) {
        int status = scratch::run({"cmp", "-s", "--", a + "/" + p, b + "/" + q});
        EXPECT_NE(status, 2) << p << " " << q;
        out.insert(p + (status == 0 ? " = " : " ! ") + q);
      }
  return out;
}

std::multiset<std::string> table_pairs() {
  std::multiset<std::string> out;
  const ::Search &found = *trees::current();
  for (int i = 0; i < found.fiAryCount(); i++) {
    const FileInfo &r = found.record(i);
    for (int j = 0; j < r.foundCount; j++)
      out.insert(std::string(r.relDir) + r.name + (r.foundSame(j) ? " = " : " ! ") +
                 r.foundRelDir(j) + r.foundName(j));
  }
  return out;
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
    {"one name in many places with three contents of one size and other sizes",
     {"n=" + text(64, 1), "a/n=" + text(64, 2), "b/n=" + text(64, 1), "c/n=" + text(65, 1)},
     {"n=" + text(64, 2), "x/n=" + text(64, 3), "y/n=" + text(64, 1), "z/n=" + text(63, 1),
      "w/n=" + text(64, 3)}},
};

TEST_F(ContentKeysTest, EveryPairAsCmpSaysWithKeysTrueOrColliding) {
  for (bool collide : {false, true})
    for (const TreeCase &c : tree_cases) {
      trees::TempDir ta, tb;
      ta.build(c.first);
      tb.build(c.second);
      search.first = ta.path();
      search.second = tb.path();
      contentkeysCollide = collide;
      std::multiset<std::string> truth = cmp_truth(ta.path(), tb.path());
      for (int jobs : {1, 4}) {
        search.jobs = jobs;
        trees::run(search);
        EXPECT_EQ(table_pairs(), truth) << c.what << (collide ? ", keys colliding" : "") << ", "
                                        << jobs;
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
  EXPECT_EQ(table_pairs(), cmp_truth(a.path(), b.path()));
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

// An option that changes what diff compares: diff decides every pair in
// both modes, regular files too; a FIFO on either side still never goes to it.
TEST_F(ContentKeysTest, WithADiffOptionDiffDecidesEveryPair) {
  a.build({"x=1\n", "d/x=1\n", "y=22\n", "p|", "q|", "u->/dev/null"});
  b.build({"x=2\n", "y=22\n", "p|", "q=1\n", "u->/dev/null"});
  const std::string option = "--strip-trailing-cr";
  search.options = {option};
  for (bool proj : {false, true}) {
    search.proj = proj;
    trees::run(search);
    std::multiset<std::string> want{"x ! x", "y = y", "p ! p", "q ! q", "u = u"};
    if (!proj) want.insert("d/x ! x");
    EXPECT_EQ(table_pairs(), want) << proj;
  }
  auto c = fake.call_set();
  EXPECT_EQ(c.count({"-q", option, "--", b / "x", a / "x"}), 2u);
  EXPECT_EQ(c.count({"-q", option, "--", b / "x", a / "d/x"}), 1u);
  EXPECT_EQ(c.count({"-q", option, "--", b / "y", a / "y"}), 2u);
  EXPECT_EQ(c.count({"-q", option, "--", "/dev/null", "/dev/null"}), 2u);  // the probes
  EXPECT_EQ(c.size(), 7u);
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

TEST_F(ContentKeysTest, AFirstTreeFileChangingBeforeItsReadingIsNotCompared) {
  for (bool vanish : {false, true}) {
    trees::TempDir ta, tb;
    ta.build({"x=same\n", "y=same\n"});
    tb.build({"x=same\n", "d/y=same\n", "y=same\n"});
    search.first = ta.path();
    search.second = tb.path();
    changing = ta / "x";
    vanishing = vanish;
    contentkeysBeforeReading = change_it;
    trees::run(search);
    EXPECT_EQ(trees::dump_table(), "x ?x\ny =d/y =y\n") << vanish;
    EXPECT_EQ(searchlog::lines[0], "@B4289374720PROG/x non confrontabile con LIBR/x") << vanish;
    ASSERT_EQ(trees::current()->record(0).foundCount, 1);
    EXPECT_STREQ(trees::current()->record(0).trouble(0),
                 (ta / "x" + ": cambiato durante la ricerca").c_str()) << vanish;
  }
  EXPECT_TRUE(fake.calls().empty());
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
