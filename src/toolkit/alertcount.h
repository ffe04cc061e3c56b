// SPDX-License-Identifier: GPL-2.0-or-later
// Counting the alerts shown while a piece of work runs, so that its caller
// can tell a failure that was reported from a quiet one.
#ifndef TREVALO_ALERTCOUNT_H
#define TREVALO_ALERTCOUNT_H

// While one lives, every alert passes through it on to the alert it found
// installed; the counts nest.
class AlertCount {
  void (*saved_)(const char *);  // the alert it put back, when it installed itself
  bool installed_;
  int start_;

public:
  AlertCount();
  ~AlertCount();
  AlertCount(const AlertCount &) = delete;
  AlertCount &operator=(const AlertCount &) = delete;
  int count() const;  // alerts shown since it began
};

#endif
