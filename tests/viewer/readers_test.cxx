// SPDX-License-Identifier: GPL-2.0-or-later
// The loader's readers driven from memory: the unified-diff reader with its
// hunk headers, pairing, catch-up and tail, and the directory readers.  No
// display and no child process needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "viewer/DiffView.h"
#include "support/diffrows.h"
#include "support/scratch.h"

using Rows = std::vector<std::string>;

namespace {

Rows unified(const std::string &diff, const std::string &right, DiffView *view = nullptr) {
  DiffView own(0, 0, 600, 400);
  DiffView &v = view ? *view : own;
  FILE *d = diffrows::memory(diff), *r = diffrows::memory(right);
  v.read_unified(d, r);
  fclose(d);
  fclose(r);
  return diffrows::rows(v);
}

struct UnifiedCase {
  const char *name, *diff, *right;
  Rows rows;
};

const UnifiedCase kUnified[] = {
  {"no hunk: the right-hand file alone",
   "Files a and b differ\n", "a\nb\n", {"a$|a$", "b$|b$"}},
  {"header lines outside hunks are skipped",
   "Index: f\n=====\nRCS file: f,v\ndiff -u -r1.1 f\n--- f\n+++ f\n@@ -1,2 +1,2 @@\n a\n-b\n+B\n",
   "a\nB\n", {"a$|a$", "b$|B$|*"}},
  {"two removed, three added",
   "@@ -1,3 +1,4 @@\n a\n-b\n-c\n+B\n+C\n+D\n", "a\nB\nC\nD\n",
   {"a$|a$", "b$|B$|*", "c$|C$|*", "~|D$|*"}},
  {"three removed, one added",
   "@@ -1,3 +1,1 @@\n-a\n-b\n-c\n+A\n", "A\n", {"a$|A$|*", "b$|~|*", "c$|~|*"}},
  {"a context line resets the pairing",
   "@@ -1,4 +1,4 @@\n-a\n+A\n c\n-d\n+D\n", "A\nc\nD\n",
   {"a$|A$|*", "c$|c$", "d$|D$|*"}},
  {"added lines with no removed line before them",
   "@@ -1,1 +1,3 @@\n a\n+b\n+c\n", "a\nb\nc\nd\n", {"a$|a$", "~|b$|*", "~|c$|*", "d$|d$"}},
  {"removed lines do not move the right-hand file",
   "@@ -1,4 +1,2 @@\n a\n-b\n-c\n d\n", "a\nd\ne\n",
   {"a$|a$", "b$|~|*", "c$|~|*", "d$|d$", "e$|e$"}},
  {"catch-up copies the lines before the hunk",
   "@@ -3,1 +3,1 @@\n-c\n+C\n", "a\nb\nC\nd\n", {"a$|a$", "b$|b$", "c$|C$|*", "d$|d$"}},
  {"catch-up stops at the end of a short right-hand file",
   "@@ -10,1 +10,1 @@\n-j\n+J\n", "a\nb\n", {"a$|a$", "b$|b$", "j$|J$|*"}},
  {"no count: a range of one line",
   "@@ -2 +2 @@\n-b\n+B\n", "a\nB\nc\n", {"a$|a$", "b$|B$|*", "c$|c$"}},
  {"no count on one side only",
   "@@ -0,0 +1 @@\n+x\n", "x\ny\n", {"~|x$|*", "y$|y$"}},
  {"no count on the old side only",
   "@@ -1 +0,0 @@\n-x\n", "", {"x$|~|*"}},
  {"a header without counts needs its closing @@",
   "@@ -2 +2\n-b\n+B\n", "a\nB\n", {"a$|a$", "B$|B$"}},
  {"with counts the text after them is not examined",
   "@@ -1,1 +1,1 @@ int main()\n-a\n+A\n", "A\n", {"a$|A$|*"}},
  {"blanks in the header match any run, none included",
   "@@-1,1+1,1@@\n-a\n+A\n@@   -3,1   +3,1\t@@\n-c\n+C\n", "A\nb\nC\n",
   {"a$|A$|*", "b$|b$", "c$|C$|*"}},
  {"the no-newline marker is not a row and counts for neither side",
   "@@ -1 +1 @@\n-a\n\\ No newline at end of file\n+b\n\\ No newline at end of file\n", "b",
   {"a|b|*"}},
  {"a translated marker is a marker too",
   "@@ -1 +1 @@\n-a\n\\ Manca newline alla fine del file\n+b\n", "b\n", {"a|b$|*"}},
  {"marker after a context line: both sides end without a newline",
   "@@ -1,2 +1,2 @@\n-x\n+y\n z\n\\ No newline at end of file\n", "y\nz",
   {"x$|y$|*", "z|z"}},
  {"the diff stream ends inside a hunk: the tail follows",
   "@@ -1,5 +1,5 @@\n a\n-b\n", "a\nc\nd\n", {"a$|a$", "b$|~|*", "c$|c$", "d$|d$"}},
  {"counts past the range of int and below zero",
   "@@ -1,99999999999999 +1,-5 @@\n a\n b\n", "a\nb\nc\n", {"a$|a$", "b$|b$", "c$|c$"}},
  {"carriage returns are kept",
   "@@ -1,1 +1,1 @@\n-a\r\n+b\r\n", "b\r\nc\r\n", {"a\r$|b\r$|*", "c\r$|c\r$"}},
};

TEST(ReadUnified, Table) {
  for (const UnifiedCase &c : kUnified) EXPECT_EQ(unified(c.diff, c.right), c.rows) << c.name;
}

// The diff stream through a pipe that stays silent for a while, as diff is
// while it compares: the right-hand file is read ahead meanwhile, and the
// rows must be the ones that reading in step gives.
Rows unified_late(const std::string &diff, const std::string &right) {
  int fds[2];
  if (pipe(fds) != 0) return {"pipe failed"};
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    size_t done = 0;
    while (done < diff.size()) {
      ssize_t n = write(fds[1], diff.data() + done, diff.size() - done);
      if (n <= 0) break;
      done += n;
    }
    close(fds[1]);
  });
  DiffView v(0, 0, 600, 400);
  FILE *d = fdopen(fds[0], "r"), *r = diffrows::memory(right);
  v.read_unified(d, r);
  fclose(d);
  fclose(r);
  writer.join();
  return diffrows::rows(v);
}

TEST(ReadUnified, ReadingAheadGivesTheSameRows) {
  for (const UnifiedCase &c : kUnified) EXPECT_EQ(unified_late(c.diff, c.right), c.rows) << c.name;
  // Enough lines to be read ahead in several batches, with a hunk after
  // them and a tail.
  std::string right, diff = "@@ -1499,3 +1499,3 @@\n line 1499\n-line 1500\n+LINE 1500\n line 1501\n";
  for (int i = 1; i <= 3000; i++) right += (i == 1500 ? "LINE " : "line ") + std::to_string(i) + "\n";
  EXPECT_EQ(unified_late(diff, right), unified(diff, right));
  EXPECT_EQ(unified(diff, right)[1499], "line 1500$|LINE 1500$|*");
}

// A line of any length is one line of its file: one row, its text whole,
// and the lines after it keep their places, also one longer than what is
// read ahead of a silent diff.
TEST(ReadUnified, LongLinesAreOneRow) {
  const std::string r1500(1500, 'r'), x(100000, 'x'), y(6 << 20, 'y');
  struct Case {
    const char *name;
    std::string diff, right;
    Rows rows;
  } cases[] = {
    {"a long right-hand line alone", "", r1500 + "\n", {r1500 + "$|" + r1500 + "$"}},
    {"a long added line", "@@ -0,0 +1,1 @@\n+" + x + "-tail\n", x + "-tail\n",
     {"~|" + x + "-tail$|*"}},
    {"a long context line, then a change", "@@ -1,2 +1,2 @@\n " + r1500 + "\n-a\n+b\n",
     r1500 + "\nb\nc\n", {r1500 + "$|" + r1500 + "$", "a$|b$|*", "c$|c$"}},
    {"long lines caught up before a hunk", "@@ -3,1 +3,1 @@\n-c\n+C\n",
     x + "\n" + r1500 + "\nC\n", {x + "$|" + x + "$", r1500 + "$|" + r1500 + "$", "c$|C$|*"}},
    {"6 MB caught up before a hunk", "@@ -2,1 +2,1 @@\n-b\n+B\n", y + "\nB\n",
     {y + "$|" + y + "$", "b$|B$|*"}},
    {"6 MB of context, then a change", "@@ -1,2 +1,2 @@\n " + y + "\n-a\n+b\n", y + "\nb\n",
     {y + "$|" + y + "$", "a$|b$|*"}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(unified(c.diff, c.right), c.rows) << c.name;
    EXPECT_EQ(unified_late(c.diff, c.right), c.rows) << c.name;
  }
}

// diff's notice for two binary files that differ, before any hunk: no rows,
// not even the right-hand file.  The same text as a line of a hunk, or a
// notice of another shape, is nothing of the kind.
TEST(ReadUnified, BinaryNotice) {
  struct Case {
    const char *name, *diff, *right;
    bool text;
    Rows rows;
  } cases[] = {
    {"the notice", "Binary files a and b differ\n", "a\nb\n", false, {}},
    {"paths holding \" and \"", "Binary files x and y and z differ\n", "a\n", false, {}},
    {"a hunk after the notice is not read", "Binary files a and b differ\n@@ -1 +1 @@\n-a\n+b\n",
     "b\n", false, {}},
    {"a context line after a hunk",
     "@@ -1,1 +1,1 @@\n-a\n+b\nBinary files a and b differ\n", "b\nc\n", true,
     {"a$|b$|*", "c$|c$"}},
    {"another ending", "Binary files a and b differ here\n", "a\n", true, {"a$|a$"}},
  };
  for (const Case &c : cases) {
    DiffView v(0, 0, 600, 400);
    FILE *d = diffrows::memory(c.diff), *r = diffrows::memory(c.right);
    EXPECT_EQ(v.read_unified(d, r), c.text) << c.name;
    fclose(d);
    fclose(r);
    EXPECT_EQ(diffrows::rows(v), c.rows) << c.name;
  }
}

// A figure of /proc/self/status, in kB ("VmHWM", "VmRSS").
long status_kb(const char *name) {
  std::ifstream in("/proc/self/status");
  for (std::string key; in >> key;) {
    long kb;
    if (key == std::string(name) + ":" && in >> kb) return kb;
  }
  return -1;
}

// Whether thread tid is blocked reading fd: the call it is in, as the
// kernel tells it.
bool reading(pid_t tid, int fd) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long call;
  std::string arg;
  if (!(in >> call >> arg)) return false;
  std::ostringstream want;
  want << "0x" << std::hex << fd;
  return call == SYS_read && arg == want.str();
}

// The notice through a pipe that stays silent until the reader waits on
// it, as diff is while it compares, with the file at path as the
// right-hand side: false when the reader took the notice, and in *grown
// how much the peak of this process's memory grew meanwhile, in kB.
bool notice_when_waited_for(const std::string &path, long *grown) {
  int fds[2];
  if (pipe(fds) != 0) return true;
  pid_t reader = (pid_t)syscall(SYS_gettid);
  std::thread writer([&] {
    double until = platform::monotonic_seconds() + 60;
    while (!reading(reader, fds[0]) && platform::monotonic_seconds() < until) usleep(1000);
    const char notice[] = "Binary files a and b differ\n";
    if (write(fds[1], notice, sizeof notice - 1) < 0) {}
    close(fds[1]);
  });
  DiffView v(0, 0, 600, 400);
  FILE *d = fdopen(fds[0], "r"), *r = fopen(path.c_str(), "re");
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  long before = status_kb("VmRSS");
  bool text = v.read_unified(d, r);
  *grown = status_kb("VmHWM") - before;
  fclose(d);
  fclose(r);
  writer.join();
  EXPECT_EQ(v.num_lines(), 0);
  return text;
}

// What is read ahead of a silent diff is bounded: a few megabytes, also
// when the right-hand file is one line of 64 MB (a sparse file of NULs)
// or half a million lines, long and short, so that "Binary files differ"
// finds little to throw away.
TEST(ReadUnified, ReadingAheadOfTheBinaryNoticeIsBounded) {
  std::string dir = scratch::make_dir();
  std::string nuls = dir + "/nuls", lines = dir + "/lines";
  ASSERT_EQ(scratch::run({"truncate", "-s", "64M", nuls}), 0);
  {
    std::ofstream out(lines);
    std::string block;
    for (int i = 0; i < 1024; i++) block += "x\n" + std::string(61, 'y') + "\n";
    for (int i = 0; i < 256; i++) out << block;  // 16 MB in 524,288 long and short lines
  }
  for (const std::string &path : {nuls, lines}) {
    SCOPED_TRACE(path);
    long grown = 0;
    EXPECT_FALSE(notice_when_waited_for(path, &grown));
    EXPECT_LT(grown, 32 * 1024) << "kB more at the peak";
  }
  scratch::remove_tree(dir);
}

// A NUL byte in a line shows, and is copied, as "^@", as less and cat -v
// show it: two bytes, not a symbol that takes three; the rest of the line
// stays, and nothing is written past a buffer.  Also when the line was
// read ahead.
TEST(ReadUnified, NulBytesInALine) {
  const char d[] = "@@ -1,2 +1,2 @@\n \0x\n-\0\n+b\0c\n", r[] = "\0x\nb\0c\nz\0\0\n\0";
  std::string diff(d, sizeof d - 1), right(r, sizeof r - 1);
  const Rows rows = {"^@x$|^@x$", "^@$|b^@c$|*", "z^@^@$|z^@^@$", "^@|^@"};
  EXPECT_EQ(unified(diff, right), rows);
  EXPECT_EQ(unified_late(diff, right), rows);
}

TEST(ReadUnified, TabsAreExpandedInTheTextOnly) {
  DiffView v(0, 0, 600, 400);
  unified("@@ -1,1 +1,1 @@\n-\ta\n+\tb\n", "\tb\n", &v);
  ASSERT_EQ(v.num_lines(), 1);
  EXPECT_STREQ(v.line(0)->left_raw, "\ta\n");
  EXPECT_STREQ(v.line(0)->left_text, "        a");
  EXPECT_EQ(v.line(0)->change_start, 8);
  EXPECT_EQ(v.line(0)->change_end, 9);
  EXPECT_EQ(v.max_width(), 9);
}

// --- directory mode ----------------------------------------------------------

Rows directory(const char *path, const std::string &listing, const std::string &diff) {
  DiffView v(0, 0, 600, 400);
  v.directory(true);
  FILE *l = diffrows::memory(listing), *d = diffrows::memory(diff);
  v.read_listing(l);
  v.read_dirdiff(d, path);
  fclose(l);
  fclose(d);
  return diffrows::rows(v);
}

struct DirCase {
  const char *name, *path, *listing, *diff;
  Rows rows;
};

const DirCase kDir[] = {
  {"listing only", "a", ".\n..\nf\n", "", {".|.", "..|..", "f|f"}},
  {"a last name without a newline", "a", ".\nf", "", {".|.", "f|f"}},
  {"only on the left, inserted in name order", "a", ".\n..\nb\nd\n",
   "Only in a: c\nOnly in a: a\nOnly in a: z\n",
   {".|.", "..|..", "a|~|*", "b|b", "c|~|*", "d|d", "z|~|*"}},
  {"only on the right loses its left side", "a", ".\nr\ns\n", "Only in b: r\n",
   {".|.", "~|r|*", "s|s"}},
  {"differing files, common subdirectories", "a", "f\ng\nsub\n",
   "Files a/g and b/g differ\nCommon subdirectories: a/sub and b/sub\n",
   {"f|f", "g|g|*", "sub|sub"}},
  {"the left directory as given, trailing slash and all", "a/", "x\n",
   "Only in a/: w\nOnly in b/: x\n", {"w|~|*", "~|x|*"}},
  {"a directory holding \" and \"", "/t/rock and roll", "f\ng\n",
   "Files /t/rock and roll/g and /t/b/g differ\n", {"f|f", "g|g|*"}},
  {"a name holding \" and \"", "a", "x and y\ny\n", "Files a/x and y and b/x and y differ\n",
   {"x and y|x and y|*", "y|y"}},
  {"directories holding \": \"", "a: b", "f\ng\n",
   "Only in a: b: e\nOnly in c: d: g\n", {"e|~|*", "f|f", "~|g|*"}},
  {"lines of no known shape change nothing", "a", "f\n",
   "File a/f is a regular file while file b/f is a directory\ndiff: a/x: Permission denied\n"
   "Files a/nothere and b/nothere differ\nOnly in b: nothere\n",
   {"f|f"}},
  {"cvs: Index lines and unknown files", "wc", ".\nCVS\nf.txt\nnew\n",
   "Index: wc/f.txt\n===\n--- wc/f.txt\n+++ wc/f.txt\n@@ -1 +1 @@\n-a\n+b\n? wc/new\n",
   {".|.", "CVS|CVS", "f.txt|f.txt|*", "~|new|*"}},
  {"svn status", "wc", ".\naddd\nf.txt\nkeep\nunk\n",
   "A       wc/addd\nM       wc/f.txt\n?       wc/unk\n",
   {".|.", "~|addd|*", "f.txt|f.txt|*", "keep|keep", "~|unk|*"}},
  {"svn status of the current directory: paths without a '/'", ".", "addd\nf.txt\nunk\n",
   "A       addd\nM       f.txt\n?       unk\n", {"~|addd|*", "f.txt|f.txt|*", "~|unk|*"}},
  {"a status path after exactly seven columns", "wc", "f\ng\n", "M      wc/f\n?      g\n",
   {"f|f|*", "~|g|*"}},
};

TEST(ReadDirectory, Table) {
  for (const DirCase &c : kDir) EXPECT_EQ(directory(c.path, c.listing, c.diff), c.rows) << c.name;
}

TEST(ReadDirectory, ChangedRowsAreMarkedOverTheirLongerName) {
  DiffView v(0, 0, 600, 400);
  v.directory(true);
  FILE *l = diffrows::memory("\tt\nlonger\n"), *d = diffrows::memory(
      "Only in b: \tt\nFiles a/longer and b/longer differ\nOnly in a: aaaaaaaaaaaa\n");
  v.read_listing(l);
  v.read_dirdiff(d, "a");
  fclose(l);
  fclose(d);
  // The tab sorts before "a", so the new entry goes between the two rows.
  EXPECT_EQ(diffrows::rows(v), (Rows{"~|\tt|*", "aaaaaaaaaaaa|~|*", "longer|longer|*"}));
  EXPECT_STREQ(v.line(0)->right_text, "        t");
  EXPECT_EQ(v.line(0)->change_end, 9);  // its right text, the left one gone
  EXPECT_EQ(v.line(1)->change_end, 12);
  EXPECT_EQ(v.line(2)->change_end, 6);
  EXPECT_EQ(v.max_width(), 12);
}

} // namespace
