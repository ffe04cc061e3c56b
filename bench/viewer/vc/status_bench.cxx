// SPDX-License-Identifier: GPL-2.0-or-later
// git's directory view on a large repository: the load into a view of the root
// of a generated repository of 50,000 files with ten changed, beside
// `git status --porcelain` on the same repository in the same run.
// Usage: status_bench [FILES] [RUNS]; it needs a display (tests/xrun).
#include <FL/Fl.H>
#include <FL/x.H>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "viewer/DiffView.h"
#include "../loadview.h"
#include "viewer/vc/vcgit.h"

namespace {

double now() { return platform::monotonic_seconds(); }

void must(bool ok, const char *what) {
  if (ok) return;
  fprintf(stderr, "status_bench: %s failed\n", what);
  exit(1);
}

void write_file(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "w");
  must(f && fwrite(text.data(), 1, text.size(), f) == text.size() && fclose(f) == 0, "a write");
}

// argv in dir, its output read and thrown away; its exit status.
int run(std::vector<std::string> argv, const std::string &dir) {
  std::vector<const char *> args;
  for (const std::string &a : argv) args.push_back(a.c_str());
  args.push_back(0);
  platform::ReaderSetup setup;
  setup.dir = dir.c_str();
  platform::Reader r;
  if (!platform::spawn_reader(args.data(), setup, &r)) return -1;
  char buf[1 << 16];
  while (fread(buf, 1, sizeof buf, r.out) > 0) {
  }
  return platform::finish_reader(&r);
}

// files files of a few lines in directories of 100, committed; then ten
// of them changed, spread over the tree.  The files are older than the
// index, as in a repository used for a while, so that none is racy.
void make_repo(const std::string &repo, long files) {
  must(run({"git", "init", "-q", repo}, "/") == 0, "git init");
  for (long i = 0; i < files; i++) {
    std::string d = repo + "/d" + std::to_string(i / 100);
    if (i % 100 == 0) must(mkdir(d.c_str(), 0755) == 0, "mkdir");
    write_file(d + "/f" + std::to_string(i) + ".c", "line one\nline " + std::to_string(i) + "\n");
  }
  sleep(2);
  must(run({"git", "add", "-A"}, repo) == 0, "git add");
  must(run({"git", "-c", "user.name=b", "-c", "user.email=b", "commit", "-q", "-m", "one"}, repo) == 0,
       "git commit");
  for (long k = 0; k < 10; k++) {
    long i = k * (files / 10) + 7;
    write_file(repo + "/d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".c", "changed\n");
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  long files = argc > 1 ? atol(argv[1]) : 50000;
  int runs = argc > 2 ? atoi(argv[2]) : 7;
  char tmpl[] = "/tmp/status-bench.XXXXXX";
  must(mkdtemp(tmpl) != 0, "mkdtemp");
  std::string top = tmpl, repo = top + "/repo";
  setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  setenv("HOME", top.c_str(), 1);
  make_repo(repo, files);

  fl_open_display();
  DiffView view(0, 0, 640, 480);
  std::vector<double> viewer, status, changes;
  int marked = 0;
  for (int r = 0; r < runs; r++) {
    double t = now();
    must(run({"git", "status", "--porcelain"}, repo) == 0, "git status");
    status.push_back(now() - t);
    t = now();
    must(load_view(&view, repo, ":"), "the load");
    viewer.push_back(now() - t);
    t = now();
    vc::Changes c;
    std::string why;
    must(vcgit::changes(repo.c_str(), "", &c, &why), "the changes");
    changes.push_back(now() - t);
    marked = 0;
    for (int i = 0; i < view.rows().num_lines(); i++) marked += view.rows().line(i)->changed ? 1 : 0;
  }
  double v = median(viewer), s = median(status), c = median(changes);
  printf("repository: %ld files, ten changed; rows %d, marked %d; median of %d runs\n", files,
         view.rows().num_lines(), marked, runs);
  printf("git status --porcelain  %.4f s\n", s);
  printf("directory view (load)   %.4f s  (%.2f x git status)\n", v, v / s);
  printf("changes alone           %.4f s  (%.2f x git status)\n", c, c / s);
  run({"rm", "-rf", "--", top}, "/");
  return v <= 3 * s ? 0 : 1;
}
