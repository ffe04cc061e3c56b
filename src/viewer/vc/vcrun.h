// SPDX-License-Identifier: GPL-2.0-or-later
// Version-control commands run to their end: the output kept in memory, the
// exit status judged, and the text that says why one failed.
#ifndef TREVALO_VCRUN_H
#define TREVALO_VCRUN_H

#include <string>
#include <vector>

#include "platform/process.h"

namespace vcrun {

// One command and how to judge it.
struct Command {
  std::vector<std::string> argv;
  platform::ReaderSetup setup;
  int accept = 0;  // highest exit status that is no failure; -1: not judged

  Command() { setup.c_locale = true; }
  std::vector<const char *> args() const;  // argv for the process layer
};

// In each of these, false means a failure whose alert text is in *why:
// "Diff command failed!", the command and the first lines of its standard
// error.

// Starts c: false for a program that cannot be started.
bool start(const Command &c, platform::Reader *r, std::string *why);

// Appends what r's standard output holds, to its end, to *out.
void read_all(platform::Reader *r, std::string *out);

// Reaps r: false for a command that failed.
bool finish(const Command &c, platform::Reader *r, std::string *why);

// All three: c's whole output in *out.
bool capture(const Command &c, std::string *out, std::string *why);

// The commands run side by side, each one's whole output in (*outs)[i];
// false for the first, in their order, that cannot be started or that
// failed.  Every child is reaped.
bool capture_all(const std::vector<Command> &cmds, std::vector<std::string> *outs,
                 std::string *why);

// c's whole output in *out, asked without a reason: true when it exited
// with a status c accepts; any failure is a "no".
bool ask(const Command &c, std::string *out);

// As capture, with input as c's standard input (a file in memory).
bool capture_fed(Command c, const std::string &input, std::string *out, std::string *why);

} // namespace vcrun

#endif
