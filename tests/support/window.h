// SPDX-License-Identifier: GPL-2.0-or-later
// The main window for the tests of the window's search: made on demand,
// filled as a user would, its list read back (needs a display).
#ifndef TREVALO_TESTS_WINDOW_H
#define TREVALO_TESTS_WINDOW_H

#include <string>
#include <vector>

#include "support/trees.h"

class Fl_Widget;

namespace trees {

// The main window, made and shown at the first call.
void main_window();

// Puts a search into the main window's fields, buttons and filter, as the
// user would before pressing the run button.
void fill_fields(const SearchSetup &s, bool onlydiff);

// The result list, line 1 first.
std::vector<std::string> list_lines();

// Appends lines to the result list as a listing does: through the window's
// sink, in one burst.
void list_add(const std::vector<std::string> &lines);

// Runs events until w has been drawn: a window shown a moment ago may not
// be on the screen yet at the next check.
void wait_drawn(Fl_Widget *w);

// A SearchTest whose alerts and event checks go through the UI seam, as
// the window's search has them.
class WindowSearchTest : public SearchTest {
protected:
  void SetUp() override;
  void TearDown() override;
};

} // namespace trees

#endif
