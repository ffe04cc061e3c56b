// SPDX-License-Identifier: GPL-2.0-or-later
// Library mode's pairs: second-tree entries noted by group during the walk,
// first-tree files added once the walk is over, keys made once for all;
// by content, the entries sorted by their class of bytes.
#include "search/libraryscan.h"

#include <limits.h>

#include <algorithm>

#include "search/fileindex.h"

void LibraryScan::note(int g, int e, const std::string &path, bool content) {
  if (g >= 0 && (int)groupEntries_.size() <= g) groupEntries_.resize(g + 1);
  if (g >= 0) groupEntries_[g].push_back(e);
  if ((int)entryFile_.size() <= e) {
    entryFile_.resize(e + 1, -1);
    entryGroup_.resize(e + 1, -1);
  }
  entryFile_[e] = keys_.add(path, 1);
  entryGroup_[e] = g;
  if (content) contentEntries_.push_back(e);
}

const std::vector<int> &LibraryScan::entries(int g) const {
  static const std::vector<int> none;
  return g >= 0 && g < (int)groupEntries_.size() ? groupEntries_[g] : none;
}

bool LibraryScan::key(const FileIndex &index, const std::function<std::string(int)> &first_path,
                      int width, const std::function<bool()> &events) {
  std::vector<std::vector<int> > firsts(groupEntries_.size());
  std::vector<int> all, seconds;
  for (int g = 0; g < index.groups(); g++) {
    bool named = g < (int)groupEntries_.size() && !groupEntries_[g].empty();
    if (!named && !byContent_) continue;
    for (const int *k = index.begin(g); k != index.end(g); k++) {
      if ((int)recordFile_.size() <= *k) recordFile_.resize(*k + 1, -1);
      recordFile_[*k] = keys_.add(first_path(*k), 0);
      if (named) firsts[g].push_back(recordFile_[*k]);
      all.push_back(recordFile_[*k]);
    }
  }
  if (!keys_.look(width, events)) return false;
  for (size_t g = 0; g < groupEntries_.size(); g++) {
    seconds.clear();
    for (int e : groupEntries_[g]) seconds.push_back(entryFile_[e]);
    if (keys_.ignores_white_space()) keys_.want_all(firsts[g], seconds, (int)g);
    else keys_.want_alike(firsts[g], seconds);
  }
  if (byContent_) {
    seconds.clear();
    for (int e : contentEntries_) seconds.push_back(entryFile_[e]);
    keys_.want_alike(all, seconds, true);  // empty files hold no bytes to pair by
  }
  if (!keys_.key(width, events)) return false;
  if (byContent_) sort_by_class();
  return true;
}

// The entries noted for content whose bytes are known, by class, each
// class's in walk order (the order of the entries' numbers).
void LibraryScan::sort_by_class() {
  for (int e : contentEntries_) {
    int f = entryFile_[e], c = keys_.class_of(f);
    if (c >= 0 && keys_.size(f) > 0) byClass_.emplace_back(c, e);
  }
  std::sort(byClass_.begin(), byClass_.end());
}

void LibraryScan::renamed_copies(int k, int g, std::vector<int> *out) const {
  out->clear();
  int f = recordFile_[k], c = keys_.class_of(f);
  if (c < 0 || keys_.size(f) <= 0) return;
  auto it = std::lower_bound(byClass_.begin(), byClass_.end(), std::make_pair(c, INT_MIN));
  for (; it != byClass_.end() && it->first == c; ++it)
    if (entryGroup_[it->second] != g) out->push_back(it->second);
}

ContentKeys::Outcome LibraryScan::decide(int k, int e) const {
  return keys_.decide(recordFile_[k], entryFile_[e]);
}

// A file of the pair changed size or vanished between the walk and its
// reading: never identical on what was seen before, the pair not compared.
std::string LibraryScan::changed_why(int k, int e) const {
  std::string why;
  for (int f : {recordFile_[k], entryFile_[e]})
    if (keys_.changed(f))
      why += (why.empty() ? "" : "\n") + changed_reason(keys_.path(f));
  return why;
}
