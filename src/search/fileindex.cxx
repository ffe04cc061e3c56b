// SPDX-License-Identifier: GPL-2.0-or-later
// The file index: records sorted by the hash of their key, cut into groups
// of equal keys; a lookup checks each candidate group's key against a
// record of it, so that a hash collision never yields a wrong match.
#include "search/fileindex.h"

#include <string.h>

#include <algorithm>

#include "search/FileInfo.h"

namespace {

inline unsigned char fold(unsigned char c, bool nc) {
  return (nc && c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

uint32_t hash_add(uint32_t h, const char *s, bool nc) {
  for (; *s; s++) h = (h ^ fold(*s, nc)) * 16777619u;
  return h;
}

bool same_text(const char *a, const char *b, bool nc) {
  if (!nc) return strcmp(a, b) == 0;
  for (; *a && fold(*a, true) == fold(*b, true); a++, b++) {}
  return fold(*a, true) == fold(*b, true);
}

} // namespace

uint32_t FileIndex::key_hash(const char *name, const char *rel) const {
  uint32_t h = hash_add(2166136261u, name, nocase_);
  if (projmode_) h = hash_add(h * 16777619u, rel, nocase_);
  return h;
}

// Whether record k matches the entry, by the rules of the comparing pass.
bool FileIndex::matches(int k, const char *name, const char *rel) const {
  const FileInfo &r = (*table_)[k];
  return same_text(name, r.name, nocase_) && (!projmode_ || same_text(rel, r.relDir, nocase_));
}

std::string FileIndex::folded(const std::string &s) const {
  std::string out(s);
  for (char &c : out) c = (char)fold((unsigned char)c, nocase_);
  return out;
}

// rel and each prefix of it that ends in '/'.
void FileIndex::add_dirs(const char *rel) {
  std::string dir = folded(rel);
  for (size_t end = dir.size(); end > 0 && dirs_.insert(dir.substr(0, end)).second;
       end = dir.rfind('/', end - 2) + 1) {}
}

bool FileIndex::leads_to_records(const std::string &rel) const {
  return dirs_.count(nocase_ ? folded(rel) : rel) > 0;
}

void FileIndex::build(const std::vector<FileInfo> &table, bool projmode, bool nocase) {
  table_ = &table;
  projmode_ = projmode;
  nocase_ = nocase;
  int count = (int)table.size();
  const char *lastRel = 0;  // a directory's records follow each other, sharing its string
  for (int k = 0; projmode && k < count; k++)
    if (table[k].relDir != lastRel) add_dirs(lastRel = table[k].relDir);
  std::vector<std::pair<uint32_t, int> > slots(count);
  for (int k = 0; k < count; k++) slots[k] = {key_hash(table[k].name, table[k].relDir), k};
  std::sort(slots.begin(), slots.end());
  recordGroup_.assign(count, -1);
  // Within a run of one hash, each record joins the first group whose key
  // it has; colliding keys make groups of their own.
  for (size_t begin = 0, end; begin < slots.size(); begin = end) {
    size_t firstGroup = groupKey_.size();
    for (end = begin; end < slots.size() && slots[end].first == slots[begin].first; end++) {
      int k = slots[end].second;
      size_t g = firstGroup;
      while (g < groupKey_.size() && !matches(groupFirst_[g], table[k].name, table[k].relDir)) g++;
      if (g == groupKey_.size()) {
        groupKey_.push_back(Key{slots[end].first, (int32_t)g});
        groupFirst_.push_back(k);
      }
      recordGroup_[k] = (int)g;
    }
  }
  groupStart_.assign(groupKey_.size() + 1, 0);
  for (int g : recordGroup_) groupStart_[g + 1]++;
  for (size_t g = 0; g < groupKey_.size(); g++) groupStart_[g + 1] += groupStart_[g];
  members_.assign(count, 0);
  std::vector<int> fill(groupStart_.begin(), groupStart_.end() - 1);
  for (int k = 0; k < count; k++) members_[fill[recordGroup_[k]]++] = k;  // table order
}

int FileIndex::group_of(const char *name, const char *rel) const {
  if (!table_) return -1;
  uint32_t h = key_hash(name, rel);
  auto it = std::lower_bound(groupKey_.begin(), groupKey_.end(), Key{h, INT32_MIN});
  for (; it != groupKey_.end() && it->hash == h; ++it)
    if (matches(groupFirst_[it->group], name, rel)) return it->group;
  return -1;
}
