// SPDX-License-Identifier: GPL-2.0-or-later
// A sink that records what a search says, for tests that run the search
// without a window or a display.
#ifndef TREVALO_TESTS_SEARCHLOG_H
#define TREVALO_TESTS_SEARCHLOG_H

#include <string>
#include <vector>

#include "search/resultsink.h"

namespace searchlog {

extern std::vector<std::string> alerts;  // every alert, in order
extern std::vector<std::string> lines;   // the listed lines, format codes kept
extern int (*pump)();                    // what each poll answers (null: 1)
extern void (*on_alert)(const char *);   // also told of each alert, unless null
extern bool walked;                      // the walks of the search are over

// Empties the records and puts the defaults back.
void install();

// The recording sink.
ResultSink &sink();

} // namespace searchlog

#endif
