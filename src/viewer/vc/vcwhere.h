// SPDX-License-Identifier: GPL-2.0-or-later
// Where a path of a working copy stands on disk: what its own entry is (a
// symbolic link is a link, whatever it points at), and the nearest
// directory above it that exists, from which the version-control commands
// ask about a path that is gone.
#ifndef TREVALO_VCWHERE_H
#define TREVALO_VCWHERE_H

#include <string>

namespace vcwhere {

enum Kind {
  GONE,       // no entry of that name
  REGULAR,    // a regular file
  LINK,       // a symbolic link
  DIRECTORY,  // a directory
  SPECIAL     // a FIFO, a socket, a device: never read
};

// path's own entry, links not followed.
Kind kind(const char *path);

// The nearest directory above path that exists ("." above a bare name,
// "/" at the top), and path relative to it.
struct Above {
  std::string dir, rest;
};
Above above(const char *path);

// An entry of that name exists, of any kind.
inline bool exists(const std::string &path) { return kind(path.c_str()) != GONE; }

// What the symbolic link path holds, whole; "" when it cannot be read.
std::string link_text(const char *path);

} // namespace vcwhere

#endif
