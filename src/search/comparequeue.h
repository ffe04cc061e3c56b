// SPDX-License-Identifier: GPL-2.0-or-later
// The quiet comparisons of a search: run side by side, recorded one after
// another in the order they were asked for, exactly as if each had been
// run and waited for on its own.  While it waits for its children it lets
// its owner run events every slice of time; a stop ends them at once.
#ifndef TREVALO_COMPAREQUEUE_H
#define TREVALO_COMPAREQUEUE_H

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace platform {
class BytePairs;
class QuietPool;
struct WhiteSpace;
}

class CompareQueue {
public:
  // Who asks for comparisons and takes their outcomes.
  class Owner {
  public:
    // The outcome of the pair of record k and second-tree entry e, in the
    // order the pairs were asked for: status 0 identical, 1 different, 2
    // not compared, with trouble saying why.
    virtual void record(int k, int e, int status, const std::string &trouble) = 0;
    // Outcomes were recorded just now.
    virtual void recorded() = 0;
    // Called while the queue waits, often: lets events run when it is
    // time to.  False stops the queue.
    virtual bool let_events_run() = 0;

  protected:
    ~Owner() {}
  };

  // width comparisons at once (at least one); diff -q takes options; with
  // bytes, two readable regular files are decided by their bytes instead.
  CompareQueue(Owner &owner, int width, const std::vector<std::string> &options, bool bytes);
  ~CompareQueue() { end(); }

  // Compares the second-tree file second (entry e) with the first-tree
  // file first (record k): for two readable regular files whether their
  // bytes are the same (when bytes decide), otherwise what `diff -q` says:
  // 0 identical, 1 different, any other end (2, a signal) not compared,
  // with diff's error lines as the reason.  other: one of the two is known
  // to be neither a regular file nor a directory and must not be read; the
  // pair is identical only when both are one special file, as two links to
  // /dev/null are (platform::same_special).  A child that cannot be had for
  // lack of resources is waited for instead, with fewer running; a diff
  // that cannot be started at all stops the queue once every earlier
  // outcome is recorded (missing_diff).  May wait while too many are
  // outstanding.
  void add(int k, int e, const std::string &second, const std::string &first, bool other);

  // Compares the bytes of second and first, which the walk saw as regular
  // files of size bytes each (of size and first_size bytes with diff's
  // options), on this process's threads; no child runs unless one of them
  // can no longer be read (then diff decides, as add would have it) or,
  // with diff's options, their bytes differ but not their white-space-free
  // keys.  One that is no longer the file the walk saw is not compared.
  // May wait while too many are outstanding.
  void read(int k, int e, const std::string &second, const std::string &first, long long size,
            long long first_size = -1);

  // An outcome already known for the pair k, e, in its place among the
  // comparisons asked for: identical, not, or (trouble not empty) not
  // compared, for that reason.
  void decided(int k, int e, bool same, const std::string &trouble = std::string());

  // Waits for every comparison asked for and records it, unless stopped.
  void finish();

  // The least record that a comparison not yet recorded is for, -1 when
  // there is none.
  int least_record() const;

  // Whether the owner stopped it, or a diff could not be started: nothing
  // more is recorded.
  bool stopped() const { return stopped_ || missing_; }
  bool missing_diff() const { return missing_; }

  // Ends every child now, and the helpers, and records nothing more.
  void end();

private:
  // Job states besides an exit status: a known reason it was not compared,
  // waiting for a child, running.  NOT_SAME is diff's own status.
  enum { KNOWN_TROUBLE = -5, WAITING = -4, PENDING = -3, NOT_SAME = 1 };
  struct Job {
    int record, entry;
    std::string second, first;  // the two paths
    long request;               // its number in the pool, -1 for none
    int status;                 // WAITING, PENDING, NOT_STARTED or the exit status
    std::string errors;         // what diff wrote to its standard error
    bool reading;               // PENDING with the readers, not with a helper
  };
  // The shortage of the moment: since when no child could be had with
  // none of ours running (< 0: none), when to try again, the pause before
  // that, and whether a pair was given up already (then each one that
  // finds no child is given up at once).
  struct Shortage {
    long long since = -1;  // milliseconds
    long long retry_at = 0;
    long pause_ms = 0;
    bool gave_up = false;
  };

  Owner &owner_;
  int width_;
  std::vector<std::string> options_;
  bool bytes_;
  const platform::WhiteSpace *blanks_;  // what options_ ignore, null for none
  std::deque<Job> jobs_;  // never moved while they wait: the readers hold their paths
  std::multiset<int> records_;  // the records of jobs_
  int waiting_ = 0;  // jobs still WAITING for a child
  platform::QuietPool *pool_ = 0;    // made when diff must run
  platform::BytePairs *readers_ = 0;  // made when bytes must be read
  Shortage shortage_;
  bool stopped_ = false, missing_ = false;
  bool draining_ = false;  // the queue was full and is not down by half yet

  Job &push(Job &&j);
  void record_front();
  void settle(Job &j, int status, int err, const std::string &errors = std::string());
  void settle_read(Job &j, int seen);
  void take_reads();
  void run_here(Job &j, const char *const argv[]);
  void start(Job &j);
  void start_waiting();
  void wait_one();
  void short_of_children(Job &j);
  void give_up(Job &j);
  void back_off();
  void advance(bool all);

  CompareQueue(const CompareQueue &) = delete;
  CompareQueue &operator=(const CompareQueue &) = delete;
};

#endif
