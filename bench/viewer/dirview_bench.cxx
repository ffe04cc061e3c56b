// SPDX-License-Identifier: GPL-2.0-or-later
// Directory view benchmark: times showing the view of two trees of 10,000
// files each (the load into a view, with the subdirectory marks) beside diff
// -rq on the same trees, in one run, and reports the ratio; the target is at
// most 2 for the trees, one case of a single flat directory is shown beside.
// Then the view of two source trees of 50,000 identical files with
// --ignore-all-space beside the same view without it, target at most 1.5.
// Each figure with the load average as it was taken; --busy keeps every
// processor busy with a spinning process each meanwhile.  Needs an X
// display (for example: tests/xrun build/bench/dirview_bench).
// Usage: dirview_bench [--work DIR] [--keep] [--busy] [--cases ts]
#include <FL/Fl.H>
#include <FL/x.H>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "../search/runtool.h"
#include "../search/treepair.h"
#include "platform/process.h"
#include "platform/quietpool.h"
#include "viewer/DiffView.h"
#include "loadview.h"

namespace {

struct Case {
  const char *what;
  treepair::Shape shape;
  bool target = true;  // held to the 2 x diff -rq target
};

using treepair::shape;

const Case cases[] = {
  {"10,000 files each, 200 dirs, depth 4, 10% differing", shape(200, 10000, 0.1, 0, 4)},
  {"10,000 files each, 200 dirs, depth 4, identical (every pair read)", shape(200, 10000, 0, 0, 4)},
  {"10,000 files each, 200 dirs, depth 4, one file deep down differs", shape(200, 10000, 0.0001, 0, 4)},
  {"10,000 files in one directory, 10% differing", shape(1, 10000, 0.1, 0, 0)},
  // Shown, not held to the target: every pair is its own entry, so each
  // one costs a diff of its own, where diff -rq only compares sizes.
  {"10,000 files in one directory, every pair differing", shape(1, 10000, 1, 0, 0), false},
};

double now() { return platform::monotonic_seconds(); }

double diff_rq(const std::string &a, const std::string &b) {
  const char *argv[] = {"diff", "-rq", "--", a.c_str(), b.c_str(), 0};
  double t0 = now();
  pid_t pid = platform::spawn_quiet(argv);
  if (pid < 0) return -1;
  platform::wait_exit(pid);
  return now() - t0;
}

double view_load(DiffView &view, const std::string &a, const std::string &b, int *marked,
                 const std::vector<std::string> &options = {}) {
  double t0 = now();
  load_view(&view, a, b, options);
  double t = now() - t0;
  *marked = 0;
  for (int i = 0; i < view.rows().num_lines(); i++) *marked += view.rows().line(i)->changed;
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The five tree pairs against diff -rq; true when the target holds.
bool against_rq(DiffView &view, const runtool::Options &options) {
  printf("%-68s %9s %9s %6s %5s   %s\n", "case", "view s", "diff -rq", "ratio", "rows*",
         "load");
  bool all_met = true;
  int n = 0;
  for (const Case &c : cases) {
    std::string root = options.work + "/" + std::to_string(n++);
    std::filesystem::remove_all(root);
    if (!treepair::make_pair(root, c.shape)) return false;
    std::string a = root + "/a", b = root + "/b";
    std::vector<double> tv, tr;
    int marked = 0;
    diff_rq(a, b);  // both warm the cache once
    view_load(view, a, b, &marked);
    for (int round = 0; round < 5; round++) {
      tr.push_back(diff_rq(a, b));
      tv.push_back(view_load(view, a, b, &marked));
    }
    double ratio = median(tv) / median(tr);
    if (c.target) all_met = all_met && ratio <= 2;
    printf("%-68s %9.3f %9.3f %6.2f %5d%s   %s", c.what, median(tv), median(tr), ratio, marked,
           c.target ? "" : " (no target)", runtool::load_average().c_str());
    if (!options.keep) std::filesystem::remove_all(root);
  }
  printf("target (view <= 2 x diff -rq): %s\n", all_met ? "met" : "NOT met");
  return all_met;
}

// Two source trees of 50,000 identical files below root, made once.
bool make_same(const std::string &root) {
  treepair::SourceMix mix;
  mix.files = 50000;
  mix.max_size = 16384;
  return std::filesystem::exists(root + "/a") || treepair::make_source_pair(root, mix);
}

// The view of the trees below root with --ignore-all-space against the
// same view without it, the loads of the two taking turns: one each to
// warm the caches, then five each; true when the target holds.
bool all_space(DiffView &view, const std::string &root, bool keep) {
  std::string a = root + "/a", b = root + "/b";
  const std::vector<std::string> sets[2] = {{}, {"--ignore-all-space"}};
  std::vector<double> t[2];
  int marked[2] = {0, 0};
  for (int round = 0; round < 6; round++)
    for (int k = 0; k < 2; k++) {
      double s = view_load(view, a, b, &marked[k], sets[k]);
      if (round > 0) t[k].push_back(s);
    }
  double ratio = median(t[1]) / median(t[0]);
  printf("\nthe view of two source trees of 50,000 identical files, 1,800 directories, "
         "100 B to 256 KB\n");
  printf("  plain view                  %9.3f s (best %.3f), %d rows*   load %s", median(t[0]),
         *std::min_element(t[0].begin(), t[0].end()), marked[0], runtool::load_average().c_str());
  printf("  with --ignore-all-space     %9.3f s (best %.3f), %d rows*   load %s", median(t[1]),
         *std::min_element(t[1].begin(), t[1].end()), marked[1], runtool::load_average().c_str());
  printf("target (with the option <= 1.5 x the plain view): %.2f, %s\n", ratio,
         ratio <= 1.5 ? "met" : "NOT met");
  if (!keep) std::filesystem::remove_all(root);
  return ratio <= 1.5;
}

} // namespace

int main(int argc, char **argv) {
  runtool::Options options;
  options.work = "/tmp/trevalo-dirview-bench";
  options.cases = "ts";
  if (!runtool::parse_options(argc, argv, "dirview_bench", &options)) return 2;
  std::filesystem::create_directories(options.work);
  fl_open_display();
  DiffView view(0, 0, 640, 480);
  std::string same = options.work + "/same50k";
  if (options.wanted('s') && !make_same(same)) return 1;
  int processors = platform::online_processors();
  std::vector<pid_t> spinners = options.busy ? runtool::spin(processors) : std::vector<pid_t>();
  if (options.busy) runtool::wait_for_load(processors);
  printf("online processors: %d%s; load average: %s", processors,
         options.busy ? ", each kept busy by a spinning process" : "",
         runtool::load_average().c_str());
  bool met = true;
  if (options.wanted('t')) met = against_rq(view, options) && met;
  if (options.wanted('s')) met = all_space(view, same, options.keep) && met;
  runtool::stop_spinning(spinners);
  printf("load average at the end: %s", runtool::load_average().c_str());
  return met ? 0 : 1;
}
