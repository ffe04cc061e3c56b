// SPDX-License-Identifier: GPL-2.0-or-later
// Test side of the UI seam: records alerts and answers the choosers instead
// of opening modal windows.
#ifndef TREVALO_TESTS_HOOKS_H
#define TREVALO_TESTS_HOOKS_H

#include <string>
#include <vector>

#include "toolkit/uihooks.h"

namespace hooks {

extern std::vector<std::string> alerts;   // every alert message, in order
extern std::vector<std::string> choosers; // every chooser title, in order
extern const char *chooser_answer;       // what a chooser returns (null: cancel)
extern int (*pump)();                     // called for each event-pump check

// Installs the recording seam and empties the records; restore() puts the
// toolkit's own calls back.
void install();
void restore();

} // namespace hooks

#endif
