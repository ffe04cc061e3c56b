// SPDX-License-Identifier: GPL-2.0-or-later
// Version-control commands run to their end: the output kept in memory, the
// exit status judged, and the alert that says why one failed.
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

// "Diff command failed!", the command as one line and, when there are any,
// the lines it wrote to its standard error.
void alert_failed(const char *const argv[], std::string errors);

// Starts c; false after the alert for a program that cannot be started.
bool start(const Command &c, platform::Reader *r);

// Appends what r's standard output holds, to its end, to *out.
void read_all(platform::Reader *r, std::string *out);

// Reaps r; false after the alert for a command that failed, with the first
// lines of its standard error.
bool finish(const Command &c, platform::Reader *r);

// All three: c's whole output in *out; false after an alert.
bool capture(const Command &c, std::string *out);

// The commands run side by side, each one's whole output in (*outs)[i];
// false after the alert for the first, in their order, that cannot be
// started or that failed.  Every child is reaped.
bool capture_all(const std::vector<Command> &cmds, std::vector<std::string> *outs);

// c's whole output in *out, asked without an alert: true when it exited
// with a status c accepts; any failure is a "no".
bool ask(const Command &c, std::string *out);

// As capture, with input as c's standard input (a file in memory).
bool capture_fed(Command c, const std::string &input, std::string *out);

} // namespace vcrun

#endif
