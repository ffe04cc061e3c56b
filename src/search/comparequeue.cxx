// SPDX-License-Identifier: GPL-2.0-or-later
// The comparison queue: jobs in the order asked for; each runs through a
// pool of helpers (or right here, one at a time), and outcomes are handed to
// AddFound strictly from the front of the queue.  Two readable regular
// files are decided by their bytes without a child; diff decides every
// other pair: 0 identical, 1 different, anything else not compared, with
// what diff wrote to its standard error as the reason.  When no child can
// be had for lack of resources, the queue waits
// for its running ones and goes on with fewer.
#include "search/comparequeue.h"

#include <errno.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "search/FileInfo.h"
#include "search/diffcommand.h"
#include "search/earlylines.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/quietpool.h"
#include "platform/samebytes.h"
#include "search/search.h"

namespace {

enum { WAITING = -4, PENDING = -3, NOT_SAME = 1, TROUBLE = 2 };

struct Job {
  int record;                  // index in fiAry
  std::string second, first;   // the two paths
  std::string name, dir, rel;  // the copy, as AddFound takes it
  long request;                // its number in the pool, -1 for none
  int status;                  // WAITING, PENDING, NOT_STARTED or the exit status
  bool unlisted;               // identical and never listed: counted, not kept
  std::string errors;          // what diff wrote to its standard error
};

std::deque<Job> jobs;
int waiting = 0;  // jobs still WAITING for a child
platform::QuietPool *pool = 0;

// How long a pair may wait for a child while none of ours runs before it
// is given up, recorded as not identical like any unknown outcome.
const long long GIVE_UP_MS = 5000;

// The shortage of the moment: since when no child could be had with none
// of ours running (< 0: none), the pause before the next try, and whether
// a pair was given up already (then the next one is given up at once).
struct Shortage {
  long long since = -1;  // milliseconds
  long pause_ms = 0;
  bool gave_up = false;
} shortage;

int wanted_width() {
  if (diffJobs > 0) return diffJobs;
  return std::min(platform::online_processors(), 16);
}

[[noreturn]] void diff_missing() {
  if (pool) pool->stop();  // later outcomes are never recorded
  if (searchSink) searchSink->alert("Esecuzione fallita\nComando diff non disponibile");
  exit(diffMissingStatus);
}

// diff's options for the comparisons; with any, diff alone decides
// (bytesDecide is then false).
std::vector<std::string> options;

// Why a pair with this ending could not be compared: diff's own lines, or
// what there is to say without them.
std::string trouble_of(const Job &j) {
  std::string text = j.errors;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) return text;
  std::vector<std::string> words = quiet_diff_words(j.second, j.first, options);
  std::string why = j.status == -1 ? "nessun esito (processo interrotto o mai avviato)"
                                   : "stato di uscita " + std::to_string(j.status);
  return platform::command_line(argv_of(words).data()) + ": " + why;
}

void record_front() {
  bool recorded = false;
  while (!jobs.empty() && jobs.front().status != PENDING && jobs.front().status != WAITING) {
    const Job &j = jobs.front();
    if (j.status == platform::QuietPool::NOT_STARTED) diff_missing();
    bool compared = j.status == 0 || j.status == NOT_SAME;
    std::string trouble = compared ? std::string() : trouble_of(j);
    if (!j.unlisted)
      fiAry[j.record]->AddFound(j.name.c_str(), j.dir.c_str(), j.rel.c_str(), j.status == 0,
                                compared ? 0 : trouble.c_str());
    progressCompared++;
    jobs.pop_front();
    recorded = true;
  }
  if (recorded) early_recorded();
}

// A child was had: whatever shortage there was is over.
void supplied() { shortage = Shortage(); }

// Sets the outcome of a job that ran, or puts it back to wait when its
// child could not be had for lack of resources; then fewer run at once.
void settle(Job &j, int status, int err, const std::string &errors = std::string()) {
  if (status == platform::QuietPool::NOT_STARTED && platform::lacks_resources(err)) {
    j.status = WAITING;
    waiting++;
    if (pool) pool->narrow(pool->busy());
    return;
  }
  j.status = status;
  j.errors = errors;
  supplied();
}

// Compares right here, as the one-at-a-time walk does: the bytes of two
// regular files, diff for anything else.
void run_here(Job &j, const char *const argv[]) {
  platform::Bytes bytes = bytesDecide ? platform::compare_bytes(j.second.c_str(), j.first.c_str())
                                      : platform::BYTES_UNKNOWN;
  if (bytes != platform::BYTES_UNKNOWN) {
    j.status = bytes == platform::BYTES_SAME ? 0 : NOT_SAME;  // specials too
    return;
  }
  int status;
  std::string errors;
  if (!platform::run_quiet(argv, &status, &errors)) settle(j, platform::QuietPool::NOT_STARTED, errno);
  else settle(j, status, 0, errors);
}

// Starts a waiting job: in an idle helper, or right here when no helper
// can be had and none of ours runs.  The job may be left waiting.
void start(Job &j) {
  std::vector<std::string> words = quiet_diff_words(j.second, j.first, options);
  std::vector<const char *> args = argv_of(words);
  const char *const *argv = args.data();
  waiting--;
  j.status = PENDING;
  if (pool) {
    const char *a = bytesDecide ? j.second.c_str() : 0, *b = bytesDecide ? j.first.c_str() : 0;
    j.request = pool->start(argv, a, b);
    if (j.request >= 0) return;
    if (pool->running() > 0) {  // no helper to be had: as a child that could not start
      settle(j, platform::QuietPool::NOT_STARTED, EAGAIN);
      return;
    }
  }
  run_here(j, argv);
}

// Starts waiting jobs, oldest first, while a child may run.
void start_waiting() {
  for (size_t i = 0; i < jobs.size() && waiting > 0; i++) {
    if (jobs[i].status != WAITING) continue;
    if (pool && !pool->has_room()) return;
    start(jobs[i]);
    if (jobs[i].status == WAITING) return;  // no child to be had just now
  }
}

void wait_one() {
  int status, err;
  std::string errors;
  long request = pool->wait_one(&status, &err, &errors);
  for (Job &j : jobs)
    if (j.status == PENDING && j.request == request) {
      settle(j, status, err, errors);
      break;
    }
}

// No child could be had and none of ours runs: pauses a little before the
// next try, or gives the oldest waiting pair up once that lasted too long.
void back_off() {
  long long t = platform::monotonic_ms();
  if (shortage.since < 0) shortage.since = t;
  if (shortage.gave_up || t - shortage.since > GIVE_UP_MS) {
    for (Job &j : jobs)
      if (j.status == WAITING) {
        j.status = -1;
        j.errors = "diff: nessun processo disponibile per confrontare " + j.second + " con " + j.first;
        waiting--;
        break;
      }
    shortage.gave_up = true;
    return;
  }
  shortage.pause_ms = std::min(50L, std::max(1L, shortage.pause_ms * 2));
  timespec pause{0, shortage.pause_ms * 1000000L};
  nanosleep(&pause, 0);
}

// Starts, waits and records until no job waits and, with all, none runs;
// without it, until the queue is short enough to take one more.
void advance(bool all) {
  for (;;) {
    start_waiting();
    record_front();
    bool running = pool && pool->running() > 0;
    // A bound on outcomes held back by a slow comparison at the front.
    bool full = pool && jobs.size() >= 8 * (size_t)pool->width();
    if (!waiting && (!running || (!all && !full))) return;
    if (running) wait_one();
    else back_off();
  }
}

} // namespace

void comparequeue_add(int k, const std::string &second, const std::string &first,
                      const std::string &name, const std::string &dir, const std::string &rel,
                      bool other) {
  if (!other && !pool && wanted_width() > 1) pool = new platform::QuietPool(wanted_width());
  jobs.push_back(
      Job{k, second, first, name, dir, rel, -1, other ? (int)NOT_SAME : (int)WAITING, false,
          std::string()});
  if (!other) waiting++;
  advance(false);
}

void comparequeue_decided(int k, const std::string &name, const std::string &dir,
                          const std::string &rel, bool same, const std::string &trouble) {
  bool unlisted = same && onlydiff;
  if (jobs.empty()) {  // nothing before it: recorded now
    if (!unlisted)
      fiAry[k]->AddFound(name.c_str(), dir.c_str(), rel.c_str(), same,
                         trouble.empty() ? 0 : trouble.c_str());
    progressCompared++;
    return;
  }
  int status = !trouble.empty() ? (int)TROUBLE : same ? 0 : (int)NOT_SAME;
  jobs.push_back(Job{k, std::string(), std::string(), name, dir, rel, -1, status, unlisted,
                     trouble});
  advance(false);
}

void comparequeue_finish() { advance(true); }

int comparequeue_least_record() {
  int least = -1;
  for (const Job &j : jobs)
    if (least < 0 || j.record < least) least = j.record;
  return least;
}

void comparequeue_abandon() {
  jobs.clear();
  waiting = 0;
  delete pool;  // waits for its children
  pool = 0;
}

void comparequeue_options(const std::vector<std::string> &diff_options) {
  comparequeue_finish();  // pairs asked for already are compared as they were asked
  options = diff_options;
}

void comparequeue_stop() {
  comparequeue_finish();
  delete pool;
  pool = 0;
  supplied();
}
