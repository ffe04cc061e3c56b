// SPDX-License-Identifier: GPL-2.0-or-later
// The one seam between the program and the parts of the toolkit that block:
// alerts, the choosers and the event pump and loop.  Tests replace the pointers.
#ifndef TREVALO_UIHOOKS_H
#define TREVALO_UIHOOKS_H

struct UiHooks {
  void (*alert)(const char *message);              // shown verbatim
  const char *(*file_chooser)(const char *title);  // null when cancelled
  const char *(*dir_chooser)(const char *title);   // null when cancelled
  int (*check)();                                  // Fl::check()
  int (*run)();                                    // Fl::run()
};

extern UiHooks uihooks;

// The toolkit's own behaviour, for tests that want to put it back.
UiHooks default_uihooks();

#endif
