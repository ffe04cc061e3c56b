// SPDX-License-Identifier: GPL-2.0-or-later
// A peer program run as the benchmarks run it: its output on /dev/null,
// its wall time and peak memory measured; the machine's load beside it.
#ifndef TREVALO_BENCH_RUNTOOL_H
#define TREVALO_BENCH_RUNTOOL_H

#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"

namespace runtool {

struct Measure {
  double wall = 0, peak_mb = 0;
  double best = 0;  // of several runs, the fastest, where wall is their median
};

// Runs argv (without its closing null) with standard output on /dev/null.
inline Measure run(std::vector<const char *> argv) {
  argv.push_back(0);
  Measure m;
  double t0 = platform::monotonic_seconds();
  pid_t pid = platform::spawn_quiet(argv.data());
  if (pid < 0) {
    perror(argv[0]);
    return m;
  }
  int status;
  rusage ru;
  while (wait4(pid, &status, 0, &ru) < 0) {}
  m.wall = platform::monotonic_seconds() - t0;
  m.peak_mb = ru.ru_maxrss / 1024.0;
  return m;
}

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

} // namespace runtool

#endif
