// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's side of a search: the request read from its widgets,
// the sink that lists the result in its list, and the searches it keeps:
// the one that runs, and the last one finished, whose lines the list shows.
#ifndef TREVALO_WINDOWSEARCH_H
#define TREVALO_WINDOWSEARCH_H

#include <string>

#include "app/linestore.h"
#include "app/resultlist.h"
#include "search/request.h"
#include "search/resultsink.h"

class Search;
class UImain;

// The settings of ui's widgets as they are now.
SearchRequest window_request(const UImain *ui);

// Lists a search in the main window's list, which draws its lines from
// here: the progress line first while the walk runs, then the lines of the
// result, each made again from the search that listed it whenever the list
// draws it, so that no line's text is kept.  Lines reach the list a burst
// at a time (at a flush, at an event check, at the end); alerts go through
// the UI seam, events through its pump.
class WindowSink : public ResultSink, public ResultList::Source {
public:
  void clear() override;
  void line(const char *text, size_t length, const ListedLine &what) override;
  void progress(long files, long compared) override;
  void progress_end() override;
  void alert(const char *message) override;
  bool poll() override;
  void end() override { publish(); }
  void flush() override { publish(); }

  long lines() const override;
  void text(long n, std::string *out) const override;

  // The lines that come from now on are search's, which stays alive while
  // they are shown; null: lines that no search made are kept as they come
  // (the lines so far are kept then too).
  void follow(const Search *search);

  // Whether a poll found no window shown any more: the user is done.
  bool closed() const { return closed_; }
  void reopen() { closed_ = false; }

private:
  // Tells the list how many lines there are now.
  void publish();

  const Search *search_ = nullptr;  // whose lines the result's are, or null
  long count_ = 0;                  // lines of the result so far
  LineStore kept_;                  // their texts, when no search made them
  std::string progress_;        // the progress line's text
  bool progressShown_ = false;  // line 1 is the progress line
  bool closed_ = false;
};

// The one sink over the main window's list.
WindowSink &window_sink();

// The run button in library or project mode: a search of the window's
// settings, with the busy cursor while it runs.  Pressed while a search
// runs (from inside its events), it cancels that one, and the new one
// starts once the old one has returned.  Closing every window during a
// search ends the program, with status 0; a diff that cannot be started
// ends it with status 1, after the alert.
void fillfilelist();

// The search whose lines the list shows: the one that runs, else the last
// one finished; null when there is none.  Line n of the list is its line n.
const Search *listed_search();

#endif
