// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's side of a search: the request read from its widgets,
// and the sink that lists the result in its list.
#ifndef TREVALO_WINDOWSEARCH_H
#define TREVALO_WINDOWSEARCH_H

#include "search/request.h"
#include "search/resultsink.h"

class UImain;

// The settings of ui's widgets as they are now.
SearchRequest window_request(const UImain *ui);

// Lists a search in the main window's list: the progress line first while
// the walk runs, alerts through the UI seam, events through its pump.
class WindowSink : public ResultSink {
public:
  void clear() override;
  void line(const char *text, int record, int copy) override;
  void progress(long files, long compared) override;
  void progress_end() override;
  void alert(const char *message) override;
  bool poll() override;
  void end() override {}

private:
  bool progressShown_ = false;  // line 1 of the list is the progress line
};

// The one sink over the main window's list.
ResultSink &window_sink();

// The run button in library or project mode: a search of the window's
// settings, with the busy cursor while it runs.
void fillfilelist();

#endif
