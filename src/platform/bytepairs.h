// SPDX-License-Identifier: GPL-2.0-or-later
// Byte comparisons of pairs of regular files whose sizes the walk saw, side
// by side on threads of this process: no child, no message, one open and
// read per file.  Pairs go to the threads a batch at a time and outcomes
// come back the same way, so that a pair costs no system call beyond its
// own reading.  The caller waits for outcomes in slices, alone or beside
// other descriptors, so that it can let events run meanwhile.
#ifndef TREVALO_PLATFORM_BYTEPAIRS_H
#define TREVALO_PLATFORM_BYTEPAIRS_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/samebytes.h"

namespace platform {

class BytePairs {
public:
  // An ended comparison: the caller's tag and what compare_seen said.
  struct Outcome {
    void *tag;
    Seen seen;
  };

  // At most width threads (at least one, and no more than a few), made as
  // the work asks for them.  With blanks, the white space that diff
  // ignores, pairs are compared as compare_seen_blank_free has it.
  explicit BytePairs(int width, const WhiteSpace *blanks = 0);
  ~BytePairs();

  // Queues a and b, regular files of size bytes each as the walk saw them
  // (size and size_b bytes with blanks), for a thread; they go to the threads with the next batch.  The paths
  // must stay until the outcome is taken or abandon returns; tag comes back
  // with the outcome.  False when the caller had better compare them
  // itself: no thread can be had at all, or the work is too young to need
  // one (its first pairs of small files, which a few thousand pairs later
  // are a trifle and in a small search all there is: a thread would cost
  // more than it saves, most of all on a busy machine, where each wait for
  // one waits for a processor too).
  bool add(const char *a, const char *b, long long size, void *tag, long long size_b = -1);

  // Comparisons queued that take has not reported yet.
  int running() const { return running_; }

  // Hands over an outcome that has come, without waiting; false when none
  // has.
  bool take(Outcome *o);

  // Compares a queued pair of at most most bytes a file right here, as
  // one of the threads would, and hands its outcome over: for a caller
  // that would otherwise wait.  False when no such pair is queued.
  bool help(Outcome *o, long long most);

  // Waits at most timeout_ms for an outcome and hands it over; the
  // comparisons queued go to the threads first.
  bool wait(Outcome *o, int timeout_ms);

  // For a wait beside other descriptors: sends what is queued to the
  // threads and returns a descriptor that becomes readable once an outcome
  // has come; after the wait, take.
  int ready_fd();

  // Ends every thread now: a comparison under way gives up within a block,
  // and no outcome is reported.  The threads are made again on the next add.
  void abandon();

private:
  struct Job {
    const char *a, *b;
    long long size, size_b;  // the larger is what reading the pair costs
    void *tag;
    long long most() const { return size > size_b ? size : size_b; }
  };
  int width_;
  const WhiteSpace *blanks_;
  int running_ = 0;
  long added_ = 0;  // pairs asked for since the threads were made
  int ready_;                  // an eventfd, written when an outcome comes while we wait
  std::vector<Job> staged_;    // queued, not yet with the threads
  std::vector<Outcome> taken_; // come, not yet handed over
  // Shared with the threads:
  std::mutex lock_;
  std::condition_variable work_;
  std::deque<Job> todo_;
  std::vector<Outcome> done_;
  int idle_ = 0;  // threads waiting for work
  std::atomic<bool> stop_{false}, waiting_{false};
  std::atomic<int> doneCount_{0};
  std::vector<std::thread> threads_;

  void work();
  Seen compare(const Job &job);
  void hand_over();
  bool start_thread();

  BytePairs(const BytePairs &) = delete;
  BytePairs &operator=(const BytePairs &) = delete;
};

} // namespace platform

#endif
