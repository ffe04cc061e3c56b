// SPDX-License-Identifier: GPL-2.0-or-later
// Comparisons side by side, and pairs with the same bytes decided without a
// diff, must be indistinguishable from one `diff -q` per pair run one at a
// time: the same table, the same walk at each event check, the same
// outcomes when a helper dies or no child can be had for a while, and no
// helper left behind.
#include <gtest/gtest.h>

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "search/FileInfo.h"
#include "platform/process.h"
#include "search/search.h"
#include "support/searchlog.h"
#include "support/scratch.h"
#include "support/trees.h"

namespace {

// Two trees with repeated names at several depths, case variants,
// differing and one-sided files and a FIFO pair.
void build_pair(const trees::TempDir &a, const trees::TempDir &b) {
  std::vector<std::string> ta, tb;
  const char *dirs[] = {"", "d0/", "d0/e/", "d1/", "d1/e/f/", "D1/", "g/"};
  for (int d = 0; d < 7; d++)
    for (int f = 0; f < 9; f++) {
      std::string name = "f" + std::to_string(f) + (f % 4 == 0 ? ".C" : ".c");
      std::string content = std::to_string((d * 7 + f) % 5) + "\n";
      if (f != 8) ta.push_back(dirs[d] + std::string(name) + "=" + content);
      if (f == 8 || (d + f) % 6 != 1) {
        std::string bname = (d % 2) ? name : "f" + std::to_string(f) + ".c";
        std::string bcontent = (d + f) % 3 ? content : "other\n";
        tb.push_back(dirs[(d + 3) % 7] + bname + "=" + bcontent);
        tb.push_back(dirs[d] + bname + "=" + content);
      }
    }
  ta.push_back("d0/pipe|");
  tb.push_back("d0/pipe|");
  a.build(ta);
  b.build(tb);
}

// Random contents: text or binary bytes, of the given size.
std::string random_bytes(std::mt19937 &rnd, size_t size, bool binary) {
  std::string s(size, '\0');
  for (char &c : s) c = binary ? (char)(rnd() & 0xff) : (char)('a' + rnd() % 26);
  if (!binary)
    for (size_t i = 40; i < size; i += 41) s[i] = '\n';
  return s;
}

// A tree pair from a seed: names repeated across directories, and for each
// first-tree file a second-tree counterpart that is the same, the same size
// with one byte changed, longer, empty, binary, or a link (to a file, to
// nothing, to a directory); a few links on the first side too.
void build_random(unsigned seed, const trees::TempDir &a, const trees::TempDir &b) {
  std::mt19937 rnd(seed);
  const char *dirs[] = {"", "p/", "p/q/", "r/"};
  const size_t sizes[] = {0, 1, 7, 300, 65536, 65537, 150000};
  std::vector<std::string> ta, tb;
  std::set<std::string> used;
  for (int n = 0; n < 40; n++) {
    std::string dir = dirs[rnd() % 4], name = "n" + std::to_string(rnd() % 12);
    std::string path = dir + name;
    if (!used.insert(path).second) continue;
    std::string body = random_bytes(rnd, sizes[rnd() % 7], rnd() % 3 == 0);
    ta.push_back(path + "=" + body);
    std::string other = body;
    switch (rnd() % 8) {
    case 0: break;  // the same bytes
    case 1:         // the same size, one byte changed, now and then past the first block
      if (!other.empty())
        other[other.size() > 65536 && rnd() % 2 ? 65536 : rnd() % other.size()] ^= 1;
      break;
    case 2: other += "x"; break;
    case 3: other.clear(); break;
    case 4: other = random_bytes(rnd, body.size(), true); break;
    case 5: tb.push_back(path + "->" + name + ".nowhere"); continue;
    case 6: tb.push_back(path + "->" + a / path); continue;  // the very same file
    case 7: tb.push_back(dirs[rnd() % 4] + ("dl" + std::to_string(n)) + "->" + b / "r"); break;
    }
    tb.push_back(path + "=" + other);
    if (n % 9 == 4) {  // a first-tree link, and a copy of what it leads to
      std::string link = dirs[rnd() % 4] + ("al" + std::to_string(n));
      ta.push_back(link + "->" + a / path);
      tb.push_back(link + "=" + body);
    }
  }
  tb.push_back("r/");
  a.build(ta);
  b.build(tb);
}

std::vector<std::string> *snapshots = 0;

// A callback at each event check: what the walk has met by then, which
// comparisons side by side must not change.
int idle_pump() {
  snapshots->push_back(std::to_string(trees::current()->progress().files));
  return 1;
}

struct Outcome {
  std::string table;
  std::multiset<std::vector<std::string> > calls;
  std::vector<std::string> snapshots;
};

Outcome search_with(int jobs, trees::SearchSetup s) {
  Outcome out;
  trees::FakeDiff logging;
  snapshots = &out.snapshots;
  searchlog::pump = idle_pump;
  s.jobs = jobs;
  trees::run(s);
  out.table = trees::dump_table();
  out.calls = logging.call_set();
  EXPECT_EQ(logging.running(), 0);
  EXPECT_TRUE(scratch::no_children()) << "a helper outlived the search";
  return out;
}

// The pairs of the table with what they need: every pair that is not two
// regular files with the same bytes goes to diff; and the outcome of one
// `diff -q -- second first` per pair, as "=" or "!" in table order.
struct Reference {
  std::multiset<std::vector<std::string> > calls;
  std::string outcomes, recorded;
};

bool neither_file_nor_dir(const std::string &p) {
  namespace fs = std::filesystem;
  std::error_code e;
  fs::file_status st = fs::status(p, e);
  return !e && st.type() != fs::file_type::regular && st.type() != fs::file_type::directory;
}

Reference one_diff_per_pair() {
  Reference ref;
  const ::Search &found = *trees::current();
  for (int i = 0; i < found.fiAryCount(); i++)
    for (int j = 0; j < found.record(i).foundCount; j++) {
      const FileInfo &r = found.record(i);
      std::string second = std::string(r.foundDir(j)) + "/" + r.foundName(j);
      std::string first = std::string(r.dir) + "/" + r.name;
      if (!trees::bytes_decide(second, first)) ref.calls.insert({"-q", "--", second, first});
      if (neither_file_nor_dir(second) || neither_file_nor_dir(first)) {
        ref.calls.erase({"-q", "--", second, first});  // never read, not identical
        ref.outcomes += '!';
        ref.recorded += r.foundSame(j) ? '=' : '!';
        continue;
      }
      ref.outcomes += scratch::run({"diff", "-q", "--", second, first}) == 0 ? '=' : '!';
      ref.recorded += r.foundSame(j) ? '=' : '!';
    }
  return ref;
}

class ParallelTest : public trees::SearchTest {};

TEST_F(ParallelTest, SameTablesCallsAndEventStatesAsOneAtATime) {
  build_pair(a, b);
  for (bool proj : {false, true})
    for (bool nc : {false, true}) {
      search.proj = proj;
      search.nc = nc;
      Outcome serial = search_with(1, search), side = search_with(6, search);
      std::string what = std::string(proj ? "project" : "library") + (nc ? " nocase" : "");
      EXPECT_EQ(side.table, serial.table) << what;
      EXPECT_EQ(side.calls, serial.calls) << what;
      EXPECT_EQ(side.snapshots, serial.snapshots) << what;
      Reference ref = one_diff_per_pair();
      EXPECT_EQ(serial.calls, ref.calls) << what;
      EXPECT_EQ(ref.recorded, ref.outcomes) << what;
      // The trees do hold what the comparison is about.
      EXPECT_NE(serial.table.find(" ="), std::string::npos) << what;
      EXPECT_NE(serial.table.find(" !"), std::string::npos) << what;
      int multi = 0;
      for (int i = 0; i < trees::current()->fiAryCount(); i++)
        multi += trees::current()->record(i).foundCount > 1;
      if (!proj) {
        EXPECT_GT(multi, 0) << what;
      }
    }
}

// Equal sizes with other bytes, empty and binary files, blocks that differ
// only past the first, links to files, to nothing and to directories.
TEST_F(ParallelTest, RandomTreesGiveWhatOneDiffPerPairGives) {
  for (unsigned seed = 1; seed <= 4; seed++) {
    trees::TempDir ra, rb;
    build_random(seed, ra, rb);
    trees::SearchSetup s = search;
    s.first = ra.path();
    s.second = rb.path();
    for (bool proj : {false, true}) {
      s.proj = proj;
      std::string what = "seed " + std::to_string(seed) + (proj ? " project" : " library");
      Outcome serial = search_with(1, s);
      Reference ref = one_diff_per_pair();
      EXPECT_EQ(ref.recorded, ref.outcomes) << what;
      EXPECT_EQ(serial.calls, ref.calls) << what;
      for (int jobs : {3, 8}) {
        Outcome side = search_with(jobs, s);
        EXPECT_EQ(side.table, serial.table) << what << " jobs " << jobs;
        EXPECT_EQ(side.snapshots, serial.snapshots) << what << " jobs " << jobs;
        EXPECT_EQ(side.calls, serial.calls) << what << " jobs " << jobs;
      }
      EXPECT_NE(ref.outcomes.find('='), std::string::npos) << what;
      EXPECT_NE(ref.outcomes.find('!'), std::string::npos) << what;
      EXPECT_FALSE(serial.calls.empty()) << what;
    }
  }
  EXPECT_TRUE(searchlog::alerts.empty());
}

TEST_F(ParallelTest, ComparisonsRunSideBySideWithinAndAcrossDirectories) {
  // Second-tree files that are links to nothing: each pair needs its diff.
  struct Layout {
    const char *what;
    const char *dir;  // "%" for a directory per file
  } layouts[] = {{"one directory", ""}, {"a directory per file", "d%/"}};
  for (const Layout &l : layouts) {
    trees::TempDir ra, rb;
    std::vector<std::string> ta, tb;
    for (int f = 0; f < 8; f++) {
      std::string dir = l.dir;
      if (dir.find('%') != std::string::npos) dir.replace(dir.find('%'), 1, std::to_string(f));
      ta.push_back(dir + "f" + std::to_string(f) + "=x\n");
      tb.push_back(dir + "f" + std::to_string(f) + "->nowhere");
    }
    ra.build(ta);
    rb.build(tb);
    trees::FakeDiff logging;
    logging.slow(0.3);
    searchlog::pump = [] { return 1; };
    search.jobs = 4;
    search.first = ra.path();
    search.second = rb.path();
    trees::run(search);
    EXPECT_GT(logging.most_at_once(), 1) << l.what;
    EXPECT_LE(logging.most_at_once(), 4) << l.what;
    EXPECT_EQ(logging.running(), 0) << l.what;
    EXPECT_EQ(logging.call_set().size(), 8u) << l.what;
    EXPECT_EQ(trees::dump_table().find(" ="), std::string::npos) << l.what;
  }
}

// ---- A helper that dies ----

std::string started_dir;  // where the slow diff says who started it, for which pair
std::string killed_pair;  // the second-tree path of the pair whose helper was killed

// Once the second walk has met a file, comparisons run: the helper of the
// first diff seen running is killed while that diff sleeps.
int killing_pump() {
  if (!killed_pair.empty() || trees::current()->progress().files <= 8) return 1;
  for (int tries = 0; tries < 1000 && killed_pair.empty(); tries++) {
    for (const auto &e : std::filesystem::directory_iterator(started_dir)) {
      if (e.path().filename().string()[0] != 'p') continue;  // still being written
      std::istringstream said(trees::slurp(e.path().string()));
      pid_t helper = 0;
      said >> helper >> killed_pair;
      EXPECT_GT(helper, 1);
      if (helper > 1) kill(helper, SIGKILL);
      break;
    }
    if (killed_pair.empty()) usleep(10000);
  }
  EXPECT_FALSE(killed_pair.empty());
  return 1;
}

std::multiset<std::string> lines_of(const std::string &text) {
  std::multiset<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

TEST_F(ParallelTest, AHelperDyingMidComparisonLeavesThePairNotCompared) {
  // A diff that calls every pair identical, slowly: only a death can make
  // the pair it runs for differ.  Two helpers for four pairs a directory:
  // the one killed holds a pair it has not begun, which must run elsewhere.
  // The second tree's files are links to nothing, so that diff decides.
  trees::TempDir bin, started;
  started_dir = started.path();
  {
    std::ofstream out(bin / "diff");
    out << "#!/bin/sh\ncd '" << started.path() << "' || exit 3\n"
        << "echo $PPID \"$3\" > .t$$ && mv .t$$ p$$\nsleep 0.5\nexit 0\n";
  }
  chmod((bin / "diff").c_str(), 0755);
  trees::PathGuard path(bin.path() + ":/usr/bin:/bin");
  std::vector<std::string> ta, tb;
  for (const char *d : {"d1/", "d2/"})
    for (const char *f : {"f", "g", "h", "i"}) {
      ta.push_back(d + std::string(f) + "=aaaa");
      tb.push_back(d + std::string(f) + "->nowhere");
    }
  a.build(ta);
  b.build(tb);
  search.proj = true;
  searchlog::pump = killing_pump;
  search.jobs = 2;
  killed_pair.clear();
  trees::run(search);
  ASSERT_FALSE(killed_pair.empty());
  std::string rel = killed_pair.substr(b.path().size() + 1), want;
  for (const std::string &t : ta) {
    std::string r = t.substr(0, t.find('='));
    want += r + (r == rel ? " ?" : " =") + r + "\n";
  }
  EXPECT_EQ(lines_of(trees::dump_table()), lines_of(want));
  EXPECT_TRUE(scratch::no_children());
  EXPECT_TRUE(searchlog::alerts.empty());
}

// ---- Children that cannot be had for a while ----

int *faults_left = 0;  // shared with the helpers, which are forks of this process

int fail_for_a_while() {
  return __atomic_fetch_sub(faults_left, 1, __ATOMIC_SEQ_CST) > 0 ? EAGAIN : 0;
}

TEST_F(ParallelTest, StartsFailingForLackOfResourcesWaitAndGoOn) {
  std::vector<std::string> ta, tb;
  for (int d = 0; d < 4; d++)
    for (int f = 0; f < 6; f++) {
      // Copies with the same bytes, or links to nothing that diff decides.
      std::string name = "d" + std::to_string(d) + "/f" + std::to_string(f);
      ta.push_back(name + "=" + std::to_string(f % 3) + "\n");
      tb.push_back(name + ((d + f) % 3 == f % 3 ? "=" + std::to_string(f % 3) + "\n" : "->nowhere"));
    }
  a.build(ta);
  b.build(tb);
  search.proj = true;
  Outcome plain = search_with(1, search);
  ASSERT_NE(plain.table.find(" ?"), std::string::npos);  // diff cannot read a link to nothing
  ASSERT_NE(plain.table.find(" ="), std::string::npos);
  faults_left = static_cast<int *>(
      mmap(0, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(faults_left, MAP_FAILED);
  struct Case {
    int jobs, faults;
  } cases[] = {{1, 3}, {4, 2}, {4, 9}, {6, 60}};
  platform::start_fault = fail_for_a_while;
  for (const Case &c : cases) {
    *faults_left = c.faults;
    Outcome o = search_with(c.jobs, search);
    EXPECT_EQ(o.table, plain.table) << c.jobs << " " << c.faults;
    EXPECT_EQ(o.calls, plain.calls) << c.jobs << " " << c.faults;
    EXPECT_LE(*faults_left, 0) << c.jobs << " " << c.faults;
  }
  // No child at all, for good: the pairs diff has to decide are given up as
  // not compared, the others are still found identical.
  std::string given_up = plain.table;
  for (size_t at; (at = given_up.find(" !")) != std::string::npos;) given_up[at + 1] = '?';
  for (int jobs : {1, 4}) {
    *faults_left = INT_MAX;
    Outcome o = search_with(jobs, search);
    for (size_t at; (at = o.table.find(" !")) != std::string::npos;) o.table[at + 1] = '?';
    EXPECT_EQ(o.table, given_up) << jobs;
    EXPECT_TRUE(o.calls.empty()) << jobs;
  }
  platform::start_fault = 0;
  munmap(faults_left, sizeof(int));
  EXPECT_TRUE(searchlog::alerts.empty());
}

} // namespace
