// SPDX-License-Identifier: GPL-2.0-or-later
// Child processes on posix_spawn and waitpid.
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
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

// The variable that an environment entry sets: its text before '='.
bool names(const char *entry, const std::string &name) {
  return strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
}

std::string name_of(const std::string &entry) { return entry.substr(0, entry.find('=')); }

// Our environment as setup changes it: LC_ALL in the children's locale in
// place of any LC_ALL of our own, and no LANGUAGE (which outside the plain C
// locale would still choose the language of messages); then each
// "NAME=value" set and each "NAME" removed.  The strings live in *store.
std::vector<char *> child_env(const ReaderSetup &setup, std::vector<std::string> *store) {
  std::vector<std::string> changes = setup.env;
  if (setup.c_locale)
    changes.insert(changes.begin(), {std::string("LC_ALL=") + child_locale(), "LANGUAGE"});
  store->clear();
  for (char **e = environ; *e; e++) {
    bool replaced = false;
    for (const std::string &c : changes) replaced = replaced || names(*e, name_of(c));
    if (!replaced) store->push_back(*e);
  }
  for (const std::string &c : changes)
    if (c.find('=') != std::string::npos) store->push_back(c);
  std::vector<char *> env;
  for (std::string &s : *store) env.push_back(&s[0]);
  env.push_back(0);
  return env;
}

// Starts argv with the given descriptors as standard input, output and
// error (-1: /dev/null), in directory dir (null: ours), and nothing else
// open.  With mask, the child starts in a process group of its own with
// that signal mask (ours may block signals meanwhile).
int start(const char *const argv[], int in_fd, int out_fd, int err_fd, const char *dir,
          char *const *envp, pid_t *pid, const sigset_t *mask = 0) {
  std::string path;
  if (!argv || !argv[0] || !find_program(argv[0], &path)) return ENOENT;
  if (int fault = start_fault ? start_fault() : 0) return fault;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (in_fd >= 0) posix_spawn_file_actions_adddup2(&fa, in_fd, 0);
  else posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
  else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (err_fd >= 0) posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
  else posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  if (dir) posix_spawn_file_actions_addchdir_np(&fa, dir);
  // A signal we ignore (SIGPIPE, in a report) is the child's own again.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (mask) {
    posix_spawnattr_setsigmask(&attr, mask);
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);
  int err = posix_spawn(pid, path.c_str(), &fa, &attr, const_cast<char *const *>(argv), envp);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  return err;
}

// Whether the ending signals end run_quiet's child here (a helper, or a
// process that asked with end_children_on_signals), and that child (0:
// none), which the handler kills with its group.  Process-wide by nature:
// signal handlers see nothing else.
bool tracks_child = false;
volatile sig_atomic_t running_child = 0;

const int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void ending_signals(sigset_t *set) {
  sigemptyset(set);
  for (int sig : kEndingSignals) sigaddset(set, sig);
}

void end_child() {
  pid_t child = running_child;
  if (child > 0) {
    kill(-child, SIGKILL);  // its group: what it started too
    kill(child, SIGKILL);   // and the child itself, should it have left it
    waitpid(child, 0, 0);   // gone when we are, not left to whoever inherits it
  }
}

// A helper's end.
void end_now(int sig) {
  end_child();
  _exit(128 + sig);
}

// The end of a process that runs its children itself: by the signal, as
// if it had not been caught.
void end_by_signal(int sig) {
  end_child();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, 0);
  raise(sig);
  _exit(128 + sig);
}

// Installs handler for the ending signals; SIGINT and SIGHUP are left
// alone where they are ignored (SIGTERM too, with keep_term_ignored).
void catch_ending(void (*handler)(int), bool keep_term_ignored) {
  struct sigaction act = {};
  act.sa_handler = handler;
  ending_signals(&act.sa_mask);
  for (int sig : kEndingSignals) {
    struct sigaction now;
    bool keep = sig != SIGTERM || keep_term_ignored;
    if (keep && sigaction(sig, 0, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    sigaction(sig, &act, 0);
  }
  tracks_child = true;
}

// Starts a child of run_quiet; where the ending signals end it, they wait
// until the child's number is known, so that their handler never misses it.
int start_quiet(const char *const argv[], int err_fd, pid_t *pid) {
  if (!tracks_child) return start(argv, -1, -1, err_fd, 0, environ, pid);
  sigset_t ending, old;
  ending_signals(&ending);
  pthread_sigmask(SIG_BLOCK, &ending, &old);
  int err = start(argv, -1, -1, err_fd, 0, environ, pid, &old);
  if (!err) running_child = *pid;
  pthread_sigmask(SIG_SETMASK, &old, 0);
  return err;
}

// Waits for a child of run_quiet.  It is known to have ended before it is
// reaped, so that its number, which the handler may still use, is not
// given to another process meanwhile.
int reap_quiet(pid_t pid) {
  siginfo_t info;
  while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
  running_child = 0;
  return wait_exit(pid);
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
  int err = start(argv, -1, -1, -1, 0, environ, &pid);
  if (err) {
    errno = err;
    return -1;
  }
  return pid;
}

namespace {
void drain_errors(int fd, std::string *errors);
}

bool run_quiet(const char *const argv[], int *status, std::string *errors) {
  errors->clear();
  int efds[2];
  if (pipe2(efds, O_CLOEXEC) < 0) return false;
  pid_t pid;
  int err = start_quiet(argv, efds[1], &pid);
  close(efds[1]);
  if (!err) drain_errors(efds[0], errors);
  close(efds[0]);
  if (err) {
    errno = err;
    return false;
  }
  *status = reap_quiet(pid);
  return true;
}

void end_with_parent(pid_t parent) {
  catch_ending(end_now, false);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(0);  // it ended before we asked to be told
}

void end_children_on_signals() { catch_ending(end_by_signal, true); }

int wait_exit(pid_t pid) {
  int status;
  pid_t r;
  do r = waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  if (r < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int wait_exit(pid_t pid, const std::function<bool()> &events) {
  for (;;) {
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r < 0 && errno == EINTR) continue;
    if (r != 0) return r < 0 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
    usleep(2000);
    if (!events()) {
      kill(pid, SIGKILL);
      wait_exit(pid);
      return -1;
    }
  }
}

namespace {

// Reads fd to its end, keeping in *errors what finish_reader keeps.
void drain_errors(int fd, std::string *errors) {
  char buf[4096];
  int lines = 0;
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (ssize_t i = 0; i < n && lines < READER_ERROR_LINES && errors->size() < READER_ERROR_BYTES;
         i++) {
      *errors += buf[i];
      if (buf[i] == '\n') lines++;
    }
  }
  if (!errors->empty() && errors->back() != '\n') *errors += '\n';
}

} // namespace

const char *child_locale() {
  static const char *name = 0;
  if (!name) {
    locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", 0);
    name = l ? "C.UTF-8" : "C";
    if (l) freelocale(l);
  }
  return name;
}

bool spawn_reader(const char *const argv[], bool c_locale, Reader *reader) {
  ReaderSetup setup;
  setup.c_locale = c_locale;
  return spawn_reader(argv, setup, reader);
}

// The thread that reads a reader child's standard error as it comes.
struct ErrorTail {
  int fd;
  std::string kept;
  pthread_t thread;
};

namespace {

void *read_tail(void *arg) {
  ErrorTail *tail = static_cast<ErrorTail *>(arg);
  drain_errors(tail->fd, &tail->kept);
  return 0;
}

// A thread reading fd to its end; null with errno set when none can be had.
ErrorTail *start_tail(int fd) {
  ErrorTail *tail = new ErrorTail{fd, std::string(), pthread_t()};
  int err = pthread_create(&tail->thread, 0, read_tail, tail);
  if (!err) return tail;
  delete tail;
  errno = err;
  return 0;
}

void close_pipe(const int fds[2]) {
  close(fds[0]);
  close(fds[1]);
}

} // namespace

bool spawn_reader(const char *const argv[], const ReaderSetup &setup, Reader *reader) {
  *reader = Reader();
  int fds[2], efds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) return false;
  bool piped = pipe2(efds, O_CLOEXEC) == 0;
  if (!piped || !(reader->errors = start_tail(efds[0]))) {
    int saved = errno;
    close_pipe(fds);
    if (piped) close_pipe(efds);
    errno = saved;
    return false;
  }
  std::vector<std::string> store;
  std::vector<char *> env = child_env(setup, &store);
  int err = start(argv, setup.in, fds[1], efds[1], setup.dir, env.data(), &reader->pid);
  close(fds[1]);
  close(efds[1]);  // the thread sees the end once the child's copies close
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
  if (reader->errors) {
    pthread_join(reader->errors->thread, 0);
    if (errors) errors->swap(reader->errors->kept);
    delete reader->errors;
    reader->errors = 0;
  }
  if (reader->err >= 0) close(reader->err);
  reader->err = -1;
  int status = reader->pid > 0 ? wait_exit(reader->pid) : 0;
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
