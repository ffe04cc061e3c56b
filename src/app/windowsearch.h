// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's side of a search: the request read from its widgets,
// and the sink that lists the result in its list.
#ifndef TREVALO_WINDOWSEARCH_H
#define TREVALO_WINDOWSEARCH_H

#include <string>

#include "app/linestore.h"
#include "app/resultlist.h"
#include "search/request.h"
#include "search/resultsink.h"

class UImain;

// The settings of ui's widgets as they are now.
SearchRequest window_request(const UImain *ui);

// Lists a search in the main window's list, which draws its lines from
// here: the progress line first while the walk runs, then the lines of the
// result.  Lines reach the list a burst at a time (at a flush, at an event
// check, at the end); alerts go through the UI seam, events through its
// pump.
class WindowSink : public ResultSink, public ResultList::Source {
public:
  void clear() override;
  void line(const char *text, int record, int copy) override;
  void progress(long files, long compared) override;
  void progress_end() override;
  void alert(const char *message) override;
  bool poll() override;
  void end() override { publish(); }
  void flush() override { publish(); }

  long lines() const override;
  void text(long n, std::string *out) const override;

private:
  // Tells the list how many lines there are now.
  void publish();

  LineStore listed_;            // the result's lines, as they came
  std::string progress_;        // the progress line's text
  bool progressShown_ = false;  // line 1 is the progress line
};

// The one sink over the main window's list.
ResultSink &window_sink();

// The run button in library or project mode: a search of the window's
// settings, with the busy cursor while it runs.
void fillfilelist();

#endif
