// SPDX-License-Identifier: GPL-2.0-or-later
// Times the real search (run_search with a sink that keeps every line) on
// generated tree pairs, beside diff -rq, a plain loop of a quiet diff for
// every pair one after another, and find over both trees, all in one run on
// the same trees.  Links no toolkit and needs no display.
// Usage: search_bench [--work DIR] [--cases abcdef] [--jobs N] [--keep]
//                     [--diff-option OPTION]...
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "search/FileInfo.h"
#include "platform/quietpool.h"
#include "search/search.h"
#include "runtool.h"
#include "treepair.h"

namespace {

// diff's options for the whole run (--diff-option): the search, diff -rq
// and the plain loops all take them.
std::vector<std::string> diffOptions;
int jobsOption = 0;  // --jobs: comparisons at once, 0 for the search's own choice

// diff with mode, the run's options, "--" and the operands, for a child.
std::vector<const char *> diff_command(const char *mode, std::vector<const char *> operands) {
  std::vector<const char *> argv = {"diff", mode};
  for (const std::string &o : diffOptions) argv.push_back(o.c_str());
  argv.push_back("--");
  argv.insert(argv.end(), operands.begin(), operands.end());
  return argv;
}

// What a case is measured against.
enum Target {
  NONE,
  RQ,      // search within 2 x diff -rq of the same trees
  SERIAL,  // search within 1.25 x (serial loop / comparisons at once)
  FIND,    // search within 2 x find over both trees
};

struct Case {
  char id;
  const char *what;
  treepair::Shape shape;
  bool project;
  Target target;
};

using treepair::shape;

const Case cases[] = {
  {'a', "10,000 files each, 200 dirs of 50, depth 4, 10% differing, project mode",
   shape(200, 10000, 0.1, 0, 4), true, RQ},
  {'b', "10,000 files each, 200 dirs of 50, depth 4, 10% differing, library mode",
   shape(200, 10000, 0.1, 0, 4), false, RQ},
  {'c', "100,000 files each, 1000 dirs, depth 4, no name matches, library mode",
   shape(1000, 100000, 0, 1, 4), false, FIND},
  {'d', "20,000 files in one directory, 10% differing, project mode",
   shape(1, 20000, 0.1, 0, 0), true, RQ},
  {'e', "10,000 files each, 200 dirs of 50, depth 4, every pair differing, project mode",
   shape(200, 10000, 1, 0, 4), true, SERIAL},
  {'f', "3,000 files each, one per directory, depth 4, every pair differing, project mode",
   shape(3000, 3000, 1, 0, 4), true, SERIAL},
};

double now() { return platform::monotonic_seconds(); }

using runtool::Measure;
Measure run_tool(std::vector<const char *> argv) { return runtool::run(argv); }

double cpu_seconds(const rusage &ru) {
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec +
         ru.ru_stime.tv_usec * 1e-6;
}

long resident_bytes() {
  long pages = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (f) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// What the search process reports back.
struct Report {
  double search_wall, search_cpu, serial_wall, split_wall;
  double peak_mb, before_mb;
  long heap_grown;  // heap in use after the search beyond what was in use before
  long records, copies, string_bytes, name_bytes;
  double serial_peak_mb;
};

long string_bytes(const FileInfo &r, long *names) {
  long n = strlen(r.name) + 1;
  *names += n;
  n += strlen(r.dir) + 1 + strlen(r.relDir) + 1;
  for (int j = 0; j < r.foundCount; j++)
    n += strlen(r.foundName(j)) + strlen(r.foundDir(j)) + strlen(r.foundRelDir(j)) + 3;
  return n;
}

// Runs a quiet diff for every part-th pair of the table, starting at the
// first (what the search would run with no byte comparison of its own);
// returns the largest peak memory of a child in kilobytes.
long diff_loop(const Search &search, int first, int part) {
  long peak = 0;
  int n = 0;
  for (int i = 0; i < search.fiAryCount(); i++)
    for (int j = 0; j < search.record(i).foundCount; j++) {
      if (n++ % part != first) continue;
      const FileInfo &r = search.record(i);
      std::string second = std::string(r.foundDir(j)) + "/" + r.foundName(j);
      std::string one = std::string(r.dir) + "/" + r.name;
      std::vector<const char *> argv = diff_command("-q", {second.c_str(), one.c_str()});
      argv.push_back(0);
      pid_t pid = platform::spawn_quiet(argv.data());
      int status;
      rusage ru;
      if (pid > 0 && wait4(pid, &status, 0, &ru) > 0 && ru.ru_maxrss > peak) peak = ru.ru_maxrss;
    }
  return peak;
}

// A quiet diff per pair of the table, one after another; then split over
// `jobs` processes that each run their share one after another, which is
// what the machine allows with no walk and no ordering at all.
void serial_loops(const Search &search, Report *rep, int jobs) {
  double t0 = now();
  rep->serial_peak_mb = diff_loop(search, 0, 1) / 1024.0;
  rep->serial_wall = now() - t0;
  t0 = now();
  std::vector<pid_t> loops;
  for (int k = 0; k < jobs; k++) {
    pid_t pid = fork();
    if (pid == 0) {
      diff_loop(search, k, jobs);
      _exit(0);
    }
    loops.push_back(pid);
  }
  for (pid_t pid : loops) waitpid(pid, 0, 0);
  rep->split_wall = now() - t0;
}

// Keeps the listed lines as a list would; nothing else to do.
class KeepingSink : public ResultSink {
public:
  std::vector<std::string> lines;
  void clear() override { lines.clear(); }
  void line(const char *text, size_t, const ListedLine &) override { lines.push_back(text); }
  void progress(long, long) override {}
  void progress_end() override {}
  void alert(const char *message) override { fprintf(stderr, "search_bench: %s\n", message); }
  bool poll() override { return true; }
  void end() override {}
};

// In a child of its own: one search, the serial loop.
[[noreturn]] void search_child(const Case &c, const std::string &a, const std::string &b, int fd,
                               int jobs) {
  static KeepingSink sink;
  SearchRequest request;
  request.first = a;
  request.second = b;
  request.filter = "";
  request.mode = c.project ? SearchRequest::PROJECT : SearchRequest::LIBRARY;
  request.diff_options = diffOptions;
  request.jobs = jobsOption;
  Report rep{};
  rep.before_mb = resident_bytes() / 1048576.0;
  long heap0 = (long)mallinfo2().uordblks;
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  double cpu0 = cpu_seconds(ru);
  double t0 = now();
  Search search(request);
  search.run(sink);
  rep.search_wall = now() - t0;
  getrusage(RUSAGE_SELF, &ru);
  rep.search_cpu = cpu_seconds(ru) - cpu0;
  rep.peak_mb = ru.ru_maxrss / 1024.0;
  rep.heap_grown = (long)mallinfo2().uordblks - heap0;
  rep.records = search.fiAryCount();
  for (int i = 0; i < search.fiAryCount(); i++) {
    rep.copies += search.record(i).foundCount;
    rep.string_bytes += string_bytes(search.record(i), &rep.name_bytes);
  }
  serial_loops(search, &rep, jobs);
  if (write(fd, &rep, sizeof rep) != (ssize_t)sizeof rep) _exit(1);
  _exit(0);
}

bool measure_search(const Case &c, const std::string &a, const std::string &b, int jobs,
                Report *rep) {
  int fds[2];
  if (pipe(fds) < 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    search_child(c, a, b, fds[1], jobs);
  }
  close(fds[1]);
  bool ok = read(fds[0], rep, sizeof *rep) == (ssize_t)sizeof *rep;
  close(fds[0]);
  int status;
  waitpid(pid, &status, 0);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void print_case(const Case &c, const Report &r, const Measure &rq, const Measure &find, int jobs) {
  printf("\ncase (%c): %s\n", c.id, c.what);
  printf("  %ld first-tree files, %ld pairs compared\n", r.records, r.copies);
  printf("  %-34s %9s %9s\n", "", "wall s", "peak MB");
  printf("  %-34s %9.3f %9.1f\n", ("trevalo search, " + std::to_string(jobs) + " at once").c_str(),
         r.search_wall, r.peak_mb);
  printf("  %-34s %9.3f %9.1f\n", "serial loop, one diff -q per pair", r.serial_wall,
         r.serial_peak_mb);
  printf("  %-34s %9.3f\n", ("those diffs in " + std::to_string(jobs) + " plain loops").c_str(),
         r.split_wall);
  printf("  %-34s %9.3f %9.1f\n", "diff -rq a b", rq.wall, rq.peak_mb);
  printf("  %-34s %9.3f %9.1f\n", "find a b", find.wall, find.peak_mb);
  printf("  processor time of the searching process itself: %.3f s\n", r.search_cpu);
  double grown = (r.peak_mb - r.before_mb) * 1048576.0;
  if (r.records > 0) {
    printf("  memory: %.1f MB before the search; %.0f bytes per first-tree file in all, "
           "%.0f beyond the names, %.0f beyond all strings of the table\n",
           r.before_mb, grown / r.records, (grown - r.name_bytes) / r.records,
           (grown - r.string_bytes) / r.records);
    printf("  heap in use after the search: %.0f bytes per first-tree file, %.0f beyond all "
           "strings of the table\n",
           (double)r.heap_grown / r.records, (double)(r.heap_grown - r.string_bytes) / r.records);
  }
  double serial = r.search_wall / (r.serial_wall / jobs), rq_ratio = r.search_wall / rq.wall,
         find_ratio = r.search_wall / find.wall;
  if (r.copies > 0)
    printf("  search / (serial loop / %d) = %.2f (plain loops: %.2f);  search / diff -rq = %.2f\n",
           jobs, serial, r.split_wall / (r.serial_wall / jobs), rq_ratio);
  printf("  search / find = %.2f\n", find_ratio);
  if (c.target == RQ)
    printf("  target: search / diff -rq at most 2: %s\n", rq_ratio <= 2 ? "met" : "NOT met");
  if (c.target == SERIAL)
    printf("  target: search / (serial loop / %d) at most 1.25: %s\n", jobs,
           serial <= 1.25 ? "met" : "NOT met");
  if (c.target == FIND)
    printf("  target: search / find at most 2: %s\n", find_ratio <= 2 ? "met" : "NOT met");
  fflush(stdout);
}

using runtool::load_average;

int usage() {
  fprintf(stderr, "usage: search_bench [--work DIR] [--cases abcdef] [--jobs N] [--keep]"
                  " [--diff-option OPTION]...\n");
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  std::string work, which = "abcdef";
  bool keep = false;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--work") && i + 1 < argc) work = argv[++i];
    else if (!strcmp(argv[i], "--cases") && i + 1 < argc) which = argv[++i];
    else if (!strcmp(argv[i], "--keep")) keep = true;
    else if (!strcmp(argv[i], "--jobs") && i + 1 < argc) jobsOption = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--diff-option") && i + 1 < argc) diffOptions.push_back(argv[++i]);
    else return usage();
  }
  if (work.empty() && (work = runtool::fresh_dir("trevalo-bench")).empty()) return 1;
  int jobs = jobsOption > 0 ? jobsOption : platform::worker_count();
  printf("online processors: %d; quiet comparisons at once: %d; load average: %s",
         platform::online_processors(), jobs, load_average().c_str());
  for (const std::string &o : diffOptions)
    printf("diff option for every comparison: %s\n", o.c_str());
  for (const Case &c : cases) {
    if (which.find(c.id) == std::string::npos) continue;
    std::string root = work + "/" + std::to_string(c.shape.dirs) + "-" +
                       std::to_string(c.shape.files) + (c.shape.onesided > 0 ? "-apart" : "") +
                       (c.shape.differ >= 1 ? "-differ" : "");
    std::filesystem::create_directories(work);
    if (!std::filesystem::exists(root + "/a") && !treepair::make_pair(root, c.shape)) return 1;
    std::string a = root + "/a", b = root + "/b";
    Measure find = run_tool({"find", a.c_str(), b.c_str()});  // also warms the caches
    Measure rq = run_tool(diff_command("-rq", {a.c_str(), b.c_str()}));
    Report rep;
    if (!measure_search(c, a, b, jobs, &rep)) {
      fprintf(stderr, "search_bench: the search of case %c failed\n", c.id);
      return 1;
    }
    print_case(c, rep, rq, find, jobs);
    printf("  load average after the case: %s", load_average().c_str());
  }
  if (!keep) std::filesystem::remove_all(work);
  return 0;
}
