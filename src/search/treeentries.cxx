// SPDX-License-Identifier: GPL-2.0-or-later
// A tree's kept files: strings packed into blocks that are never moved,
// and the arrays of directories and files that point into them.
#include "search/treeentries.h"

#include <string.h>

#include "search/printable.h"

namespace {

const size_t BLOCK = 64 * 1024;

} // namespace

const char *TreeEntries::keep(const std::string &s) {
  size_t n = s.size() + 1;
  if (n > room_) {
    size_t size = n > BLOCK / 4 ? n : BLOCK;  // a long string gets a block of its own
    blocks_.emplace_back(new char[size]);
    if (size == BLOCK) {
      free_ = blocks_.back().get();
      room_ = BLOCK;
    } else {
      memcpy(blocks_.back().get(), s.c_str(), n);
      return blocks_.back().get();
    }
  }
  char *at = free_;
  memcpy(at, s.c_str(), n);
  free_ += n;
  room_ -= n;
  return at;
}

const char *TreeEntries::keep_shown(const char *plain) {
  std::string escaped;
  const char *shown = printable(plain, &escaped);
  return shown == plain ? plain : keep(escaped);
}

int TreeEntries::add_dir(const std::string &path, const std::string &rel) {
  const char *r = keep(rel);
  dirs_.push_back(Dir{keep(path), r, keep_shown(r)});
  return (int)dirs_.size() - 1;
}

int TreeEntries::add(int dir, const std::string &name) {
  const char *n = keep(name);
  files_.push_back(File{n, keep_shown(n), dir});
  return (int)files_.size() - 1;
}

std::string TreeEntries::path(int f) const {
  std::string p = dir(f);
  p += '/';
  p += name(f);
  return p;
}
