// SPDX-License-Identifier: GPL-2.0-or-later
// Child processes: programs found on PATH, started without a shell, with no
// descriptor inherited but the ones named here, and always reaped.
#ifndef TREVALO_PLATFORM_PROCESS_H
#define TREVALO_PLATFORM_PROCESS_H

#include <stdio.h>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Looks prog up in the absolute directories of PATH (never the current
// directory); a name with a '/' is taken as it is.  False when not found.
bool find_program(const char *prog, std::string *path);

// Starts argv[0] (looked up as above) with standard input, output and error
// on /dev/null.  Returns the pid, or -1 with errno set.
pid_t spawn_quiet(const char *const argv[]);

// Runs argv as spawn_quiet does but with its standard error on a pipe,
// and waits for it: *status as wait_exit gives it, *errors the first
// lines of its standard error as finish_reader keeps them.  False with
// errno set when it cannot be started.
bool run_quiet(const char *const argv[], int *status, std::string *errors);

// For a helper, a fork that runs quiet children for the process that made
// it (parent): from now on it ends when that process ends, or on SIGTERM,
// and on SIGINT or SIGHUP unless they are ignored; the child run_quiet
// runs then ends with it, with everything that child started, since each
// such child now has a process group of its own.  Call it first thing in
// the fork.  The kernel tells of the end of the thread that forked, not of
// the process: a helper must be forked by a thread that lives as long as
// the process.
void end_with_parent(pid_t parent);

// For a process that runs quiet children itself (a report with no helper
// to be had): from now on SIGTERM, SIGINT and SIGHUP, unless ignored, end
// the child run_quiet runs with everything it started (each such child
// has a process group of its own), then this process, by that signal.
void end_children_on_signals();

// The tests' hold on starting children: when set, it is asked before every
// start (a spawn here, the fork of a pool helper) and a non-zero answer
// makes that start fail with that error, as a full process table would.
extern int (*start_fault)();

// True for the errors of a start that failed for lack of resources (no
// process, memory or descriptor to spare), which a later try may overcome.
bool lacks_resources(int err);

// Waits for pid without a time limit.  Returns its exit status, or -1 when
// it was killed by a signal or could not be waited for.
int wait_exit(pid_t pid);

// The same, calling events every few milliseconds while the child runs;
// once events returns false the child is killed, reaped, and -1 returned.
int wait_exit(pid_t pid, const std::function<bool()> &events);

struct ErrorTail;

// A started program whose standard output is read through out; its
// standard error goes to a pipe of its own, which a thread reads as it
// comes, so that a child that says much there never waits for us to read
// its output to the end; finish_reader hands over what it kept.
struct Reader {
  pid_t pid = -1;         // the child, -1 for a stream with none behind it
  FILE *out = 0;
  int err = -1;           // our end of the standard-error pipe, -1 when closed
  ErrorTail *errors = 0;  // the thread that reads it, null when none runs
};

// The locale that children read by the loader run in: "C.UTF-8" where the
// system has it (English messages, byte order, any path), else "C".
const char *child_locale();

// How a reader child starts, beyond its command.
struct ReaderSetup {
  bool c_locale = false;         // LC_ALL=child_locale() in its environment
  int in = -1;                   // its standard input; -1 for /dev/null
  const char *dir = 0;           // its working directory; null for ours
  std::vector<std::string> env;  // "NAME=value" set, or "NAME" removed
};

// Starts argv[0] with standard input as setup says, standard output on a
// pipe and standard error on a second pipe.  False with errno set when it
// cannot be started.
bool spawn_reader(const char *const argv[], const ReaderSetup &setup, Reader *reader);

// The same with standard input on /dev/null and, when c_locale is set,
// LC_ALL=child_locale().
bool spawn_reader(const char *const argv[], bool c_locale, Reader *reader);

// How much of a child's standard error finish_reader keeps: its first
// READER_ERROR_LINES lines, and of them no more than READER_ERROR_BYTES
// bytes (a text of megabytes is cut there).
enum { READER_ERROR_LINES = 10, READER_ERROR_BYTES = 4096 };

// Closes the output pipe, waits until the child's standard error has ended
// (its first lines as above in *errors, each ending in a newline, when
// errors is not null) and reaps the child; returns what wait_exit returns,
// or 0 for a reader with no child behind its stream.
int finish_reader(Reader *reader, std::string *errors = 0);

// The command as one line of text, for messages.
std::string command_line(const char *const argv[]);

} // namespace platform

#endif
