// SPDX-License-Identifier: GPL-2.0-or-later
// The helper pool: a wait in slices, and an end at once that takes the
// helpers' children with them, whatever those children do.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/quietpool.h"
#include "support/scratch.h"
#include "support/trees.h"

namespace {

// A child that says who it is and then does what script says.
std::vector<std::string> child(const std::string &pidfile, const std::string &script) {
  return {"/bin/sh", "-c", "echo $$ >> '" + pidfile + "'; " + script};
}

std::vector<pid_t> pids_in(const std::string &path) {
  std::vector<pid_t> pids;
  std::istringstream in(trees::slurp(path));
  for (pid_t p; in >> p;) pids.push_back(p);
  return pids;
}

TEST(QuietPool, AbandonEndsEveryHelperAndTheChildItRuns) {
  struct Case {
    const char *what;
    const char *script;  // what each child does once it has said who it is
    int children;
  } cases[] = {
    {"children that never end", "exec sleep 1000", 3},
    {"a child that has ended, the others never", "exit 1", 1},
  };
  for (const Case &c : cases) {
    trees::TempDir dir;
    std::string pidfile = dir / "pids";
    platform::QuietPool pool(3);
    std::vector<std::string> words = child(pidfile, c.script);
    std::vector<const char *> argv;
    for (const std::string &w : words) argv.push_back(w.c_str());
    argv.push_back(0);
    for (int i = 0; i < c.children; i++) ASSERT_GE(pool.start(argv.data()), 0) << c.what;
    // Each has begun once it said so.
    for (int tries = 0; tries < 500 && (int)pids_in(pidfile).size() < c.children; tries++)
      usleep(10000);
    ASSERT_EQ((int)pids_in(pidfile).size(), c.children) << c.what;
    int status, err;
    EXPECT_EQ(pool.wait_one(&status, &err, 0, 50), c.children == 1 ? 0 : -1) << c.what;
    pool.abandon();
    EXPECT_EQ(pool.running(), 0) << c.what;
    EXPECT_TRUE(scratch::no_children()) << c.what;
    for (pid_t pid : pids_in(pidfile))
      EXPECT_NE(kill(pid, 0), 0) << c.what << ": " << pid << " left";
  }
}

TEST(QuietPool, APoolAbandonedCanBeUsedAgain) {
  platform::QuietPool pool(2);
  const char *hang[] = {"sleep", "1000", 0}, *quick[] = {"sh", "-c", "exit 3", 0};
  ASSERT_GE(pool.start(hang), 0);
  pool.abandon();
  long id = pool.start(quick);
  ASSERT_GE(id, 0);
  int status, err;
  EXPECT_EQ(pool.wait_one(&status, &err), id);
  EXPECT_EQ(status, 3);
  pool.stop();
  EXPECT_TRUE(scratch::no_children());
}

} // namespace
