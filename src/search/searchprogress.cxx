// SPDX-License-Identifier: GPL-2.0-or-later
// The walk's pace on a monotonic clock, and its progress, handed to the
// search's sink at most ten times a second while the walk runs.
#include "search/searchprogress.h"

#include "platform/clock.h"
#include "search/resultsink.h"
#include "search/search.h"

namespace {

const long long PACE_MS = 100;     // events at least this often, the line at most
const int ENTRIES_PER_READ = 16;   // entries between two reads of the clock

int entriesSinceRead = 0;   // entries since the clock was last read
long long lastCheck = 0;    // time of the last event check
bool walking = false;       // a whole search is walking
bool shown = false;         // its sink has been given the progress
long long lastShown = 0;    // time it was last given

// n with a '.' between groups of three digits.
std::string grouped(long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); i++) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

} // namespace

long long (*progressClock)() = platform::monotonic_ms;

bool progress_check_due() {
  if (++entriesSinceRead < ENTRIES_PER_READ) return false;
  entriesSinceRead = 0;
  return progressClock() - lastCheck >= PACE_MS;
}

void progress_after_comparing() { entriesSinceRead = ENTRIES_PER_READ - 1; }

void progress_at_check() {
  long long now = progressClock();
  lastCheck = now;
  entriesSinceRead = 0;
  if (!walking || !searchSink) return;
  if (shown && now - lastShown < PACE_MS) return;
  searchSink->progress(progressFiles, progressCompared);
  shown = true;
  lastShown = now;
}

void progress_begin() {
  walking = true;
  shown = false;
}

void progress_end() {
  walking = shown = false;
  if (searchSink) searchSink->progress_end();
}

std::string progress_text(long files, long compared) {
  return "Ricerca in corso: " + grouped(files) + " file, " + grouped(compared) + " confronti";
}
