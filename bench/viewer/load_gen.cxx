// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the loader benchmark's pair of files: load_gen OLD NEW [LINES].
#include <stdio.h>
#include <stdlib.h>

#include "load_pair.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s OLD NEW [LINES]\n", argv[0]);
    return 2;
  }
  long lines = argc > 3 ? atol(argv[3]) : 1000000;
  if (!load_pair::write(argv[1], argv[2], lines)) {
    perror("load_gen");
    return 1;
  }
  return 0;
}
