// SPDX-License-Identifier: GPL-2.0-or-later
// Opening a file for the loader: what opens, why the rest does not, and no
// descriptor kept or inherited.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/openfile.h"
#include "support/trees.h"

namespace {

// The lowest free descriptor: one kept by a failed open would show here.
int next_fd() {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(fd);
  return fd;
}

TEST(OpenFile, OnlyRegularFilesOpenAndNothingWaitsOnAFifo) {
  trees::TempDir t;
  t.build({"f=text\n", "d/", "p|", "lp->p", "lf->f", "dangling->nowhere"});
  struct Case {
    const char *name, *why;  // why null: it opens
  } cases[] = {
    {"f", 0},
    {"lf", 0},
    {"d", strerror(EISDIR)},
    {"p", platform::kNotRegular},  // no writer: an open that waited would hang here
    {"lp", platform::kNotRegular},
    {"missing", strerror(ENOENT)},
    {"dangling", strerror(ENOENT)},
  };
  alarm(10);
  int free_fd = next_fd();
  for (const Case &c : cases) {
    const char *why = 0;
    FILE *f = platform::open_regular((t / c.name).c_str(), 4096, &why);
    if (!c.why) {
      ASSERT_TRUE(f) << c.name << ": " << why;
      EXPECT_TRUE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC) << c.name;
      char buf[16] = "";
      EXPECT_STREQ(fgets(buf, sizeof buf, f), "text\n") << c.name;
      fclose(f);
    } else {
      EXPECT_FALSE(f) << c.name;
      if (f) fclose(f);
      EXPECT_STREQ(why, c.why) << c.name;
    }
    EXPECT_EQ(next_fd(), free_fd) << c.name;
  }
  alarm(0);
}

} // namespace
