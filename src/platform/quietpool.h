// Quiet children side by side: a few helper processes, each of which starts
// one quiet child at a time (as spawn_quiet does) and reports how it ended;
// asked to, it first compares two files and needs no child when their
// bytes are equal.  A start costs this process a message instead of the
// wait for the child's exec, so many children can run at once from one
// thread.
#ifndef TREVALO_PLATFORM_QUIETPOOL_H
#define TREVALO_PLATFORM_QUIETPOOL_H

#include <poll.h>
#include <sys/types.h>

#include <vector>

namespace platform {

// Processors online when first asked, at least 1.
int online_processors();

class QuietPool {
public:
  // What wait_one reports for a child that could not be started.
  enum { NOT_STARTED = -2 };

  explicit QuietPool(int width);
  ~QuietPool();  // waits for running children, then ends the helpers

  int width() const { return width_; }
  int running() const { return running_; }

  // Hands argv to an idle helper, making one if needed.  With same_a and
  // same_b, the helper first compares those two files (same_bytes) and,
  // when their bytes are equal, reports 0 without starting argv.  Returns
  // the slot that runs it, or -1 with errno set: EBUSY when width()
  // children run already, otherwise why no helper could be made.
  int start(const char *const argv[], const char *same_a = 0, const char *same_b = 0);

  // Blocks until a started child has ended.  Returns its slot and sets
  // *status as wait_exit would, or to NOT_STARTED with *err set to the
  // error of the failed start.  -1 when nothing runs.
  int wait_one(int *status, int *err);

  // From now on at most width children (at least one) run at once: idle
  // helpers beyond that end now, busy ones once their child has ended.
  void narrow(int width);

  // Waits for every running child and ends the helpers; the pool makes new
  // ones when it is used again.
  void stop();

private:
  struct Slot {
    pid_t pid;  // the helper, -1 when there is none
    int fd;     // our end of its socket
    bool busy;  // a child runs for it
  };
  std::vector<Slot> slots_;
  int width_;
  int running_;
  int helpers_;                // slots with a helper
  std::vector<pollfd> polled_;  // wait_one's descriptors, kept for reuse

  int idle_slot() const;
  bool make_helper(Slot *slot);
  void end_helper(Slot *slot);
  bool read_result(Slot *slot, int *status, int *err);

  QuietPool(const QuietPool &) = delete;
  QuietPool &operator=(const QuietPool &) = delete;
};

} // namespace platform

#endif
