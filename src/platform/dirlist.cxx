// SPDX-License-Identifier: GPL-2.0-or-later
// Directory listing on opendir/readdir: entry kinds from d_type, with a stat
// that follows links where d_type is a link or unknown or the facts are
// wanted; names sorted by their bytes.
#include "platform/dirlist.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

namespace platform {

namespace {

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return KIND_FILE;
  if (S_ISDIR(mode)) return KIND_DIR;
  return KIND_OTHER;
}

// The entry's kind from d_type, with a stat where d_type does not tell or
// where the facts are wanted (not for a directory: its own listing looks at it).
DirEntry entry_of(int dirfd, const struct dirent *d, bool facts) {
  DirEntry e{d->d_name, KIND_OTHER};  // FIFO, socket, device
  if (d->d_type == DT_REG) e.kind = KIND_FILE;
  if (d->d_type == DT_DIR) e.kind = KIND_DIR;
  bool look = d->d_type == DT_LNK || d->d_type == DT_UNKNOWN;
  if (!look && !(facts && e.kind != KIND_DIR)) return e;
  struct stat st;
  if (fstatat(dirfd, d->d_name, &st, 0) != 0) {
    e.kind = KIND_FILE;  // a link to nothing: whoever opens it says why
    return e;
  }
  e.kind = kind_of_mode(st.st_mode);
  if (facts && e.kind == KIND_FILE) {
    e.size = st.st_size;
    e.dev = st.st_dev;
    e.ino = st.st_ino;
  }
  return e;
}

// Only the two exact names match: ".git" and "..." stay in the listing.
bool is_dot(const char *name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

bool list_dir(const std::string &path, std::vector<DirEntry> *entries, DirId *id, bool facts) {
  entries->clear();
  DIR *dir = opendir(path.c_str());
  if (!dir) return false;
  int fd = dirfd(dir);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int saved = errno;
    closedir(dir);
    errno = saved;
    return false;
  }
  id->dev = st.st_dev;
  id->ino = st.st_ino;
  errno = 0;
  while (struct dirent *d = readdir(dir)) {
    if (!is_dot(d->d_name)) entries->push_back(entry_of(fd, d, facts));
    errno = 0;
  }
  int saved = errno;
  closedir(dir);
  std::sort(entries->begin(), entries->end(), [](const DirEntry &x, const DirEntry &y) {
    return strcmp(x.name.c_str(), y.name.c_str()) < 0;
  });
  errno = saved;
  return saved == 0;
}

EntryKind path_kind(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return KIND_FILE;
  return kind_of_mode(st.st_mode);
}

} // namespace platform
