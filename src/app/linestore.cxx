// SPDX-License-Identifier: GPL-2.0-or-later
// LineStore: texts appended into blocks that never move, so that a line
// is a pointer into them.
#include "app/linestore.h"

#include <string.h>

void LineStore::add(const char *text) {
  size_t len = strlen(text) + 1;
  if (len > room_) {
    size_t size = len > block ? len : block;
    blocks_.emplace_back(new char[size]);
    free_ = blocks_.back().get();
    room_ = size;
  }
  memcpy(free_, text, len);
  starts_.push_back(free_);
  free_ += len;
  room_ -= len;
}

void LineStore::clear() {
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  std::vector<const char *>().swap(starts_);
  free_ = nullptr;
  room_ = 0;
}

void LineStore::text(long n, std::string *out) const { out->assign(starts_[n - 1]); }
