// SPDX-License-Identifier: GPL-2.0-or-later
// The one clock of the program's pacing and waiting: time that never goes
// back, in milliseconds, and in seconds for the benchmarks' figures.
#ifndef TREVALO_PLATFORM_CLOCK_H
#define TREVALO_PLATFORM_CLOCK_H

namespace platform {

long long monotonic_ms();
double monotonic_seconds();

} // namespace platform

#endif
