// SPDX-License-Identifier: GPL-2.0-or-later
// Standard input, output and error made sure of at start-up, so that no
// pipe or socket of the program takes their numbers.
#ifndef TREVALO_PLATFORM_STDFDS_H
#define TREVALO_PLATFORM_STDFDS_H

namespace platform {

// Opens /dev/null, read-only, on each of descriptors 0, 1 and 2 that is
// closed.  Read-only on purpose: a standard output that was closed stays
// one that cannot be written, and says so at the first write (EBADF).
// Call it before anything else opens a descriptor.
void open_standard_descriptors();

// Whether standard output is open for writing; false with errno EBADF
// when it is not (closed at start, so on /dev/null read-only).
bool standard_output_writable();

} // namespace platform

#endif
