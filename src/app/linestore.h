// SPDX-License-Identifier: GPL-2.0-or-later
// LineStore: the texts of listed lines, kept for the result list in large
// blocks, eight bytes of bookkeeping per line.
#ifndef TREVALO_LINESTORE_H
#define TREVALO_LINESTORE_H

#include <stddef.h>

#include <memory>
#include <string>
#include <vector>

#include "app/resultlist.h"

class LineStore : public ResultList::Source {
public:
  // Keeps a copy of text as the last line.
  void add(const char *text);
  // No lines; the memory goes too.
  void clear();

  long lines() const override { return static_cast<long>(starts_.size()); }
  void text(long n, std::string *out) const override;

private:
  static const size_t block = 1 << 20;  // bytes of a block, unless a text needs more

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<const char *> starts_;  // where each line's text begins, ended by a NUL
  char *free_ = nullptr;              // the unused rest of the last block
  size_t room_ = 0;
};

#endif
