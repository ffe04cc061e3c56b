// SPDX-License-Identifier: GPL-2.0-or-later
// ResultSink: where a search puts everything it has to say, its only
// output.  The main window lists it, the report prints it, tests record it.
#ifndef TREVALO_RESULTSINK_H
#define TREVALO_RESULTSINK_H

#include <stddef.h>

// What a line of the result shows.
struct ListedLine {
  enum Kind {
    MISSING,       // a first-tree file without copies: "non presente"
    SAME,          // an identical copy: "copia di"
    DIFFERS,       // a copy that differs: "differente da"
    NOT_COMPARED   // a pair that could not be compared: "non confrontabile con"
  };
  Kind kind;
  int record;           // the record of the search's file table
  int copy;             // the copy within the record, -1 for MISSING
  const char *trouble;  // NOT_COMPARED: why, in diff's words; else null
};

class ResultSink {
public:
  virtual ~ResultSink() {}

  // The result so far is void: whatever was listed goes.
  virtual void clear() = 0;
  // One line of the result, whole (length bytes, NUL-terminated), with the
  // list's format codes in front ("@B3" and the like), and what it shows.
  virtual void line(const char *text, size_t length, const ListedLine &what) = 0;
  // How far the walk is, at most ten times a second while it runs.
  virtual void progress(long files, long compared) = 0;
  // The walk is over: no more progress, the result follows.
  virtual void progress_end() = 0;
  // A failure the user must hear of; the search goes on after it unless
  // it says otherwise.
  virtual void alert(const char *message) = 0;
  // Lets whoever waits on the search act (a window runs its events), at
  // least every 100 ms while the search runs, whatever its children do.
  // False when nobody waits for the rest: the search stops, ends its
  // children and returns.
  virtual bool poll() = 0;
  // The whole result has been listed.
  virtual void end() = 0;
  // Whether lines may come while the search still runs, each as soon as
  // its place in the list is final (and no clear() after the first);
  // otherwise they all come after progress_end().
  virtual bool streams() const { return false; }
  // Whether the result is kept once listed, so that its lines can be
  // drawn and opened again; otherwise each record's copies go as soon as
  // its lines are out, and memory grows with the files, not the pairs.
  virtual bool keeps() const { return true; }
  // The lines so far are all there are for a while: a sink that holds
  // them back lets them go.
  virtual void flush() {}
};

#endif
