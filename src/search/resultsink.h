// SPDX-License-Identifier: GPL-2.0-or-later
// ResultSink: where a search puts everything it has to say, its only
// output.  The main window lists it, the report prints it, tests record it.
#ifndef TREVALO_RESULTSINK_H
#define TREVALO_RESULTSINK_H

class ResultSink {
public:
  virtual ~ResultSink() {}

  // The result so far is void: whatever was listed goes.
  virtual void clear() = 0;
  // One line of the result, whole, with the list's format codes in front
  // ("@B3" and the like); it shows copy `copy` of record `record` of the
  // file table, or the record alone when copy is -1.
  virtual void line(const char *text, int record, int copy) = 0;
  // How far the walk is, at most ten times a second while it runs.
  virtual void progress(long files, long compared) = 0;
  // The walk is over: no more progress, the result follows.
  virtual void progress_end() = 0;
  // A failure the user must hear of; the search goes on after it unless
  // it says otherwise.
  virtual void alert(const char *message) = 0;
  // Lets whoever waits on the search act (a window runs its events).
  // False when nobody is left to wait: the search ends the program.
  virtual bool poll() = 0;
  // The whole result has been listed.
  virtual void end() = 0;
  // Whether lines may come while the walk still runs, each as soon as its
  // place in the list is final (and no clear() after the first); otherwise
  // they all come after progress_end().
  virtual bool streams() const { return false; }
  // The lines so far are all there are for a while: a sink that holds
  // them back lets them go.
  virtual void flush() {}
};

// The sink of the search that runs, or that ran last; null before the first.
extern ResultSink *searchSink;

#endif
