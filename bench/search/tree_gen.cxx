// SPDX-License-Identifier: GPL-2.0-or-later
// Writes a pair of directory trees, OUT/a and OUT/b, for the benchmarks.
// Usage: tree_gen OUT [--dirs N] [--files N] [--differ SHARE]
//                     [--onesided SHARE] [--depth N] [--seed N]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "treepair.h"

static int usage() {
  fprintf(stderr, "usage: tree_gen OUT [--dirs N] [--files N] [--differ SHARE] "
                  "[--onesided SHARE] [--depth N] [--seed N]\n");
  return 2;
}

int main(int argc, char **argv) {
  if (argc < 2 || argv[1][0] == '-') return usage();
  treepair::Shape shape;
  for (int i = 2; i < argc; i++) {
    if (i + 1 >= argc) return usage();
    const char *opt = argv[i], *val = argv[++i];
    if (!strcmp(opt, "--dirs")) shape.dirs = atoi(val);
    else if (!strcmp(opt, "--files")) shape.files = atoi(val);
    else if (!strcmp(opt, "--differ")) shape.differ = atof(val);
    else if (!strcmp(opt, "--onesided")) shape.onesided = atof(val);
    else if (!strcmp(opt, "--depth")) shape.depth = atoi(val);
    else if (!strcmp(opt, "--seed")) shape.seed = (unsigned)atoi(val);
    else return usage();
  }
  if (shape.dirs < 1 || shape.files < 0 || shape.depth < 0) return usage();
  return treepair::make_pair(argv[1], shape) ? 0 : 1;
}
