// SPDX-License-Identifier: GPL-2.0-or-later
// The settings the main window starts with when the command line names
// them, and how they are put into the window's widgets.
#ifndef TREVALO_STARTSETTINGS_H
#define TREVALO_STARTSETTINGS_H

#include <string>
#include <vector>

#include "search/request.h"

class UImain;

struct StartSettings {
  enum Mode { LIBRARY, PROJECT, FILES };
  Mode mode = LIBRARY;        // the mode button pressed
  std::string filter;         // the filter field's text
  bool onlydiff = true;       // "Elenca solo le differenze" ticked
  bool nocase = false;        // "Ignora maiuscole/minuscole" ticked
  bool subdirs = true;        // both "Includi Subdir." boxes ticked
  std::string first, second;  // the two path fields, empty for none
  std::vector<std::string> diff_options;  // diff's options for the whole run
  bool by_content = false;    // library mode's searches pair renamed copies too
};

// Sets ui's widgets as a user would: the mode through its button and that
// button's callback, the boxes, the filter and the non-empty paths, which
// are kept whole however long they are; and by_content, which no widget
// shows.  Needs no display.
void apply_start_settings(UImain *ui, const StartSettings &s);

// The search the settings ask for (library or project mode).
SearchRequest search_request(const StartSettings &s);

#endif
