// SPDX-License-Identifier: GPL-2.0-or-later
// Library mode by content keys on generated trees, all in one run on the
// same trees, each figure the median of five with the load average beside
// it: the report of one name with 3,000 copies on each side among 20,000
// other files (9,000,000 pairs) and of 80 names in 50 directories, each
// against hashing every file of both trees once in one process (time,
// peak memory, time to its first line); the same files under unique names;
// the project report beside diff -rq; the window's search beside its
// report; many files of one name; and both library cases with a tenth of
// the second tree's files renamed, the report by content beside the same
// report by name; and both library cases with --ignore-all-space beside
// the same report without it.  --busy keeps every processor busy with
// spinning processes meanwhile.
// The window cases (windowsearch_bench) need a display: run it as
//   tests/xrun build/bench/library_bench
// Usage: library_bench [--work DIR] [--binary PATH] [--keep] [--busy] [--cases bnpwors]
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

#include <math.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hashreader.h"
#include "platform/process.h"
#include "platform/quietpool.h"
#include "runtool.h"
#include "treepair.h"

namespace {


using runtool::Measure;

using runtool::median;
using runtool::median_of;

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

using runtool::own_dir;

// The case: one name, index.js, with 3,000 copies on each side
// among 20,000 other files, in trees shaped like npm's (2,000 packages, a
// thousand of them with a package nested in them, some 8,000 directories a
// tree): the copies in 40 versions of 200 bytes to 20 KB, some of them on
// both sides; the other files of 100 bytes to 32 KB, half of them under a
// name the other side has too, a quarter of those changed in one byte.
// 9,010,000 pairs.
bool make_big_name(const std::string &root) {
  treepair::Random sizes(5);
  std::vector<size_t> version_size;
  for (int v = 0; v < 40; v++) version_size.push_back(200 + (size_t)(sizes.next() * 19800));
  const char *places[] = {"/", "/lib/", "/test/"};
  for (int side = 0; side < 2; side++) {
    std::string modules = root + (side ? "/b" : "/a") + "/node_modules/";
    treepair::Random rnd(21);  // both sides draw the same sizes
    for (int i = 0; i < 3000; i++) {
      std::string pkg = modules + "pkg" + std::to_string(i % 2000);
      std::string dir = i < 2000 ? pkg + "/lib" : pkg + "/node_modules/dep" + std::to_string(i);
      std::filesystem::create_directories(dir);
      int v = (i * 7 + side * 3) % 40;
      if (!treepair::write_file(dir + "/index.js", body(version_size[v], 1000 + v))) return false;
    }
    for (int k = 0; k < 20000; k++) {
      std::string dir = modules + "pkg" + std::to_string(k % 2000) + places[k % 3];
      std::filesystem::create_directories(dir);
      size_t size = (size_t)(100 * pow(327.68, rnd.next()));  // 100 B to 32 KB, log-uniform
      bool shared = k % 2 == 0;
      std::string name = "m" + std::to_string(k) + (shared ? "" : side ? "b" : "a") + ".js";
      std::string text = body(size, 5000 + k);
      if (side && shared && k % 8 == 0) text[size / 2] ^= 1;
      if (!treepair::write_file(dir + name, text)) return false;
    }
  }
  return true;
}

// Every regular file below root.
void files_below(const std::string &root, std::vector<std::string> *out) {
  for (const auto &e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) out->push_back(e.path().string());
}

// The tree from again at to, its files hard links to from's, a tenth of
// them, drawn at random, renamed in their directories as vendored files
// are: "vendor-" in front of the name.
bool make_renamed(const std::string &from, const std::string &to) {
  std::vector<std::string> files;
  files_below(from, &files);
  std::sort(files.begin(), files.end());
  treepair::Random rnd(33);
  std::error_code err;
  for (size_t i = 0; i < files.size(); i++) {
    std::filesystem::path rel = std::filesystem::path(files[i]).lexically_relative(from);
    std::filesystem::path dest = std::filesystem::path(to) / rel.parent_path();
    std::filesystem::create_directories(dest, err);
    std::string name = (rnd.next() < 0.1 ? "vendor-" : "") + rel.filename().string();
    std::filesystem::create_hard_link(files[i], dest / name, err);
    if (err) return false;
  }
  return true;
}

// The peer of the goals: every file of both trees hashed once, one after
// another in one process (a child of its own), with the project's own
// reader.  The list of files is made beforehand and not timed.
Measure hash_once(void *arg) {
  const std::vector<std::string> &files = *static_cast<std::vector<std::string> *>(arg);
  Measure m;
  double t0 = platform::monotonic_seconds();
  pid_t pid = fork();
  if (pid == 0) {
    struct stat st;
    platform::Hash128 hash;
    for (const std::string &f : files)
      if (stat(f.c_str(), &st) == 0) platform::hash_file(f.c_str(), st.st_size, &hash);
    _exit(0);
  }
  rusage ru;
  int status;
  while (pid > 0 && wait4(pid, &status, 0, &ru) < 0) {}
  m.wall = platform::monotonic_seconds() - t0;
  m.peak_mb = ru.ru_maxrss / 1024.0;
  return m;
}

// A report read through a pipe: when its first line came, how many lines.
struct Stream {
  double first = -1;
  long lines = 0;
};

Stream stream_once(const std::vector<std::string> &args) {
  Stream s;
  double t0 = platform::monotonic_seconds();
  runtool::run_reading(args, [&](const char *text, size_t n) {
    if (s.first < 0) s.first = platform::monotonic_seconds() - t0;
    s.lines += std::count(text, text + n, '\n');
  });
  return s;
}

// The median time to the first line of three runs, and the lines.
Stream stream_median(const std::vector<std::string> &args) {
  std::vector<Stream> runs;
  for (int i = 0; i < 3; i++) runs.push_back(stream_once(args));
  std::sort(runs.begin(), runs.end(),
            [](const Stream &x, const Stream &y) { return x.first < y.first; });
  return runs[1];
}

// The window's library search of a, b: windowsearch_bench beside this
// program, which prints its wall seconds, its longest gap between events
// in milliseconds and its lines on standard output.
struct Window {
  Measure m;
  double gap_ms = -1;
  long lines = 0;
};
Window window_result;

Measure window_once(void *arg) {
  Window w;
  std::string out;
  w.m = runtool::run_reading(*static_cast<std::vector<std::string> *>(arg), &out);
  w.m.wall = -1;
  sscanf(out.c_str(), "%lf %lf %ld", &w.m.wall, &w.gap_ms, &w.lines);
  if (w.gap_ms > window_result.gap_ms) window_result.gap_ms = w.gap_ms;  // the worst run's
  window_result.lines = w.lines;
  return w.m;
}

using runtool::load_average;

// A figure, and the load average as it was taken.
void row(const char *what, const Measure &m) {
  std::string load = load_average();
  printf("  %-56s %7.3f s (best %.3f) %7.1f MB   load %s", what, m.wall, m.best, m.peak_mb,
         load.c_str());
}

// The goal on the medians; the ratio of the best runs beside it.
void goal(const char *what, const Measure &ours, const Measure &peer, double limit) {
  double ratio = ours.wall / peer.wall;
  printf("  %s = %.2f, best runs %.2f (goal at most %.1f): %s\n", what, ratio,
         ours.best / peer.best, limit, ratio <= limit ? "met" : "NOT met");
}

// A goal of the form ours <= limit.
void goal_at_most(const char *what, double ours, double limit, const char *unit) {
  printf("  %s: %.3f %s (goal at most %.3f %s): %s\n", what, ours, unit, limit, unit,
         ours <= limit ? "met" : "NOT met");
}

// The report of a library case against hashing its files: time, memory
// and its first line; returns the report's figure for the window's goals.
Measure against_hashing(const std::string &binary, const std::string &a, const std::string &b,
                        Stream *stream) {
  std::vector<std::string> files;
  files_below(a, &files);
  files_below(b, &files);
  Measure hashed = median(hash_once, &files);
  Measure ours = median_of({binary, "--print", "--library", "--all", a, b});
  *stream = stream_median({binary, "--print", "--library", "--all", a, b});
  row("hashing every file of both trees once, one process", hashed);
  row("trevalo --print --library --all", ours);
  printf("  %zu files, %ld lines listed; first line after %.3f s   load %s", files.size(),
         stream->lines, stream->first, load_average().c_str());
  goal_at_most("time", ours.wall, 3 * hashed.wall + 100e-9 * stream->lines, "s");
  goal_at_most("peak memory", ours.peak_mb, 100 + 200e-6 * files.size(), "MB");
  goal_at_most("first line", stream->first, 1.5 * hashed.wall, "s");
  return ours;
}

// The window's search of a, b against its report.
void window_case(const std::string &a, const std::string &b, const Measure &report) {
  std::vector<std::string> args = {own_dir() + "/windowsearch_bench", a, b};
  window_result = Window();
  Measure w = median(window_once, &args);
  row("main window, library mode, all listed", w);
  printf("  %ld lines; the longest time between two event checks: %.1f ms\n",
         window_result.lines, window_result.gap_ms);
  goal_at_most("time", w.wall, 1.5 * report.wall, "s");
  goal_at_most("longest gap between events", window_result.gap_ms, 100, "ms");
  goal_at_most("peak memory", w.peak_mb, 2 * report.peak_mb + 64e-6 * window_result.lines, "MB");
}

// The renamed case: the report by content against the same report by
// name, on the same trees, the runs of the two taking turns.
void by_content_case(const std::string &binary, const std::string &a, const std::string &b) {
  std::vector<std::string> cmds[2] = {{binary, "--print", "--library", "--all", a, b}};
  cmds[1] = cmds[0];
  cmds[1].insert(cmds[1].begin() + 3, "--by-content");
  Measure med[2];
  runtool::taking_turns(cmds, med);
  long lines[2] = {stream_once(cmds[0]).lines, stream_once(cmds[1]).lines};
  row("trevalo --print --library --all", med[0]);
  row("trevalo --print --library --by-content --all", med[1]);
  printf("  %ld lines by name, %ld by content   load %s", lines[0], lines[1],
         load_average().c_str());
  goal("--by-content / by name alone", med[1], med[0], 1.3);
}

// A library case with --ignore-all-space against the same report without
// it, the runs of the two taking turns; a run past a minute is ended.
void all_space_case(const std::string &binary, const std::string &a, const std::string &b) {
  std::vector<std::string> cmds[2] = {{binary, "--print", "--library", "--all", a, b}};
  cmds[1] = cmds[0];
  cmds[1].insert(cmds[1].begin() + 3, "--ignore-all-space");
  Measure med[2];
  runtool::taking_turns(cmds, med, 60);
  long lines = stream_once(cmds[0]).lines;
  row("trevalo --print --library --all", med[0]);
  row(med[1].over ? "the same, --ignore-all-space: ENDED at its limit"
                  : "the same, --ignore-all-space", med[1]);
  if (!med[1].over) {
    long with = stream_once(cmds[1]).lines;
    printf("  %ld lines without the option, %ld with it   load %s", lines, with,
           load_average().c_str());
  }
  goal("--ignore-all-space / without it", med[1], med[0], 2);
}

using runtool::spin;
using runtool::stop_spinning;
using runtool::wait_for_load;
} // namespace

int main(int argc, char **argv) {
  runtool::Options options;
  options.cases = "bnpwors";
  if (!runtool::parse_options(argc, argv, "library_bench", &options)) return 2;
  const std::string &work = options.work, &binary = options.binary;
  bool busy = options.busy;
  auto wanted = [&](char c) { return options.wanted(c); };
  std::string lib = work + "/library", uniq = work + "/unique", proj = work + "/project",
              one = work + "/onename", big = work + "/bigname";
  bool big_wanted = wanted('b') || wanted('r') || wanted('s');
  bool lib_wanted = wanted('n') || wanted('r') || wanted('s');
  if (big_wanted && !std::filesystem::exists(big + "/a") && !make_big_name(big)) return 1;
  if (lib_wanted && !std::filesystem::exists(lib + "/a") && !make_library(lib, false)) return 1;
  for (const std::string &t : {big, lib})
    if (wanted('r') && !std::filesystem::exists(t + "/b-renamed") &&
        !make_renamed(t + "/b", t + "/b-renamed"))
      return 1;
  if (wanted('n') && !std::filesystem::exists(uniq + "/a") && !make_library(uniq, true)) return 1;
  if (wanted('p') && !std::filesystem::exists(proj + "/a") && !make_project(proj)) return 1;
  if (wanted('o') && !std::filesystem::exists(one + "/a") && !make_one_name(one)) return 1;
  std::vector<pid_t> spinners = busy ? spin(platform::online_processors()) : std::vector<pid_t>();
  if (busy) wait_for_load(platform::online_processors());
  printf("online processors: %d%s; load average: %s", platform::online_processors(),
         busy ? ", each kept busy by a spinning process" : "", load_average().c_str());
  bool display = getenv("DISPLAY") != 0;

  Stream stream;
  if (wanted('b')) {
    printf("\none name with 3,000 copies on each side among 20,000 other files\n");
    Measure report = against_hashing(binary, big + "/a", big + "/b", &stream);
    if (wanted('w') && display) window_case(big + "/a", big + "/b", report);
  }

  if (wanted('n')) {
    printf("\nlibrary mode, 4,000 files of 1-8 KB per tree, 80 names in 50 directories\n");
    Measure l = against_hashing(binary, lib + "/a", lib + "/b", &stream);
    Measure u = median_of({binary, "--print", "--library", "--all", uniq + "/a", uniq + "/b"});
    row("the same files under unique names (4,000 pairs)", u);
    goal("200,000 pairs / 4,000 pairs", l, u, 5);
    if (wanted('w') && display) window_case(lib + "/a", lib + "/b", l);
  }
  if (wanted('w') && !display)
    printf("\n(no display: the window's cases are left out; run under tests/xrun)\n");

  if (wanted('p')) {
    printf("\nproject mode, 10,000 files of 1-8 KB per tree, half the copies differing\n");
    Measure p = median_of({binary, "--print", "--project", proj + "/a", proj + "/b"});
    Measure rq = median_of({"diff", "-rq", "--", proj + "/a", proj + "/b"});
    row("trevalo --print --project", p);
    row("diff -rq", rq);
    goal("trevalo / diff -rq", p, rq, 1.0);
  }

  if (wanted('o')) {
    printf("\none name: 20 first-tree files, 100,000 of that name in the second tree\n");
    Measure o = median_of({binary, "--print", "--library", one + "/a", one + "/b"});
    row("trevalo --print --library (2,000,000 pairs, 2,000 listed)", o);
  }
  if (wanted('r')) {
    printf("\nby content: the big name's trees, a tenth of the second tree's files renamed\n");
    by_content_case(binary, big + "/a", big + "/b-renamed");
    printf("\nby content: the 80 names' trees, a tenth of the second tree's files renamed\n");
    by_content_case(binary, lib + "/a", lib + "/b-renamed");
  }
  if (wanted('s')) {
    printf("\nwith --ignore-all-space: the big name's trees\n");
    all_space_case(binary, big + "/a", big + "/b");
    printf("\nwith --ignore-all-space: the 80 names' trees\n");
    all_space_case(binary, lib + "/a", lib + "/b");
  }
  stop_spinning(spinners);
  printf("\nload average at the end: %s", load_average().c_str());
  if (!options.keep) std::filesystem::remove_all(work);
  return 0;
}
