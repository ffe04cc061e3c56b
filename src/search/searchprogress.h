// SPDX-License-Identifier: GPL-2.0-or-later
// The pace of a running search: when its walk lets events run between
// directory starts, and when its sink hears how far it is.
#ifndef TREVALO_SEARCHPROGRESS_H
#define TREVALO_SEARCHPROGRESS_H

#include <string>

// Milliseconds of a clock that never goes back; tests replace it.
extern long long (*progressClock)();

// Called before each entry of the walk: true when 100 ms have passed since
// the last event check.  The clock is read once every 16 entries only, or
// right after an entry that asked for comparisons.
bool progress_check_due();

// The entry just walked asked for comparisons, which may have waited for a
// child: the next progress_check_due reads the clock.
void progress_after_comparing();

// Called at every event check of the walk: notes the time, and while a
// whole search walks, gives its sink the progress (at the first check, then
// at most every 100 ms).
void progress_at_check();

// A whole search: progress_begin once the list is emptied, progress_end
// before the result is listed, which tells the sink the walk is over.
void progress_begin();
void progress_end();

// "Ricerca in corso: 12.345 file, 3.210 confronti", the window's line.
std::string progress_text(long files, long compared);

#endif
