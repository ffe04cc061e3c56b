// SPDX-License-Identifier: GPL-2.0-or-later
// The records of the file table by the key the comparing pass matches: the
// name, and in project mode the relative prefix too, each compared without
// regard to A-Z case under nocase.  Records of one key form a group, so
// that a second-tree entry finds all of its records at once.
#ifndef TREVALO_FILEINDEX_H
#define TREVALO_FILEINDEX_H

#include <stdint.h>

#include <string>
#include <unordered_set>
#include <vector>

class FileInfo;

class FileIndex {
public:
  // Indexes table, which must not change while the index is used.
  void build(const std::vector<FileInfo> &table, bool projmode, bool nocase);

  // The group of the records that an entry name with the relative prefix
  // rel matches, or -1 when none does.
  int group_of(const char *name, const char *rel) const;
  // Record k's group.
  int group_of_record(int k) const { return recordGroup_[k]; }
  int groups() const { return (int)groupKey_.size(); }
  // In project mode: whether records lie in the directory of relative
  // prefix rel or below it (under the case rule of names), so that the
  // comparing walk has anything to find there.
  bool leads_to_records(const std::string &rel) const;
  // The records of group g, in table order: [*begin, *end).
  const int *begin(int g) const { return members_.data() + groupStart_[g]; }
  const int *end(int g) const { return members_.data() + groupStart_[g + 1]; }

private:
  struct Key {
    uint32_t hash;
    int32_t group;
    bool operator<(const Key &o) const { return hash != o.hash ? hash < o.hash : group < o.group; }
  };
  const std::vector<FileInfo> *table_ = 0;
  bool projmode_ = false, nocase_ = false;
  std::vector<Key> groupKey_;          // one per group, sorted by hash
  std::vector<int> groupFirst_;        // a record of each group
  std::vector<int> groupStart_;        // where each group's records begin in members_
  std::vector<int> members_;           // the records, group by group
  std::vector<int> recordGroup_;
  std::unordered_set<std::string> dirs_;  // project mode: the records' prefixes and theirs

  std::string folded(const std::string &s) const;
  void add_dirs(const char *rel);

  uint32_t key_hash(const char *name, const char *rel) const;
  bool matches(int k, const char *name, const char *rel) const;
};

#endif
