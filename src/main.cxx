// Start-up: the command line (help, version, up to two paths), then the
// main window and the event loop.
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>

#include "UImain.h"
#include "search.h"
#include "uihooks.h"

static const char kProgram[] = "trevalo";
static const char kVersion[] = "1.6";
static const int kPathSize = 2048;  // a path buffer, terminator included

static const struct option long_options[] = {
  {"help", no_argument, 0, 'h'},
  {"version", no_argument, 0, 'V'},
  {0, 0, 0, 0}
};

// Ends the program after a text answer; a text that could not be written
// (a full disk, a closed pipe) is not reported as success.
[[noreturn]] static void finish(int status) {
  if (fflush(stdout) != 0 || ferror(stdout)) status = 1;
  exit(status);
}

[[noreturn]] static void print_usage(int status) {
  printf(" Trevalo is a recursive diff frontend\n"
         " Searches in project or library directory for file\n"
         " having the same name and compare them using diff\n"
         " Usage: %s [OPTIONS] [PATH1] [PATH2]\n"
         "  -h  --help     Display this usage information.\n"
         "  -V  --version  Display version informations.\n"
         " Optional PATHs are written in file selection field.\n"
         " Free software under the GNU General Public License, version 2 or later.\n"
         " Latest version: https://trevalo.example.org/\n",
         kProgram);
  finish(status);
}

[[noreturn]] static void print_version() {
  printf("%s %s by the Trevalo developers\n", kProgram, kVersion);
  finish(0);
}

// Copies an argument byte for byte, cut to the buffer.
static void copy_path(char *dst, const char *src) {
  snprintf(dst, kPathSize, "%s", src);
}

int main(int argc, char **argv) {
  char path1[kPathSize], path2[kPathSize];
  path1[0] = path2[0] = '\0';

  int c;
  while ((c = getopt_long(argc, argv, "hV", long_options, 0)) != -1) {
    switch (c) {
      case 'V': print_version();
      case 'h': print_usage(0);
      case '?': print_usage(1);
      default: break;
    }
  }
  if (optind < argc) copy_path(path1, argv[optind]);
  if (optind + 1 < argc) copy_path(path2, argv[optind + 1]);

  UI = new UImain();  // value-initialised: filemode false, no widgets yet
  UI->make_window();
  if (path1[0]) UI->finput->value(path1);
  if (path2[0]) UI->foutput->value(path2);
  uihooks.run();
  return 0;
}
