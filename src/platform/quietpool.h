// SPDX-License-Identifier: GPL-2.0-or-later
// Quiet children side by side: a few helper processes, each of which starts
// one quiet child at a time (as spawn_quiet does) and reports how it ended,
// holding its next requests meanwhile, with what the child wrote to its
// standard error; asked to, it first compares two files and needs no child
// when both are regular files.  A start costs this process a message instead of the
// wait for the child's exec, so many children can run at once from one
// thread.  Helpers end with this process, and their children with them
// (end_with_parent): a pool must be used from a thread that lives as long
// as the process.
#ifndef TREVALO_PLATFORM_QUIETPOOL_H
#define TREVALO_PLATFORM_QUIETPOOL_H

#include <poll.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Processors online when first asked, at least 1.
int online_processors();

// How many comparisons (or file readings) run side by side unless a caller
// says otherwise: one per processor, at most 16.
int worker_count();

class QuietPool {
public:
  // What wait_one reports for a child that could not be started.
  enum { NOT_STARTED = -2 };
  // Requests a helper holds at once: the one its child runs for and the
  // next ones, so that it goes on without waiting for us in between.
  enum { DEPTH = 4 };

  explicit QuietPool(int width);
  ~QuietPool();  // waits for running children, then ends the helpers

  // Children that may run at once, one per helper.
  int width() const { return width_; }
  // Requests handed out that wait_one has not reported yet.
  int running() const { return running_; }
  // Helpers with a request in hand: at most the children running now.
  int busy() const;
  // Whether start can take one more request.
  bool has_room() const { return running_ < width_ * DEPTH; }

  // Hands argv to a helper, making one if needed: an idle one first, else
  // one whose child runs.  With same_a and same_b, the helper first
  // compares those two files (compare_bytes) and, when they are two
  // readable regular files, reports 0 (the same bytes) or 1 without
  // starting argv; so too when one is a FIFO, a device or a socket (0 only
  // for one special file on both sides).  With blank_free as well, the
  // helper compares them as compare_bytes_blank_free does with diff's
  // white space, and starts argv only when that leaves the pair open.
  // Returns the number of the request, or -1 with errno set: EBUSY when
  // there is no room, otherwise why no helper could be made.  A helper
  // that cannot be made leaves the pool as wide as the helpers it has.
  long start(const char *const argv[], const char *same_a = 0, const char *same_b = 0,
             bool blank_free = false);

  // Waits until a request has ended, for at most timeout_ms (< 0: without
  // a limit).  Returns its number and sets *status as wait_exit would (-1
  // too when its helper died), or to NOT_STARTED with *err set to why it
  // could not start; a request its dead helper never began reports EAGAIN.
  // *errors, when given, receives the first lines the child wrote to its
  // standard error (as run_quiet keeps them).  -1 when nothing runs or
  // nothing ended in time, or when also (a descriptor polled beside the
  // helpers', when not -1) became readable first.
  long wait_one(int *status, int *err, std::string *errors = 0, int timeout_ms = -1,
                int also = -1);

  // From now on at most width children (at least one) run at once: idle
  // helpers beyond that end now, busy ones once they are done.
  void narrow(int width);

  // Waits for every running child and ends the helpers; the pool makes new
  // ones when it is used again.
  void stop();

  // Ends every helper now, and the child each runs with all it started,
  // without waiting for their answers, which are never reported; the
  // helpers are reaped when it returns.
  void abandon();

private:
  struct Slot {
    pid_t pid;        // the helper, -1 when there is none
    int fd;           // our end of its socket
    int queued;       // requests it holds, the oldest first in ids
    long ids[DEPTH];
  };
  std::vector<Slot> slots_;
  int width_;
  int running_;
  int helpers_;                 // slots with a helper
  long next_id_;
  std::vector<long> unstarted_;  // requests of dead helpers, to report
  std::vector<pollfd> polled_;   // wait_one's descriptors, kept for reuse
  std::vector<char> reply_;      // the answer being read, kept for reuse

  int pick_slot();
  bool make_helper(Slot *slot);
  void end_helper(Slot *slot);
  bool read_result(Slot *slot, int *status, int *err, std::string *errors);

  QuietPool(const QuietPool &) = delete;
  QuietPool &operator=(const QuietPool &) = delete;
};

} // namespace platform

#endif
