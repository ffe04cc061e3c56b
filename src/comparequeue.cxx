// The comparison queue: jobs in the order asked for; children run through
// a pool of helpers (or one at a time right here), and outcomes are handed
// to AddFound strictly from the front of the queue.
#include "comparequeue.h"

#include <stdlib.h>

#include <algorithm>
#include <deque>

#include "FileInfo.h"
#include "platform/process.h"
#include "platform/quietpool.h"
#include "search.h"
#include "uihooks.h"

namespace {

enum { PENDING = -3, NOT_SAME = 1 };

struct Job {
  int record;                  // index in fiAry
  std::string name, dir, rel;  // the copy, as AddFound takes it
  int slot;                    // pool slot running it, -1 for none
  int status;                  // PENDING, NOT_STARTED or the exit status
};

std::deque<Job> jobs;
platform::QuietPool *pool = 0;

int wanted_width() {
  if (diffJobs > 0) return diffJobs;
  return std::min(platform::online_processors(), 16);
}

[[noreturn]] void diff_missing() {
  if (pool) pool->stop();  // later outcomes are never recorded
  uihooks.alert("Esecuzione fallita\nComando diff non disponibile");
  exit(diffMissingStatus);
}

void record_front() {
  while (!jobs.empty() && jobs.front().status != PENDING) {
    const Job &j = jobs.front();
    if (j.status == platform::QuietPool::NOT_STARTED) diff_missing();
    fiAry[j.record]->AddFound(j.name.c_str(), j.dir.c_str(), j.rel.c_str(), j.status == 0);
    progressCompared++;
    jobs.pop_front();
  }
}

void wait_one() {
  int status, err;
  int slot = pool->wait_one(&status, &err);
  for (Job &j : jobs)
    if (j.status == PENDING && j.slot == slot) {
      j.status = status;
      break;
    }
  record_front();
}

int run_here(const char *const argv[]) {
  pid_t pid = platform::spawn_quiet(argv);
  return pid < 0 ? (int)platform::QuietPool::NOT_STARTED : platform::wait_exit(pid);
}

// Starts the job at the back of the queue.
void start_back(const std::string &second, const std::string &first) {
  const char *argv[] = {"diff", "-q", "--", second.c_str(), first.c_str(), 0};
  Job &j = jobs.back();
  if (!pool) {
    j.status = run_here(argv);
    return;
  }
  j.slot = pool->start(argv);
  if (j.slot < 0) j.status = run_here(argv);  // no helper could be made
}

} // namespace

void comparequeue_add(int k, const std::string &second, const std::string &first,
                      const std::string &name, const std::string &dir, const std::string &rel,
                      bool other) {
  if (!other && !pool && wanted_width() > 1) pool = new platform::QuietPool(wanted_width());
  if (!other && pool) {
    // Room for one more child, and a bound on outcomes held back by a slow
    // comparison at the front.
    size_t cap = 8 * (size_t)pool->width();
    while (pool->running() >= pool->width() || (jobs.size() >= cap && pool->running() > 0))
      wait_one();
  }
  jobs.push_back(Job{k, name, dir, rel, -1, other ? (int)NOT_SAME : (int)PENDING});
  if (!other) start_back(second, first);
  record_front();
}

void comparequeue_finish() {
  while (pool && pool->running() > 0) wait_one();
  record_front();
}

void comparequeue_stop() {
  comparequeue_finish();
  delete pool;
  pool = 0;
}
