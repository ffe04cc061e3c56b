// SPDX-License-Identifier: GPL-2.0-or-later
// The main window for the tests of the window's search: made on demand,
// filled as a user would, its list read back (needs a display).
#ifndef TREVALO_TESTS_WINDOW_H
#define TREVALO_TESTS_WINDOW_H

#include <string>
#include <vector>

#include "support/trees.h"

namespace trees {

// The main window, made and shown at the first call.
void main_window();

// Puts a search into the main window's fields, buttons and filter, as the
// user would before pressing the run button.
void fill_fields(const Search &s, bool onlydiff);

// The result list, line 1 first.
std::vector<std::string> list_lines();

// A SearchTest whose alerts and event checks go through the UI seam, as
// the window's search has them.
class WindowSearchTest : public SearchTest {
protected:
  void SetUp() override;
  void TearDown() override;
};

} // namespace trees

#endif
