// SPDX-License-Identifier: GPL-2.0-or-later
// Work spread over threads while the calling thread stays free to let
// events run: one job per index, taken in order by whichever thread is idle.
#ifndef TREVALO_PLATFORM_SIDEBYSIDE_H
#define TREVALO_PLATFORM_SIDEBYSIDE_H

#include <stddef.h>

#include <functional>

namespace platform {

// Runs job(0) to job(count - 1) on width threads (at least one) and waits
// for them, calling poll on this thread about every pace_ms meanwhile.
// When poll returns false the jobs not begun are dropped and the result is
// false, once every thread has ended.  job must touch nothing but what it
// was given; poll runs on this thread only.
bool side_by_side(size_t count, int width, const std::function<void(size_t)> &job,
                  const std::function<bool()> &poll, int pace_ms = 50);

} // namespace platform

#endif
