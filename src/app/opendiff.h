// SPDX-License-Identifier: GPL-2.0-or-later
// Opening a comparison from the main window: the two path fields in files
// mode, or the selected line of the result list.
#ifndef TREVALO_OPENDIFF_H
#define TREVALO_OPENDIFF_H

#include <string>

class UIdiff;

extern UIdiff *wDiff;  // the diff window opened last, or null

// Opens the diff window for the two path fields (files true) or for the
// selected result line.
void showdiff(bool files);

// The diff window of --compare: the two paths as given, the window titled
// "LEFT -vs- RIGHT" with them, escaped as the result list escapes names.
void showcompare(const std::string &left, const std::string &right);

// What showdiff opens: the left and right paths (never cut) and the window
// title.  False when there is nothing to open; for a line without copies,
// or for a pair that could not be compared (the alert then gives diff's
// reason), that is after its alert.
bool diffrequest(bool files, std::string *left, std::string *right, std::string *title);

#endif
