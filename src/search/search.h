// SPDX-License-Identifier: GPL-2.0-or-later
// Search: one search and its result, a value.  A SearchRequest goes in;
// run() walks both trees, decides every pair and lists the result on a
// ResultSink; the object then answers what each line of its list shows
// and which pair it opens, for as long as it lives.
#ifndef TREVALO_SEARCH_H
#define TREVALO_SEARCH_H

#include <string>
#include <vector>

#include "platform/dirlist.h"
#include "search/FileInfo.h"
#include "search/comparequeue.h"
#include "search/earlylines.h"
#include "search/fileindex.h"
#include "search/libraryscan.h"
#include "search/request.h"
#include "search/resultsink.h"
#include "search/searchfilter.h"
#include "search/searchprogress.h"

class Search final : private CompareQueue::Owner {
public:
  explicit Search(const SearchRequest &request);
  ~Search();

  // How run ended.
  enum End {
    DONE,     // the result is listed (after an alert, empty, when diff lacks an option)
    STOPPED,  // the sink's poll said no, or cancel(): children ended, the rest not listed
    NO_DIFF   // diff could not be started: after an alert, nothing more is listed
  };

  // Runs the search, once: empties the sink's list, walks, compares, lists
  // on sink and tells it of failures.
  End run(ResultSink &sink);

  // Stops the running search at its next event check; a press of the run
  // button during a search calls it from inside the sink's poll.
  void cancel() { cancelled_ = true; }

  // The lines listed so far, when the sink keeps the result; line n
  // (1-based) as the sink received it, and the record and copy it shows
  // (-1 for a file without copies).  False for a line it never listed.
  long lines() const { return (long)FileLine.size() - 1; }
  bool line_text(long n, std::string *out) const;
  int line_record(long n) const { return FileLine[n]; }
  int line_copy(long n) const { return FoundLine[n]; }

  // What line n opens: the left and right paths (never cut) and the title
  // of its window.  False when it opens nothing; for a line without
  // copies, or for a pair that could not be compared (why, in diff's
  // words), *message then holds what to tell.
  bool pair_of_line(long n, std::string *left, std::string *right, std::string *title,
                    std::string *message) const;

  // The file table as the search made it, and how far it is.
  int fiAryCount() const { return (int)fiAry.size(); }
  const FileInfo &record(int i) const { return fiAry[i]; }
  const SearchProgress &progress() const { return progress_; }

private:
  struct Pass;
  struct Dir;

  SearchRequest request_;
  bool projmode;     // a copy has the same relative prefix as its record
  bool nocase;       // names (and prefixes) compare without regard to A-Z case
  bool onlydiff;     // the list shows differing copies only
  bool bytesDecide;  // regular files are decided by their bytes: no diff option given
  bool byContent;    // library mode pairs renamed copies too; never with only differences
                     // listed, since a renamed copy is an identical one
  SearchFilter filter;
  TreeEntries firstTree_;        // the strings of the records
  FoundTable found_;             // the second tree's entries of the copies
  std::vector<FileInfo> fiAry;   // the file table, in the order the first walk met the files
  std::vector<platform::FileFacts> firstFacts_;  // project mode: what the walk saw of each
  std::vector<int> FileLine;     // row map: list line (1-based) -> index in fiAry
  std::vector<int> FoundLine;    // row map: list line -> copy index, -1 for none
  FileIndex index_;
  SearchProgress progress_;
  CompareQueue queue_;
  LibraryScan library_;
  EarlyLines early_;
  ResultSink *sink_ = 0;
  bool cancelled_ = false, stopped_ = false;
  int listed_ = 0;    // records listed so far
  std::string head_;  // the record part of the lines being listed
  std::string line_;  // the line being listed

  End search();
  End ended();
  bool diff_takes_options();
  int width() const;
  std::string first_path(int k) const;

  bool events();
  bool pace();
  bool going() const { return !stopped_ && !queue_.stopped(); }

  bool walk(const std::string &root, bool subdirs, bool collect);
  bool walk_dir(const std::string &path, const std::string &rel, bool subdirs, Pass &pass);
  bool walk_entry(const platform::DirEntry &e, Dir &dir, bool subdirs, Pass &pass);
  bool descends(const platform::DirEntry &e, const Dir &dir, const Pass &pass) const;
  void collect_file(const platform::DirEntry &e, Dir &dir);
  bool compare_file(const platform::DirEntry &e, Dir &dir);
  void decide_pair(int k, int e, const platform::FileFacts &seen, const std::string &second);
  bool decide_library();
  bool hand_on_record(int k, std::vector<int> *renamed);
  void hand_on(int k, int e);

  void record(int k, int e, int status, const std::string &trouble) override;
  void recorded() override { list_final(); }
  bool let_events_run() override { return pace(); }

  void list_final();
  void reserve_lines();
  void list_records(int end);
  void list_record(int i);
  void add_line(int i, int j);
  void head_of(int i, std::string *out) const;
  ListedLine line_of(int i, int j, const std::string &head, std::string *out) const;

  Search(const Search &) = delete;
  Search &operator=(const Search &) = delete;
};

#endif
