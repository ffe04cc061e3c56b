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

// What a version-control file view shows beside the unified diff: the
// working side as text when it is no regular file to read (a symbolic
// link's target, a file that is gone), and a note for the window's title.
// A file that the system takes for binary has no rows.
struct FileSide {
  bool in_memory = false;  // right holds the working side
  bool binary = false;     // the system shows no text of it: it differs, as binary
  std::string right;
  std::string note;        // such as " (mode 100644 -> 100755)"
  bool has_left = false;   // left holds the revision's text (diff's options
  std::string left;        // given: the rows take their left sides from it)
};

} // namespace vc

#endif
