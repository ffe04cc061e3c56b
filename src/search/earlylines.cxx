// SPDX-License-Identifier: GPL-2.0-or-later
// Early lines: the records before the second walk's position whose
// comparisons are all recorded are listed, in table order.
#include "search/earlylines.h"

#include "search/FileInfo.h"
#include "search/comparequeue.h"
#include "search/search.h"

namespace {

bool on = false;
std::string passed;  // relative path of the entry the comparing walk is at
int next = 0;        // the first record not known to be final

// Lists the records that are final: before the walk's position, and with
// no comparison of theirs still waiting in the queue.
void list_final() {
  int waiting = comparequeue_front_record();
  while (next < fiAryCount && (waiting < 0 || next < waiting) && fiAry[next] &&
         walk_order_less(std::string(fiAry[next]->relDir) + fiAry[next]->name, passed))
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

void early_begin(bool on_) {
  on = on_;
  passed.clear();
  next = 0;
  if (on) list_begin();
}

void early_passed(const std::string &rel, const std::string &name) {
  if (!on) return;
  passed = rel + name;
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
