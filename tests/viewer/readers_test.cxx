// SPDX-License-Identifier: GPL-2.0-or-later
// The unified readers driven from memory: hunk headers, pairing, catch-up
// and tail, reading ahead of a silent diff, the binary notice.  No toolkit,
// no display and no child process needed.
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
#include "viewer/diffmodel.h"
#include "viewer/unified.h"
#include "viewer/unifiedrows.h"
#include "support/diffrows.h"
#include "support/scratch.h"

using Rows = std::vector<std::string>;

namespace {

Rows unified(const std::string &diff, const std::string &right, DiffModel *model = nullptr) {
  DiffModel own;
  DiffModel &v = model ? *model : own;
  FILE *d = diffrows::memory(diff), *r = diffrows::memory(right);
  unified::read_rows(d, r, &v);
  fclose(d);
  fclose(r);
  return diffrows::rows(v);
}

// The texts are C strings, so a case with a NUL byte inside would be cut at it; such input needs a
// std::string built with an explicit length.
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
  {"marker after an added last line alone: the row before keeps its newline",
   "@@ -1 +1,2 @@\n a\n+b\n\\ No newline at end of file\n", "a\nb", {"a$|a$", "~|b|*"}},
  {"marker after an added line past its pairs: the paired row keeps its newline",
   "@@ -1,2 +1,3 @@\n a\n-x\n+y\n+b\n\\ No newline at end of file\n", "a\ny\nb",
   {"a$|a$", "x$|y$|*", "~|b|*"}},
  {"the diff stream ends inside a hunk: the tail follows",
   "@@ -1,5 +1,5 @@\n a\n-b\n", "a\nc\nd\n", {"a$|a$", "b$|~|*", "c$|c$", "d$|d$"}},
  {"counts past the range of int and below zero",
   "@@ -1,99999999999999 +1,-5 @@\n a\n b\n", "a\nb\nc\n", {"a$|a$", "b$|b$", "c$|c$"}},
  {"carriage returns are kept",
   "@@ -1,1 +1,1 @@\n-a\r\n+b\r\n", "b\r\nc\r\n", {"a\r$|b\r$|*", "c\r$|c\r$"}},
};

// EXPECT_EQ lets the loop go on after a failed case, and the name tells which one it was.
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
  DiffModel v;
  FILE *d = fdopen(fds[0], "r"), *r = diffrows::memory(right);
  unified::read_rows(d, r, &v);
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
    DiffModel v;
    FILE *d = diffrows::memory(c.diff), *r = diffrows::memory(c.right);
    EXPECT_EQ(unified::read_rows(d, r, &v), c.text) << c.name;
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
  DiffModel v;
  FILE *d = fdopen(fds[0], "r"), *r = fopen(path.c_str(), "re");
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  long before = status_kb("VmRSS");
  bool text = unified::read_rows(d, r, &v);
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
  DiffModel v;
  unified("@@ -1,1 +1,1 @@\n-\ta\n+\tb\n", "\tb\n", &v);
  ASSERT_EQ(v.num_lines(), 1);
  EXPECT_STREQ(v.line(0)->left_raw, "\ta\n");
  EXPECT_STREQ(v.line(0)->left_text, "        a");
  EXPECT_EQ(v.line(0)->change_start, 8);
  EXPECT_EQ(v.line(0)->change_end, 9);
  EXPECT_EQ(v.max_width(), 9);
}

// Hunk headers as scanf would read them, with counts of any size: a count
// cut to the range of int would end a hunk of more lines early and drop
// the rows of the lines after its end.
TEST(HunkHeader, Table) {
  struct Case {
    const char *text;
    bool hunk;
    long long old_start, old_count, new_start, new_count;
  } cases[] = {
    {"@@ -1,2 +3,4 @@\n", true, 1, 2, 3, 4},
    {"@@ -5 +6 @@\n", true, 5, 1, 6, 1},
    {"@@ -0,0 +1 @@\n", true, 0, 0, 1, 1},
    {"@@-1,2+3,4@@\n", true, 1, 2, 3, 4},
    {"@@ -1,2147483648 +1,2147483649 @@\n", true, 1, 2147483648LL, 1, 2147483649LL},
    {"@@ -4294967297,1 +4294967297,1 @@\n", true, 4294967297LL, 1, 4294967297LL, 1},
    {"@@ -1 +1\n", false, 0, 0, 0, 0},
    {"@ -1,1 +1,1 @@\n", false, 0, 0, 0, 0},
    {"--- a\n", false, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    unified::Hunk h{0, 0, 0, 0};
    ASSERT_EQ(unified::parse_header(c.text, &h), c.hunk) << c.text;
    if (!c.hunk) continue;
    EXPECT_EQ(h.old_start, c.old_start) << c.text;
    EXPECT_EQ(h.old_count, c.old_count) << c.text;
    EXPECT_EQ(h.new_start, c.new_start) << c.text;
    EXPECT_EQ(h.new_count, c.new_count) << c.text;
  }
}

} // namespace
