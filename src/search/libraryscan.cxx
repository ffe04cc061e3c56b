// SPDX-License-Identifier: GPL-2.0-or-later
// Library mode's comparing pass by content keys: second-tree files noted
// during the walk, first-tree files added at their first pair, keys made
// once for all, outcomes handed to the comparison queue pair by pair.
#include "search/libraryscan.h"

#include <algorithm>

#include "platform/quietpool.h"
#include "search/FileInfo.h"
#include "search/comparequeue.h"
#include "search/fileindex.h"
#include "search/search.h"
#include "search/searchprogress.h"

namespace {

int width() {
  if (diffJobs > 0) return diffJobs;
  return std::min(platform::online_processors(), 16);
}

} // namespace

int LibraryScan::record_file(int k) {
  if ((int)recordFile_.size() <= k) recordFile_.resize(k + 1, -1);
  if (recordFile_[k] < 0)
    recordFile_[k] = keys_.add(std::string(fiAry[k]->dir) + "/" + fiAry[k]->name, 0);
  return recordFile_[k];
}

void LibraryScan::note(const std::string &name, const std::string &dir, const std::string &rel,
                       const std::vector<int> &matches) {
  for (int k : matches) record_file(k);
  seconds_.push_back(Second{name, dir, rel, keys_.add(dir + "/" + name, 1)});
}

// Every pair in walk order: the records of each noted file are looked up
// again, the table being what it was during the walk.
bool LibraryScan::each_pair(const std::function<bool()> &events,
                            const std::function<void(int, const Second &)> &pair) {
  std::vector<int> matches;
  for (const Second &s : seconds_) {
    fileindex_lookup(s.name.c_str(), s.rel.c_str(), &matches);
    for (int k : matches) {
      if (progress_check_due() && !events()) return false;
      pair(k, s);
    }
  }
  return true;
}

// A file of the pair changed size or vanished between the walk and its
// reading: never identical on what was seen before, the pair not compared.
void LibraryScan::record_changed(int k, const Second &s) {
  std::string why;
  for (int f : {recordFile_[k], s.file})
    if (keys_.changed(f))
      why += (why.empty() ? "" : "\n") + keys_.path(f) + ": cambiato durante la ricerca";
  comparequeue_decided(k, s.name, s.dir, s.rel, false, why);
}

void LibraryScan::hand_on(int k, const Second &s) {
  ContentKeys::Outcome o = keys_.decide(recordFile_[k], s.file);
  if (o == ContentKeys::SAME || o == ContentKeys::DIFFER) {
    comparequeue_decided(k, s.name, s.dir, s.rel, o == ContentKeys::SAME);
  } else if (o == ContentKeys::CHANGED) {
    record_changed(k, s);
  } else {  // diff decides, as for any pair that is not two regular files
    std::string first = std::string(fiAry[k]->dir) + "/" + fiAry[k]->name;
    comparequeue_add(k, s.dir + "/" + s.name, first, s.name, s.dir, s.rel,
                     o == ContentKeys::OTHER);
  }
}

bool LibraryScan::finish(const std::function<bool()> &events) {
  if (!keys_.look(width(), events)) return false;
  bool going = each_pair(events, [this](int k, const Second &s) {
    keys_.want(recordFile_[k], s.file);
  });
  if (!going || !keys_.key(width(), events)) return false;
  return each_pair(events, [this](int k, const Second &s) { hand_on(k, s); });
}
