// SPDX-License-Identifier: GPL-2.0-or-later
// FileInfo records: their strings in the search's tree entries, their
// copies in an array that doubles when full.
#include "search/FileInfo.h"

#include <stdlib.h>

FileInfo::FileInfo(const TreeEntries &first, int f, FoundTable *found)
  : name(first.name(f)), relDir(first.rel(f)), dir(first.dir(f)), shownName(first.shown_name(f)),
    shownRel(first.shown_rel(f)), found_(found) {}

FileInfo::~FileInfo() { free(copies_); }

FileInfo::FileInfo(FileInfo &&o) noexcept
  : name(o.name), relDir(o.relDir), dir(o.dir), shownName(o.shownName), shownRel(o.shownRel),
    foundCount(o.foundCount), found_(o.found_), copies_(o.copies_), capacity_(o.capacity_) {
  o.copies_ = 0;
  o.foundCount = o.capacity_ = 0;
}

int FileInfo::AddFound(int entry, bool same, const char *trouble) {
  if (foundCount == capacity_) {
    int room = capacity_ ? 2 * capacity_ : 1;
    Copy *c = static_cast<Copy *>(realloc(copies_, room * sizeof(Copy)));
    if (!c) abort();  // the search cannot go on without its table
    copies_ = c;
    capacity_ = room;
  }
  uint32_t outcome = same ? SAME : DIFFERS;
  if (trouble) {
    outcome = TROUBLE + (uint32_t)found_->troubles.size();
    found_->troubles.push_back(trouble);
  }
  copies_[foundCount] = Copy{(uint32_t)entry, outcome};
  return ++foundCount;
}

const char *FileInfo::trouble(int j) const {
  uint32_t o = copies_[j].outcome;
  return o >= TROUBLE ? found_->troubles[o - TROUBLE].c_str() : 0;
}

void FileInfo::drop_copies() {
  free(copies_);
  copies_ = 0;
  foundCount = capacity_ = 0;
}
