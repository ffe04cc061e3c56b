// SPDX-License-Identifier: GPL-2.0-or-later
// Child processes: what a child inherits, where programs are found, the
// locale of reader children and reaping.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/scratch.h"

namespace {

// Runs a /bin/sh script as a reader child and returns all it printed.
std::string read_child(const char *script, bool c_locale = false) {
  const char *argv[] = {"/bin/sh", "-c", script, 0};
  platform::Reader r;
  EXPECT_TRUE(platform::spawn_reader(argv, c_locale, &r));
  std::string out;
  char buf[512];
  while (r.out && fgets(buf, sizeof buf, r.out)) out += buf;
  EXPECT_EQ(platform::finish_reader(&r), 0);
  return out;
}

// Makes the shell list its own descriptors as "N TARGET" lines; the
// listing program is a child of the shell, so its own descriptors do not
// show.
const char *const kListFds = "find /proc/$$/fd/ -mindepth 1 -maxdepth 1 -printf '%f %l\\n'";

// The listing sorted, with every pipe written as "pipe".
std::string fd_table(const std::string &listing) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < listing.size()) {
    size_t end = listing.find('\n', pos);
    std::string line = listing.substr(pos, end - pos);
    size_t pipe = line.find(" pipe:");
    if (pipe != std::string::npos) line = line.substr(0, pipe) + " pipe";
    lines.push_back(line);
    pos = end == std::string::npos ? listing.size() : end + 1;
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string &l : lines) out += l + "\n";
  return out;
}

} // namespace

// A descriptor of ours left open without close-on-exec must not reach a
// child: a reader child holds its two pipes and /dev/null, nothing else.
TEST(Process, ReaderChildInheritsOnlyItsPipes) {
  int leaked = open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
  ASSERT_GE(leaked, 3);
  std::string fds = fd_table(read_child(kListFds));
  close(leaked);
  EXPECT_EQ(fds, "0 /dev/null\n1 pipe\n2 pipe\n");
}

TEST(Process, QuietChildHasOnlyDevNull) {
  int leaked = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  char out[] = "/tmp/process_test.XXXXXX";
  int fd = mkstemp(out);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string script = std::string("(") + kListFds + ") > " + out;
  const char *argv[] = {"/bin/sh", "-c", script.c_str(), 0};
  pid_t pid = platform::spawn_quiet(argv);
  close(leaked);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(platform::wait_exit(pid), 0);
  FILE *f = fopen(out, "r");
  ASSERT_TRUE(f);
  std::string seen;
  char buf[256];
  while (fgets(buf, sizeof buf, f)) seen += buf;
  fclose(f);
  unlink(out);
  EXPECT_EQ(fd_table(seen), "0 /dev/null\n1 /dev/null\n2 /dev/null\n");
}

// A program lying in the current directory, or in a relative entry of
// PATH, is never the one started.
TEST(Process, ProgramsComeFromAbsolutePathEntriesOnly) {
  std::string dir = scratch::make_dir();
  std::string fake = dir + "/diff";
  scratch::write(fake, "#!/bin/sh\necho fake\n");
  chmod(fake.c_str(), 0755);
  {
    scratch::Cwd here(dir);
    struct Case {
      const char *path;
      bool found;
    } cases[] = {{"", false}, {".", false}, {"::.", false}, {".:/usr/bin", true}};
    for (const Case &c : cases) {
      SCOPED_TRACE(c.path);
      scratch::Env env;
      env.set("PATH", c.path);
      std::string where;
      EXPECT_EQ(platform::find_program("diff", &where), c.found);
      if (c.found) {
        EXPECT_EQ(where, "/usr/bin/diff");
      } else {
        const char *argv[] = {"diff", "-q", "--", "a", "b", 0};
        EXPECT_EQ(platform::spawn_quiet(argv), -1);
      }
    }
  }
  scratch::remove_tree(dir);
}

// The children's locale replaces whatever LC_ALL we run under, once, and
// LANGUAGE goes, which would otherwise still pick the messages' language:
// C.UTF-8 where the system has it, C elsewhere.
TEST(Process, ReaderLocale) {
  locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", 0);
  EXPECT_STREQ(platform::child_locale(), utf8 ? "C.UTF-8" : "C");
  if (utf8) freelocale(utf8);
  scratch::Env env;
  env.set("LC_ALL", "it_IT.UTF-8");
  env.set("LANGUAGE", "it");
  EXPECT_EQ(read_child("env | grep '^LC_ALL=\\|^LANGUAGE='", true),
            std::string("LC_ALL=") + platform::child_locale() + "\n");
  EXPECT_EQ(read_child("env | grep '^LC_ALL=\\|^LANGUAGE=' | sort", false),
            "LANGUAGE=it\nLC_ALL=it_IT.UTF-8\n");
}

// A reader child's standard input can be another child's output, and it
// can start in another directory with variables set and removed.
TEST(Process, ReaderSetup) {
  std::string dir = scratch::make_dir();
  scratch::Env env;
  env.set("TREVALO_GONE", "x");
  env.set("TREVALO_KEPT", "k");
  const char *first[] = {"/bin/sh", "-c", "printf 'one\\ntwo\\n'", 0};
  platform::Reader feeder, r;
  ASSERT_TRUE(platform::spawn_reader(first, false, &feeder));
  platform::ReaderSetup setup;
  setup.in = fileno(feeder.out);
  setup.dir = dir.c_str();
  setup.env = {"TREVALO_GONE", "TREVALO_NEW=n"};
  const char *second[] = {"/bin/sh", "-c",
                          "cat; pwd; echo \"${TREVALO_GONE-unset} $TREVALO_KEPT $TREVALO_NEW\"", 0};
  ASSERT_TRUE(platform::spawn_reader(second, setup, &r));
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, r.out)) out += buf;
  EXPECT_EQ(platform::finish_reader(&r), 0);
  EXPECT_EQ(platform::finish_reader(&feeder), 0);
  EXPECT_EQ(out, "one\ntwo\n" + dir + "\nunset k n\n");
  EXPECT_TRUE(scratch::no_children());
  scratch::remove_tree(dir);
}

// Closing a reader early still reaps its child.
TEST(Process, FinishingEarlyReapsTheChild) {
  const char *argv[] = {"/bin/sh", "-c", "exec yes", 0};
  platform::Reader r;
  ASSERT_TRUE(platform::spawn_reader(argv, false, &r));
  pid_t pid = r.pid;
  char buf[16];
  ASSERT_TRUE(fgets(buf, sizeof buf, r.out));
  EXPECT_EQ(platform::finish_reader(&r), -1);  // ended by SIGPIPE
  EXPECT_EQ(waitpid(pid, 0, WNOHANG), -1);     // already reaped
  EXPECT_EQ(r.out, nullptr);
}

// Standard error comes through its own pipe, never mixed into the output,
// and is read as it comes: a child that writes megabytes there before its
// output does not wait for us.  Only its first lines are kept, and of them
// the first 4096 bytes; a last line without a newline gets one.
TEST(Process, ReaderErrorsAreKeptApart) {
  const std::string ten = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
  struct Case {
    const char *script;
    std::string out, errors;
    int status;
  } cases[] = {
      {"echo out; echo bad >&2; exit 2", "out\n", "bad\n", 2},
      {"printf 'no newline' >&2", "", "no newline\n", 0},
      {"seq 1 20000 >&2; echo done", "done\n", ten, 0},
      {"seq 1 400000 >&2; echo done", "done\n", ten, 0},
      {"head -c 600000 /dev/zero | tr '\\0' e >&2; exit 3", "", std::string(4096, 'e') + "\n", 3},
      {"echo quiet", "quiet\n", "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    const char *argv[] = {"/bin/sh", "-c", c.script, 0};
    platform::Reader r;
    ASSERT_TRUE(platform::spawn_reader(argv, false, &r));
    std::string out, errors;
    char buf[512];
    while (fgets(buf, sizeof buf, r.out)) out += buf;
    EXPECT_EQ(platform::finish_reader(&r, &errors), c.status);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(r.err, -1);
  }
}
