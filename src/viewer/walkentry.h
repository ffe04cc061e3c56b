// SPDX-License-Identifier: GPL-2.0-or-later
// The loader of the walk through directory views: the entry of a row opened
// in place of the view it stands in.
#ifndef TREVALO_WALKENTRY_H
#define TREVALO_WALKENTRY_H

#include <string>

#include "viewer/operands.h"

namespace loader {

// The operands of the entry name of a directory view of what, present on
// the sides given: in a revision's view the entry against the same
// revision; else the entry below each side that has it, the empty side
// standing for the other.
Operands entry_of(const Operands &what, const char *name, bool left, bool right);

// Why an entry cannot be opened: the alert that names the first path of it
// that is gone or cannot be read (a directory listed, a file opened,
// nothing waited on); "" when each can, and for a revision's view, which
// its system judges.
std::string entry_trouble(const Operands &entry);

// dir with "/NAME" behind it, one slash between.
std::string below(const std::string &dir, const char *name);

} // namespace loader

#endif
