// SPDX-License-Identifier: GPL-2.0-or-later
// The search: its state, the filter parser, the tree walk and the listing.
// A SearchRequest goes in, everything it finds goes out to a ResultSink.
#ifndef TREVALO_SEARCH_H
#define TREVALO_SEARCH_H

#include <string>

#include "search/request.h"
#include "search/resultsink.h"

class FileInfo;

extern FileInfo **fiAry;      // file table of the last search, null when empty
extern int fiAryCount;        // number of records in fiAry
extern bool projmode;         // last search matched relative prefixes too
extern bool nocase;           // last search compared names ignoring A-Z case
extern bool onlydiff;         // last listing shows differing copies only
extern bool bytesDecide;      // regular files decided by their bytes: no diff option given
extern int *FileLine;         // row map: list line (1-based) -> index in fiAry
extern int *FoundLine;        // row map: list line -> copy index, -1 for none
extern int lineMapCount;      // list lines recorded in the row maps
extern char *filter;          // private copy of the filter, cut into patterns
extern char *filterAry[1024];  // inclusion patterns, pointing into filter
extern int filterCount;       // number of inclusion patterns, at most 1023
extern char *filterOAry[1024]; // exclusion patterns, behind their '-'
extern int filterOCount;      // number of exclusion patterns, at most 1023
extern long progressFiles;    // files met by the walks of the running search
extern long progressCompared; // comparisons recorded by the running search
extern int diffMissingStatus; // exit status when diff cannot be started: 1, 2 in a report
extern int diffJobs;          // quiet diffs at once: 0 one per processor (<= 16), 1 serial

// Cuts text into inclusion and exclusion patterns (blank, ',' and ';'
// separate; a leading '-' marks an exclusion).
void parsefilter(const char *text);

// Walks one tree depth first; collect builds the file table, otherwise each
// matching file is compared with its record.  Not the C library's
// scandir(3): this file never sees <dirent.h>, the platform layer does.
void scandir(const char *path, bool subdirs, const char *relprefix, bool collect);

// Runs a whole search and lists its result on sink.  False when a newer
// search began while this one let events run: the newer one lists its own.
// A diff option of the request that the installed diff lacks ends the
// search after an alert, before its first comparison, with nothing listed.
bool run_search(const SearchRequest &request, ResultSink &sink);

// Turns the file table into result lines and row maps.
void printresult();

// printresult in steps: list_begin empties the sink's list and the row
// maps, then each list_records(end) lists the records not yet listed up
// to (not including) record end.
void list_begin();
void list_records(int end);

// What list line n (1-based) of the last result opens: the left and right
// paths (never cut) and the title of its window.  False when it opens
// nothing; for a line without copies, or for a pair that could not be
// compared (why, in diff's words), *message then holds what to tell.
bool pair_of_line(int n, std::string *left, std::string *right, std::string *title,
                  std::string *message);

#endif
