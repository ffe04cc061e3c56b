// SPDX-License-Identifier: GPL-2.0-or-later
// What a version-control view found changed in a directory since a
// revision: each entry of the directory by name, with what became of it.
#ifndef TREVALO_VCCHANGES_H
#define TREVALO_VCCHANGES_H

#include <string>
#include <vector>

namespace vc {

enum ChangeKind {
  MODIFIED,  // on both sides: modified, or a directory that holds a change
  ADDED,     // only in the working copy: added or untracked
  DELETED    // only in the revision
};

struct Change {
  std::string name;  // the entry's name in the directory, no '/'
  ChangeKind kind;
};

typedef std::vector<Change> Changes;

} // namespace vc

#endif
