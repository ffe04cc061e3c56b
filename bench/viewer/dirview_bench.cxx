// SPDX-License-Identifier: GPL-2.0-or-later
// Directory view benchmark: times showing the view of two trees of 10,000
// files each (the load into a view, with the subdirectory marks) beside diff -rq
// on the same trees, in one run, and reports the ratio; the target is at
// most 2 for the trees, one case of a single flat directory is shown beside.  Needs an X display (for example: tests/xrun build/bench/dirview_bench).
// Usage: dirview_bench [--work DIR] [--keep]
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
#include "../search/treepair.h"
#include "platform/process.h"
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

double view_load(DiffView &view, const std::string &a, const std::string &b, int *marked) {
  double t0 = now();
  load_view(&view, a, b);
  double t = now() - t0;
  *marked = 0;
  for (int i = 0; i < view.rows().num_lines(); i++) *marked += view.rows().line(i)->changed;
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  std::string work = "/tmp/trevalo-dirview-bench";
  bool keep = false;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--work") && i + 1 < argc) work = argv[++i];
    else if (!strcmp(argv[i], "--keep")) keep = true;
    else {
      fprintf(stderr, "usage: dirview_bench [--work DIR] [--keep]\n");
      return 2;
    }
  }
  std::filesystem::create_directories(work);
  fl_open_display();
  DiffView view(0, 0, 640, 480);
  printf("%-68s %9s %9s %6s %5s\n", "case", "view s", "diff -rq", "ratio", "rows*");
  bool all_met = true;
  int n = 0;
  for (const Case &c : cases) {
    std::string root = work + "/" + std::to_string(n++);
    std::filesystem::remove_all(root);
    if (!treepair::make_pair(root, c.shape)) return 1;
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
    printf("%-68s %9.3f %9.3f %6.2f %5d%s\n", c.what, median(tv), median(tr), ratio, marked,
           c.target ? "" : " (no target)");
    if (!keep) std::filesystem::remove_all(root);
  }
  printf("target (view <= 2 x diff -rq): %s\n", all_met ? "met" : "NOT met");
  return all_met ? 0 : 1;
}
