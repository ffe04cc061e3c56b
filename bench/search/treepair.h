// SPDX-License-Identifier: GPL-2.0-or-later
// Pairs of directory trees for the benchmarks: the same files on both
// sides, some of them changed on the second side, some present on one side
// only, spread over directories nested to a given depth.
#ifndef TREVALO_BENCH_TREEPAIR_H
#define TREVALO_BENCH_TREEPAIR_H

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace treepair {

struct Shape {
  int dirs = 100;         // directories per tree, the root included
  int files = 10000;      // files per tree
  double differ = 0.1;    // share of common files whose second copy differs
  double onesided = 0.0;  // share of files present on one side only
  int depth = 4;          // deepest level of a directory below the root
  unsigned seed = 1;
};

inline Shape shape(int dirs, int files, double differ, double onesided, int depth) {
  Shape s;
  s.dirs = dirs;
  s.files = files;
  s.differ = differ;
  s.onesided = onesided;
  s.depth = depth;
  return s;
}

// A small deterministic generator, so that a shape always gives one tree.
struct Random {
  unsigned long long s;
  explicit Random(unsigned seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  double next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double)(s >> 11) / (double)(1ULL << 53);
  }
};

inline bool make_dir(const std::string &p) { return mkdir(p.c_str(), 0755) == 0 || errno == EEXIST; }

// Relative paths of the directories ("" for the root): directory i sits at
// level 1 + (i - 1) % depth, below the last directory made one level up.
inline std::vector<std::string> dir_paths(const Shape &shape) {
  std::vector<std::string> paths(1, "");
  std::vector<std::string> last(shape.depth + 1, "");
  for (int i = 1; i < shape.dirs; i++) {
    int level = shape.depth > 0 ? 1 + (i - 1) % shape.depth : 1;
    std::string p = last[level - 1] + "d" + std::to_string(i) + "/";
    last[level] = p;
    paths.push_back(p);
  }
  return paths;
}

inline bool write_file(const std::string &path, const std::string &content) {
  FILE *f = fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = fwrite(content.data(), 1, content.size(), f) == content.size();
  return fclose(f) == 0 && ok;
}

// Twenty lines of text that depend on the file number.
inline std::string content_of(int n) {
  std::string s;
  for (int line = 0; line < 20; line++)
    s += "line " + std::to_string(line) + " of file " + std::to_string(n) +
         ": the quick brown fox jumps over the lazy dog\n";
  return s;
}

// Makes root/a and root/b; false (with a message on stderr) on failure.
inline bool make_pair(const std::string &root, const Shape &shape) {
  std::string a = root + "/a", b = root + "/b";
  if (!make_dir(root) || !make_dir(a) || !make_dir(b)) {
    perror(root.c_str());
    return false;
  }
  std::vector<std::string> dirs = dir_paths(shape);
  for (size_t i = 1; i < dirs.size(); i++)
    if (!make_dir(a + "/" + dirs[i]) || !make_dir(b + "/" + dirs[i])) {
      perror(dirs[i].c_str());
      return false;
    }
  Random rnd(shape.seed);
  for (int n = 0; n < shape.files; n++) {
    const std::string &d = dirs[n % dirs.size()];
    std::string name = "f" + std::to_string(n) + ".txt", body = content_of(n);
    bool one = rnd.next() < shape.onesided, differs = rnd.next() < shape.differ;
    // A one-sided file has a namesake on the other side that matches nothing.
    std::string bname = one ? "g" + std::to_string(n) + ".txt" : name;
    std::string bbody = differs && !one ? body + "one more line\n" : body;
    if (!write_file(a + "/" + d + name, body) || !write_file(b + "/" + d + bname, bbody)) {
      perror(name.c_str());
      return false;
    }
  }
  return true;
}

} // namespace treepair

#endif
