// SPDX-License-Identifier: GPL-2.0-or-later
// The main window of the search tests.
#include "support/window.h"

#include <FL/Fl.H>

#include "app/UImain.h"
#include "app/windowsearch.h"
#include "support/hooks.h"

namespace trees {

void main_window() {
  // UI stays set, so later calls and tests share one window.
  if (UI) return;
  UI = new UImain();
  UI->make_window();
}

void fill_fields(const SearchSetup &s, bool only) {
  main_window();
  UI->finput->value(s.first.c_str());
  UI->foutput->value(s.second.c_str());
  UI->cSubdir1->value(s.sub1);
  UI->cSubdir2->value(s.sub2);
  UI->cNoCase->value(s.nc);
  // The button follows the parameter; s.onlydiff is not read here.
  UI->cOnlyDiff->value(only);
  UI->iFilter->value(s.filter.c_str());
  // The library button is reached by its place as the first child of the group, so this depends on
  // the window's layout. setonly() also turns off the other radio buttons there.
  Fl_Button *library = static_cast<Fl_Button *>(UI->bProject->parent()->child(0));
  (s.proj ? UI->bProject : library)->setonly();
}

std::vector<std::string> list_lines() {
  std::vector<std::string> lines;
  // Browser lines count from 1.
  for (int n = 1; n <= UI->filelist->size(); n++) lines.push_back(UI->filelist->text(n));
  return lines;
}

void list_add(const std::vector<std::string> &lines) {
  const ListedLine none{ListedLine::MISSING, -1, -1, 0};  // a line no search made
  window_sink().follow(0);
  for (const std::string &l : lines) window_sink().line(l.c_str(), l.size(), none);
  window_sink().flush();
}

void wait_drawn(Fl_Widget *w) {
  // Gives up after 1000 waits of at most 10 ms, about ten seconds, even if w is still not drawn.
  for (int i = 0; i < 1000 && w->damage(); i++) Fl::wait(0.01);
}

void WindowSearchTest::SetUp() {
  SearchTest::SetUp();
  hooks::install();
}

void WindowSearchTest::TearDown() {
  // The search is dropped while the hooks are still installed.
  SearchTest::TearDown();
  hooks::restore();
}

} // namespace trees
