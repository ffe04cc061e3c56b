// SPDX-License-Identifier: GPL-2.0-or-later
// Threads taking pairs a few at a time from one list and putting outcomes
// on another, with an eventfd that wakes a caller who waits for them.
#include "platform/bytepairs.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <system_error>

namespace platform {

namespace {

// Pairs queued before they go to the threads, and the most a thread takes
// at once: few enough that the work spreads, many enough that the lock is
// rarely fought over.
const size_t BATCH = 32, TAKE = 8;

// The most threads: more of them cost more processor time in the kernel's
// locks (the table of descriptors, the scheduler's wake-ups) than they save
// in wall time; on 15 processors, 4 read two trees of small files in less
// than half the time one does, at a sixth more processor time, and 15 at
// half as much more again.
const int MOST = 4;

// The first pairs of files of at most ALONE_BYTES, up to ALONE of them, are
// left to the caller.
const long ALONE = 128;
const long long ALONE_BYTES = 64 * 1024;

} // namespace

BytePairs::BytePairs(int width, const WhiteSpace *blanks)
    : width_(width < 1 ? 1 : width > MOST ? MOST : width), blanks_(blanks),
      ready_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Seen BytePairs::compare(const Job &job) {
  int err;
  return compare_seen_blank_free(job.a, job.size, job.b, job.size_b, blanks_, &err, &stop_);
}

BytePairs::~BytePairs() {
  abandon();
  if (ready_ >= 0) close(ready_);
}

void BytePairs::work() {
  std::vector<Job> mine;
  std::vector<Outcome> outcomes;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    while (todo_.empty() && !stop_) {
      idle_++;
      work_.wait(hold);
      idle_--;
    }
    if (stop_) return;
    mine.clear();
    while (!todo_.empty() && mine.size() < TAKE) {
      mine.push_back(std::move(todo_.front()));
      todo_.pop_front();
    }
    hold.unlock();
    outcomes.clear();
    for (const Job &job : mine) outcomes.push_back(Outcome{job.tag, compare(job)});
    hold.lock();
    if (stop_) return;
    done_.insert(done_.end(), outcomes.begin(), outcomes.end());
    doneCount_ += (int)outcomes.size();
    if (waiting_) {
      uint64_t one = 1;
      if (write(ready_, &one, sizeof one) < 0) {}  // the waiter's slice ends it anyway
    }
  }
}

// A new thread, with every signal blocked: signals go to the thread that
// runs the children.
bool BytePairs::start_thread() {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  bool made = true;
  try {
    threads_.emplace_back(&BytePairs::work, this);
  } catch (const std::system_error &) {
    made = false;  // fewer threads do the work
  }
  pthread_sigmask(SIG_SETMASK, &old, 0);
  return made;
}

void BytePairs::hand_over() {
  if (staged_.empty()) return;
  std::lock_guard<std::mutex> hold(lock_);
  todo_.insert(todo_.end(), staged_.begin(), staged_.end());
  size_t wanted = (staged_.size() + TAKE - 1) / TAKE;
  staged_.clear();
  for (size_t i = 0; i < wanted && i < (size_t)idle_; i++) work_.notify_one();
  // One more thread at a time: a small search needs few.
  if ((size_t)idle_ < wanted && (int)threads_.size() < width_) start_thread();
}

bool BytePairs::add(const char *a, const char *b, long long size, void *tag, long long size_b) {
  Job job{a, b, size, size_b < 0 ? size : size_b, tag};
  if (threads_.empty() && added_ < ALONE && job.most() <= ALONE_BYTES) {
    added_++;
    return false;
  }
  if (ready_ < 0 || (threads_.empty() && !start_thread())) return false;
  staged_.push_back(job);
  if (staged_.size() >= BATCH) hand_over();
  running_++;
  return true;
}

bool BytePairs::take(Outcome *o) {
  if (waiting_.exchange(false)) {  // the wait is over: its wake-up goes
    uint64_t count;
    if (read(ready_, &count, sizeof count) < 0) {}  // none came
  }
  if (taken_.empty() && doneCount_.load() > 0) {
    std::lock_guard<std::mutex> hold(lock_);
    taken_.swap(done_);
    doneCount_ -= (int)taken_.size();
  }
  if (taken_.empty()) return false;
  *o = taken_.back();
  taken_.pop_back();
  running_--;
  return true;
}

bool BytePairs::help(Outcome *o, long long most) {
  Job job{0, 0, -1, -1, 0};
  if (!staged_.empty() && staged_.back().most() <= most) {
    job = staged_.back();
    staged_.pop_back();
  } else {
    std::lock_guard<std::mutex> hold(lock_);
    if (todo_.empty() || todo_.front().most() > most) return false;
    job = todo_.front();
    todo_.pop_front();
  }
  *o = Outcome{job.tag, compare(job)};
  running_--;
  return true;
}

int BytePairs::ready_fd() {
  hand_over();
  waiting_ = true;  // before the look at doneCount_ that the caller's take makes
  if (doneCount_.load() > 0) {
    uint64_t one = 1;
    if (write(ready_, &one, sizeof one) < 0) {}
  }
  return ready_;
}

bool BytePairs::wait(Outcome *o, int timeout_ms) {
  if (take(o)) return true;
  if (running_ == 0) return false;
  pollfd p{ready_fd(), POLLIN, 0};
  while (poll(&p, 1, timeout_ms) < 0 && errno == EINTR) {}
  return take(o);
}

void BytePairs::abandon() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
    work_.notify_all();
  }
  for (std::thread &t : threads_) t.join();
  threads_.clear();
  staged_.clear();
  taken_.clear();
  todo_.clear();
  done_.clear();
  doneCount_ = 0;
  running_ = 0;
  added_ = 0;
  stop_ = false;
  waiting_ = false;
}

} // namespace platform
