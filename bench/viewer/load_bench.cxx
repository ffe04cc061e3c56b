// SPDX-License-Identifier: GPL-2.0-or-later
// Loader benchmark: a load into a DiffView, as the window makes it, on a generated pair of 1,000,000 lines
// beside `diff -u` alone on the same pair, and the peak memory.
// Usage: load_bench [LINES] [RUNS]; it needs a display (tests/xrun).
#include <FL/Fl.H>
#include <FL/x.H>

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "viewer/DiffView.h"
#include "load_pair.h"
#include "loadview.h"
#include "platform/process.h"

namespace {

double now() { return platform::monotonic_seconds(); }

long peak_kib() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

long file_size(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? (long)st.st_size : 0;
}

// diff -u run as the loader runs it, its output read through a pipe and
// thrown away.
double diff_alone(const std::string &a, const std::string &b, long *bytes) {
  const char *argv[] = {"diff", "-u", "--", a.c_str(), b.c_str(), 0};
  double t = now();
  platform::Reader r;
  if (!platform::spawn_reader(argv, true, &r)) {
    perror("diff");
    exit(1);
  }
  static char buf[1 << 16];
  size_t n;
  *bytes = 0;
  while ((n = fread(buf, 1, sizeof buf, r.out)) > 0) *bytes += (long)n;
  platform::finish_reader(&r);
  return now() - t;
}

} // namespace

int main(int argc, char **argv) {
  long lines = argc > 1 ? atol(argv[1]) : 1000000;
  int runs = argc > 2 ? atoi(argv[2]) : 3;
  char tmpl[] = "/tmp/load_bench.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl, a = dir + "/old.txt", b = dir + "/new.txt";
  if (!load_pair::write(a.c_str(), b.c_str(), lines)) return 1;
  long size = file_size(a) + file_size(b);

  fl_open_display();
  long before = peak_kib();
  double best_diff = 1e9, best_load = 1e9;
  long diff_bytes = 0;
  int rows = 0, changed = 0;
  // Each comparison gets a new view, as the diff window makes one; freeing
  // the rows is not part of a load.
  for (int i = 0; i < runs; i++) {
    double d = diff_alone(a, b, &diff_bytes);
    if (d < best_diff) best_diff = d;
    DiffView *view = new DiffView(0, 0, 640, 480);
    double t = now();
    if (!load_view(view, a, b)) return 1;
    t = now() - t;
    if (t < best_load) best_load = t;
    rows = view->rows().num_lines();
    changed = 0;
    for (int k = 0; k < rows; k++) changed += view->rows().line(k)->changed;
    delete view;
  }
  long peak = peak_kib();

  printf("pair: %ld lines, %.1f MB together; diff -u output %.1f MB\n", lines, size / 1e6,
         diff_bytes / 1e6);
  printf("rows: %d, changed %d\n", rows, changed);
  printf("diff -u alone: %.3f s (best of %d)\n", best_diff, runs);
  printf("load:          %.3f s (best of %d), %.2f x diff -u alone (target 1.5)\n", best_load, runs,
         best_load / best_diff);
  printf("peak memory:   %.1f MB (%.1f MB before loading), %.2f x the pair (target 4)\n",
         peak * 1024 / 1e6, before * 1024 / 1e6, peak * 1024.0 / size);
  unlink(a.c_str());
  unlink(b.c_str());
  rmdir(dir.c_str());
  return 0;
}
