// SPDX-License-Identifier: GPL-2.0-or-later
// The search globals, the filter parser, the tree walk, the search driver
// and the result list.
#include "search/search.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "search/FileInfo.h"
#include "search/comparequeue.h"
#include "search/diffcommand.h"
#include "search/diffoptions.h"
#include "search/earlylines.h"
#include "search/fileindex.h"
#include "search/libraryscan.h"
#include "platform/dirlist.h"
#include "search/printable.h"
#include "search/searchprogress.h"

FileInfo **fiAry = 0;
int fiAryCount = 0;
bool projmode = false;
bool nocase = false;
bool onlydiff = false;
bool bytesDecide = true;
int *FileLine = 0;
int *FoundLine = 0;
int lineMapCount = 0;
char *filter = 0;
char *filterAry[1024];
int filterCount = 0;
char *filterOAry[1024];
int filterOCount = 0;
int diffJobs = 0;
long progressFiles = 0;
long progressCompared = 0;
ResultSink *searchSink = 0;
int diffMissingStatus = 1;

static bool is_separator(char c) { return c == ' ' || c == ',' || c == ';'; }

void parsefilter(const char *text) {
  filterCount = 0;
  filterOCount = 0;
  free(filter);
  size_t len = strlen(text);
  filter = static_cast<char *>(malloc(len + 1));
  memcpy(filter, text, len + 1);
  char *p = filter;
  while (*p) {
    while (is_separator(*p)) *p++ = '\0';
    if (!*p) break;
    if (*p == '-') filterOAry[filterOCount++] = p + 1;
    else filterAry[filterCount++] = p;
    if (filterCount == 1024) filterCount = 1023;
    if (filterOCount == 1024) filterOCount = 1023;
    while (*p && !is_separator(*p)) p++;
  }
}

// ---- The walk ----

namespace {

// Searches begun by the run button.  A search begun inside the walk of
// another one wins: the older walk stops at its next event check.
unsigned searchRuns = 0;

// What one pass keeps across its directories: the search it belongs to, and
// the directories from its root down to the one being walked.  A link may
// lead to any directory, and it is followed, except back to one of these:
// that would never end.
struct Pass {
  unsigned run;
  std::vector<platform::DirId> open;
  LibraryScan *library;  // library mode's comparing pass by content keys, or null
};

bool is_open(const Pass &pass, const platform::DirId &id) {
  return std::find(pass.open.begin(), pass.open.end(), id) != pass.open.end();
}

// Exclusion: a pattern in the name or in the relative prefix.  The globals
// are read at each call: a search started inside the walk replaces them.
bool excluded(const char *name, const std::string &rel) {
  for (int i = 0; i < filterOCount; i++)
    if (strstr(name, filterOAry[i]) || strstr(rel.c_str(), filterOAry[i])) return true;
  return false;
}

bool included(const char *name) {
  if (filterCount == 0) return true;
  for (int i = 0; i < filterCount; i++)
    if (strstr(name, filterAry[i])) return true;
  return false;
}

void collect_file(const std::string &name, const std::string &path, const std::string &rel) {
  if (!included(name.c_str())) return;
  FileInfo **a = static_cast<FileInfo **>(realloc(fiAry, (fiAryCount + 1) * sizeof *fiAry));
  if (!a) abort();
  fiAry = a;
  fiAry[fiAryCount] = new FileInfo(name.c_str(), path.c_str(), rel.c_str());
  fiAryCount++;
}

// False when no record matches the entry.
bool compare_file(const platform::DirEntry &e, const std::string &path, const std::string &rel,
                  Pass &pass) {
  std::vector<int> matches;
  fileindex_lookup(e.name.c_str(), rel.c_str(), &matches);
  if (matches.empty()) return false;
  if (pass.library) {  // decided once the walk is over
    pass.library->note(e.name, path, rel, matches);
    return false;
  }
  std::string second = path + "/" + e.name;
  for (int k : matches) {
    std::string first = std::string(fiAry[k]->dir) + "/" + fiAry[k]->name;
    // diff would block reading a FIFO or a device: such a pair is not
    // identical.  The byte comparison finds out the first file's kind, when
    // there is one.
    bool other = e.kind == platform::KIND_OTHER ||
                 (!bytesDecide && platform::path_kind(first) == platform::KIND_OTHER);
    comparequeue_add(k, second, first, e.name, path, rel, other);
  }
  return true;
}

void open_failed(const std::string &path) {
  // The whole path: one cut short would name another directory.
  searchSink->alert(("Errore apertura directory " + path).c_str());
}

// Lets the toolkit run, at each directory and every 100 ms in between.
// Comparisons go on meanwhile; a callback that reads or changes the file
// table waits for them first.  False when a newer search ran in there: the
// table is no longer this walk's to touch.
bool let_events_run(const Pass &pass) {
  progress_at_check();
  if (!searchSink->poll()) {  // every window is closed: the user is done
    comparequeue_stop();
    exit(0);
  }
  return pass.run == searchRuns;
}

bool walk(const std::string &path, bool subdirs, const std::string &rel, bool collect,
          Pass &pass);

// One entry of a directory; false when the walk must stop.
bool walk_entry(const platform::DirEntry &e, const std::string &path, bool subdirs,
                const std::string &rel, bool collect, Pass &pass) {
  if (progress_check_due() && !let_events_run(pass)) return false;
  if (!collect) early_passed(rel, e.name);
  if (excluded(e.name.c_str(), rel)) return true;
  if (e.kind == platform::KIND_DIR && subdirs)
    return walk(path + "/" + e.name, subdirs, rel + e.name + "/", collect, pass);
  progressFiles++;
  if (collect) collect_file(e.name, path, rel);
  else if (compare_file(e, path, rel, pass)) progress_after_comparing();
  return true;
}

// One directory and all below it; false when the walk must stop.
bool walk(const std::string &path, bool subdirs, const std::string &rel, bool collect,
          Pass &pass) {
  if (!let_events_run(pass)) return false;
  std::vector<platform::DirEntry> entries;
  platform::DirId id;
  if (!platform::list_dir(path, &entries, &id)) {
    open_failed(path);
    return true;
  }
  if (is_open(pass, id)) return true;  // an ancestor, reached again through a link
  pass.open.push_back(id);
  bool going = true;
  for (size_t i = 0; going && i < entries.size(); i++)
    going = walk_entry(entries[i], path, subdirs, rel, collect, pass);
  pass.open.pop_back();
  return going;
}

int passDepth = 0;  // passes running, more than one when started inside a walk

} // namespace

void scandir(const char *path, bool subdirs, const char *relprefix, bool collect) {
  LibraryScan library;
  bool by_keys = !collect && !projmode && bytesDecide;
  Pass pass{searchRuns, {}, by_keys ? &library : 0};
  passDepth++;
  if (walk(path, subdirs, relprefix, collect, pass) && by_keys)
    library.finish([&pass] { return let_events_run(pass); });
  if (!collect) early_walked();  // every copy is known: only outcomes may still come
  comparequeue_finish();
  if (--passDepth == 0) comparequeue_stop();
}

// ---- The search driver and the result list ----

// Both passes of the search run; false when a newer one began meanwhile.
static bool walk_both(const SearchRequest &req, unsigned run) {
  scandir(req.first.c_str(), req.subdirs1, "", true);
  if (run != searchRuns) return false;
  early_begin(searchSink->streams(), projmode && !nocase);
  scandir(req.second.c_str(), req.subdirs2, "", false);
  return run == searchRuns;
}

// An option that the installed diff lacks stops the search before its
// first comparison, with nothing listed.
static bool diff_takes_options(const SearchRequest &req, ResultSink &sink) {
  std::string missing = unsupported_diff_option(req.diff_options);
  if (missing.empty()) return true;
  sink.alert(("diff does not support " + missing).c_str());
  sink.clear();
  sink.end();
  return false;
}

bool run_search(const SearchRequest &req, ResultSink &sink) {
  unsigned run = ++searchRuns;
  searchSink = &sink;
  sink.poll();  // the busy cursor on the screen before the walk holds the loop
  if (run != searchRuns) return false;  // a newer search ran in there and is listed
  onlydiff = req.onlydiff;
  nocase = req.nocase;
  projmode = req.mode == SearchRequest::PROJECT;
  bytesDecide = bytes_decide(req.diff_options);
  comparequeue_finish();  // a walk this search interrupts records what it asked for
  clearfilelist();
  lineMapCount = 0;  // until the listing, no line opens a pair
  progressFiles = progressCompared = 0;
  parsefilter(req.filter.c_str());
  if (!diff_takes_options(req, sink)) return true;
  comparequeue_options(req.diff_options);
  progress_begin();
  bool done = walk_both(req, run);
  bool early = early_end();
  if (!done) return false;  // the newer search has listed its own result
  progress_end();
  if (early) list_records(fiAryCount);  // what the walk's end made final
  else printresult();
  sink.end();
  return true;
}

namespace {

int lineMapAlloc = 0;  // entries allocated in each row map

// Hands a line of the result to the sink and maps it to record i, copy j.
void add_line(const char *line, int i, int j) {
  searchSink->line(line, i, j);
  int n = lineMapCount + 1;
  if (n >= lineMapAlloc) {
    int alloc = lineMapAlloc ? lineMapAlloc : 2048;
    while (n >= alloc) alloc *= 2;
    FileLine = static_cast<int *>(realloc(FileLine, alloc * sizeof(int)));
    FoundLine = static_cast<int *>(realloc(FoundLine, alloc * sizeof(int)));
    if (!FileLine || !FoundLine) abort();  // no list without its maps
    lineMapAlloc = alloc;
  }
  FileLine[n] = i;
  FoundLine[n] = j;
  lineMapCount = n;
}

// The shown forms of a record's relative prefix and name, or of a copy's.
struct Shown {
  std::string keepRel, keepName;
  const char *rel, *name;
  Shown(const char *r, const char *n)
    : rel(printable(r, &keepRel)), name(printable(n, &keepName)) {}
};

// The colour code and the words of copy j's line.  A pair not compared is
// light red, RGB 255, 170, 170, given as FLTK's 0xRRGGBB00 colour number.
void outcome_of(const FileInfo *r, int j, const char **code, const char **words) {
  if (r->trouble(j)) *code = "@B4289374720", *words = "non confrontabile con";
  else if (r->foundSame[j]) *code = "", *words = "copia di";
  else *code = "@B3", *words = "differente da";
}

void list_record(int i, const char *p1, const char *p2) {
  const FileInfo *r = fiAry[i];
  if (r->foundCount == 0 && onlydiff) return;
  Shown file(r->relDir, r->name);
  std::string first = std::string(p1) + file.rel + file.name;
  if (r->foundCount == 0) {
    add_line(("@B50" + first + " non presente").c_str(), i, -1);
    return;
  }
  for (int j = 0; j < r->foundCount; j++) {
    if (r->foundSame[j] && onlydiff) continue;
    Shown copy(r->foundRelDir[j], r->foundName[j]);
    const char *code, *words;
    outcome_of(r, j, &code, &words);
    // Whole, however long: the list cuts what it shows, the report does not.
    std::string line = code + first + " " + words + " " + p2 + copy.rel + copy.name;
    add_line(line.c_str(), i, j);
  }
}

} // namespace

namespace {
char p1[16], p2[16];  // "PROG-1/" and the like
int listedRecords = 0;  // records of the table listed so far
}

void list_begin() {
  if (projmode) {
    snprintf(p1, sizeof p1, "%s-1/", "PROG");
    snprintf(p2, sizeof p2, "%s-2/", "PROG");
  } else {
    snprintf(p1, sizeof p1, "%s/", "PROG");
    snprintf(p2, sizeof p2, "%s/", "LIBR");
  }
  // A search started inside the walk may have listed its own result.
  searchSink->clear();
  lineMapCount = 0;
  listedRecords = 0;
}

void list_records(int end) {
  int from = listedRecords;
  for (; listedRecords < end && listedRecords < fiAryCount; listedRecords++)
    if (fiAry[listedRecords]) list_record(listedRecords, p1, p2);
  if (listedRecords > from) searchSink->flush();  // one write for the lot
}

void printresult() {
  list_begin();
  list_records(fiAryCount);
}

// ---- Opening a comparison ----

bool pair_of_line(int n, std::string *left, std::string *right, std::string *title,
                  std::string *message) {
  char buf[2048];
  if (fiAryCount == 0) return false;
  if (n <= 0 || n > lineMapCount || FileLine[n] < 0 || FileLine[n] >= fiAryCount) return false;
  const FileInfo *r = fiAry[FileLine[n]];
  int j = FoundLine[n];
  if (!r || j >= r->foundCount) return false;
  Shown file(r->relDir, r->name);
  if (j < 0) {
    snprintf(buf, sizeof buf, "%s%s %s", file.rel, file.name, "non presente");
    *message = buf;
    return false;
  }
  if (r->trouble(j)) {  // nothing to show side by side: why, instead
    *message = r->trouble(j);
    return false;
  }
  *left = std::string(r->dir) + "/" + r->name;
  *right = std::string(r->foundDir[j]) + "/" + r->foundName[j];
  Shown copy(r->foundRelDir[j], r->foundName[j]);
  if (projmode)
    snprintf(buf, sizeof buf, "%s-1/%s%s -vs- %s-2/%s%s", "PROG", file.rel, file.name, "PROG",
             copy.rel, copy.name);
  else
    snprintf(buf, sizeof buf, "%s/%s%s -vs- %s/%s%s", "PROG", file.rel, file.name, "LIBR",
             copy.rel, copy.name);
  *title = buf;
  return true;
}
