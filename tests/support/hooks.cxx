// SPDX-License-Identifier: GPL-2.0-or-later
// Recording implementation of the UI seam.
#include "support/hooks.h"

#include <FL/Fl.H>

namespace hooks {

// Redirects the UI calls in uihooks to functions that log to these vectors and answer from the two
// pointers below. install() also resets both pointers, so a test sets its answers after calling
// it.
std::vector<std::string> alerts;
std::vector<std::string> choosers;
const char *chooser_answer = 0;
int (*pump)() = 0;

namespace {
void record_alert(const char *m) { alerts.push_back(m); }
const char *answer(const char *title) {
  choosers.push_back(title);
  return chooser_answer;
}
int check() { return pump ? pump() : Fl::check(); }
}

void install() {
  alerts.clear();
  choosers.clear();
  chooser_answer = 0;
  pump = 0;
  // Both chooser slots share one answer and one log.
  uihooks = UiHooks{record_alert, answer, answer, check, default_uihooks().run};
}

void restore() { uihooks = default_uihooks(); }

} // namespace hooks
