// SPDX-License-Identifier: GPL-2.0-or-later
// The walk's pace on a monotonic clock, and its progress line, the only
// line of the result list while a search runs (no row map points at it).
#include "search/searchprogress.h"

#include "app/UImain.h"
#include "platform/clock.h"
#include "search/search.h"

namespace {

const long long PACE_MS = 100;     // events at least this often, the line at most
const int ENTRIES_PER_READ = 16;   // entries between two reads of the clock

int entriesSinceRead = 0;   // entries since the clock was last read
long long lastCheck = 0;    // time of the last event check
bool walking = false;       // the run button's search is walking
bool shown = false;         // line 1 of the list is the progress line
long long lastShown = 0;    // time it was last written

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
  // A report takes the lines without a list, and prints its own progress.
  if (!walking || resultSink || !UI || !UI->filelist) return;
  if (shown && now - lastShown < PACE_MS) return;
  std::string text = progress_text(progressFiles, progressCompared);
  if (shown) UI->filelist->text(1, text.c_str());
  else UI->filelist->add(text.c_str());
  shown = true;
  lastShown = now;
}

void progress_begin() {
  walking = true;
  shown = false;
}

void progress_end() {
  if (shown && UI && UI->filelist && UI->filelist->size() > 0) UI->filelist->remove(1);
  walking = shown = false;
}

std::string progress_text(long files, long compared) {
  return "Ricerca in corso: " + grouped(files) + " file, " + grouped(compared) + " confronti";
}
