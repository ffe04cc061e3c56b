// SPDX-License-Identifier: GPL-2.0-or-later
// Running the real program as a child, its output in files or on a
// pseudo-terminal.
#include "support/program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "support/scratch.h"
#include "support/trees.h"

extern char **environ;

namespace program {

namespace {

// The shim of Options::fail_open, built once; "" when it cannot be.
std::string fail_open_shim() {
  static std::string built;
  if (!built.empty()) return built;
  const char *source = getenv("TREVALO_SOURCE_DIR");
  EXPECT_NE(source, nullptr) << "TREVALO_SOURCE_DIR names the sources";
  if (!source) return "";
  std::string so = scratch::make_dir() + "/failopen.so";  // kept for the whole run
  int status = scratch::run({"cc", "-shared", "-fPIC", "-O2", "-o", so,
                             std::string(source) + "/tests/support/failopen.c", "-ldl"});
  EXPECT_EQ(status, 0) << "the shim does not build";
  if (status == 0) built = so;
  return built;
}

// The environment of this process without DISPLAY, in the C locale, with
// the shim of fail_open when it asks for one, and under few descriptors
// the sanitizer's options that such a run needs.
std::vector<std::string> child_environment(const Options &options) {
  const Options::FailOpen &fail_open = options.fail_open;
  std::vector<std::string> env = {"LC_ALL=C"};
  const char *asan = getenv("ASAN_OPTIONS"), *ubsan = getenv("UBSAN_OPTIONS");
  const char *source = getenv("TREVALO_SOURCE_DIR");
  for (char **e = environ; *e; ++e)
    if (strncmp(*e, "DISPLAY=", 8) && strncmp(*e, "LC_ALL=", 7) &&
        (fail_open.path.empty() || strncmp(*e, "ASAN_OPTIONS=", 13)) &&
        (options.max_files <= 0 || strncmp(*e, "UBSAN_OPTIONS=", 14)))
      env.push_back(*e);
  if (options.max_files > 0 && source)
    env.push_back(std::string("UBSAN_OPTIONS=") + (ubsan ? ubsan : "") + ":suppressions=" +
                  source + "/tests/ubsan-fewfds.supp");
  if (fail_open.path.empty()) return env;
  env.push_back("LD_PRELOAD=" + fail_open_shim());
  env.push_back("FAILOPEN_PATH=" + fail_open.path);
  env.push_back("FAILOPEN_NTH=" + std::to_string(fail_open.nth));
  env.push_back("FAILOPEN_ERRNO=" + std::to_string(fail_open.err));
  // A sanitized program takes a preloaded library that comes before its runtime.
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
  return env;
}

std::vector<char *> pointers(std::vector<std::string> &store) {
  std::vector<char *> v;
  for (std::string &s : store) v.push_back(&s[0]);
  v.push_back(nullptr);
  return v;
}

// The master side of a new pseudo-terminal, non-blocking, and the name of
// its other side; -1 when none can be had.
int open_terminal(std::string *slave) {
  int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  const char *name = grantpt(fd) == 0 && unlockpt(fd) == 0 ? ptsname(fd) : nullptr;
  if (!name) {
    close(fd);
    return -1;
  }
  *slave = name;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

void drain(int fd, std::string *into) {
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) into->append(buf, n);
}

// Reads the pipe of the program's standard output as it comes, for at
// most a minute, until its end or until close_after lines have come; then
// closes it.
void read_pipe(int fd, const Options &options, Outcome *o) {
  int lines = 0;
  for (int tick = 0; tick < 600 * 20;) {
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, 50);
    if (r == 0) {
      tick++;
      continue;
    }
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; i++) {
      if (options.close_after >= 0 && lines >= options.close_after) break;
      o->out += buf[i];
      if (buf[i] != '\n') continue;
      if (++lines == 1 && options.at_first_line) options.at_first_line();
    }
    if (options.close_after >= 0 && lines >= options.close_after) break;
  }
  close(fd);
}

} // namespace

Outcome run(const std::vector<std::string> &args, const Options &options) {
  Outcome o;
  const char *binary = getenv("TREVALO_BINARY");
  EXPECT_NE(binary, nullptr) << "TREVALO_BINARY names the program";
  if (!binary) return o;
  std::string dir = scratch::make_dir();
  std::string err_path = dir + "/err";
  std::string out_path = options.out_path.empty() ? dir + "/out" : options.out_path;
  int master = -1, slave = -1;
  if (options.terminal) {
    master = open_terminal(&err_path);
    EXPECT_GE(master, 0) << "no pseudo-terminal: " << strerror(errno);
    // Held open here too, so that what the child wrote outlives its end.
    if (master >= 0) slave = open(err_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }

  std::vector<std::string> arg_store = options.wrapper;
  if (options.max_files > 0)  // prlimit runs the program with the limit set
    arg_store.insert(arg_store.end(),
                     {"prlimit", "--nofile=" + std::to_string(options.max_files), "--"});
  arg_store.push_back(binary);
  arg_store.insert(arg_store.end(), args.begin(), args.end());
  std::vector<std::string> env_store = child_environment(options);
  std::vector<char *> argv = pointers(arg_store), env = pointers(env_store);
  int pipe_fds[2] = {-1, -1};
  if (options.out_pipe && pipe2(pipe_fds, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (pipe_fds[1] >= 0) posix_spawn_file_actions_adddup2(&fa, pipe_fds[1], 1);
  else posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY,
                                   0600);
  for (int fd : options.closed) posix_spawn_file_actions_addclose(&fa, fd);
  pid_t pid;
  std::string path = binary;
  if (arg_store[0] != binary) {
    EXPECT_TRUE(platform::find_program(arg_store[0].c_str(), &path)) << "no " << arg_store[0];
  }
  int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  EXPECT_EQ(rc, 0) << strerror(rc);
  if (rc == 0 && pipe_fds[0] >= 0) read_pipe(pipe_fds[0], options, &o);
  else if (pipe_fds[0] >= 0) close(pipe_fds[0]);
  if (rc == 0) {
    int st = 0;
    pid_t done = 0;
    for (int tick = 0; tick < 600 && (done = waitpid(pid, &st, WNOHANG)) == 0; ++tick) {
      if (master >= 0) drain(master, &o.err);  // a full terminal would hold the child up
      usleep(100000);
    }
    if (done == 0) {
      ADD_FAILURE() << "the program did not end";
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    } else if (WIFEXITED(st)) {
      o.status = WEXITSTATUS(st);
    }
  }
  if (options.out_path.empty() && !options.out_pipe) o.out = trees::slurp(out_path);
  if (master >= 0) {
    drain(master, &o.err);
    close(master);
    if (slave >= 0) close(slave);
  } else {
    o.err = trees::slurp(err_path);
  }
  scratch::remove_tree(dir);
  return o;
}

} // namespace program
