// Quiet children side by side: a few helper processes, each of which starts
// one quiet child at a time (as spawn_quiet does) and reports how it ended.
// A start costs this process a message instead of the wait for the child's
// exec, so many children can run at once from one thread.
#ifndef TREVALO_PLATFORM_QUIETPOOL_H
#define TREVALO_PLATFORM_QUIETPOOL_H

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

  int width() const { return (int)slots_.size(); }
  int running() const { return running_; }

  // Hands argv to an idle helper, making one if needed.  Returns the slot
  // that runs it, or -1 when every slot is busy or no helper can be made.
  int start(const char *const argv[]);

  // Blocks until a started child has ended.  Returns its slot and sets
  // *status as wait_exit would, or to NOT_STARTED with *err set to the
  // error of the failed start.  -1 when nothing runs.
  int wait_one(int *status, int *err);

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
  int running_;

  bool make_helper(Slot *slot);
  void end_helper(Slot *slot);
  bool read_result(Slot *slot, int *status, int *err);

  QuietPool(const QuietPool &) = delete;
  QuietPool &operator=(const QuietPool &) = delete;
};

} // namespace platform

#endif
