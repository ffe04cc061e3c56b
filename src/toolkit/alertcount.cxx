// SPDX-License-Identifier: GPL-2.0-or-later
// The alert counter: a pass-through installed in uihooks.
#include "toolkit/alertcount.h"

#include "toolkit/uihooks.h"

namespace {

int shown = 0;
void (*next_alert)(const char *) = 0;

void counting(const char *message) {
  shown++;
  if (next_alert) next_alert(message);
}

} // namespace

AlertCount::AlertCount()
  : saved_(uihooks.alert), installed_(uihooks.alert != counting), start_(shown) {
  // A nested counter leaves the hook alone: with counting saved as next_alert, it would call
  // itself without end.
  if (!installed_) return;
  next_alert = saved_;
  uihooks.alert = counting;
}

AlertCount::~AlertCount() {
  if (!installed_) return;
  uihooks.alert = saved_;
  next_alert = 0;
}

// shown is not reset between counters; one begun at 2 and read at 5 gives 3.
int AlertCount::count() const { return shown - start_; }
