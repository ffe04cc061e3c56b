// SPDX-License-Identifier: GPL-2.0-or-later
// Threads taking pairs from one list and putting outcomes on another, with
// an eventfd that tells a poll of the outcomes waiting.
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

BytePairs::BytePairs(int width)
    : width_(width < 1 ? 1 : width), ready_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

BytePairs::~BytePairs() {
  abandon();
  if (ready_ >= 0) close(ready_);
}

void BytePairs::work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    while (todo_.empty() && !stop_) {
      idle_++;
      work_.wait(hold);
      idle_--;
    }
    if (stop_) return;
    Job job = std::move(todo_.front());
    todo_.pop_front();
    hold.unlock();
    Outcome o{job.id, SEEN_UNREADABLE, 0};
    o.seen = compare_seen(job.a.c_str(), job.b.c_str(), job.size, &o.err, &stop_);
    hold.lock();
    if (stop_) return;
    if (done_.empty()) {
      uint64_t one = 1;
      if (write(ready_, &one, sizeof one) < 0) {}  // a poll that misses it finds it at take
    }
    done_.push_back(o);
  }
}

long BytePairs::add(const std::string &a, const std::string &b, long long size) {
  if (ready_ < 0) return -1;
  std::lock_guard<std::mutex> hold(lock_);
  if (idle_ == 0 && (int)threads_.size() < width_) {
    // Signals go to the thread that runs the children, not to these.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    try {
      threads_.emplace_back(&BytePairs::work, this);
    } catch (const std::system_error &) {}  // fewer threads do the work
    pthread_sigmask(SIG_SETMASK, &old, 0);
    if (threads_.empty()) return -1;
  }
  todo_.push_back(Job{next_id_, a, b, size});
  if (idle_ > 0) work_.notify_one();
  running_++;
  return next_id_++;
}

bool BytePairs::take(Outcome *o) {
  std::lock_guard<std::mutex> hold(lock_);
  if (done_.empty()) return false;
  *o = done_.back();
  done_.pop_back();
  running_--;
  if (done_.empty()) {
    uint64_t count;
    if (read(ready_, &count, sizeof count) < 0) {}  // nothing to reset
  }
  return true;
}

bool BytePairs::wait(Outcome *o, int timeout_ms) {
  if (take(o)) return true;
  if (running_ == 0) return false;
  pollfd p{ready_, POLLIN, 0};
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
  todo_.clear();
  done_.clear();
  uint64_t count;
  if (ready_ >= 0 && read(ready_, &count, sizeof count) < 0) {}
  running_ = 0;
  stop_ = false;
}

} // namespace platform
