// SPDX-License-Identifier: GPL-2.0-or-later
// The byte readers: every pair handed to them comes back once with what
// compare_seen says of it, whether a thread, the caller's help or the
// caller itself compared it; an abandon in the middle of a long reading
// ends at once and reports nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "platform/bytepairs.h"
#include "platform/clock.h"
#include "support/scratch.h"

namespace {

struct Pair {
  std::string a, b;
  long long size;
  platform::Seen want;
};

// Pairs of small and larger files: the same, changed in their last byte,
// grown since "the walk" saw them.
std::vector<Pair> pairs_in(const std::string &dir, int count) {
  std::vector<Pair> pairs;
  for (int i = 0; i < count; i++) {
    size_t size = i > 150 && i % 7 == 0 ? 200000 : 100 + i;
    std::string body(size, (char)('a' + i % 26)), other = body;
    platform::Seen want = platform::SEEN_SAME;
    if (i % 3 == 1) {
      other[size - 1] = '!';
      want = platform::SEEN_DIFFER;
    } else if (i % 3 == 2 && i % 2) {
      other += "grown";
      want = platform::SEEN_CHANGED_B;
    }
    std::string a = dir + "/a" + std::to_string(i), b = dir + "/b" + std::to_string(i);
    scratch::write(a, body);
    scratch::write(b, other);
    pairs.push_back(Pair{a, b, (long long)size, want});
  }
  return pairs;
}

TEST(BytePairs, EveryPairComesBackOnceWithItsOutcome) {
  std::string dir = scratch::make_dir();
  std::vector<Pair> pairs = pairs_in(dir, 400);
  for (int width : {1, 3}) {
    for (bool helping : {false, true}) {
      SCOPED_TRACE(std::to_string(width) + (helping ? " helping" : ""));
      platform::BytePairs readers(width);
      std::map<const Pair *, int> seen;
      int here = 0;
      for (const Pair &p : pairs) {
        if (readers.add(p.a.c_str(), p.b.c_str(), p.size, (void *)&p)) continue;
        int err;
        EXPECT_EQ(platform::compare_seen(p.a.c_str(), p.b.c_str(), p.size, &err), p.want);
        seen[&p]++;
        here++;
      }
      EXPECT_GT(here, 0);    // the first few small ones are the caller's...
      EXPECT_LT(here, 200);  // ...and the rest went to the threads
      platform::BytePairs::Outcome o;
      while (readers.running() > 0) {
        bool got = (helping && readers.help(&o, 1 << 20)) || readers.wait(&o, 20);
        if (!got) continue;
        const Pair *p = static_cast<const Pair *>(o.tag);
        EXPECT_EQ(o.seen, p->want) << p->a;
        seen[p]++;
      }
      EXPECT_FALSE(readers.take(&o));
      ASSERT_EQ(seen.size(), pairs.size());
      for (const auto &s : seen) EXPECT_EQ(s.second, 1) << s.first->a;
    }
  }
  scratch::remove_tree(dir);
}

TEST(BytePairs, AnAbandonEndsALongReadingAtOnce) {
  std::string dir = scratch::make_dir();
  const off_t huge = 64LL << 30;  // sparse: read at memory speed, for seconds
  for (const char *name : {"/x", "/y"}) {
    int fd = open((dir + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, huge), 0);
    close(fd);
  }
  std::string x = dir + "/x", y = dir + "/y";
  platform::BytePairs readers(2);
  for (int round = 0; round < 2; round++) {  // and the readers work again after it
    ASSERT_TRUE(readers.add(x.c_str(), y.c_str(), huge, 0));
    platform::BytePairs::Outcome o;
    EXPECT_FALSE(readers.wait(&o, 200));  // under way
    double t0 = platform::monotonic_seconds();
    readers.abandon();
    EXPECT_LT(platform::monotonic_seconds() - t0, 1.0);
    EXPECT_EQ(readers.running(), 0);
    EXPECT_FALSE(readers.take(&o));
  }
  scratch::remove_tree(dir);
}

} // namespace
