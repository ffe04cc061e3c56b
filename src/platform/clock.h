// SPDX-License-Identifier: GPL-2.0-or-later
// The one clock of the program's pacing and waiting: milliseconds that
// never go back.
#ifndef TREVALO_PLATFORM_CLOCK_H
#define TREVALO_PLATFORM_CLOCK_H

namespace platform {

long long monotonic_ms();

} // namespace platform

#endif
