// SPDX-License-Identifier: GPL-2.0-or-later
// The file index: a sorted array of (key hash, record index) pairs, eight
// bytes per record.  Candidates with the same hash are checked against the
// record itself, so a collision never yields a wrong match.
#include "search/fileindex.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "search/FileInfo.h"
#include "search/search.h"

namespace {

struct Slot {
  uint32_t hash;
  int32_t record;
  bool operator<(const Slot &o) const {
    return hash != o.hash ? hash < o.hash : record < o.record;
  }
};

struct Index {
  bool built = false;
  unsigned epoch = 0;
  int count = 0;
  bool projmode = false, nocase = false;
  std::vector<Slot> slots;
} index_;

inline unsigned char fold(unsigned char c, bool nc) {
  return (nc && c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

uint32_t hash_add(uint32_t h, const char *s, bool nc) {
  for (; *s; s++) h = (h ^ fold(*s, nc)) * 16777619u;
  return h;
}

uint32_t key_hash(const char *name, const char *rel) {
  uint32_t h = hash_add(2166136261u, name, nocase);
  if (projmode) h = hash_add(h * 16777619u, rel, nocase);
  return h;
}

bool same_text(const char *a, const char *b) {
  if (!nocase) return strcmp(a, b) == 0;
  for (; *a && fold(*a, true) == fold(*b, true); a++, b++) {}
  return fold(*a, true) == fold(*b, true);
}

bool stale() {
  return !index_.built || index_.epoch != fiAryEpoch || index_.count != fiAryCount ||
         index_.projmode != projmode || index_.nocase != nocase;
}

void rebuild() {
  index_.slots.clear();
  index_.slots.shrink_to_fit();
  index_.slots.reserve(fiAryCount);
  for (int k = 0; k < fiAryCount; k++)
    if (fiAry[k]) index_.slots.push_back(Slot{key_hash(fiAry[k]->name, fiAry[k]->relDir), k});
  std::sort(index_.slots.begin(), index_.slots.end());
  index_.built = true;
  index_.epoch = fiAryEpoch;
  index_.count = fiAryCount;
  index_.projmode = projmode;
  index_.nocase = nocase;
}

// Whether record k matches the entry, by the rules of the comparing pass.
bool matches(int k, const char *name, const char *rel) {
  const FileInfo *r = fiAry[k];
  return r && same_text(name, r->name) && (!projmode || same_text(rel, r->relDir));
}

} // namespace

void fileindex_lookup(const char *name, const char *rel, std::vector<int> *out) {
  out->clear();
  if (stale()) rebuild();
  uint32_t h = key_hash(name, rel);
  auto it = std::lower_bound(index_.slots.begin(), index_.slots.end(), Slot{h, INT32_MIN});
  for (; it != index_.slots.end() && it->hash == h; ++it)
    if (matches(it->record, name, rel)) out->push_back(it->record);
}
