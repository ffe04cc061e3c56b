// SPDX-License-Identifier: GPL-2.0-or-later
// Library mode's pairs: second-tree entries noted by group during the walk,
// first-tree files added once the walk is over, keys made once for all.
#include "search/libraryscan.h"

#include "search/fileindex.h"

void LibraryScan::note(int g, int e, const std::string &path, bool other) {
  if ((int)groupEntries_.size() <= g) groupEntries_.resize(g + 1);
  groupEntries_[g].push_back(e);
  if ((int)entryFile_.size() <= e) {
    entryFile_.resize(e + 1, -1);
    entryOther_.resize(e + 1, false);
  }
  entryFile_[e] = keys_.add(path, 1);
  entryOther_[e] = other;
}

const std::vector<int> &LibraryScan::entries(int g) const {
  static const std::vector<int> none;
  return g >= 0 && g < (int)groupEntries_.size() ? groupEntries_[g] : none;
}

bool LibraryScan::key(const FileIndex &index, const std::function<std::string(int)> &first_path,
                      int width, const std::function<bool()> &events) {
  std::vector<std::vector<int> > firsts(groupEntries_.size());
  for (size_t g = 0; g < groupEntries_.size(); g++) {
    if (groupEntries_[g].empty()) continue;
    for (const int *k = index.begin((int)g); k != index.end((int)g); k++) {
      if ((int)recordFile_.size() <= *k) recordFile_.resize(*k + 1, -1);
      recordFile_[*k] = keys_.add(first_path(*k), 0);
      firsts[g].push_back(recordFile_[*k]);
    }
  }
  if (!keys_.look(width, events)) return false;
  std::vector<int> seconds;
  for (size_t g = 0; g < groupEntries_.size(); g++) {
    seconds.clear();
    for (int e : groupEntries_[g]) seconds.push_back(entryFile_[e]);
    keys_.want_alike(firsts[g], seconds);
  }
  return keys_.key(width, events);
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
      why += (why.empty() ? "" : "\n") + keys_.path(f) + ": cambiato durante la ricerca";
  return why;
}
