// SPDX-License-Identifier: GPL-2.0-or-later
// A peer program run as the benchmarks run it: its output on /dev/null,
// its wall time, processor time and peak memory measured, two programs
// timed taking turns, a run ended past a time limit; the machine's load
// beside it, and spinning processes that keep it busy.
#ifndef TREVALO_BENCH_RUNTOOL_H
#define TREVALO_BENCH_RUNTOOL_H

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"

namespace runtool {

struct Measure {
  double wall = 0, peak_mb = 0;
  double best = 0;  // of several runs, the fastest, where wall is their median
  double cpu = 0;   // user + system seconds of the program and every child it reaped
  bool over = false;  // ended at its time limit: wall is the limit, not the program's time
};

inline double seconds_of(const timeval &t) { return t.tv_sec + t.tv_usec * 1e-6; }

// A process that ends pid with SIGTERM once seconds have passed.
inline pid_t watchdog(pid_t pid, double seconds) {
  pid_t dog = fork();
  if (dog == 0) {
    timespec t = {(time_t)seconds, (long)((seconds - (time_t)seconds) * 1e9)};
    while (nanosleep(&t, &t) < 0 && errno == EINTR) {}
    kill(pid, SIGTERM);
    _exit(0);
  }
  return dog;
}

// Runs argv (without its closing null) with standard output on /dev/null;
// with a limit, a run that takes longer is ended then.
inline Measure run(std::vector<const char *> argv, double limit = 0) {
  argv.push_back(0);
  Measure m;
  double t0 = platform::monotonic_seconds();
  pid_t pid = platform::spawn_quiet(argv.data());
  if (pid < 0) {
    perror(argv[0]);
    return m;
  }
  pid_t dog = limit > 0 ? watchdog(pid, limit) : -1;
  int status;
  rusage ru;
  while (wait4(pid, &status, 0, &ru) < 0) {}
  m.wall = platform::monotonic_seconds() - t0;
  if (dog > 0) {
    kill(dog, SIGKILL);
    waitpid(dog, 0, 0);
    m.over = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
  }
  m.peak_mb = ru.ru_maxrss / 1024.0;
  m.cpu = seconds_of(ru.ru_utime) + seconds_of(ru.ru_stime);  // wait4 counts its children in
  return m;
}

// Runs args with its standard output handed to each as it comes (standard
// error kept): its wall time, processor time and peak memory.
inline Measure run_reading(const std::vector<std::string> &args,
                           const std::function<void(const char *, size_t)> &each) {
  Measure m;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) return m;
  double t0 = platform::monotonic_seconds();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    std::vector<const char *> argv;
    for (const std::string &a : args) argv.push_back(a.c_str());
    argv.push_back(0);
    execv(argv[0], const_cast<char *const *>(argv.data()));
    _exit(127);
  }
  close(fds[1]);
  static char buf[1 << 16];
  for (ssize_t n; pid > 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) each(buf, n);
  close(fds[0]);
  rusage ru;
  int status;
  while (pid > 0 && wait4(pid, &status, 0, &ru) < 0) {}
  m.wall = platform::monotonic_seconds() - t0;
  if (pid > 0) {
    m.peak_mb = ru.ru_maxrss / 1024.0;
    m.cpu = seconds_of(ru.ru_utime) + seconds_of(ru.ru_stime);
  }
  return m;
}

// The same, its standard output kept in *out.
inline Measure run_reading(const std::vector<std::string> &args, std::string *out) {
  out->clear();
  return run_reading(args, [out](const char *text, size_t n) { out->append(text, n); });
}

// Runs argv with standard output on /dev/null (standard error kept).
inline Measure run_once(const std::vector<std::string> &args, double limit = 0) {
  std::vector<const char *> argv;
  for (const std::string &a : args) argv.push_back(a.c_str());
  return run(argv, limit);
}

// The median of runs, the best beside it; the processor time is the
// median of theirs.
inline Measure median_run(std::vector<Measure> m) {
  std::vector<double> cpu;
  for (const Measure &x : m) cpu.push_back(x.cpu);
  std::sort(cpu.begin(), cpu.end());
  std::sort(m.begin(), m.end(), [](const Measure &x, const Measure &y) { return x.wall < y.wall; });
  Measure mid = m[m.size() / 2];
  mid.best = m[0].wall;
  mid.cpu = cpu[cpu.size() / 2];
  return mid;
}

// The median of five runs after one that warms the caches, and the best;
// the processor time is the median of the five processor times.
inline Measure median(Measure (*once)(void *), void *arg) {
  once(arg);
  std::vector<Measure> m;
  for (int i = 0; i < 5; i++) m.push_back(once(arg));
  return median_run(m);
}

// Two programs timed taking turns, so that a change of the machine's load
// falls on both alike: one run of each that warms the caches, then five of
// each, their medians in out[0] and out[1].  A program whose first run took
// longer than five seconds is timed by that run alone, and one run that
// passes the limit (when given) is ended there and is the figure, marked
// over.
inline void taking_turns(const std::vector<std::string> cmds[2], Measure out[2],
                         double limit = 0) {
  std::vector<Measure> runs[2];
  bool done[2] = {false, false};
  for (int i = 0; i < 6; i++)
    for (int k = 0; k < 2; k++) {
      if (done[k]) continue;
      Measure m = run_once(cmds[k], limit);
      if (i > 0 || m.over || m.wall > 5) runs[k].push_back(m);
      done[k] = m.over || (i == 0 && m.wall > 5);
    }
  for (int k = 0; k < 2; k++) {
    out[k] = median_run(runs[k]);
    out[k].over = runs[k].back().over;
  }
}

inline Measure run_args(void *arg) {
  return run_once(*static_cast<std::vector<std::string> *>(arg));
}
inline Measure median_of(std::vector<std::string> args) { return median(run_args, &args); }

// The line of /proc/loadavg, "?" where there is none.
inline std::string load_average() {
  char buf[128] = "?\n";
  FILE *f = fopen("/proc/loadavg", "r");
  if (f) {
    if (!fgets(buf, sizeof buf, f)) strcpy(buf, "?\n");
    fclose(f);
  }
  return buf;
}

// The directory of this program.
inline std::string own_dir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  std::string path = buf;
  return path.substr(0, path.rfind('/'));
}

// A fresh directory under $TMPDIR whose name begins with prefix; "" when
// none can be made.
inline std::string fresh_dir(const std::string &prefix) {
  const char *tmp = getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) ? buf.data() : "";
}

// What the benchmarks that run the program take: --work DIR (a fresh
// directory when not given), --binary PATH, --cases LETTERS, --keep and
// --busy.
struct Options {
  std::string work, binary = own_dir() + "/../trevalo", cases;
  bool keep = false, busy = false;
  bool wanted(char c) const { return cases.find(c) != std::string::npos; }
};

// Parses argv into *o, whose cases hold every case; false (with the usage
// line on standard error) for a word it does not know.
inline bool parse_options(int argc, char **argv, const char *name, Options *o) {
  std::string all = o->cases;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--work") && i + 1 < argc) o->work = argv[++i];
    else if (!strcmp(argv[i], "--binary") && i + 1 < argc) o->binary = argv[++i];
    else if (!strcmp(argv[i], "--cases") && i + 1 < argc) o->cases = argv[++i];
    else if (!strcmp(argv[i], "--keep")) o->keep = true;
    else if (!strcmp(argv[i], "--busy")) o->busy = true;
    else {
      fprintf(stderr, "usage: %s [--work DIR] [--binary PATH] [--keep] [--busy] [--cases %s]\n",
              name, all.c_str());
      return false;
    }
  }
  if (o->work.empty()) o->work = fresh_dir(std::string("trevalo-") + name);
  return !o->work.empty();
}

// Processes that keep every processor busy until they are ended.
inline std::vector<pid_t> spin(int count) {
  std::vector<pid_t> pids;
  for (int i = 0; i < count; i++) {
    pid_t pid = fork();
    if (pid == 0)
      for (volatile unsigned long n = 0;; n++) {}
    if (pid > 0) pids.push_back(pid);
  }
  return pids;
}

// Waits until the load average shows the spinning (or a minute has passed).
inline void wait_for_load(int processors) {
  for (int s = 0; s < 60 && atof(load_average().c_str()) < processors; s++) sleep(1);
}

inline void stop_spinning(const std::vector<pid_t> &pids) {
  for (pid_t pid : pids) kill(pid, SIGKILL);
  for (pid_t pid : pids) waitpid(pid, 0, 0);
}

} // namespace runtool

#endif
