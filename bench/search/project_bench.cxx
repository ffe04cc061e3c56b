// SPDX-License-Identifier: GPL-2.0-or-later
// Project mode on generated trees beside diff -rq, all in one run on the
// same trees, each figure the median of five runs (after one that warms the
// caches) with the load average beside it: wall time and processor time
// (user + system of every process, children included) of `--print
// --project` against `diff -rq` for two trees of 10,000 files and for a
// first tree of 100 files against a second of 100,000; the window's search
// of the first pair against its `--print --project --all`; `--print
// --project --ignore-all-space` against the same report without it for
// 50,000 identical pairs and for 10,000 pairs of which a tenth differ in
// blanks only and a tenth in text.  --busy keeps every processor busy with
// a spinning process each meanwhile.
// The window's case (windowsearch_bench) needs a display: run it as
//   tests/xrun build/bench/project_bench
// Usage: project_bench [--work DIR] [--binary PATH] [--keep] [--busy] [--cases rlws]
#include <limits.h>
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

// Half the second copies changed in a byte, sizes up to 64 KB.
treepair::SourceMix half_changed(int files) {
  treepair::SourceMix mix;
  mix.files = files;
  mix.bytes = 0.5;
  return mix;
}

// A first tree of 100 files (app/src/m0 to m9), and a second with the
// same 100 (half changed) among 100,000: 99,900 in node_modules (3,330
// packages of 30 files in three directories) and in app/vendor, which the
// first tree has not, and five one-sided files in each of its directories.
bool make_large(const std::string &root) {
  treepair::Random rnd(9);
  for (int n = 0; n < 100; n++) {
    std::string rel = "app/src/m" + std::to_string(n % 10) + "/f" + std::to_string(n) + ".c";
    std::string body = treepair::source_text(1024 + (size_t)(rnd.next() * 7168), n);
    if (!treepair::write_source_pair(root, rel, body, half_changed(100), rnd)) return false;
  }
  int extra = 0;
  for (int m = 0; m < 10; m++)
    for (int k = 0; k < 5; k++, extra++) {
      std::string dir = root + "/b/app/src/m" + std::to_string(m);
      if (!treepair::write_file(dir + "/gen" + std::to_string(k) + ".c",
                                treepair::source_text(500, 7000 + extra)))
        return false;
    }
  const char *parts[] = {"lib/", "dist/", "src/"};
  for (int p = 0; extra < 99900; p++) {
    std::string pkg = root + (p % 10 == 9 ? "/b/app/vendor/v" : "/b/node_modules/pkg") +
                      std::to_string(p) + "/";
    for (const char *part : parts) std::filesystem::create_directories(pkg + part);
    for (int k = 0; k < 30 && extra < 99900; k++, extra++) {
      std::string name = k < 3 ? "index.js" : "m" + std::to_string(k) + ".js";
      std::string body = treepair::source_text(100 + (size_t)(rnd.next() * 1900), extra);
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

// The same trees reported with --ignore-all-space and without it, the
// runs of the two taking turns (a run past a minute is ended), and diff
// -rqw beside them.
void all_space_case(const std::string &binary, const std::string &a, const std::string &b) {
  std::vector<std::string> cmds[2] = {{binary, "--print", "--project", a, b}};
  cmds[1] = cmds[0];
  cmds[1].insert(cmds[1].begin() + 3, "--ignore-all-space");
  Measure med[2];
  runtool::taking_turns(cmds, med, 60);
  Measure rqw = runtool::median_of({"diff", "-rqw", "--", a, b});
  row("trevalo --print --project", med[0]);
  row(med[1].over ? "the same, --ignore-all-space: ENDED at limit"
                  : "the same, --ignore-all-space", med[1]);
  row("diff -rqw", rqw);
  goal("--ignore-all-space / without it", med[1].wall, med[0].wall, 1.5);
}

// The trees of the --ignore-all-space cases: mixed sizes up to 16 KB, the
// second copies changed as mix says.
treepair::SourceMix blank_mix(int files, double blanks, double text) {
  treepair::SourceMix mix;
  mix.files = files;
  mix.blanks = blanks;
  mix.text = text;
  mix.max_size = 16384;
  return mix;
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
  options.cases = "rlws";
  if (!runtool::parse_options(argc, argv, "project_bench", &options)) return 2;
  const std::string &work = options.work, &binary = options.binary;
  bool busy = options.busy;
  auto wanted = [&](char c) { return options.wanted(c); };
  std::string real = work + "/real", large = work + "/large";
  if ((wanted('r') || wanted('w')) && !std::filesystem::exists(real + "/a") &&
      !treepair::make_source_pair(real, half_changed(10000)))
    return 1;
  if (wanted('l') && !std::filesystem::exists(large + "/a") && !make_large(large)) return 1;
  std::string same = work + "/same50k", blanks = work + "/blanks10k";
  if (wanted('s') && !std::filesystem::exists(same + "/a") &&
      !treepair::make_source_pair(same, blank_mix(50000, 0, 0)))
    return 1;
  if (wanted('s') && !std::filesystem::exists(blanks + "/a") &&
      !treepair::make_source_pair(blanks, blank_mix(10000, 0.1, 0.1)))
    return 1;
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
  if (wanted('s')) {
    printf("\n--ignore-all-space: 50,000 identical pairs, 1,800 directories, 100 B to 256 KB\n");
    all_space_case(binary, same + "/a", same + "/b");
    printf("\n--ignore-all-space: 10,000 pairs, a tenth differing in blanks only, a tenth in "
           "text\n");
    all_space_case(binary, blanks + "/a", blanks + "/b");
  }
  runtool::stop_spinning(spinners);
  printf("\nload average at the end: %s", load_average().c_str());
  if (!options.keep) std::filesystem::remove_all(work);
  return 0;
}
