// SPDX-License-Identifier: GPL-2.0-or-later
// Library mode by content keys on generated trees: the report of 200,000
// pairs beside the same files under unique names, the project report beside
// diff -rq, the window's library search beside its report, and many files of
// one name; all in one run on the same trees, each figure the median of five.
// The window case (windowsearch_bench) needs a display: run it as
//   tests/xrun build/bench/library_bench
// Usage: library_bench [--work DIR] [--binary PATH] [--keep]
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/quietpool.h"
#include "search/search.h"
#include "runtool.h"
#include "treepair.h"

namespace {


using runtool::Measure;

// Runs argv with standard output on /dev/null (standard error kept).
Measure run_once(std::vector<std::string> args) {
  std::vector<const char *> argv;
  for (const std::string &a : args) argv.push_back(a.c_str());
  return runtool::run(argv);
}

// The median of five runs after one that warms the caches, and the best.
Measure median(Measure (*once)(void *), void *arg) {
  once(arg);
  std::vector<Measure> m;
  for (int i = 0; i < 5; i++) m.push_back(once(arg));
  std::sort(m.begin(), m.end(), [](const Measure &x, const Measure &y) { return x.wall < y.wall; });
  m[2].best = m[0].wall;
  return m[2];
}

Measure run_args(void *arg) { return run_once(*static_cast<std::vector<std::string> *>(arg)); }
Measure median_of(std::vector<std::string> args) { return median(run_args, &args); }

// Bytes of one file: size in 1..8 KB from n, text that depends on seed.
std::string body(size_t size, unsigned seed) {
  std::string s(size, '\0');
  treepair::Random rnd(seed);
  for (size_t i = 0; i < size; i++) s[i] = (i % 61 == 60) ? '\n' : (char)('a' + rnd.next() * 26);
  return s;
}

// The library case: 50 directories of the same 80 names in each tree, 1 to
// 8 KB; half the second copies differ in one byte, one in eight of those in
// size.  With unique set, every name is made unique by its directory, in
// both trees alike (the same files, 4,000 pairs instead of 200,000).
bool make_library(const std::string &root, bool unique) {
  for (const char *side : {"a", "b"})
    for (int d = 0; d < 50; d++)
      std::filesystem::create_directories(root + "/" + side + "/d" + std::to_string(d));
  treepair::Random rnd(7);
  for (int d = 0; d < 50; d++)
    for (int n = 0; n < 80; n++) {
      std::string dir = "/d" + std::to_string(d) + "/";
      std::string name = (unique ? "d" + std::to_string(d) + "-" : "") + "n" + std::to_string(n) + ".c";
      size_t size = 1024 + (size_t)(rnd.next() * 7 * 1024);
      std::string a = body(size, d * 100 + n), b = a;
      if (rnd.next() < 0.5) {
        if (rnd.next() < 0.125) b += "x";
        else b[(size_t)(rnd.next() * size)] ^= 1;
      }
      if (!treepair::write_file(root + "/a" + dir + name, a) ||
          !treepair::write_file(root + "/b" + dir + name, b))
        return false;
    }
  return true;
}

// The project case: 10,000 files in 200 directories, half the copies
// differing, one in eight of those in size, the others in one byte.
bool make_project(const std::string &root) {
  treepair::Random rnd(11);
  for (int n = 0; n < 10000; n++) {
    std::string dir = "/d" + std::to_string(n % 200) + "/";
    if (n < 200)
      for (const char *side : {"a", "b"}) std::filesystem::create_directories(root + "/" + side + dir);
    size_t size = 1024 + (size_t)(rnd.next() * 7 * 1024);
    std::string a = body(size, n), b = a;
    if (rnd.next() < 0.5) {
      if (rnd.next() < 0.125) b += "x";
      else b[(size_t)(rnd.next() * size)] ^= 1;
    }
    std::string name = "f" + std::to_string(n) + ".c";
    if (!treepair::write_file(root + "/a" + dir + name, a) ||
        !treepair::write_file(root + "/b" + dir + name, b))
      return false;
  }
  return true;
}

// Many files of one name: 20 in the first tree, 100,000 in the second (in
// 1,000 directories), all the same bytes but one in a thousand: two
// million pairs, of which only the differing are listed.
bool make_one_name(const std::string &root) {
  std::string same = body(2000, 1), other = body(2000, 2);
  for (int d = 0; d < 1000; d++)
    for (int n = 0; n < 100; n++) {
      std::string dir = root + "/b/d" + std::to_string(d) + "/x" + std::to_string(n);
      std::filesystem::create_directories(dir);
      if (!treepair::write_file(dir + "/index.js", (d * 100 + n) % 1000 ? same : other))
        return false;
    }
  for (int d = 0; d < 20; d++) {
    std::filesystem::create_directories(root + "/a/p" + std::to_string(d));
    if (!treepair::write_file(root + "/a/p" + std::to_string(d) + "/index.js", same)) return false;
  }
  return true;
}

// The window's library search of a, b: windowsearch_bench beside this
// program, which prints its wall seconds on standard output.
Measure window_once(void *arg) {
  const std::vector<std::string> &args = *static_cast<std::vector<std::string> *>(arg);
  Measure m;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) return m;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    const char *argv[] = {args[0].c_str(), args[1].c_str(), args[2].c_str(), 0};
    execv(argv[0], const_cast<char *const *>(argv));
    _exit(127);
  }
  close(fds[1]);
  char buf[64] = "";
  ssize_t n = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
  close(fds[0]);
  m.wall = n > 0 ? atof(buf) : -1;
  rusage ru;
  int status;
  while (pid > 0 && wait4(pid, &status, 0, &ru) < 0) {}
  if (pid > 0) m.peak_mb = ru.ru_maxrss / 1024.0;
  return m;
}

void row(const char *what, const Measure &m) {
  printf("  %-58s %7.3f s (best %.3f) %7.1f MB\n", what, m.wall, m.best, m.peak_mb);
}

// The goal on the medians; the ratio of the best runs beside it.
void goal(const char *what, const Measure &ours, const Measure &peer, double limit) {
  double ratio = ours.wall / peer.wall;
  printf("  %s = %.2f, best runs %.2f (goal at most %.1f): %s\n", what, ratio,
         ours.best / peer.best, limit, ratio <= limit ? "met" : "NOT met");
}

using runtool::load_average;

std::string own_dir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  return std::filesystem::path(buf).parent_path().string();
}

} // namespace

int main(int argc, char **argv) {
  std::string work, binary = own_dir() + "/../trevalo";
  bool keep = false;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--work") && i + 1 < argc) work = argv[++i];
    else if (!strcmp(argv[i], "--binary") && i + 1 < argc) binary = argv[++i];
    else if (!strcmp(argv[i], "--keep")) keep = true;
    else {
      fprintf(stderr, "usage: library_bench [--work DIR] [--binary PATH] [--keep]\n");
      return 2;
    }
  }
  if (work.empty()) {
    const char *tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/trevalo-library.XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return 1;
    work = buf.data();
  }
  std::string lib = work + "/library", uniq = work + "/unique", proj = work + "/project",
              one = work + "/onename";
  if (!std::filesystem::exists(lib + "/a") && !make_library(lib, false)) return 1;
  if (!std::filesystem::exists(uniq + "/a") && !make_library(uniq, true)) return 1;
  if (!std::filesystem::exists(proj + "/a") && !make_project(proj)) return 1;
  if (!std::filesystem::exists(one + "/a") && !make_one_name(one)) return 1;
  printf("online processors: %d; load average: %s", platform::online_processors(),
         load_average().c_str());

  printf("\nlibrary mode, 4,000 files of 1-8 KB per tree, 80 names in 50 directories\n");
  Measure l = median_of({binary, "--print", "--library", "--all", lib + "/a", lib + "/b"});
  Measure u = median_of({binary, "--print", "--library", "--all", uniq + "/a", uniq + "/b"});
  row("trevalo --print --library --all (200,000 pairs)", l);
  row("the same files under unique names (4,000 pairs)", u);
  goal("200,000 pairs / 4,000 pairs", l, u, 5);

  printf("\nproject mode, 10,000 files of 1-8 KB per tree, half the copies differing\n");
  Measure p = median_of({binary, "--print", "--project", proj + "/a", proj + "/b"});
  Measure rq = median_of({"diff", "-rq", "--", proj + "/a", proj + "/b"});
  row("trevalo --print --project", p);
  row("diff -rq", rq);
  goal("trevalo / diff -rq", p, rq, 1.0);

  if (getenv("DISPLAY")) {
    printf("\nthe window's library search of the first case, every pair listed\n");
    std::vector<std::string> args = {own_dir() + "/windowsearch_bench", lib + "/a", lib + "/b"};
    Measure w = median(window_once, &args);
    row("main window, library mode, all listed", w);
    row("trevalo --print --library --all", l);
    goal("window / --print", w, l, 2);
  } else {
    printf("\n(no display: the window's case is left out; run under tests/xrun)\n");
  }

  printf("\none name: 20 first-tree files, 100,000 of that name in the second tree\n");
  Measure o = median_of({binary, "--print", "--library", one + "/a", one + "/b"});
  row("trevalo --print --library (2,000,000 pairs, 2,000 listed)", o);
  printf("\nload average at the end: %s", load_average().c_str());
  if (!keep) std::filesystem::remove_all(work);
  return 0;
}
