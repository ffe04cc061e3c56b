// SPDX-License-Identifier: GPL-2.0-or-later
// What a load did, for the window to show: the rows are in the model it
// filled; the outcome says whether there are rows to show, and the text of
// the alert when something went wrong.
#ifndef TREVALO_OUTCOME_H
#define TREVALO_OUTCOME_H

#include <string>

struct LoadOutcome {
  bool loaded = false;  // the rows are there to show (there may be none)
  std::string alert;    // why nothing loaded, or what went wrong on the way; "" for nothing
  std::string note;     // what the window's title gains, such as " (mode 100644 -> 100755)"
  bool stopped = false; // the caller's poll stopped it: nothing to show or say

  static LoadOutcome shown(std::string alert = "") {
    LoadOutcome o;
    o.loaded = true;
    o.alert = alert;
    return o;
  }
  static LoadOutcome failed(std::string alert) {
    LoadOutcome o;
    o.alert = alert;
    return o;
  }
  static LoadOutcome stopped_by_poll() {
    LoadOutcome o;
    o.stopped = true;
    return o;
  }
};

// "Unable to open "PATH":" and the reason, as the viewer says it.
std::string unable_to_open(const std::string &path, const char *why);

// "Diff command failed!", the command as one line and, when there are any,
// the lines it wrote to its standard error.
std::string command_failed(const char *const argv[], std::string errors);

#endif
