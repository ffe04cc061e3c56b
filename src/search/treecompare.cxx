// SPDX-License-Identifier: GPL-2.0-or-later
// The tree comparison of a directory view: both sides listed level by
// level, file pairs handed to helper processes as they are met, and each
// entry of the top level given up as soon as one difference below it is
// known; the caller's poll runs between the steps and while they wait.
#include "search/treecompare.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/quietpool.h"
#include "platform/samebytes.h"
#include "search/diffcommand.h"

namespace treecompare {

namespace {

using platform::DirEntry;
using platform::DirId;

// The poll runs at most this often, and waits last at most this long, so
// that it comes well within its 25 ms.
const int SLICE_MS = 10;

bool by_name(const DirEntry &a, const DirEntry &b) {
  return strcmp(a.name.c_str(), b.name.c_str()) < 0;
}

bool listed(const std::string &path, std::vector<DirEntry> *entries, DirId *id) {
  if (!platform::list_dir(path, entries, id)) return false;
  std::sort(entries->begin(), entries->end(), by_name);
  return true;
}

bool contains(const std::vector<DirId> &ids, const DirId &id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Compares the pairs below the entries of the top level and marks those
// entries; the directories from each root down to the one being read are
// kept, for the loop rule.
class Comparer {
public:
  Comparer(std::vector<Entry> &top, int width, const DirId ids[2],
           const std::vector<std::string> &options, const Poll &poll);
  ~Comparer() { delete pool_; }
  bool stopped() const { return stopped_; }
  void entry(size_t t, platform::EntryKind lk, platform::EntryKind rk, const std::string &l,
             const std::string &r);
  void finish();

private:
  struct Pending {
    size_t top;
    std::string l, r;
  };
  std::vector<Entry> &top_;
  const std::vector<std::string> &options_;  // diff's
  const platform::WhiteSpace *blanks_;       // what they ignore, null for none
  platform::QuietPool *pool_ = 0;
  std::map<long, Pending> pending_;
  std::vector<DirId> open_[2];
  const Poll &poll_;
  long long polled_at_;  // when poll_ last ran
  bool stopped_ = false;

  bool go_on();
  platform::Bytes bytes_of(const std::string &l, const std::string &r);
  void subtree(size_t t, const std::string &l, const std::string &r);
  void pair(size_t t, const std::string &l, const std::string &r);
  void collect_one();
  void run_here(size_t t, const std::string &l, const std::string &r);
  void entries(size_t t, const std::string &l, const std::string &r,
               const std::vector<DirEntry> &le, const std::vector<DirEntry> &re);

  Comparer(const Comparer &) = delete;
  Comparer &operator=(const Comparer &) = delete;
};

Comparer::Comparer(std::vector<Entry> &top, int width, const DirId ids[2],
                   const std::vector<std::string> &options, const Poll &poll)
  : top_(top), options_(options), blanks_(ignored_white_space(options)), poll_(poll),
    polled_at_(platform::monotonic_ms()) {
  if (width <= 0) width = platform::worker_count();
  if (width > 1) pool_ = new platform::QuietPool(width);
  for (int s = 0; s < 2; s++) open_[s].push_back(ids[s]);
}

// False once the comparison is to stop: poll_ runs when its time has come,
// and when it says to stop the helpers and their children end here.
bool Comparer::go_on() {
  if (stopped_ || !poll_) return !stopped_;
  long long now = platform::monotonic_ms();
  if (now - polled_at_ < SLICE_MS) return true;
  polled_at_ = now;
  if (poll_()) return true;
  stopped_ = true;
  if (pool_) pool_->abandon();
  pending_.clear();
  return false;
}

// The bytes of a pair, read beside this thread while poll_ runs on it; a
// stop ends the reading at its next block.
platform::Bytes Comparer::bytes_of(const std::string &l, const std::string &r) {
  if (!poll_) return platform::compare_bytes_blank_free(l.c_str(), r.c_str(), blanks_);
  std::atomic<bool> stop(false);
  std::future<platform::Bytes> reading = std::async(std::launch::async, [&] {
    return platform::compare_bytes_blank_free(l.c_str(), r.c_str(), blanks_, &stop);
  });
  while (reading.wait_for(std::chrono::milliseconds(SLICE_MS)) != std::future_status::ready)
    if (!go_on()) stop = true;
  return reading.get();
}

// One pair, waited for right here: the bytes (beyond the white space
// that diff ignores), then diff for what they leave open.  A diff that
// cannot be started leaves the pair not known to be alike.
void Comparer::run_here(size_t t, const std::string &l, const std::string &r) {
  platform::Bytes b = bytes_of(l, r);
  if (stopped_) return;
  if (b != platform::BYTES_UNKNOWN) {
    if (b != platform::BYTES_SAME) top_[t].differs = true;
    return;
  }
  std::vector<std::string> words = quiet_diff_words(l, r, options_);
  pid_t pid = platform::spawn_quiet(argv_of(words).data());
  if (pid < 0) {
    top_[t].differs = true;
    return;
  }
  int status =
    poll_ ? platform::wait_exit(pid, [this] { return go_on(); }) : platform::wait_exit(pid);
  if (status != 0 && !stopped_) top_[t].differs = true;
}

// Waits for one request of the pool to end, in slices while poll_ runs.
void Comparer::collect_one() {
  int status, err;
  long id;
  while ((id = pool_->wait_one(&status, &err, 0, poll_ ? SLICE_MS : -1)) < 0)
    if (!go_on() || pool_->running() == 0) return;
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  Pending p = it->second;
  pending_.erase(it);
  if (status == platform::QuietPool::NOT_STARTED) {
    if (!top_[p.top].differs) run_here(p.top, p.l, p.r);
  } else if (status != 0) {
    top_[p.top].differs = true;
  }
}

void Comparer::pair(size_t t, const std::string &l, const std::string &r) {
  if (!pool_) {
    run_here(t, l, r);
    return;
  }
  while (!stopped_ && !pool_->has_room()) collect_one();
  if (stopped_ || top_[t].differs) return;  // known meanwhile
  std::vector<std::string> words = quiet_diff_words(l, r, options_);
  std::vector<const char *> argv = argv_of(words);
  long id = pool_->start(argv.data(), l.c_str(), r.c_str(), blanks_ != 0);
  if (id >= 0) {
    pending_[id] = Pending{t, l, r};
    return;
  }
  finish();  // no helper to be had: this one waits for none
  run_here(t, l, r);
}

void Comparer::finish() {
  while (pool_ && !stopped_ && pool_->running() > 0) collect_one();
}

// An entry on both sides, below entry t of the top level, by its kinds: two
// directories are walked, two files compared, and a FIFO or a device is
// never read: alike only as one special file on both sides.
void Comparer::entry(size_t t, platform::EntryKind lk, platform::EntryKind rk,
                     const std::string &l, const std::string &r) {
  if (!go_on()) return;
  if (lk != rk) top_[t].differs = true;
  else if (lk == platform::KIND_DIR) subtree(t, l, r);
  else if (lk == platform::KIND_FILE) pair(t, l, r);
  else if (!platform::same_special(l.c_str(), r.c_str())) top_[t].differs = true;
}

void Comparer::entries(size_t t, const std::string &l, const std::string &r,
                       const std::vector<DirEntry> &le, const std::vector<DirEntry> &re) {
  size_t i = 0, j = 0;
  while (!stopped_ && !top_[t].differs && (i < le.size() || j < re.size())) {
    int c = i == le.size() ? 1 : j == re.size() ? -1 : strcmp(le[i].name.c_str(), re[j].name.c_str());
    if (c != 0) {  // on one side only
      top_[t].differs = true;
      return;
    }
    const DirEntry &a = le[i++], &b = re[j++];
    entry(t, a.kind, b.kind, l + "/" + a.name, r + "/" + b.name);
  }
}

void Comparer::subtree(size_t t, const std::string &l, const std::string &r) {
  if (stopped_ || top_[t].differs) return;
  std::vector<DirEntry> le, re;
  DirId li, ri;
  if (!listed(l, &le, &li) || !listed(r, &re, &ri)) {
    top_[t].differs = true;  // what cannot be read is not known to be alike
    return;
  }
  // A loop is not followed; a loop on one side only, beside a real
  // directory on the other, is a difference.
  bool loop_l = contains(open_[0], li), loop_r = contains(open_[1], ri);
  if (loop_l != loop_r) top_[t].differs = true;
  if (loop_l || loop_r) return;
  open_[0].push_back(li);
  open_[1].push_back(ri);
  entries(t, l, r, le, re);
  open_[0].pop_back();
  open_[1].pop_back();
}

// Both listings of the top level merged into out, by name.
void merge(const std::vector<DirEntry> &le, const std::vector<DirEntry> &re,
           std::vector<Entry> *out) {
  size_t i = 0, j = 0;
  while (i < le.size() || j < re.size()) {
    int c = i == le.size() ? 1 : j == re.size() ? -1 : strcmp(le[i].name.c_str(), re[j].name.c_str());
    Entry e;
    if (c <= 0) {
      e.name = le[i].name;
      e.left = true;
      e.left_kind = le[i++].kind;
    }
    if (c >= 0) {
      e.name = re[j].name;
      e.right = true;
      e.right_kind = re[j++].kind;
    }
    out->push_back(e);
  }
}

} // namespace

Outcome compare(const char *left, const char *right, std::vector<Entry> *out, Failure *why,
                int width, const std::vector<std::string> &options, const Poll &poll) {
  out->clear();
  const char *sides[2] = {left, right};
  std::vector<DirEntry> listing[2];
  DirId ids[2] = {{0, 0}, {0, 0}};
  for (int s = 0; s < 2; s++)
    if (sides[s] && !listed(sides[s], &listing[s], &ids[s])) {
      why->side = s;
      why->err = errno ? errno : EIO;
      return UNLISTED;
    }
  merge(listing[0], listing[1], out);
  if (!left || !right) return COMPARED;
  Comparer c(*out, width, ids, options, poll);
  for (size_t t = 0; t < out->size() && !c.stopped(); t++) {
    Entry &e = (*out)[t];
    if (!e.left || !e.right) continue;
    c.entry(t, e.left_kind, e.right_kind, std::string(left) + "/" + e.name,
            std::string(right) + "/" + e.name);
  }
  c.finish();
  return c.stopped() ? STOPPED : COMPARED;
}

} // namespace treecompare
