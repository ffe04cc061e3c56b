// SPDX-License-Identifier: GPL-2.0-or-later
// The monotonic clock in milliseconds.
#include "platform/clock.h"

#include <time.h>

namespace platform {

long long monotonic_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

double monotonic_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

} // namespace platform
