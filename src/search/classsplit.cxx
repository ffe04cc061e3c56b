// SPDX-License-Identifier: GPL-2.0-or-later
// The split of classes by diff: one diff at a time per class, the classes
// side by side through a pool of helpers.
#include "search/classsplit.h"

#include <map>

#include "platform/quietpool.h"
#include "search/diffcommand.h"

namespace {

// How long a wait for a diff lasts before poll is asked again.
const int SLICE_MS = 20;

// One class being split: its member under comparison (m) and the first
// of the class found so far that it is compared with (r).
struct Split {
  const std::vector<int> *members;
  std::vector<int> *first_of;  // per member
  size_t m = 1, r = 0;
  std::vector<int> firsts;
};

class Splitter {
public:
  Splitter(const std::function<const std::string &(int)> &path,
           const std::vector<std::string> &options, int width)
    : path_(path), options_(options), pool_(width) {}

  bool run(const std::vector<std::vector<int> > &classes, const std::function<bool()> &poll,
           std::vector<std::vector<int> > *first_of);

private:
  const std::function<const std::string &(int)> &path_;
  const std::vector<std::string> &options_;
  platform::QuietPool pool_;
  std::vector<Split> splits_;
  std::vector<size_t> ready_;         // splits whose next diff may start
  std::map<long, size_t> running_;    // request -> split

  void start(size_t s);
  void settle(size_t s, int status);
};

// Starts the next diff of split s, or leaves it waiting for a helper.
void Splitter::start(size_t s) {
  Split &sp = splits_[s];
  if (sp.m >= sp.members->size()) return;  // done
  int member = (*sp.members)[sp.m];
  std::vector<std::string> words = quiet_diff_words(path_(sp.firsts[sp.r]), path_(member), options_);
  long id = pool_.start(argv_of(words).data());
  if (id >= 0) running_[id] = s;
  else if (pool_.running() > 0) ready_.push_back(s);  // a helper frees up soon
  else settle(s, -1);  // no process at all: diff decides its pairs one by one
}

// What diff said of the member under comparison and the first it was
// compared with; then the next comparison of that split.
void Splitter::settle(size_t s, int status) {
  Split &sp = splits_[s];
  int member = (*sp.members)[sp.m];
  int &first = (*sp.first_of)[sp.m];
  if (status == 0) {
    first = sp.firsts[sp.r];
  } else if (status == 1 && sp.r + 1 < sp.firsts.size()) {
    sp.r++;
    ready_.push_back(s);
    return;
  } else if (status == 1) {  // alike to none: a class of its own
    sp.firsts.push_back(member);
    first = member;
  } else {
    first = -1;
  }
  sp.m++;
  sp.r = 0;
  ready_.push_back(s);
}

bool Splitter::run(const std::vector<std::vector<int> > &classes,
                   const std::function<bool()> &poll, std::vector<std::vector<int> > *first_of) {
  first_of->assign(classes.size(), std::vector<int>());
  for (size_t c = 0; c < classes.size(); c++) {
    if (classes[c].empty()) continue;
    (*first_of)[c].assign(classes[c].size(), -1);
    (*first_of)[c][0] = classes[c][0];
    splits_.push_back(Split{&classes[c], &(*first_of)[c], 1, 0, {classes[c][0]}});
    ready_.push_back(splits_.size() - 1);
  }
  while (!ready_.empty() || !running_.empty()) {
    std::vector<size_t> now;
    now.swap(ready_);
    for (size_t s : now) {
      if (pool_.has_room()) start(s);
      else ready_.push_back(s);
    }
    if (!poll()) {
      pool_.abandon();
      return false;
    }
    int status, err;
    long id = pool_.wait_one(&status, &err, 0, SLICE_MS);
    auto it = running_.find(id);
    if (it == running_.end()) continue;
    size_t s = it->second;
    running_.erase(it);
    settle(s, status);
  }
  return true;
}

} // namespace

bool split_classes(const std::vector<std::vector<int> > &classes,
                   const std::function<const std::string &(int)> &path,
                   const std::vector<std::string> &options, int width,
                   const std::function<bool()> &poll, std::vector<std::vector<int> > *first_of) {
  Splitter splitter(path, options, width < 1 ? 1 : width);
  return splitter.run(classes, poll, first_of);
}
