// SPDX-License-Identifier: GPL-2.0-or-later
// What git's directory view finds changed in a real working copy, without
// a display: the entries by name and kind, against HEAD and older revisions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch.h"
#include "viewer/vc/vcgit.h"

namespace {

// "name:kind" with kind one of A, M, D, in the order given.
std::vector<std::string> text(const vc::Changes &changes) {
  std::vector<std::string> v;
  for (const vc::Change &c : changes)
    v.push_back(c.name + ":" + "MAD"[c.kind]);
  return v;
}

class GitChanges : public ::testing::Test {
protected:
  std::string dir, repo;
  scratch::Env env;

  void git(std::vector<std::string> args) {
    args.insert(args.begin(), {"git", "-C", repo});
    ASSERT_EQ(scratch::run(args), 0) << args[3];
  }
  void SetUp() override {
    dir = scratch::make_dir();
    repo = dir + "/repo";
    env.set("HOME", dir.c_str());
    env.set("GIT_CONFIG_NOSYSTEM", "1");
    for (const char *v : {"GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME",
                          "GIT_COMMITTER_EMAIL"})
      env.set(v, "t");
    ASSERT_EQ(scratch::run({"git", "init", "-q", repo}), 0);
  }
  void TearDown() override {
    EXPECT_TRUE(scratch::no_children());
    scratch::remove_tree(dir);
  }
  std::vector<std::string> changes(const std::string &rev) {
    vc::Changes c;
    std::string why;
    EXPECT_TRUE(vcgit::changes(repo.c_str(), rev, &c, &why)) << rev << ": " << why;
    return text(c);
  }
};

TEST_F(GitChanges, EachEntryByNameAndKind) {
  // Before the first commit every file is added.
  scratch::write(repo + "/b", "b\n");
  EXPECT_EQ(changes(""), (std::vector<std::string>{"b:A"}));
  // One commit; a second changes b.  Then the working tree changes a and
  // d/x, deletes gone, adds new to the index and leaves u and an ignored
  // obj.o untracked.
  scratch::make_dir(repo + "/d");
  for (const char *f : {"a", "d/x", "gone", "keep"}) scratch::write(repo + "/" + f, "1\n");
  scratch::write(repo + "/.gitignore", "*.o\n");
  git({"add", "-A"});
  git({"commit", "-q", "-m", "one"});
  scratch::write(repo + "/b", "b2\n");
  git({"commit", "-q", "-a", "-m", "two"});
  scratch::write(repo + "/a", "2\n");
  scratch::write(repo + "/d/x", "2\n");
  scratch::remove_tree(repo + "/gone");
  scratch::write(repo + "/new", "n\n");
  git({"add", "new"});
  scratch::write(repo + "/u", "u\n");
  scratch::write(repo + "/obj.o", "o\n");
  const std::vector<std::string> since_head = {"new:A", "u:A", "a:M", "d:M", "gone:D"};
  EXPECT_EQ(changes(""), since_head);
  EXPECT_EQ(changes("HEAD"), since_head);
  EXPECT_EQ(changes("HEAD~1"), (std::vector<std::string>{"new:A", "u:A", "a:M", "b:M", "d:M",
                                                          "gone:D"}));
}

} // namespace
