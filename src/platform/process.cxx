// Child processes on posix_spawn and waitpid.
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace platform {

namespace {

bool is_program(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// One remembered lookup: searches repeat the same name thousands of times.
struct Lookup {
  std::string name, pathvar, found;
};

// The environment with LC_ALL=C in place of any LC_ALL of our own.
std::vector<char *> c_locale_env() {
  std::vector<char *> env;
  for (char **e = environ; *e; e++)
    if (strncmp(*e, "LC_ALL=", 7) != 0) env.push_back(*e);
  static char lc_all[] = "LC_ALL=C";
  env.push_back(lc_all);
  env.push_back(0);
  return env;
}

// Starts argv with the given descriptors as standard output and error (-1:
// /dev/null), standard input on /dev/null, and nothing else open.
int start(const char *const argv[], int out_fd, int err_fd, char *const *envp, pid_t *pid) {
  std::string path;
  if (!argv || !argv[0] || !find_program(argv[0], &path)) return ENOENT;
  if (int fault = start_fault ? start_fault() : 0) return fault;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
  else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (err_fd >= 0) posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
  else posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  int err = posix_spawn(pid, path.c_str(), &fa, 0, const_cast<char *const *>(argv), envp);
  posix_spawn_file_actions_destroy(&fa);
  return err;
}

} // namespace

int (*start_fault)() = 0;

bool lacks_resources(int err) {
  return err == EAGAIN || err == ENOMEM || err == EMFILE || err == ENFILE;
}

bool find_program(const char *prog, std::string *path) {
  if (strchr(prog, '/')) {
    *path = prog;
    return is_program(*path);
  }
  static std::vector<Lookup> cache;
  const char *var = getenv("PATH");
  std::string pathvar = var ? var : "/usr/local/bin:/usr/bin:/bin";
  for (const Lookup &l : cache)
    if (l.name == prog && l.pathvar == pathvar && is_program(l.found)) {
      *path = l.found;
      return true;
    }
  size_t pos = 0;
  while (pos <= pathvar.size()) {
    size_t end = pathvar.find(':', pos);
    if (end == std::string::npos) end = pathvar.size();
    std::string dir = pathvar.substr(pos, end - pos);
    pos = end + 1;
    if (dir.empty() || dir[0] != '/') continue;  // never the current directory
    std::string candidate = dir + "/" + prog;
    if (is_program(candidate)) {
      cache.push_back(Lookup{prog, pathvar, candidate});
      *path = candidate;
      return true;
    }
  }
  return false;
}

pid_t spawn_quiet(const char *const argv[]) {
  pid_t pid;
  int err = start(argv, -1, -1, environ, &pid);
  if (err) {
    errno = err;
    return -1;
  }
  return pid;
}

int wait_exit(pid_t pid) {
  int status;
  pid_t r;
  do r = waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  if (r < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

namespace {

// Reads fd to its end, keeping the first READER_ERROR_LINES lines.
void drain_errors(int fd, std::string *errors) {
  char buf[4096];
  int lines = 0;
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (ssize_t i = 0; i < n && errors && lines < READER_ERROR_LINES; i++) {
      *errors += buf[i];
      if (buf[i] == '\n') lines++;
    }
  }
  if (errors && !errors->empty() && lines < READER_ERROR_LINES && errors->back() != '\n')
    *errors += '\n';
}

} // namespace

bool spawn_reader(const char *const argv[], bool c_locale, Reader *reader) {
  reader->pid = -1;
  reader->out = 0;
  reader->err = -1;
  int fds[2], efds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) return false;
  if (pipe2(efds, O_CLOEXEC) < 0) {
    int saved = errno;
    close(fds[0]);
    close(fds[1]);
    errno = saved;
    return false;
  }
  // Standard error is read only once the output has ended: room for a
  // chatty child, so that it cannot block on it before then.
  fcntl(efds[0], F_SETPIPE_SZ, 1 << 20);
  std::vector<char *> env;
  if (c_locale) env = c_locale_env();
  int err = start(argv, fds[1], efds[1], c_locale ? env.data() : environ, &reader->pid);
  close(fds[1]);
  close(efds[1]);
  reader->err = efds[0];
  if (err) reader->pid = -1;  // nothing was started
  else if (!(reader->out = fdopen(fds[0], "r"))) err = errno;
  if (err) {
    close(fds[0]);
    finish_reader(reader);  // reaps a child that did start
    errno = err;
    return false;
  }
  return true;
}

int finish_reader(Reader *reader, std::string *errors) {
  if (reader->out) fclose(reader->out);
  reader->out = 0;
  if (reader->err >= 0) {
    drain_errors(reader->err, errors);
    close(reader->err);
  }
  reader->err = -1;
  int status = reader->pid > 0 ? wait_exit(reader->pid) : -1;
  reader->pid = -1;
  return status;
}

std::string command_line(const char *const argv[]) {
  std::string line;
  for (int i = 0; argv && argv[i]; i++) {
    if (i) line += ' ';
    line += argv[i];
  }
  return line;
}

} // namespace platform
