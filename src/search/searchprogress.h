// SPDX-License-Identifier: GPL-2.0-or-later
// The pace of a running search: when it lets events run, and when its
// sink hears how far it is.
#ifndef TREVALO_SEARCHPROGRESS_H
#define TREVALO_SEARCHPROGRESS_H

#include <string>

class ResultSink;

// Milliseconds of a clock that never goes back; tests replace it.
extern long long (*progressClock)();

class SearchProgress {
public:
  long files = 0;     // files met by the walks
  long compared = 0;  // comparisons recorded

  // Called before each entry of the walk, or each step of a long loop:
  // true when 25 ms have passed since the last event check.  The clock is
  // read once every 16 calls only, or right after an entry that asked for
  // comparisons.
  bool check_due();
  // The same, reading the clock now: for waits, which take their time.
  bool due();

  // The entry just walked asked for comparisons, which may have waited for
  // a child: the next check_due reads the clock.
  void after_comparing() { sinceRead_ = ENTRIES_PER_READ - 1; }

  // Called at every event check: notes the time, and between begin and
  // end gives sink the progress (at the first check, then when it moved,
  // at most every 100 ms).
  void at_check(ResultSink &sink);

  // begin once the list is emptied; end before the result is listed,
  // which tells the sink the walk is over.
  void begin();
  void end(ResultSink &sink);
  bool walking() const { return walking_; }

private:
  enum { ENTRIES_PER_READ = 16 };
  int sinceRead_ = 0;        // calls since the clock was last read
  long long lastCheck_ = 0;  // time of the last event check
  bool walking_ = false;     // between begin and end
  bool shown_ = false;       // the sink has been given the progress
  long long lastShown_ = 0;  // time it was last given
  long shownFiles_ = 0, shownCompared_ = 0;  // what it was given
};

// "Ricerca in corso: 12.345 file, 3.210 confronti", the window's line.
std::string progress_text(long files, long compared);

#endif
