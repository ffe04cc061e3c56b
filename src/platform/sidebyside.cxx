// SPDX-License-Identifier: GPL-2.0-or-later
// Threads that take job numbers from one counter, and a wait that wakes up
// for the caller's events.
#include "platform/sidebyside.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

struct Shared {
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::condition_variable ended;
  int running = 0;
};

void work(Shared *s, size_t count, const std::function<void(size_t)> *job) {
  for (;;) {
    size_t i = s->next++;
    if (i >= count || s->stop) break;
    (*job)(i);
  }
  std::lock_guard<std::mutex> hold(s->lock);
  if (--s->running == 0) s->ended.notify_all();
}

} // namespace

bool side_by_side(size_t count, int width, const std::function<void(size_t)> &job,
                  const std::function<bool()> &poll, int pace_ms) {
  if (count == 0) return true;
  if (width < 1) width = 1;
  if ((size_t)width > count) width = (int)count;
  Shared s;
  s.running = width;
  std::vector<std::thread> threads;
  for (int t = 0; t < width; t++) {
    try {
      threads.emplace_back(work, &s, count, &job);
    } catch (const std::system_error &) {  // no thread to be had: fewer do the work
      std::lock_guard<std::mutex> hold(s.lock);
      s.running -= width - t;
      break;
    }
  }
  if (threads.empty()) {  // then this thread does it all
    for (size_t i = 0; i < count; i++) job(i);
    return true;
  }
  bool going = true;
  {
    std::unique_lock<std::mutex> hold(s.lock);
    while (s.running > 0) {
      if (s.ended.wait_for(hold, std::chrono::milliseconds(pace_ms)) != std::cv_status::timeout)
        continue;
      if (!going) continue;
      hold.unlock();
      going = poll();
      if (!going) s.stop = true;
      hold.lock();
    }
  }
  for (std::thread &t : threads) t.join();
  return going;
}

} // namespace platform
