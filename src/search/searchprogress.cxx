// SPDX-License-Identifier: GPL-2.0-or-later
// The search's pace on a monotonic clock, and its progress, handed to the
// sink at most ten times a second while the walk runs.
#include "search/searchprogress.h"

#include "platform/clock.h"
#include "search/resultsink.h"

namespace {

// Events every 25 ms, so that they run at least every 100 ms with the
// time to the next reading of the clock and the events' own, also when a
// busy machine gives this thread a third of a processor (at 50 ms the
// window's longest gap came to 116 ms with every processor spinning); the
// progress line at most every 100 ms.
const long long EVENTS_MS = 25, LINE_MS = 100;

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

bool SearchProgress::check_due() {
  if (++sinceRead_ < ENTRIES_PER_READ) return false;
  return due();
}

bool SearchProgress::due() {
  sinceRead_ = 0;
  return progressClock() - lastCheck_ >= EVENTS_MS;
}

void SearchProgress::at_check(ResultSink &sink) {
  long long now = progressClock();
  lastCheck_ = now;
  sinceRead_ = 0;
  if (!walking_) return;
  bool moved = files != shownFiles_ || compared != shownCompared_;
  if (shown_ && (!moved || now - lastShown_ < LINE_MS)) return;
  sink.progress(files, compared);
  shown_ = true;
  lastShown_ = now;
  shownFiles_ = files;
  shownCompared_ = compared;
}

void SearchProgress::begin() {
  walking_ = true;
  shown_ = false;
}

void SearchProgress::end(ResultSink &sink) {
  walking_ = shown_ = false;
  sink.progress_end();
}

std::string progress_text(long files, long compared) {
  return "Ricerca in corso: " + grouped(files) + " file, " + grouped(compared) + " confronti";
}
