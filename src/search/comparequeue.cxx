// SPDX-License-Identifier: GPL-2.0-or-later
// The comparison queue: jobs in the order asked for; each runs through a
// pool of helpers (or right here, when no helper can be had), and outcomes
// go to the owner strictly from the front of the queue.  Two readable
// regular files are decided by their bytes without a child (on threads of
// this process when their sizes are known from the walk); diff decides
// every other pair: 0 identical, 1 different, anything else not compared,
// with what diff wrote to its standard error as the reason.  When no child
// can be had for lack of resources, the queue waits for its running ones
// and goes on with fewer.
#include "search/comparequeue.h"

#include <errno.h>
#include <time.h>

#include <algorithm>

#include "platform/bytepairs.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/quietpool.h"
#include "platform/samebytes.h"
#include "search/contentkeys.h"
#include "search/diffcommand.h"

namespace {

// How long a pair may wait for a child while none of ours runs before it
// is given up, recorded as not compared like any unknown outcome.
const long long GIVE_UP_MS = 5000;

// The longest wait for a child before the owner may run events.
const int SLICE_MS = 20;

// The largest files whose comparison this thread takes on itself rather
// than wait for the readers: small enough to be read well within a slice.
const long long HELP_BYTES = 256 * 1024;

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
  : owner_(owner), width_(width < 1 ? 1 : width), options_(options), bytes_(bytes),
    blanks_(ignored_white_space(options)) {}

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
    records_.erase(records_.find(j.record));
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
    if (!pool_ || pool_->running() == 0) short_of_children(j);
    return;
  }
  j.status = status;
  j.errors = errors;
  shortage_ = Shortage();  // a child was had: whatever shortage there was is over
}

// No child could be had for j with none of ours running (a helper may be
// there, but not the child it would start): the next try waits a little,
// longer each time, unless pairs are given up already.
void CompareQueue::short_of_children(Job &j) {
  if (shortage_.gave_up) {
    give_up(j);
    return;
  }
  long long t = platform::monotonic_ms();
  if (shortage_.since < 0) shortage_.since = t;
  shortage_.pause_ms = std::min(SLICE_MS + 0L, std::max(1L, shortage_.pause_ms * 2));
  shortage_.retry_at = t + shortage_.pause_ms;
}

// Gives a waiting job up: not compared, for want of a process.
void CompareQueue::give_up(Job &j) {
  j.status = -1;
  j.errors = "diff: nessun processo disponibile per confrontare " + j.second + " con " + j.first;
  waiting_--;
  shortage_.gave_up = true;
}

// The outcome of a byte comparison: a file that is no longer what the walk
// saw makes the pair not compared; one that cannot be read goes to diff,
// which says why, and so does a pair that differs only in white space.
void CompareQueue::settle_read(Job &j, int seen) {
  j.reading = false;
  switch (seen) {
  case platform::SEEN_SAME: j.status = 0; break;
  case platform::SEEN_DIFFER: j.status = NOT_SAME; break;
  case platform::SEEN_CHANGED_A:
  case platform::SEEN_CHANGED_B:
    j.status = KNOWN_TROUBLE;
    j.errors = changed_reason(seen == platform::SEEN_CHANGED_A ? j.second : j.first);
    break;
  default:
    j.status = WAITING;
    waiting_++;
  }
}

// Settles the byte comparisons that have ended, without waiting.
void CompareQueue::take_reads() {
  platform::BytePairs::Outcome o;
  while (readers_ && readers_->take(&o)) settle_read(*static_cast<Job *>(o.tag), o.seen);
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
  if (shortage_.since >= 0 && !shortage_.gave_up && platform::monotonic_ms() < shortage_.retry_at)
    return;  // the pause of a shortage
  for (size_t i = 0; i < jobs_.size() && waiting_ > 0; i++) {
    if (jobs_[i].status != WAITING) continue;
    if (pool_ && !pool_->has_room()) return;
    start(jobs_[i]);
    if (jobs_[i].status == WAITING) return;  // no child to be had just now
  }
}

// Waits a slice at most for a child or a byte comparison to end, and
// settles what ended.
void CompareQueue::wait_one() {
  bool reading = readers_ && readers_->running() > 0;
  platform::BytePairs::Outcome o;
  if (reading && readers_->help(&o, HELP_BYTES)) {  // rather than wait for the threads
    settle_read(*static_cast<Job *>(o.tag), o.seen);
    take_reads();
    return;
  }
  if (pool_ && pool_->running() > 0) {
    int status, err;
    std::string errors;
    long request =
        pool_->wait_one(&status, &err, &errors, SLICE_MS, reading ? readers_->ready_fd() : -1);
    for (Job &j : jobs_)
      if (request >= 0 && j.status == PENDING && !j.reading && j.request == request) {
        settle(j, status, err, errors);
        break;
      }
  } else if (reading && readers_->wait(&o, SLICE_MS)) {
    settle_read(*static_cast<Job *>(o.tag), o.seen);
  }
  take_reads();
}

// No child could be had and none of ours runs: pauses until the next try,
// or gives the oldest waiting pair up once that lasted too long.
void CompareQueue::back_off() {
  long long t = platform::monotonic_ms();
  if (shortage_.since < 0) shortage_.since = t;
  if (shortage_.gave_up || t - shortage_.since > GIVE_UP_MS) {
    for (Job &j : jobs_)
      if (j.status == WAITING) {
        give_up(j);
        break;
      }
    return;
  }
  long long pause = std::min<long long>(SLICE_MS, shortage_.retry_at - t);
  if (pause <= 0) return;
  timespec ts{0, (long)pause * 1000000L};
  nanosleep(&ts, 0);
}

// Starts, waits and records until no job waits and, with all, none runs;
// without it, until the queue is short enough to take one more.
void CompareQueue::advance(bool all) {
  while (!stopped()) {
    take_reads();
    start_waiting();
    record_front();
    if (stopped()) return;
    bool running = (pool_ && pool_->running() > 0) || (readers_ && readers_->running() > 0);
    // A bound on outcomes held back by a slow comparison at the front;
    // byte comparisons, quick and many, go to the threads in batches.
    size_t bound = (readers_ ? 64 : 8) * (size_t)(pool_ ? pool_->width() : width_);
    // Once full, the queue goes down by half before the walk goes on, so
    // that each wait sees many outcomes.
    if (jobs_.size() >= bound) draining_ = true;
    if (jobs_.size() <= bound / 2) draining_ = false;
    bool full = draining_;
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
  push(Job{k, e, second, first, -1, status, std::string(), false});
  if (!other) waiting_++;
  advance(false);
}

void CompareQueue::read(int k, int e, const std::string &second, const std::string &first,
                        long long size, long long first_size) {
  if (stopped()) return;
  if (first_size < 0) first_size = size;
  Job &j = push(Job{k, e, second, first, -1, PENDING, std::string(), true});
  if (!readers_) readers_ = new platform::BytePairs(width_, blanks_);
  if (!readers_->add(j.second.c_str(), j.first.c_str(), size, &j, first_size)) {  // right here
    int err;  // diff tells it in its own words
    settle_read(j, platform::compare_seen_blank_free(second.c_str(), size, first.c_str(),
                                                     first_size, blanks_, &err));
  }
  advance(false);
}

void CompareQueue::decided(int k, int e, bool same, const std::string &trouble) {
  if (stopped()) return;
  if (jobs_.empty()) {  // nothing before it: recorded now
    owner_.record(k, e, !trouble.empty() ? 2 : same ? 0 : 1, trouble);
    return;
  }
  int status = !trouble.empty() ? (int)KNOWN_TROUBLE : same ? 0 : (int)NOT_SAME;
  push(Job{k, e, std::string(), std::string(), -1, status, trouble, false});
  advance(false);
}

void CompareQueue::finish() { advance(true); }

CompareQueue::Job &CompareQueue::push(Job &&j) {
  records_.insert(j.record);
  jobs_.push_back(std::move(j));
  return jobs_.back();
}

int CompareQueue::least_record() const { return records_.empty() ? -1 : *records_.begin(); }

void CompareQueue::end() {
  delete readers_;  // a comparison under way gives up, before its job goes
  readers_ = 0;
  jobs_.clear();
  records_.clear();
  waiting_ = 0;
  if (pool_ && pool_->running() > 0) pool_->abandon();
  delete pool_;  // ends the idle helpers
  pool_ = 0;
}
