// SPDX-License-Identifier: GPL-2.0-or-later
// A generated pair of text files for the loader benchmark: source-like
// lines, some indented with tabs, and about one line in a hundred changed
// (replaced, inserted or removed) in the second file.
#ifndef TREVALO_BENCH_LOAD_PAIR_H
#define TREVALO_BENCH_LOAD_PAIR_H

#include <stdint.h>
#include <stdio.h>
#include <string>

namespace load_pair {

struct Random {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return (uint32_t)(s >> 16);
  }
  int below(int n) { return (int)(next() % (uint32_t)n); }
};

inline std::string line(Random &r, long n) {
  static const char *words[] = {"count", "index", "buffer", "return", "value", "width",
                                "static", "const", "node", "next", "size", "result"};
  std::string s(r.below(4), '\t');
  int k = 2 + r.below(5);
  for (int i = 0; i < k; i++) {
    if (i) s += i % 3 ? " " : " = ";
    s += words[r.below(12)];
  }
  return s + "; /* " + std::to_string(n) + " */\n";
}

// Writes lines lines to old_path and the changed copy to new_path; false
// when a file cannot be written.
inline bool write(const char *old_path, const char *new_path, long lines) {
  FILE *a = fopen(old_path, "w"), *b = fopen(new_path, "w");
  if (!a || !b) {
    if (a) fclose(a);
    if (b) fclose(b);
    return false;
  }
  Random r{0x9e3779b97f4a7c15ull};
  for (long i = 0; i < lines; i++) {
    std::string l = line(r, i);
    fputs(l.c_str(), a);
    if (r.below(100) != 0) {
      fputs(l.c_str(), b);
      continue;
    }
    switch (r.below(5)) {
    case 0:  // removed
      break;
    case 1:  // kept, and a new line inserted after it
      fputs(l.c_str(), b);
      [[fallthrough]];
    default:  // replaced
      fputs(line(r, -i).c_str(), b);
      break;
    }
  }
  bool ok = !ferror(a) && !ferror(b);
  ok = fclose(a) == 0 && ok;
  ok = fclose(b) == 0 && ok;
  return ok;
}

} // namespace load_pair

#endif
