// SPDX-License-Identifier: GPL-2.0-or-later
// The run's diff options: what the command line asked diff to ignore, for
// every search, file view and directory view of the run.
#ifndef TREVALO_RUNOPTIONS_H
#define TREVALO_RUNOPTIONS_H

#include <string>
#include <vector>

// Empty unless the command line names some; set once, at start.  A search
// takes them in its request, a diff window when it opens.
const std::vector<std::string> &run_diff_options();
void set_run_diff_options(const std::vector<std::string> &options);

#endif
