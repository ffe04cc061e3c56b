// SPDX-License-Identifier: GPL-2.0-or-later
// The comparison queue: jobs in the order asked for; each runs through a
// pool of helpers (or right here, when no helper can be had), and outcomes
// go to the owner strictly from the front of the queue.  Two readable
// regular files are decided by their bytes without a child; diff decides
// every other pair: 0 identical, 1 different, anything else not compared,
// with what diff wrote to its standard error as the reason.  When no child
// can be had for lack of resources, the queue waits for its running ones
// and goes on with fewer.
#include "search/comparequeue.h"

#include <errno.h>
#include <time.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/quietpool.h"
#include "platform/samebytes.h"
#include "search/diffcommand.h"

namespace {

// How long a pair may wait for a child while none of ours runs before it
// is given up, recorded as not compared like any unknown outcome.
const long long GIVE_UP_MS = 5000;

// The longest wait for a child before the owner may run events.
const int SLICE_MS = 20;

// Why a pair with this ending could not be compared: diff's own lines, or
// what there is to say without them, with the command as it was run.
std::string trouble_of(const std::string &errors, int status, const std::string &second,
                       const std::string &first, const std::vector<std::string> &options) {
  std::string text = errors;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) return text;
  std::vector<std::string> words = quiet_diff_words(second, first, options);
  std::string why = status == -1 ? "nessun esito (processo interrotto o mai avviato)"
                                 : "stato di uscita " + std::to_string(status);
  return platform::command_line(argv_of(words).data()) + ": " + why;
}

} // namespace

CompareQueue::CompareQueue(Owner &owner, int width, const std::vector<std::string> &options,
                           bool bytes)
  : owner_(owner), width_(width < 1 ? 1 : width), options_(options), bytes_(bytes) {}

void CompareQueue::record_front() {
  bool recorded = false;
  while (!jobs_.empty() && jobs_.front().status != PENDING && jobs_.front().status != WAITING) {
    const Job &j = jobs_.front();
    if (j.status == platform::QuietPool::NOT_STARTED) {  // no diff: later outcomes never count
      missing_ = true;
      end();
      break;
    }
    bool compared = j.status == 0 || j.status == NOT_SAME;
    std::string trouble;
    if (j.status == KNOWN_TROUBLE) trouble = j.errors;
    else if (!compared) trouble = trouble_of(j.errors, j.status, j.second, j.first, options_);
    owner_.record(j.record, j.entry, compared ? j.status : 2, trouble);
    jobs_.pop_front();
    recorded = true;
  }
  if (recorded) owner_.recorded();
}

// Sets the outcome of a job that ran, or puts it back to wait when its
// child could not be had for lack of resources; then fewer run at once.
void CompareQueue::settle(Job &j, int status, int err, const std::string &errors) {
  if (status == platform::QuietPool::NOT_STARTED && platform::lacks_resources(err)) {
    j.status = WAITING;
    waiting_++;
    if (pool_) pool_->narrow(pool_->busy());
    return;
  }
  j.status = status;
  j.errors = errors;
  shortage_ = Shortage();  // a child was had: whatever shortage there was is over
}

// Compares right here, as the one-at-a-time walk does: the bytes of two
// regular files, diff for anything else.
void CompareQueue::run_here(Job &j, const char *const argv[]) {
  platform::Bytes bytes = bytes_ ? platform::compare_bytes(j.second.c_str(), j.first.c_str())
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

// Starts a waiting job in a helper, or right here when no helper can be
// had and none of ours runs.  The job may be left waiting.
void CompareQueue::start(Job &j) {
  std::vector<std::string> words = quiet_diff_words(j.second, j.first, options_);
  std::vector<const char *> args = argv_of(words);
  waiting_--;
  j.status = PENDING;
  if (!pool_) pool_ = new platform::QuietPool(width_);
  const char *a = bytes_ ? j.second.c_str() : 0, *b = bytes_ ? j.first.c_str() : 0;
  j.request = pool_->start(args.data(), a, b);
  if (j.request >= 0) return;
  if (pool_->running() > 0) {  // no helper to be had: as a child that could not start
    settle(j, platform::QuietPool::NOT_STARTED, EAGAIN);
    return;
  }
  run_here(j, args.data());
}

// Starts waiting jobs, oldest first, while a child may run.
void CompareQueue::start_waiting() {
  for (size_t i = 0; i < jobs_.size() && waiting_ > 0; i++) {
    if (jobs_[i].status != WAITING) continue;
    if (pool_ && !pool_->has_room()) return;
    start(jobs_[i]);
    if (jobs_[i].status == WAITING) return;  // no child to be had just now
  }
}

// Waits a slice at most for a child to end, and settles its job.
void CompareQueue::wait_one() {
  int status, err;
  std::string errors;
  long request = pool_->wait_one(&status, &err, &errors, SLICE_MS);
  if (request < 0) return;
  for (Job &j : jobs_)
    if (j.status == PENDING && j.request == request) {
      settle(j, status, err, errors);
      break;
    }
}

// No child could be had and none of ours runs: pauses a little before the
// next try, or gives the oldest waiting pair up once that lasted too long.
void CompareQueue::back_off() {
  long long t = platform::monotonic_ms();
  if (shortage_.since < 0) shortage_.since = t;
  if (shortage_.gave_up || t - shortage_.since > GIVE_UP_MS) {
    for (Job &j : jobs_)
      if (j.status == WAITING) {
        j.status = -1;
        j.errors = "diff: nessun processo disponibile per confrontare " + j.second + " con " + j.first;
        waiting_--;
        break;
      }
    shortage_.gave_up = true;
    return;
  }
  shortage_.pause_ms = std::min(SLICE_MS + 0L, std::max(1L, shortage_.pause_ms * 2));
  timespec pause{0, shortage_.pause_ms * 1000000L};
  nanosleep(&pause, 0);
}

// Starts, waits and records until no job waits and, with all, none runs;
// without it, until the queue is short enough to take one more.
void CompareQueue::advance(bool all) {
  while (!stopped()) {
    start_waiting();
    record_front();
    if (stopped()) return;
    bool running = pool_ && pool_->running() > 0;
    // A bound on outcomes held back by a slow comparison at the front.
    bool full = jobs_.size() >= 8 * (size_t)(pool_ ? pool_->width() : width_);
    if (!waiting_ && (!running || (!all && !full))) return;
    if (!owner_.let_events_run()) {
      stopped_ = true;
      end();
      return;
    }
    if (running) wait_one();
    else back_off();
  }
}

void CompareQueue::add(int k, int e, const std::string &second, const std::string &first,
                       bool other) {
  if (stopped()) return;
  int status = WAITING;
  if (other)  // never read: identical only as one special file on both sides
    status = platform::same_special(second.c_str(), first.c_str()) ? 0 : (int)NOT_SAME;
  jobs_.push_back(Job{k, e, second, first, -1, status, std::string()});
  if (!other) waiting_++;
  advance(false);
}

void CompareQueue::decided(int k, int e, bool same, const std::string &trouble) {
  if (stopped()) return;
  if (jobs_.empty()) {  // nothing before it: recorded now
    owner_.record(k, e, !trouble.empty() ? 2 : same ? 0 : 1, trouble);
    return;
  }
  int status = !trouble.empty() ? (int)KNOWN_TROUBLE : same ? 0 : (int)NOT_SAME;
  jobs_.push_back(Job{k, e, std::string(), std::string(), -1, status, trouble});
  advance(false);
}

void CompareQueue::finish() { advance(true); }

int CompareQueue::least_record() const {
  int least = -1;
  for (const Job &j : jobs_)
    if (least < 0 || j.record < least) least = j.record;
  return least;
}

void CompareQueue::end() {
  jobs_.clear();
  waiting_ = 0;
  if (pool_ && pool_->running() > 0) pool_->abandon();
  delete pool_;  // ends the idle helpers
  pool_ = 0;
}
