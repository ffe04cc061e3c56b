// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's library search of two trees, every pair listed, timed
// from the press to the drawn list: the window's side of library_bench,
// which runs it and compares it with the report of the same trees.
// Needs a display.  Usage: windowsearch_bench FIRST SECOND  (prints seconds)
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "platform/clock.h"
#include "app/UImain.h"
#include "app/windowsearch.h"

static double now() { return platform::monotonic_seconds(); }

int main(int argc, char **argv) {
  if (argc != 3 || !getenv("DISPLAY")) {
    fprintf(stderr, "usage: windowsearch_bench FIRST SECOND (with a display)\n");
    return 2;
  }
  UI = new UImain();
  UI->make_window();
  for (int i = 0; i < 20; i++) Fl::check();
  UI->finput->value(argv[1]);
  UI->foutput->value(argv[2]);
  UI->cOnlyDiff->value(0);  // every pair listed, as --all
  static_cast<Fl_Button *>(UI->bProject->parent()->child(0))->setonly();
  double t0 = now();
  fillfilelist();
  Fl::check();  // the list drawn
  printf("%.6f\n", now() - t0);
  return 0;
}
