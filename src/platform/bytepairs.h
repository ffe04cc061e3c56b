// SPDX-License-Identifier: GPL-2.0-or-later
// Byte comparisons of pairs of regular files whose sizes the walk saw, side
// by side on threads of this process: no child, no message, one open and
// read per file.  The caller waits for outcomes in slices, alone or beside
// other descriptors, so that it can let events run meanwhile.
#ifndef TREVALO_PLATFORM_BYTEPAIRS_H
#define TREVALO_PLATFORM_BYTEPAIRS_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/samebytes.h"

namespace platform {

class BytePairs {
public:
  // An ended comparison: its number, what compare_seen said and errno.
  struct Outcome {
    long id;
    Seen seen;
    int err;
  };

  // At most width threads (at least one), made as the work asks for them.
  explicit BytePairs(int width);
  ~BytePairs();

  // Hands a and b, regular files of size bytes each as the walk saw them,
  // to a thread.  Returns the number of the comparison, or -1 when no
  // thread can be had at all (the caller then compares them itself).
  long add(const std::string &a, const std::string &b, long long size);

  // Comparisons handed over that take has not reported yet.
  int running() const { return running_; }

  // Hands over an outcome that has come, without waiting; false when none
  // has.
  bool take(Outcome *o);

  // Waits at most timeout_ms for an outcome and hands it over.
  bool wait(Outcome *o, int timeout_ms);

  // Readable while an outcome waits to be taken: for a wait beside other
  // descriptors.
  int ready_fd() const { return ready_; }

  // Ends every thread now: a comparison under way gives up within a block,
  // and no outcome is reported.  The threads are made again on the next add.
  void abandon();

private:
  struct Job {
    long id;
    std::string a, b;
    long long size;
  };
  int width_;
  int running_ = 0;
  long next_id_ = 0;
  int ready_;  // an eventfd, non-zero while done_ is not empty
  std::mutex lock_;
  std::condition_variable work_;
  std::deque<Job> todo_;
  std::vector<Outcome> done_;
  int idle_ = 0;  // threads waiting for work
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;

  void work();

  BytePairs(const BytePairs &) = delete;
  BytePairs &operator=(const BytePairs &) = delete;
};

} // namespace platform

#endif
