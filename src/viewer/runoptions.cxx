// SPDX-License-Identifier: GPL-2.0-or-later
// The run's diff options, as the command line gave them.
#include "viewer/runoptions.h"

namespace {

std::vector<std::string> runOptions;

} // namespace

const std::vector<std::string> &run_diff_options() { return runOptions; }

void set_run_diff_options(const std::vector<std::string> &options) { runOptions = options; }
