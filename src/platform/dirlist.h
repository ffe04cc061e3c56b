// SPDX-License-Identifier: GPL-2.0-or-later
// Directory listing for the tree walk: every entry of one directory in the
// byte order of the names (strcmp), with what kind of thing it names and,
// when asked, what one stat says of it.
#ifndef TREVALO_PLATFORM_DIRLIST_H
#define TREVALO_PLATFORM_DIRLIST_H

#include <string.h>

#include <string>
#include <vector>

namespace platform {

// What an entry names once symbolic links are followed.  An entry whose
// kind cannot be found out (a link that leads nowhere) counts as a file:
// whoever opens it will fail and say so.
enum EntryKind { KIND_FILE, KIND_DIR, KIND_OTHER };

// What the walk saw of a file, links followed: its kind and, for a regular
// file that was looked at, its size and identity (size -1 when not known).
struct FileFacts {
  EntryKind kind;
  long long size;
  unsigned long long dev, ino;
};

struct DirEntry {
  std::string name;
  EntryKind kind;
  long long size = -1;  // with facts asked for: as FileFacts
  unsigned long long dev = 0, ino = 0;

  FileFacts facts() const { return FileFacts{kind, size, dev, ino}; }
};

// The identity of a directory on this system: device and inode.
struct DirId {
  unsigned long long dev, ino;
  bool operator<(const DirId &o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
  bool operator==(const DirId &o) const { return dev == o.dev && ino == o.ino; }
};

// Reads every entry of the directory path except "." and ".." into entries
// (replacing what it held), sorted by strcmp of their names, whatever the
// file system or the locale, and its identity into id.  With facts, every
// entry but a directory is looked at once (a stat that follows links), so
// that a regular file's size and identity come with it.  False with errno
// set when the directory cannot be opened or read.
bool list_dir(const std::string &path, std::vector<DirEntry> *entries, DirId *id,
              bool facts = false);

// The kind of what path names, following links; KIND_FILE when unknown.
EntryKind path_kind(const std::string &path);

// What follows the last '/' of path: all of it when there is none.
inline const char *base_name(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

} // namespace platform

#endif
