// SPDX-License-Identifier: GPL-2.0-or-later
// Early lines: the records no copy can come for any more (before the
// second walk's position, or before the record library mode hands on) whose
// comparisons are recorded are final, in table order.
#include "search/earlylines.h"

#include "search/FileInfo.h"

bool walk_order_less(const std::string &a, const std::string &b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; i++) {
    unsigned x = a[i] == '/' ? 0 : (unsigned char)a[i];
    unsigned y = b[i] == '/' ? 0 : (unsigned char)b[i];
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

void EarlyLines::begin(bool in_order) {
  inOrder_ = in_order;
  passed_.clear();
  doneBefore_ = next_ = 0;
}

void EarlyLines::passed(const std::string &rel, const std::string &name) {
  if (inOrder_) passed_ = rel + name;
}

bool EarlyLines::done_with(const std::vector<FileInfo> &table, int i) const {
  if (i < doneBefore_) return true;
  return inOrder_ && walk_order_less(std::string(table[i].relDir) + table[i].name, passed_);
}

int EarlyLines::final_end(const std::vector<FileInfo> &table, int queue_least) {
  while (next_ < (int)table.size() && (queue_least < 0 || next_ < queue_least) &&
         done_with(table, next_))
    next_++;
  return next_;
}
