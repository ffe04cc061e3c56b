// SPDX-License-Identifier: GPL-2.0-or-later
// Project mode on generated trees beside diff -rq, all in one run on the
// same trees, each figure the median of five runs (after one that warms the
// caches) with the load average beside it: wall time and processor time
// (user + system of every process, children included) of `--print
// --project` against `diff -rq` for two trees of 10,000 files and for a
// first tree of 100 files against a second of 100,000; the window's search
// of the first pair against its `--print --project --all`.  --busy keeps
// every processor busy with a spinning process each meanwhile.
// The window's case (windowsearch_bench) needs a display: run it as
//   tests/xrun build/bench/project_bench
// Usage: project_bench [--work DIR] [--binary PATH] [--keep] [--busy] [--cases rlw]
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/quietpool.h"
#include "runtool.h"
#include "treepair.h"

namespace {

using runtool::Measure;
using runtool::load_average;

// size bytes of text lines that depend on seed.
std::string text(size_t size, unsigned seed) {
  std::string s;
  s.reserve(size + 80);
  for (unsigned line = 0; s.size() < size; line++)
    s += "  value_" + std::to_string(seed) + "[" + std::to_string(line) +
         "] = compute(state, " + std::to_string(line * 31 + seed) + ");\n";
  s.resize(size);
  if (size) s[size - 1] = '\n';
  return s;
}

// The second copy of body: the same, or (half of them) changed in its last
// byte, in a byte in the middle, or in size.
std::string second_copy(const std::string &body, treepair::Random &rnd) {
  if (body.empty() || rnd.next() >= 0.5) return body;
  std::string b = body;
  double how = rnd.next();
  if (how < 0.6) b[b.size() - 1] ^= 1;
  else if (how < 0.85) b[b.size() / 2] ^= 1;
  else b += "x\n";
  return b;
}

bool write_pair(const std::string &root, const std::string &rel, const std::string &body,
                treepair::Random &rnd) {
  std::string a = root + "/a/" + rel, b = root + "/b/" + rel;
  std::filesystem::create_directories(std::filesystem::path(a).parent_path());
  std::filesystem::create_directories(std::filesystem::path(b).parent_path());
  return treepair::write_file(a, body) && treepair::write_file(b, second_copy(body, rnd));
}

// A size of 100 bytes to 64 KB, log-uniform, and one in a hundred of
// 128 KB to 1 MB.
size_t mixed_size(treepair::Random &rnd) {
  if (rnd.next() < 0.01) return (size_t)(131072 * pow(8.0, rnd.next()));
  return (size_t)(100 * pow(655.36, rnd.next()));
}

// The directories of a source tree: 40 packages in 5 groups, each with the
// same nine directories, down to seven levels.
std::vector<std::string> source_dirs() {
  const char *inside[] = {"",           "src/",      "src/core/",         "src/core/detail/",
                          "src/plugins/", "include/", "test/",             "test/data/fixtures/",
                          "docs/"};
  std::vector<std::string> dirs;
  for (int p = 0; p < 40; p++)
    for (const char *d : inside)
      dirs.push_back("projects/group" + std::to_string(p % 5) + "/pkg" + std::to_string(p) + "/" +
                     d);
  return dirs;
}

// Two trees of 10,000 files: in each of 360 directories the same eight
// names (index.js, Makefile and the like: 2,880 copies of eight names),
// the rest named once; mixed sizes; half the second copies changed.
bool make_real(const std::string &root) {
  const char *common[] = {"index.js", "README.md", "Makefile", "CMakeLists.txt",
                          "util.c",   "config.h",  "test_main.c", "package.json"};
  const char *ext[] = {".c", ".h", ".js", ".txt", ".py"};
  std::vector<std::string> dirs = source_dirs();
  treepair::Random rnd(3);
  int n = 0;
  for (const std::string &d : dirs)
    for (const char *name : common)
      if (!write_pair(root, d + name, text(mixed_size(rnd), n++), rnd)) return false;
  for (int k = 0; n < 10000; k++, n++) {
    std::string rel = dirs[k % dirs.size()] + "f" + std::to_string(k) + ext[k % 5];
    if (!write_pair(root, rel, text(mixed_size(rnd), n), rnd)) return false;
  }
  return true;
}

// A first tree of 100 files (app/src/m0 to m9), and a second with the
// same 100 (half changed) among 100,000: 99,900 in node_modules (3,330
// packages of 30 files in three directories) and in app/vendor, which the
// first tree has not, and five one-sided files in each of its directories.
bool make_large(const std::string &root) {
  treepair::Random rnd(9);
  for (int n = 0; n < 100; n++) {
    std::string rel = "app/src/m" + std::to_string(n % 10) + "/f" + std::to_string(n) + ".c";
    if (!write_pair(root, rel, text(1024 + (size_t)(rnd.next() * 7168), n), rnd)) return false;
  }
  int extra = 0;
  for (int m = 0; m < 10; m++)
    for (int k = 0; k < 5; k++, extra++) {
      std::string dir = root + "/b/app/src/m" + std::to_string(m);
      if (!treepair::write_file(dir + "/gen" + std::to_string(k) + ".c", text(500, 7000 + extra)))
        return false;
    }
  const char *parts[] = {"lib/", "dist/", "src/"};
  for (int p = 0; extra < 99900; p++) {
    std::string pkg = root + (p % 10 == 9 ? "/b/app/vendor/v" : "/b/node_modules/pkg") +
                      std::to_string(p) + "/";
    for (const char *part : parts) std::filesystem::create_directories(pkg + part);
    for (int k = 0; k < 30 && extra < 99900; k++, extra++) {
      std::string name = k < 3 ? "index.js" : "m" + std::to_string(k) + ".js";
      std::string body = text(100 + (size_t)(rnd.next() * 1900), extra);
      if (!treepair::write_file(pkg + parts[k % 3] + name, body)) return false;
    }
  }
  return true;
}

using runtool::own_dir;

// A figure, and the load average as it was taken.
void row(const char *what, const Measure &m) {
  printf("  %-40s %7.3f s (best %.3f), processor %7.3f s, %6.1f MB   load %s", what, m.wall,
         m.best, m.cpu, m.peak_mb, load_average().c_str());
}

void goal(const char *what, double ours, double peer, double limit) {
  double ratio = ours / peer;
  printf("  %s = %.2f (goal at most %.1f): %s\n", what, ratio, limit,
         ratio <= limit ? "met" : "NOT met");
}

// The report of a, b against diff -rq; returns the report's figure.
Measure against_rq(const std::string &binary, const std::string &a, const std::string &b,
                   double wall_limit, bool cpu_goal) {
  Measure ours = runtool::median_of({binary, "--print", "--project", a, b});
  Measure rq = runtool::median_of({"diff", "-rq", "--", a, b});
  row("trevalo --print --project", ours);
  row("diff -rq", rq);
  goal("wall time, trevalo / diff -rq", ours.wall, rq.wall, wall_limit);
  if (cpu_goal) goal("processor time, trevalo / diff -rq", ours.cpu, rq.cpu, 1.2);
  return ours;
}

// The window's search, as windowsearch_bench prints it: seconds first.
Measure window_once(void *arg) {
  std::string out;
  Measure m = runtool::run_reading(*static_cast<std::vector<std::string> *>(arg), &out);
  m.wall = -1;
  sscanf(out.c_str(), "%lf", &m.wall);
  return m;
}

// The window's project search of a, b, every pair listed, against the
// report of the same.
void window_case(const std::string &binary, const std::string &a, const std::string &b) {
  std::vector<std::string> args = {own_dir() + "/windowsearch_bench", "--project", a, b};
  Measure w = runtool::median(window_once, &args);
  Measure report = runtool::median_of({binary, "--print", "--project", "--all", a, b});
  row("main window, project mode, all listed", w);
  row("trevalo --print --project --all", report);
  goal("the window / its report", w.wall, report.wall, 1.2);
}

} // namespace

int main(int argc, char **argv) {
  runtool::Options options;
  options.cases = "rlw";
  if (!runtool::parse_options(argc, argv, "project_bench", &options)) return 2;
  const std::string &work = options.work, &binary = options.binary;
  bool busy = options.busy;
  auto wanted = [&](char c) { return options.wanted(c); };
  std::string real = work + "/real", large = work + "/large";
  if ((wanted('r') || wanted('w')) && !std::filesystem::exists(real + "/a") && !make_real(real))
    return 1;
  if (wanted('l') && !std::filesystem::exists(large + "/a") && !make_large(large)) return 1;
  int processors = platform::online_processors();
  std::vector<pid_t> spinners = busy ? runtool::spin(processors) : std::vector<pid_t>();
  if (busy) runtool::wait_for_load(processors);
  printf("online processors: %d%s; load average: %s", processors,
         busy ? ", each kept busy by a spinning process" : "", load_average().c_str());
  if (wanted('r')) {
    printf("\ntwo trees of 10,000 files, 360 directories down to 7 levels, 8 names in 2,880 "
           "copies, 100 B to 1 MB, half the copies changed\n");
    against_rq(binary, real + "/a", real + "/b", busy ? 1.0 : 0.5, true);
  }
  if (wanted('l')) {
    printf("\na first tree of 100 files, a second of 100,000 holding them\n");
    Measure ours = against_rq(binary, large + "/a", large + "/b", 2.0, false);
    // What each program takes to start and end, on two empty trees.
    std::string empty = work + "/empty";
    std::filesystem::create_directories(empty);
    Measure start = runtool::median_of({binary, "--print", "--project", empty, empty});
    Measure rq = runtool::median_of({"diff", "-rq", "--", large + "/a", large + "/b"});
    Measure rq_start = runtool::median_of({"diff", "-rq", "--", empty, empty});
    printf("  on two empty trees: trevalo %.4f s, diff -rq %.4f s; beyond that, trevalo %.4f s, "
           "diff -rq %.4f s\n",
           start.wall, rq_start.wall, ours.wall - start.wall, rq.wall - rq_start.wall);
  }
  if (wanted('w')) {
    if (getenv("DISPLAY")) {
      printf("\nthe window's search of the two trees of 10,000 files\n");
      window_case(binary, real + "/a", real + "/b");
    } else {
      printf("\n(no display: the window's case is left out; run under tests/xrun)\n");
    }
  }
  runtool::stop_spinning(spinners);
  printf("\nload average at the end: %s", load_average().c_str());
  if (!options.keep) std::filesystem::remove_all(work);
  return 0;
}
