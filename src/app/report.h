// SPDX-License-Identifier: GPL-2.0-or-later
// The report: a search run without a window, its result lines printed on
// standard output and its alerts on standard error.
#ifndef TREVALO_REPORT_H
#define TREVALO_REPORT_H

struct StartSettings;

// Runs the search s describes (library or project mode, two paths) and
// prints each line the result list would hold, without its colour code.
// While it runs, a terminal on standard error shows a progress line.  Needs
// no display.  Returns 0 when no listed pair differs, 1 when one does, 2
// when an alert was given (a directory could not be opened) or the report
// could not be written; when diff cannot be started the program ends with
// status 2.
int print_report(const StartSettings &s);

#endif
