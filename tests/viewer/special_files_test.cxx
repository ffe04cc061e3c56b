// SPDX-License-Identifier: GPL-2.0-or-later
// Loads of paths that are neither a regular file nor a directory (FIFOs,
// sockets, devices, links to them): an alert, no child, no rows.  Reading such a path can block for good, so each load runs in a
// child process of the test that is killed after a few seconds.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "support/loadtest.h"
#include "support/scratch.h"

namespace {

const int kDeadlineMs = 5000;

// What the load in the child gave: its result, then each alert, then
// whether the child had no child of its own left.
std::string load_in_child(const std::string &left, const std::string &right) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    setpgid(0, 0);  // its children too can be ended with it
    close(fds[0]);
    // With no program to find, any start of a child would give another alert.
    setenv("PATH", "/nonexistent", 1);
    Loads loads;
    std::string out = "result " + std::to_string(loads.load(left, right));
    for (const std::string &a : loads.alerts) out += "\nalert " + a;
    out += loads.num_lines() ? "\nrows" : "\nempty";
    out += scratch::no_children() ? "" : "\nchild left";
    if (write(fds[1], out.data(), out.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    long left_ms = kDeadlineMs - ((t.tv_sec - start.tv_sec) * 1000 + (t.tv_nsec - start.tv_nsec) / 1000000);
    struct pollfd p = {fds[0], POLLIN, 0};
    if (left_ms <= 0 || poll(&p, 1, (int)left_ms) == 0) {
      got = "blocked";
      break;
    }
    char buf[4096];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, n);
  }
  close(fds[0]);
  kill(-pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  return got;
}

class SpecialFiles : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override { dir = scratch::make_dir(); }
  void TearDown() override {
    EXPECT_TRUE(scratch::no_children());
    scratch::remove_tree(dir);
  }
  std::string at(const std::string &name) const { return dir + "/" + name; }
};

std::string refused(const std::string &path) {
  return "result 0\nalert Unable to open \"" + path + "\":\n\nNot a regular file\nempty";
}

TEST_F(SpecialFiles, AreNeitherOpenedNorHandedToDiff) {
  std::string file = at("file"), fifo = at("fifo"), sock = at("sock");
  scratch::write(file, "a\n");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", at("zero").c_str()), 0);
  ASSERT_EQ(symlink(fifo.c_str(), at("to-fifo").c_str()), 0);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  strcpy(addr.sun_path, sock.c_str());
  ASSERT_EQ(bind(s, (struct sockaddr *)&addr, sizeof addr), 0);
  // A directory beside a file compares the file's namesake inside it.
  scratch::make_dir(at("d"));
  ASSERT_EQ(mkfifo(at("d/file").c_str(), 0644), 0);

  struct Case {
    const char *name;
    std::string left, right, refused;
  } cases[] = {
    {"a FIFO on the left", fifo, file, fifo},
    {"a FIFO on the right", file, fifo, fifo},
    {"a link to a FIFO", file, at("to-fifo"), at("to-fifo")},
    {"a link to a device on the right", file, at("zero"), at("zero")},
    {"a device on the left", "/dev/zero", file, "/dev/zero"},
    {"a socket", file, sock, sock},
    {"a FIFO as the namesake in a left directory", at("d"), file, at("d/file")},
    {"a FIFO as the namesake in a right directory", file, at("d"), at("d/file")},
  };
  for (const Case &c : cases) EXPECT_EQ(load_in_child(c.left, c.right), refused(c.refused)) << c.name;
  close(s);
}

} // namespace
