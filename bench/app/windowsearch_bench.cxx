// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's library search (with --project, its project search) of
// two trees, every pair listed, timed from the press to the drawn list,
// with the longest time between two event checks on the way: the window's
// side of library_bench and project_bench, which run it and compare it
// with the report of the same trees.
// Needs a display.  Usage: windowsearch_bench [--project] FIRST SECOND
// Prints: seconds, the longest gap between events in milliseconds, lines.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/UImain.h"
#include "app/windowsearch.h"
#include "platform/clock.h"
#include "toolkit/uihooks.h"

namespace {

double now() { return platform::monotonic_seconds(); }

int (*toolkit_check)() = 0;
double lastCheck = 0, longestGap = 0;

// The window's event check, timed.
int timed_check() {
  double t = now();
  if (t - lastCheck > longestGap) longestGap = t - lastCheck;
  lastCheck = t;
  return toolkit_check();
}

} // namespace

int main(int argc, char **argv) {
  bool project = argc == 4 && !strcmp(argv[1], "--project");
  if (argc != 3 + project || !getenv("DISPLAY")) {
    fprintf(stderr, "usage: windowsearch_bench [--project] FIRST SECOND (with a display)\n");
    return 2;
  }
  UI = new UImain();
  UI->make_window();
  for (int i = 0; i < 20; i++) Fl::check();
  UI->finput->value(argv[1 + project]);
  UI->foutput->value(argv[2 + project]);
  UI->cOnlyDiff->value(0);  // every pair listed, as --all
  Fl_Widget *mode = project ? UI->bProject : UI->bProject->parent()->child(0);
  static_cast<Fl_Button *>(mode)->setonly();
  toolkit_check = uihooks.check;
  uihooks.check = timed_check;
  double t0 = now();
  lastCheck = t0;
  fillfilelist();
  timed_check();  // the list drawn
  printf("%.6f %.1f %ld\n", now() - t0, longestGap * 1000, UI->filelist->size());
  return 0;
}
