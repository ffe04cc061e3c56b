// SPDX-License-Identifier: GPL-2.0-or-later
// cvs's record of a working directory: the files its CVS/Entries names,
// with the revision each was checked out at, read as cvs itself keeps it.
#ifndef TREVALO_VCCVS_H
#define TREVALO_VCCVS_H

#include <string>
#include <vector>

namespace vccvs {

// One file of the directory: its name and its revision, "0" for one added
// and not yet committed, behind a '-' for one removed.
struct Entry {
  std::string name, version;
};

// The files that dir's CVS/Entries records, with the changes that
// CVS/Entries.Log still holds applied, in the order recorded.  None when
// there is no such regular file to read.
std::vector<Entry> entries(const std::string &dir);

// The files that the output of cvs diff names, by the "Index: PATH" line
// it writes before each file's differences: their base names, in order.
std::vector<std::string> diff_names(const std::string &out);

} // namespace vccvs

#endif
