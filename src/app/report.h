// SPDX-License-Identifier: GPL-2.0-or-later
// The report: a search run without a window, its result lines printed on
// standard output and its alerts on standard error.
#ifndef TREVALO_REPORT_H
#define TREVALO_REPORT_H

struct StartSettings;

// Runs the search s describes (library or project mode, two paths) and
// prints each line the result list would hold, without its colour code, as
// soon as its place is final; a pair that could not be compared has diff's
// error lines on standard error.  While it runs, a terminal on standard
// error shows a progress line.  Needs no display.  Returns, as diff does, 0
// when the trees agree, 1 when a listed pair differs or, in project mode, a
// listed file has no copy, 2 on trouble (an alert, such as a directory that
// could not be opened or an option diff lacks, or a listed pair not
// compared), which wins over differences.  Standard output that cannot be
// written stops the search at once, its children ended, with status 2, as
// does a diff that cannot be started.  The lines are not kept: memory
// grows with the files, not with the pairs.
int print_report(const StartSettings &s);

#endif
