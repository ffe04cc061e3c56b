// SPDX-License-Identifier: GPL-2.0-or-later
// Pairs of directory trees for the benchmarks: the same files on both
// sides, some of them changed on the second side, some present on one side
// only, spread over directories nested to a given depth; and pairs of
// source trees, packages of the same directories holding the same few names
// among files named once, of mixed sizes, their second copies changed in a
// byte, in blanks only or in their text.
#ifndef TREVALO_BENCH_TREEPAIR_H
#define TREVALO_BENCH_TREEPAIR_H

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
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

// size bytes of text lines, each indented by two blanks, that depend on seed.
inline std::string source_text(size_t size, unsigned seed) {
  std::string s;
  s.reserve(size + 80);
  for (unsigned line = 0; s.size() < size; line++)
    s += "  value_" + std::to_string(seed) + "[" + std::to_string(line) +
         "] = compute(state, " + std::to_string(line * 31 + seed) + ");\n";
  s.resize(size);
  if (size) s[size - 1] = '\n';
  return s;
}

// What a source tree's second copies are: the shares changed in one byte
// (60% of them in the last byte, 25% in a byte in the middle, 15% in size),
// in blanks only (a blank more, a tab for a blank, a line indented with a
// tab instead of two blanks, alike) and in a letter or digit of the text; the
// rest the same.  Sizes run from 100 bytes to max_size, log-uniform, and one
// in a hundred from 2 to 16 times max_size.
struct SourceMix {
  int files = 10000;
  double bytes = 0, blanks = 0, text = 0;
  double max_size = 65536;
};

// The same text with blanks changed, as a re-indenting editor changes them.
inline std::string blanks_changed(std::string b, Random &rnd) {
  size_t at = b.find(' ', (size_t)(rnd.next() * b.size()));
  if (at == std::string::npos) at = b.find(' ');
  if (at == std::string::npos) return b + " ";
  double how = rnd.next();
  if (how < 1.0 / 3) b.insert(at, 1, ' ');
  else if (how < 2.0 / 3) b[at] = '\t';
  else if (b.compare(at, 2, "  ") == 0) b.replace(at, 2, "\t");
  else b[at] = '\t';
  return b;
}

// The same text with one letter or digit changed.
inline std::string text_changed(std::string b, Random &rnd) {
  size_t at = (size_t)(rnd.next() * b.size());
  while (at < b.size() && !isalnum((unsigned char)b[at])) at++;
  if (at == b.size()) return b + "x\n";
  b[at] = b[at] == 'x' ? 'y' : 'x';
  return b;
}

// The second copy of body as mix says.
inline std::string second_copy(const std::string &body, const SourceMix &mix, Random &rnd) {
  if (body.empty()) return body;
  double r = rnd.next();
  if (r < mix.bytes) {
    std::string b = body;
    double how = rnd.next();
    if (how < 0.6) b[b.size() - 1] ^= 1;
    else if (how < 0.85) b[b.size() / 2] ^= 1;
    else b += "x\n";
    return b;
  }
  if (r < mix.bytes + mix.blanks) return blanks_changed(body, rnd);
  if (r < mix.bytes + mix.blanks + mix.text) return text_changed(body, rnd);
  return body;
}

inline bool write_source_pair(const std::string &root, const std::string &rel,
                              const std::string &body, const SourceMix &mix, Random &rnd) {
  std::string a = root + "/a/" + rel, b = root + "/b/" + rel;
  std::filesystem::create_directories(std::filesystem::path(a).parent_path());
  std::filesystem::create_directories(std::filesystem::path(b).parent_path());
  return write_file(a, body) && write_file(b, second_copy(body, mix, rnd));
}

inline size_t mixed_size(Random &rnd, double max_size) {
  if (rnd.next() < 0.01) return (size_t)(2 * max_size * pow(8.0, rnd.next()));
  return (size_t)(100 * pow(max_size / 100, rnd.next()));
}

// The directories of a source tree: packages in 5 groups, each with the
// same nine directories, down to seven levels.
inline std::vector<std::string> source_dirs(int packages) {
  const char *inside[] = {"",           "src/",      "src/core/",         "src/core/detail/",
                          "src/plugins/", "include/", "test/",             "test/data/fixtures/",
                          "docs/"};
  std::vector<std::string> dirs;
  for (int p = 0; p < packages; p++)
    for (const char *d : inside)
      dirs.push_back("projects/group" + std::to_string(p % 5) + "/pkg" + std::to_string(p) + "/" +
                     d);
  return dirs;
}

// Two source trees of mix.files files at root/a and root/b: a package of
// nine directories for every 250 files, in each directory the same eight
// names (index.js, Makefile and the like), the rest named once.
inline bool make_source_pair(const std::string &root, const SourceMix &mix) {
  const char *common[] = {"index.js", "README.md", "Makefile", "CMakeLists.txt",
                          "util.c",   "config.h",  "test_main.c", "package.json"};
  const char *ext[] = {".c", ".h", ".js", ".txt", ".py"};
  std::vector<std::string> dirs = source_dirs(mix.files / 250);
  Random rnd(3);
  int n = 0;
  for (const std::string &d : dirs)
    for (const char *name : common)
      if (!write_source_pair(root, d + name, source_text(mixed_size(rnd, mix.max_size), n++), mix,
                             rnd))
        return false;
  for (int k = 0; n < mix.files; k++, n++) {
    std::string rel = dirs[k % dirs.size()] + "f" + std::to_string(k) + ext[k % 5];
    if (!write_source_pair(root, rel, source_text(mixed_size(rnd, mix.max_size), n), mix, rnd))
      return false;
  }
  return true;
}

} // namespace treepair

#endif
