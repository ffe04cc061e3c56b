// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's search: its request, its sink over the result list,
// the busy cursor, and the searches the window keeps.
#include "app/windowsearch.h"

#include <FL/fl_draw.H>

#include <stdlib.h>

#include <memory>

#include "app/UImain.h"
#include "viewer/runoptions.h"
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
  r.by_content = ui->byContent;          // likewise
  return r;
}

void WindowSink::clear() {
  count_ = 0;
  kept_.clear();
  progressShown_ = false;
  if (UI && UI->filelist) UI->filelist->source(this);
}

void WindowSink::follow(const Search *search) {
  if (search_ && !search) {
    std::string text;
    for (long n = kept_.lines() + 1; n <= count_; n++) {
      search_->line_text(n, &text);
      kept_.add(text.c_str());
    }
  }
  search_ = search;
}

// Only counted when a search made it: the search gives it whole again
// when the list draws it (and the list cuts what it shows).
void WindowSink::line(const char *text, size_t, const ListedLine &) {
  count_++;
  if (!search_) kept_.add(text);
}

// The progress line has no row map entry: it is gone before the result.
// It comes on an empty list (a search clears the list first), and stays
// line 1 while it is replaced.
void WindowSink::progress(long files, long compared) {
  progress_ = progress_text(files, compared);
  if (progressShown_) {
    UI->filelist->changed(1);
    return;
  }
  progressShown_ = true;
  publish();
}

void WindowSink::progress_end() {
  if (!progressShown_) return;
  progressShown_ = false;
  UI->filelist->removed(1);
}

long WindowSink::lines() const { return count_ + (progressShown_ ? 1 : 0); }

void WindowSink::text(long n, std::string *out) const {
  if (progressShown_ && n == 1) {
    *out = progress_;
    return;
  }
  if (progressShown_) n--;
  if (!search_) kept_.text(n, out);
  else if (!search_->line_text(n, out)) out->clear();
}

// One call per burst, whatever the number of lines in it or before it.
void WindowSink::publish() {
  if (!UI || !UI->filelist) return;
  ResultList *list = UI->filelist;
  if (list->source() == this) list->lines(lines());
  else list->source(this);
}

void WindowSink::alert(const char *message) { uihooks.alert(message); }

bool WindowSink::poll() {
  publish();  // what came since the last burst shows while events run
  if (uihooks.check() == 0) closed_ = true;
  return !closed_;
}

namespace {

// The window's searches: the one that runs, the last one finished, and
// the press that came while one ran.
struct Searches {
  WindowSink sink;  // the list outlives every search
  Search *running = 0;
  std::unique_ptr<Search> last;
  bool pressed = false;
  SearchRequest pending;
};

Searches &searches() {
  static Searches s;
  return s;
}

// Runs one search; the finished one becomes the last, and the list goes
// on drawing its lines from it.
Search::End run_one(Searches &s, const SearchRequest &request) {
  std::unique_ptr<Search> search(new Search(request));
  s.sink.clear();  // the last one's lines go with the list, then the last one
  s.sink.follow(search.get());
  s.last.reset();
  s.running = search.get();
  Search::End end = search->run(s.sink);
  s.running = 0;
  if (end == Search::DONE) {
    s.last = std::move(search);
  } else {  // nothing of it stays listed
    s.sink.clear();
    s.sink.follow(0);
  }
  return end;
}

} // namespace

WindowSink &window_sink() { return searches().sink; }

void fillfilelist() {
  Searches &s = searches();
  SearchRequest request = window_request(UI);
  if (s.running) {  // a press inside the events of the running search
    s.running->cancel();
    s.pressed = true;
    s.pending = request;
    return;
  }
  fl_cursor(FL_CURSOR_WAIT, FL_BLACK, FL_WHITE);
  for (;;) {
    s.sink.reopen();
    Search::End end = run_one(s, request);
    if (end == Search::NO_DIFF) exit(1);
    if (s.sink.closed()) exit(0);  // every window is closed: the user is done
    if (!s.pressed) break;
    s.pressed = false;
    request = s.pending;
  }
  fl_cursor(FL_CURSOR_DEFAULT, FL_BLACK, FL_WHITE);
  uihooks.check();
}

const Search *listed_search() {
  const Searches &s = searches();
  return s.running ? s.running : s.last.get();
}
