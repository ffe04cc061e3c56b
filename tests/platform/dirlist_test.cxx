// SPDX-License-Identifier: GPL-2.0-or-later
// The directory listing of the platform layer.
#include <gtest/gtest.h>

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/dirlist.h"
#include "support/trees.h"

namespace {

// Builds one entry of each sort and lists the directory twice, without and with the facts; the
// kinds must come out the same both times.
TEST(DirList, EveryEntryWithTheKindItLeadsTo) {
  trees::TempDir t;
  t.build({"f=x", "d/", "p|", "lf->f", "ld->d", "dangling->nowhere", "loop->loop", ".hidden=x"});
  // A socket, too.
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sp = t / "s";
  // sun_path is a fixed array and strcpy checks no length; the strict less-than leaves room for
  // the closing NUL.
  ASSERT_LT(sp.size(), sizeof addr.sun_path);
  strcpy(addr.sun_path, sp.c_str());
  // bind is what makes the name "s" appear in the directory.
  ASSERT_EQ(bind(s, (sockaddr *)&addr, sizeof addr), 0);
  using platform::KIND_DIR;
  using platform::KIND_FILE;
  using platform::KIND_OTHER;
  // A link that leads nowhere, or round to itself, counts as a file, not as KIND_OTHER.
  std::map<std::string, platform::EntryKind> want = {
    {"f", KIND_FILE},         {"d", KIND_DIR},     {"p", KIND_OTHER},   {"lf", KIND_FILE},
    {"ld", KIND_DIR},         {"dangling", KIND_FILE}, {"loop", KIND_FILE}, {".hidden", KIND_FILE},
    {"s", KIND_OTHER}};
  // With the facts, the one stat of each entry says what stat says, links
  // followed: a size for a regular file only, -1 where none was seen.
  for (bool facts : {false, true}) {
    std::vector<platform::DirEntry> entries;
    platform::DirId id;
    ASSERT_TRUE(platform::list_dir(t.path(), &entries, &id, facts));
    std::map<std::string, platform::EntryKind> kinds;
    for (const auto &e : entries) {
      kinds[e.name] = e.kind;
      struct stat st;
      // stat follows links, so "lf" must show the size and inode of "f", while "dangling" and
      // "loop" fail here and must keep -1.
      bool regular = facts && stat((t / e.name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
      EXPECT_EQ(e.size, regular ? (long long)st.st_size : -1) << e.name;
      if (regular) {
        EXPECT_EQ(e.dev, (unsigned long long)st.st_dev) << e.name;
        EXPECT_EQ(e.ino, (unsigned long long)st.st_ino) << e.name;
      }
    }
    EXPECT_EQ(kinds, want) << facts;
    // The map folds a name listed twice into one key; only the count of the vector, nine here,
    // would show the duplicate.
    EXPECT_EQ(entries.size(), want.size());  // no "." or ".."
  }
  close(s);
}

TEST(DirList, ALinkAndItsTargetAreTheSameDirectory) {
  trees::TempDir t;
  t.build({"d/", "ld->d", "e/"});
  std::vector<platform::DirEntry> entries;
  platform::DirId d, ld, e;
  ASSERT_TRUE(platform::list_dir(t / "d", &entries, &d));
  ASSERT_TRUE(platform::list_dir(t / "ld", &entries, &ld));
  ASSERT_TRUE(platform::list_dir(t / "e", &entries, &e));
  // Identities are compared with < alone, so two are equal when neither comes before the other.
  EXPECT_FALSE(d < ld || ld < d);
  EXPECT_TRUE(d < e || e < d);
  EXPECT_TRUE(entries.empty());
}

TEST(DirList, WhatCannotBeOpenedFailsWithErrno) {
  trees::TempDir t;
  t.build({"f=x"});
  // Starts with three entries, so that the check for empty at the end holds only if a failed
  // listing clears the vector.
  std::vector<platform::DirEntry> entries(3);
  platform::DirId id;
  EXPECT_FALSE(platform::list_dir(t / "missing", &entries, &id));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(platform::list_dir(t / "f", &entries, &id));
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_TRUE(entries.empty());
}

TEST(DirList, PathKindFollowsLinks) {
  trees::TempDir t;
  t.build({"f=x", "d/", "p|", "ld->d"});
  EXPECT_EQ(platform::path_kind(t / "f"), platform::KIND_FILE);
  EXPECT_EQ(platform::path_kind(t / "ld"), platform::KIND_DIR);
  EXPECT_EQ(platform::path_kind(t / "p"), platform::KIND_OTHER);
  EXPECT_EQ(platform::path_kind("/dev/null"), platform::KIND_OTHER);
  // There is no separate answer for a missing path: it gets KIND_FILE, as a dangling link does in
  // a listing.
  EXPECT_EQ(platform::path_kind(t / "missing"), platform::KIND_FILE);
}

} // namespace
