// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's search: its request, its sink over the result list and
// the busy cursor.
#include "app/windowsearch.h"

#include <FL/fl_draw.H>

#include <string.h>

#include <string>

#include "app/UImain.h"
#include "search/diffoptions.h"
#include "search/search.h"
#include "search/searchprogress.h"
#include "toolkit/uihooks.h"

SearchRequest window_request(const UImain *ui) {
  SearchRequest r;
  r.first = ui->finput->value();
  r.second = ui->foutput->value();
  r.subdirs1 = ui->cSubdir1->value() == 1;
  r.subdirs2 = ui->cSubdir2->value() == 1;
  r.mode = ui->bProject->value() == 1 ? SearchRequest::PROJECT : SearchRequest::LIBRARY;
  r.nocase = ui->cNoCase->value() == 1;
  r.onlydiff = ui->cOnlyDiff->value() == 1;
  r.filter = ui->iFilter->value();
  r.diff_options = run_diff_options();  // the command line's, for the whole run
  return r;
}

void WindowSink::clear() {
  if (UI && UI->filelist) UI->filelist->clear();
  progressShown_ = false;
}

// A line of the list holds at most 2047 bytes; a longer one is cut there.
void WindowSink::line(const char *text, int, int) {
  const size_t most = 2047;
  if (strlen(text) <= most) UI->filelist->add(text);
  else UI->filelist->add(std::string(text, most).c_str());
}

// The progress line has no row map entry: it is gone before the result.
void WindowSink::progress(long files, long compared) {
  std::string text = progress_text(files, compared);
  if (progressShown_) UI->filelist->text(1, text.c_str());
  else UI->filelist->add(text.c_str());
  progressShown_ = true;
}

void WindowSink::progress_end() {
  if (progressShown_ && UI->filelist->size() > 0) UI->filelist->remove(1);
  progressShown_ = false;
}

void WindowSink::alert(const char *message) { uihooks.alert(message); }

bool WindowSink::poll() { return uihooks.check() != 0; }

ResultSink &window_sink() {
  static WindowSink sink;  // the list outlives every search
  return sink;
}

void fillfilelist() {
  SearchRequest request = window_request(UI);
  fl_cursor(FL_CURSOR_WAIT, FL_BLACK, FL_WHITE);
  if (!run_search(request, window_sink())) return;  // the newer search has the cursor
  fl_cursor(FL_CURSOR_DEFAULT, FL_BLACK, FL_WHITE);
  uihooks.check();
}
