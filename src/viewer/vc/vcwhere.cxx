// SPDX-License-Identifier: GPL-2.0-or-later
// Where a path of a working copy stands on disk.
#include "viewer/vc/vcwhere.h"

#include "platform/dirlist.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vcwhere {

// A failure of lstat for whatever reason reads as GONE, so an entry below a directory that may not
// be searched counts as gone too.
Kind kind(const char *path) {
  struct stat st;
  if (lstat(path, &st) != 0) return GONE;
  if (S_ISREG(st.st_mode)) return REGULAR;
  if (S_ISLNK(st.st_mode)) return LINK;
  if (S_ISDIR(st.st_mode)) return DIRECTORY;
  return SPECIAL;
}

std::string link_text(const char *path) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = readlink(path, buf.data(), buf.size());
    if (n < 0) return "";
    // readlink cuts silently, so a full buffer proves nothing: a target of 256 bytes is read again
    // with 512.
    if ((size_t)n < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);  // it may have been cut: read it again whole
  }
}

namespace {

void chop_slashes(std::string *p) {
  while (p->size() > 1 && p->back() == '/') p->pop_back();
}

} // namespace

Above above(const char *path) {
  std::string p = path, rest;
  chop_slashes(&p);
  for (;;) {
    size_t slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    // With only a existing, "a/b/c" gives rest "c", then "b/c", and returns {"a", "b/c"}.
    rest = rest.empty() ? name : name + "/" + rest;
    if (slash == std::string::npos) return {".", rest};
    p.erase(slash);
    chop_slashes(&p);
    // For "/x" the erase leaves nothing, which means the root.
    if (p.empty()) return {"/", rest};
    if (platform::path_kind(p) == platform::KIND_DIR) return {p, rest};
  }
}

} // namespace vcwhere
