// SPDX-License-Identifier: GPL-2.0-or-later
// The records of the file table by name (and relative prefix in project
// mode), so that the comparing pass finds an entry's records directly.
#ifndef TREVALO_FILEINDEX_H
#define TREVALO_FILEINDEX_H

#include <vector>

// Sets *out to the indices of every record that the entry name with the
// relative prefix rel matches under the current projmode and nocase, in
// table order: exactly the records a scan of the whole table would find.
// The index is rebuilt whenever the table or the switches have changed.
void fileindex_lookup(const char *name, const char *rel, std::vector<int> *out);

#endif
