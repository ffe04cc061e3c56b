// SPDX-License-Identifier: GPL-2.0-or-later
// Early lines: the records no copy can come for any more (before the
// second walk's position, or all once it is over) whose comparisons are
// recorded are listed, in table order.
#include "search/earlylines.h"

#include "search/FileInfo.h"
#include "search/comparequeue.h"
#include "search/search.h"

namespace {

bool on = false;
bool inOrder = false;  // records are done with as the walk passes them
bool walked = false;   // the comparing walk is over
std::string passed;    // relative path of the entry the comparing walk is at
int next = 0;          // the first record not known to be final

bool done_with(int i) {
  if (walked) return true;
  if (!inOrder) return false;
  return walk_order_less(std::string(fiAry[i]->relDir) + fiAry[i]->name, passed);
}

// Lists the records that are final, in table order: no copy can come for
// them, and no comparison of theirs, or of a record before them, waits in
// the queue.
void list_final() {
  int waiting = comparequeue_least_record();
  while (next < fiAryCount && (waiting < 0 || next < waiting) && fiAry[next] && done_with(next))
    next++;
  list_records(next);
}

} // namespace

bool walk_order_less(const std::string &a, const std::string &b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; i++) {
    unsigned x = a[i] == '/' ? 0 : (unsigned char)a[i];
    unsigned y = b[i] == '/' ? 0 : (unsigned char)b[i];
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

void early_begin(bool on_, bool in_order) {
  on = on_;
  inOrder = in_order;
  walked = false;
  passed.clear();
  next = 0;
  if (on) list_begin();
}

void early_passed(const std::string &rel, const std::string &name) {
  if (!on || !inOrder) return;
  passed = rel + name;
  list_final();
}

void early_walked() {
  if (!on) return;
  walked = true;
  list_final();
}

void early_recorded() {
  if (on) list_final();
}

bool early_end() {
  bool was = on;
  on = false;
  return was;
}
