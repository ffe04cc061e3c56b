// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the real program (TREVALO_BINARY) as a child without a display and
// hands back what it wrote and how it ended.
#ifndef TREVALO_TESTS_PROGRAM_H
#define TREVALO_TESTS_PROGRAM_H

#include <functional>
#include <string>
#include <vector>

namespace program {

struct Outcome {
  std::string out, err;
  int status = -1;  // the exit status, -1 when it did not exit
};

struct Options {
  std::string out_path;   // standard output goes here; to a temporary file when empty
  bool terminal = false;  // standard error is a pseudo-terminal, read back into err
  std::vector<int> closed;  // of 0, 1 and 2: closed in the program from its start
  bool out_pipe = false;  // standard output is a pipe, read here as it comes
  int close_after = -1;   // out_pipe: the reader goes away after this many lines
  std::function<void()> at_first_line;  // out_pipe: called as the first line comes
  int max_files = 0;      // when set, the program runs under ulimit -n max_files
  // When path is set, a preloaded shim (support/failopen.c, built here with
  // the C compiler) fails the nth open of path, as named, with errno err,
  // in the program itself and not in the helpers it forks.
  struct FailOpen {
    std::string path;
    int nth = 1, err = 0;
  } fail_open;
  // Programs found on PATH that run the program through exec, in front of
  // it (setpriv, prlimit and their arguments), when not empty.
  std::vector<std::string> wrapper;
};

// Runs the program with args, DISPLAY removed, LC_ALL=C and standard input
// on /dev/null; kills it after a minute, which only a program that waits
// for events would need.
Outcome run(const std::vector<std::string> &args, const Options &options = Options());

} // namespace program

#endif
