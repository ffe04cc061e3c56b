// SPDX-License-Identifier: GPL-2.0-or-later
// Text held in memory handed to a child as a file it can read from the
// start: an anonymous file, close-on-exec, never named in the file system.
#ifndef TREVALO_PLATFORM_MEMFILE_H
#define TREVALO_PLATFORM_MEMFILE_H

#include <stdio.h>

#include <string>

namespace platform {

// A descriptor of an anonymous file holding text, positioned at its start;
// -1 with errno set when none could be made or written.  The caller closes it.
int memory_file(const std::string &text);

// A stream that reads text, which must outlive it; null with errno set
// when none could be made.  The caller closes it.
FILE *memory_stream(const std::string &text);

} // namespace platform

#endif
