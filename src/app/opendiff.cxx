// SPDX-License-Identifier: GPL-2.0-or-later
// The diff window of the path fields or of a result line; one at a time.
#include "app/opendiff.h"

#include <stdio.h>

#include "app/UImain.h"
#include "app/windowsearch.h"
#include "search/printable.h"
#include "search/search.h"
#include "toolkit/uihooks.h"
#include "viewer/UIdiff.h"

UIdiff *wDiff = 0;

bool diffrequest(bool files, std::string *left, std::string *right, std::string *title) {
  if (files) {
    char buf[64];
    *left = UI->finput->value();
    *right = UI->foutput->value();
    snprintf(buf, sizeof buf, "%s-1 -vs- %s-2", "FILE", "FILE");
    *title = buf;
    return true;
  }
  std::string message;  // a line without copies, or a pair not compared
  const Search *listed = listed_search();
  if (!listed) return false;
  if (listed->pair_of_line(UI->filelist->value(), left, right, title, &message)) return true;
  if (!message.empty()) uihooks.alert(message.c_str());
  return false;
}

namespace {

bool opening = false;  // a diff window's first load runs

// A window whose load runs is not replaced: its load would return into a
// window deleted under it.
bool diff_busy() { return opening || (wDiff && wDiff->loading()); }

void close_diff() {
  if (wDiff) {
    wDiff->hide();
    delete wDiff;
    wDiff = 0;
  }
}

} // namespace

void showdiff(bool files) {
  std::string left, right, title;
  if (diff_busy() || !diffrequest(files, &left, &right, &title)) return;
  close_diff();
  opening = true;
  wDiff = new UIdiff(left.c_str(), right.c_str(), title.c_str(), 0, 0, 640, 480);
  opening = false;
}

void showcompare(const std::string &left, const std::string &right) {
  std::string keep[2];
  std::string ltitle = printable(left.c_str(), &keep[0]);
  std::string rtitle = printable(right.c_str(), &keep[1]);
  if (diff_busy()) return;
  close_diff();
  opening = true;
  wDiff = new UIdiff(left.c_str(), right.c_str(), ltitle, rtitle, 0, 0, 640, 480);
  opening = false;
}
