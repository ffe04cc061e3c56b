// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up: the command line (help, version, the start settings, up to two
// paths), then the main window and the event loop, the report without a
// window, or the diff window alone.
#include <getopt.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include "app/UImain.h"
#include "app/opendiff.h"
#include "app/report.h"
#include "app/startsettings.h"
#include "platform/stdfds.h"
#include "search/diffoptions.h"
#include "viewer/runoptions.h"
#include "toolkit/uihooks.h"
#include "viewer/UIdiff.h"

static const char kProgram[] = "trevalo";
static const char kVersion[] = TREVALO_VERSION;  // the project's, from CMake

// The long options without a short form.  None begins with "h" or "v", so
// that every prefix of --help and --version stays theirs.
enum {
  OPT_LIBRARY = 256, OPT_PROJECT, OPT_FILES, OPT_FILTER, OPT_ALL, OPT_IGNORE_CASE,
  OPT_NO_SUBDIRS, OPT_BY_CONTENT, OPT_RUN, OPT_PRINT, OPT_COMPARE,
  OPT_DIFF  // OPT_DIFF + i: diff's own option kDiffOptionNames[i]
};

static const struct option long_options[] = {
  {"help", no_argument, 0, 'h'},
  {"version", no_argument, 0, 'V'},
  {"library", no_argument, 0, OPT_LIBRARY},
  {"project", no_argument, 0, OPT_PROJECT},
  {"files", no_argument, 0, OPT_FILES},
  {"filter", optional_argument, 0, OPT_FILTER},  // only as --filter=TEXT
  {"all", no_argument, 0, OPT_ALL},
  {"ignore-case", no_argument, 0, OPT_IGNORE_CASE},
  {"no-subdirs", no_argument, 0, OPT_NO_SUBDIRS},
  {"by-content", no_argument, 0, OPT_BY_CONTENT},
  {"run", no_argument, 0, OPT_RUN},
  {"print", no_argument, 0, OPT_PRINT},
  {"compare", no_argument, 0, OPT_COMPARE},
  {"ignore-space-change", no_argument, 0, OPT_DIFF + 0},
  {"ignore-all-space", no_argument, 0, OPT_DIFF + 1},
  {"ignore-blank-lines", no_argument, 0, OPT_DIFF + 2},
  {"strip-trailing-cr", no_argument, 0, OPT_DIFF + 3},
  {0, 0, 0, 0}
};

// What the command line asks for.
struct Command {
  StartSettings settings;
  bool run = false;      // press the run button as the window shows
  bool print = false;    // the report, without a window
  bool compare = false;  // the diff window of the two paths alone
  bool script = false;   // --print stands anywhere among the options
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
         "      --library      Library mode: each file looked up by name (default).\n"
         "      --project      Project mode: the same name at the same path.\n"
         "      --files        Files mode: the diff window of the two paths.\n"
         "      --filter=TEXT  The text of the filter field.\n"
         "      --all          List identical copies and files without a copy too.\n"
         "      --ignore-case  Compare names without regard to case.\n"
         "      --no-subdirs   Walk no subdirectories of either path.\n"
         "      --by-content   Library mode: also pair files of equal bytes, any name.\n"
         "      --run          Press the run button as the window shows.\n"
         "      --print        Print the result, no window; exit status as diff's.\n"
         "      --compare      Open only the diff window of the two paths.\n"
         "      --ignore-space-change  Ignore changes in the amount of white space.\n"
         "      --ignore-all-space     Ignore all white space.\n"
         "      --ignore-blank-lines   Ignore changes whose lines are all blank.\n"
         "      --strip-trailing-cr    Strip a trailing carriage return on input.\n"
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

// A command line the options cannot make sense of: one line, status 2.
[[noreturn]] static void usage_error(const char *message) {
  fprintf(stderr, "%s: %s\n", kProgram, message);
  exit(2);
}

// An option the parser cannot take, after its warning: for a script that
// asked for the report, trouble (status 2) and nothing on standard
// output; otherwise the usage text and status 1.
[[noreturn]] static void bad_option(const Command &cmd) {
  if (cmd.script) exit(2);
  print_usage(1);
}

// Whether --print stands among the options, before or after the first
// that is wrong, or is itself given wrongly (--print=yes); the parse
// starts over afterwards.
static bool asks_for_report(int argc, char **argv) {
  bool print = false;
  opterr = 0;  // the real parse gives the warnings
  int c;
  while ((c = getopt_long(argc, argv, "hV", long_options, 0)) != -1)
    print = print || c == OPT_PRINT || (c == '?' && optopt == OPT_PRINT);
  opterr = 1;
  optind = 0;
  return print;
}

// Acts on one result of the option parser, in command-line order.
static void take_option(int c, Command *cmd, const char *invoked) {
  StartSettings &s = cmd->settings;
  switch (c) {
    case 'V': print_version();
    case 'h': print_usage(0);
    case '?': bad_option(*cmd);
    case OPT_LIBRARY: s.mode = StartSettings::LIBRARY; break;
    case OPT_PROJECT: s.mode = StartSettings::PROJECT; break;
    case OPT_FILES: s.mode = StartSettings::FILES; break;
    case OPT_FILTER:
      if (!optarg) {  // a warning in the parser's own form
        fprintf(stderr, "%s: option '--filter' takes its text as --filter=TEXT\n", invoked);
        bad_option(*cmd);
      }
      s.filter = optarg;
      break;
    case OPT_ALL: s.onlydiff = false; break;
    case OPT_IGNORE_CASE: s.nocase = true; break;
    case OPT_NO_SUBDIRS: s.subdirs = false; break;
    case OPT_BY_CONTENT: s.by_content = true; break;
    case OPT_RUN: cmd->run = true; break;
    case OPT_PRINT: cmd->print = true; break;
    case OPT_COMPARE: cmd->compare = true; break;
    case OPT_DIFF + 0: case OPT_DIFF + 1: case OPT_DIFF + 2: case OPT_DIFF + 3:
      if (!has_diff_option(s.diff_options, kDiffOptionNames[c - OPT_DIFF]))
        s.diff_options.push_back(kDiffOptionNames[c - OPT_DIFF]);
      break;
    default: break;
  }
}

// The report and the lone diff window each want two paths.
static void check_command(const Command &cmd) {
  bool two = !cmd.settings.first.empty() && !cmd.settings.second.empty();
  if (cmd.print && cmd.compare) usage_error("--print and --compare exclude each other");
  if (cmd.print && cmd.settings.mode == StartSettings::FILES)
    usage_error("--print needs library or project mode, not --files");
  if (cmd.print && !two) usage_error("--print needs two paths");
  if (cmd.print && cmd.settings.by_content && cmd.settings.mode == StartSettings::PROJECT)
    usage_error("--by-content needs library mode, not --project");
  if (cmd.compare && !two) usage_error("--compare needs two paths");
}

int main(int argc, char **argv) {
  platform::open_standard_descriptors();  // before any pipe or socket is made
  Command cmd;
  cmd.script = asks_for_report(argc, argv);
  int c;
  while ((c = getopt_long(argc, argv, "hV", long_options, 0)) != -1)
    take_option(c, &cmd, argv[0]);
  if (optind < argc) cmd.settings.first = argv[optind];
  if (optind + 1 < argc) cmd.settings.second = argv[optind + 1];
  check_command(cmd);
  set_run_diff_options(cmd.settings.diff_options);  // the viewer's and the window's
  if (cmd.print) {
    signal(SIGPIPE, SIG_IGN);  // a reader gone is a failed write, told of
    return print_report(cmd.settings);
  }

  UI = new UImain();  // value-initialised: filemode false, no widgets yet
  if (cmd.compare) {
    // Files mode behind a main window that is never shown: the diff window
    // of the two paths, titled with them; the loop ends when it is closed.
    cmd.settings.mode = StartSettings::FILES;
    UI->build_window();
    apply_start_settings(UI, cmd.settings);
    showcompare(cmd.settings.first, cmd.settings.second);
  } else {
    UI->make_window();
    apply_start_settings(UI, cmd.settings);
    if (cmd.run) {
      uihooks.check();  // the window on the screen before a search holds it
      UI->bRun->do_callback();
    }
  }
  uihooks.run();
  // The lone diff window whose comparison failed with an alert: status 2.
  return cmd.compare && wDiff && wDiff->failed() ? 2 : 0;
}
