// SPDX-License-Identifier: GPL-2.0-or-later
// The byte comparison that spares a diff: the same or not for two readable
// regular files, never the same for a FIFO or a device, which it never
// opens; every other doubt (a directory, a link to nothing, something
// unreadable) leaves the pair to diff.
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/samebytes.h"
#include "support/scratch.h"

namespace {

// Text of n bytes from a seed, so that two calls with one seed match.
std::string bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = (char)((i * 131 + seed * 7) % 251);
  return s;
}

std::string changed(std::string s, size_t at) {
  s[at] ^= 0x20;
  return s;
}

TEST(SameBytes, RegularFilesAreTheSameOrDifferByTheirBytes) {
  const size_t block = 64 * 1024;
  struct Case {
    const char *what;
    std::string a, b;
    bool same;
  } cases[] = {
      {"both empty", "", "", true},
      {"one empty", "", "x", false},
      {"equal text", "one\ntwo\n", "one\ntwo\n", true},
      {"same size, other byte", "one\ntwo\n", "one\ntwO\n", false},
      {"a prefix of the other", "abc", "abcd", false},
      {"binary with NULs", std::string("\0\1\2\0", 4), std::string("\0\1\2\0", 4), true},
      {"binary, NULs differ", std::string("\0\1\2\0", 4), std::string("\0\1\2\1", 4), false},
      {"equal over several blocks", bytes(3 * block + 17, 1), bytes(3 * block + 17, 1), true},
      {"last byte of the first block", bytes(2 * block, 1), changed(bytes(2 * block, 1), block - 1),
       false},
      {"first byte of the second block", bytes(2 * block, 1), changed(bytes(2 * block, 1), block),
       false},
      {"very last byte", bytes(3 * block + 17, 2),
       changed(bytes(3 * block + 17, 2), 3 * block + 16), false},
  };
  std::string dir = scratch::make_dir();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    scratch::write(dir + "/a", c.a);
    scratch::write(dir + "/b", c.b);
    platform::Bytes want = c.same ? platform::BYTES_SAME : platform::BYTES_DIFFER;
    EXPECT_EQ(platform::compare_bytes((dir + "/a").c_str(), (dir + "/b").c_str()), want);
    EXPECT_EQ(platform::compare_bytes((dir + "/b").c_str(), (dir + "/a").c_str()), want);
    if (c.a.size() != c.b.size()) continue;  // the walk's sizes decide those
    platform::Seen seen = c.same ? platform::SEEN_SAME : platform::SEEN_DIFFER;
    int err;
    EXPECT_EQ(platform::compare_seen((dir + "/a").c_str(), (dir + "/b").c_str(), c.a.size(), &err),
              seen);
    EXPECT_EQ(platform::compare_seen((dir + "/b").c_str(), (dir + "/a").c_str(), c.a.size(), &err),
              seen);
  }
  scratch::remove_tree(dir);
}

// Two files the walk saw with one size, read without a look of their own:
// one that is no longer of that size, or gone, is changed, whichever side
// it is on; one that cannot be opened is left to diff; a FIFO put in its
// place never blocks the reading.
TEST(SameBytes, FilesThatChangedSinceTheWalkAreToldApart) {
  const size_t block = 64 * 1024;
  std::string dir = scratch::make_dir();
  std::string small = bytes(300, 1), big = bytes(2 * block, 2);
  scratch::write(dir + "/small", small);
  scratch::write(dir + "/big", big);
  scratch::write(dir + "/longer", small + "x");
  scratch::write(dir + "/shorter", small.substr(0, 299));
  scratch::write(dir + "/big-longer", big + "x");
  scratch::write(dir + "/big-shorter", big.substr(0, block));
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  using platform::SEEN_CHANGED_A;
  struct Case {
    const char *a;
    size_t size;
  } cases[] = {{"longer", 300},          {"shorter", 300},         {"missing", 300},
               {"fifo", 300},            {"big-longer", 2 * block}, {"big-shorter", 2 * block}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + std::to_string(c.size));
    const char *other = c.size == 2 * block ? "big" : "small";
    std::string a = dir + "/" + c.a, b = dir + "/" + other;
    int err;
    EXPECT_EQ(platform::compare_seen(a.c_str(), b.c_str(), c.size, &err), SEEN_CHANGED_A);
    EXPECT_EQ(platform::compare_seen(b.c_str(), a.c_str(), c.size, &err), platform::SEEN_CHANGED_B);
  }
  if (geteuid() != 0) {  // root reads every file
    chmod((dir + "/longer").c_str(), 0);
    int err;
    std::string locked = dir + "/longer", other = dir + "/small";
    EXPECT_EQ(platform::compare_seen(locked.c_str(), other.c_str(), 300, &err),
              platform::SEEN_UNREADABLE);
    EXPECT_EQ(err, EACCES);
  }
  scratch::remove_tree(dir);
}

// Links are followed; a FIFO or a device is never opened, and the same
// only as itself (two links to /dev/null, or to one FIFO, or a device node
// of /dev/null's number), as diff says; anything else but two readable
// regular files is left to diff.
TEST(SameBytes, WhatIsNotTwoRegularFilesIsLeftToDiff) {
  std::string dir = scratch::make_dir();
  scratch::write(dir + "/f", "same\n");
  scratch::write(dir + "/g", "same\n");
  scratch::make_dir(dir + "/d");
  scratch::make_dir(dir + "/e");
  ASSERT_EQ(symlink("f", (dir + "/link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir + "/dangling").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo2").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir + "/zero").c_str()), 0);  // would never end
  ASSERT_EQ(symlink("/dev/null", (dir + "/null").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (dir + "/null2").c_str()), 0);
  ASSERT_EQ(symlink("fifo", (dir + "/to-fifo").c_str()), 0);
  struct stat null_node;
  ASSERT_EQ(stat("/dev/null", &null_node), 0);
  // Only root makes device nodes; elsewhere the name is another link to /dev/null.
  if (mknod((dir + "/null-node").c_str(), S_IFCHR | 0600, null_node.st_rdev) != 0) {
    ASSERT_EQ(symlink("/dev/null", (dir + "/null-node").c_str()), 0);
  }
  using platform::BYTES_SAME;
  using platform::BYTES_SPECIAL;
  using platform::BYTES_UNKNOWN;
  struct Case {
    const char *a, *b;
    platform::Bytes bytes;
  } cases[] = {
      {"f", "g", BYTES_SAME},           {"link", "g", BYTES_SAME},
      {"f", "f", BYTES_SAME},           {"d", "e", BYTES_UNKNOWN},
      {"dangling", "dangling", BYTES_UNKNOWN}, {"f", "missing", BYTES_UNKNOWN},
      {"fifo", "fifo2", BYTES_SPECIAL}, {"fifo", "fifo", BYTES_SAME},
      {"to-fifo", "fifo", BYTES_SAME},  {"to-fifo", "fifo2", BYTES_SPECIAL},
      {"null", "null2", BYTES_SAME},    {"null-node", "null", BYTES_SAME},
      {"zero", "null", BYTES_SPECIAL},  {"fifo", "null", BYTES_SPECIAL},
      {"f", "fifo", BYTES_SPECIAL},     {"zero", "f", BYTES_SPECIAL},
      {"f", "d", BYTES_UNKNOWN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    std::string a = dir + "/" + c.a, b = dir + "/" + c.b;
    EXPECT_EQ(platform::compare_bytes(a.c_str(), b.c_str()), c.bytes);
    EXPECT_EQ(platform::compare_bytes(b.c_str(), a.c_str()), c.bytes);
    struct stat st;
    bool regular = stat(a.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    EXPECT_EQ(platform::same_special(a.c_str(), b.c_str()), c.bytes == BYTES_SAME && !regular);
  }
  if (geteuid() != 0) {  // root reads every file
    chmod((dir + "/g").c_str(), 0);
    EXPECT_EQ(platform::compare_bytes((dir + "/f").c_str(), (dir + "/g").c_str()), BYTES_UNKNOWN);
  }
  scratch::remove_tree(dir);
}

// The descriptors this process holds open, as "N TARGET".
std::set<std::string> open_descriptors() {
  std::set<std::string> fds;
  DIR *d = opendir("/proc/self/fd");
  while (dirent *e = d ? readdir(d) : nullptr) {
    if (e->d_name[0] == '.') continue;
    char target[PATH_MAX];
    ssize_t n = readlinkat(dirfd(d), e->d_name, target, sizeof target - 1);
    fds.insert(std::string(e->d_name) + " " + (n < 0 ? "?" : std::string(target, n)));
  }
  if (d) closedir(d);
  return fds;
}

// However a comparison ends (the same bytes, other sizes, other bytes, one
// side missing, a directory, a FIFO, a link to nothing, the very same
// file), it leaves no descriptor open: after 100 of them this process
// holds what it held before.
TEST(SameBytes, ComparisonsLeaveTheOpenDescriptorsAsTheyWere) {
  std::string dir = scratch::make_dir();
  scratch::write(dir + "/f", bytes(100000, 3));
  scratch::write(dir + "/same", bytes(100000, 3));
  scratch::write(dir + "/other", changed(bytes(100000, 3), 99999));
  scratch::write(dir + "/short", "x");
  scratch::make_dir(dir + "/d");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("nowhere", (dir + "/dangling").c_str()), 0);
  const char *pairs[][2] = {{"f", "same"}, {"f", "other"}, {"f", "short"},   {"f", "missing"},
                            {"missing", "f"}, {"f", "d"},   {"f", "fifo"},   {"dangling", "f"},
                            {"f", "f"},    {"short", "same"}};
  std::set<std::string> before = open_descriptors();
  for (int i = 0; i < 100; i++) {
    const char *const *p = pairs[i % 10];
    std::string a = dir + "/" + p[0], b = dir + "/" + p[1];
    platform::compare_bytes(a.c_str(), b.c_str());
    int err;
    platform::compare_seen(a.c_str(), b.c_str(), 100000, &err);  // as if the walk saw that
  }
  EXPECT_EQ(open_descriptors(), before);
  scratch::remove_tree(dir);
}

} // namespace
