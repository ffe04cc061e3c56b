// SPDX-License-Identifier: GPL-2.0-or-later
// Test helpers for the rows of a comparison: each row as one short text, and read-only
// streams over text held in memory.
#ifndef TREVALO_TESTS_DIFFROWS_H
#define TREVALO_TESTS_DIFFROWS_H

#include <stdio.h>
#include <string>
#include <vector>

#include "viewer/diffmodel.h"

namespace diffrows {

// "LEFT|RIGHT", with "|*" behind for a changed row; a missing side is "~"
// and a newline in a raw text shows as "$".  A side whose raw and expanded
// texts are not both present or both missing shows as "!".
std::string row(const DiffLine *line);
std::vector<std::string> rows(const DiffModel &rows);

// Lines from..to, "line N", with line changed reading "changed N".
std::string numbered(int from, int to, int changed = 0);

// A stream that reads text; the caller closes it.
FILE *memory(const std::string &text);

} // namespace diffrows

#endif
