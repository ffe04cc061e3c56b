// SPDX-License-Identifier: GPL-2.0-or-later
// The search: the tree walk, the pairs of both modes, the search's pace
// and its stop, the result list and what its lines open.
#include "search/search.h"

#include <stdio.h>

#include <algorithm>

#include "platform/quietpool.h"
#include "platform/samebytes.h"
#include "search/diffcommand.h"
#include "search/diffoptions.h"

// What one pass keeps across its directories: the directories from its
// root down to the one being walked.  A link may lead to any directory, and
// it is followed, except back to one of these: that would never end.
struct Search::Pass {
  bool collect;  // the first tree's pass, which builds the file table
  std::vector<platform::DirId> open;
};

// A directory being walked, and its number in the tree's kept entries
// once one of its files is kept (-1 before).
struct Search::Dir {
  const std::string &path, &rel;
  int kept;
};

Search::Search(const SearchRequest &request)
  : request_(request), projmode(request.mode == SearchRequest::PROJECT), nocase(request.nocase),
    onlydiff(request.onlydiff), bytesDecide(bytes_decide(request.diff_options)),
    byContent(request.by_content && !projmode && !onlydiff),
    queue_(*this, width(), request.diff_options, bytesDecide),
    library_(request.diff_options, byContent) {
  FileLine.push_back(-1);  // lines count from 1
  FoundLine.push_back(-1);
}

Search::~Search() {}

int Search::width() const {
  if (request_.jobs > 0) return request_.jobs;
  return platform::worker_count();
}

// File k of the table is file k of the first tree: collect_file adds both.
std::string Search::first_path(int k) const { return firstTree_.path(k); }

// ---- The pace, and the stop ----

// An event check: the progress, then the sink's events.
bool Search::events() {
  if (stopped_) return false;
  progress_.at_check(*sink_);
  if (!sink_->poll() || cancelled_) stopped_ = true;
  return !stopped_;
}

// An event check when one is due.
bool Search::pace() {
  if (stopped_) return false;
  return !progress_.due() || events();
}

// ---- The driver ----

Search::End Search::run(ResultSink &sink) {
  sink_ = &sink;
  End end = search();
  queue_.end();  // at once when it stopped: nobody waits for the rest
  return end;
}

Search::End Search::search() {
  sink_->clear();
  if (!events()) return STOPPED;  // the busy cursor on the screen before the walk holds it
  filter.parsefilter(request_.filter.c_str());
  if (!diff_takes_options()) return DONE;
  progress_.begin();
  if (!walk(request_.first, request_.subdirs1, true)) return ended();
  index_.build(fiAry, projmode, nocase);
  early_.begin(projmode && !nocase);
  if (!walk(request_.second, request_.subdirs2, false)) return ended();
  if (projmode) early_.done_before(fiAryCount());  // only outcomes may still come
  else if (!decide_library()) return ended();
  queue_.finish();
  if (!going()) return ended();
  progress_.end(*sink_);
  reserve_lines();
  list_records(fiAryCount());
  if (stopped_) return STOPPED;
  sink_->end();
  return DONE;
}

// Why the search stopped before its end.
Search::End Search::ended() {
  if (!queue_.missing_diff()) return STOPPED;
  sink_->alert("Esecuzione fallita\nComando diff non disponibile");
  return NO_DIFF;
}

// An option that the installed diff lacks stops the search before its
// first comparison, with nothing listed.
bool Search::diff_takes_options() {
  std::string missing = unsupported_diff_option(request_.diff_options, [this] { return pace(); });
  if (missing.empty()) return true;
  sink_->alert(("diff does not support " + missing).c_str());
  sink_->clear();
  sink_->end();
  return false;
}

// ---- The walk ----

bool Search::walk(const std::string &root, bool subdirs, bool collect) {
  Pass pass{collect, {}};
  return walk_dir(root, "", subdirs, pass);
}

// One directory and all below it; false when the search must stop.
bool Search::walk_dir(const std::string &path, const std::string &rel, bool subdirs, Pass &pass) {
  if (!events()) return false;
  std::vector<platform::DirEntry> entries;
  platform::DirId id;
  if (!platform::list_dir(path, &entries, &id, projmode)) {
    // The whole path: one cut short would name another directory.
    sink_->alert(("Errore apertura directory " + path).c_str());
    return true;
  }
  if (std::find(pass.open.begin(), pass.open.end(), id) != pass.open.end())
    return true;  // an ancestor, reached again through a link
  pass.open.push_back(id);
  Dir dir{path, rel, -1};
  bool going = true;
  for (size_t i = 0; going && i < entries.size(); i++)
    going = walk_entry(entries[i], dir, subdirs, pass);
  pass.open.pop_back();
  return going;
}

// One entry of a directory; false when the search must stop.
bool Search::walk_entry(const platform::DirEntry &e, Dir &dir, bool subdirs, Pass &pass) {
  if (progress_.check_due() && !events()) return false;
  if (!pass.collect) {
    early_.passed(dir.rel, e.name);
    list_final();
  }
  if (filter.excluded(e.name.c_str(), dir.rel.c_str())) return true;
  if (e.kind == platform::KIND_DIR && subdirs) {
    if (!descends(e, dir, pass)) return true;
    return walk_dir(dir.path + "/" + e.name, dir.rel + e.name + "/", subdirs, pass);
  }
  progress_.files++;
  if (pass.collect) collect_file(e, dir);
  else if (compare_file(e, dir)) progress_.after_comparing();
  return going();
}

// Whether the walk enters the subdirectory e: in project mode the second
// tree's walk enters only what leads to records, for nothing else can
// pair; a case variant of such a directory leads there too under nocase.
bool Search::descends(const platform::DirEntry &e, const Dir &dir, const Pass &pass) const {
  return pass.collect || !projmode || index_.leads_to_records(dir.rel + e.name + "/");
}

void Search::collect_file(const platform::DirEntry &e, Dir &dir) {
  if (!filter.included(e.name.c_str())) return;
  if (dir.kept < 0) dir.kept = firstTree_.add_dir(dir.path, dir.rel);
  fiAry.emplace_back(firstTree_, firstTree_.add(dir.kept, e.name), &found_);
  if (projmode) firstFacts_.push_back(e.facts());
}

// A second-tree file: kept when records match it, or, by content, when
// the filter would take it (a copy under another name keeps to the same
// filter as the records); in project mode it is compared with each of its
// records at once, in library mode once the walk is over.  False when it
// asked for no comparison.
bool Search::compare_file(const platform::DirEntry &e, Dir &dir) {
  int g = index_.group_of(e.name.c_str(), dir.rel.c_str());
  bool content = byContent && e.kind == platform::KIND_FILE && filter.included(e.name.c_str());
  if (g < 0 && !content) return false;
  if (dir.kept < 0) dir.kept = found_.entries.add_dir(dir.path, dir.rel);
  int entry = found_.entries.add(dir.kept, e.name);
  std::string second = found_.entries.path(entry);
  if (!projmode) {
    library_.note(g, entry, second, content);
    return false;
  }
  for (const int *k = index_.begin(g); k != index_.end(g) && going(); k++)
    decide_pair(*k, entry, e.facts(), second);
  return true;
}

// A pair of project mode from what the walks saw of its files: the facts
// decide what they can, the bytes of two regular files of one size are
// read, and diff decides the rest.  With diff's options sizes decide
// nothing: the two files are read, and diff decides only when their bytes
// differ but not their white-space-free keys.  diff would block reading a
// FIFO or a device: a pair with one is never read, and identical only as
// one special file on both sides.
void Search::decide_pair(int k, int e, const platform::FileFacts &seen, const std::string &second) {
  const platform::FileFacts &first = firstFacts_[k];
  platform::Bytes b;
  bool decided = platform::bytes_by_facts(seen, first, &b);
  if (decided && b == platform::BYTES_SPECIAL) queue_.add(k, e, second, first_path(k), true);
  else if (decided && b == platform::BYTES_UNKNOWN) queue_.add(k, e, second, first_path(k), false);
  else if (decided && (bytesDecide || b == platform::BYTES_SAME))
    queue_.decided(k, e, b == platform::BYTES_SAME);
  else queue_.read(k, e, second, first_path(k), seen.size, first.size);
}

// ---- Library mode's pairs ----

// Once the walk is over: the keys, then each record's pairs in table order;
// the list follows record by record.
bool Search::decide_library() {
  auto path = [this](int k) { return first_path(k); };
  if (!library_.key(index_, path, width(), [this] { return pace(); })) return false;
  std::vector<int> renamed;
  for (int k = 0; k < fiAryCount() && going(); k++) {
    if (!hand_on_record(k, &renamed)) return false;
    early_.done_before(k + 1);
    list_final();
  }
  return going();
}

// Record k's pairs: its copies of the same name in the order the walk met
// them, then its renamed copies likewise, identical under any option of
// diff since their bytes are equal.  False when the search must stop.
bool Search::hand_on_record(int k, std::vector<int> *renamed) {
  int g = index_.group_of_record(k);
  for (int e : library_.entries(g)) {
    if (progress_.check_due() && !events()) return false;
    hand_on(k, e);
  }
  if (!byContent) return true;
  library_.renamed_copies(k, g, renamed);
  for (int e : *renamed) {
    if (progress_.check_due() && !events()) return false;
    queue_.decided(k, e, true);
  }
  return true;
}

void Search::hand_on(int k, int e) {
  ContentKeys::Outcome o = library_.decide(k, e);
  if (o == ContentKeys::SAME || o == ContentKeys::DIFFER)
    queue_.decided(k, e, o == ContentKeys::SAME);
  else if (o == ContentKeys::CHANGED)
    queue_.decided(k, e, false, library_.changed_why(k, e));
  else  // diff decides, as for any pair that is not two regular files
    queue_.add(k, e, found_.entries.path(e), first_path(k), o == ContentKeys::OTHER);
}

// With only differences listed an identical copy is counted and not kept:
// every copy of the table is then listed.
void Search::record(int k, int e, int status, const std::string &trouble) {
  progress_.compared++;
  if (status == 0 && onlydiff) return;
  fiAry[k].AddFound(e, status == 0, status == 2 ? trouble.c_str() : 0);
}

// ---- The result list ----

// Lists what is final, for a sink that takes lines early.
void Search::list_final() {
  if (sink_->streams()) list_records(early_.final_end(fiAry, queue_.least_record()));
}

// Room in the row maps for the lines of every record not yet listed, made
// at once: no copy of the maps while the listing goes, which would hold
// the events up.
void Search::reserve_lines() {
  if (!sink_->keeps()) return;
  size_t n = FileLine.size();
  for (int i = listed_; i < fiAryCount(); i++)
    n += fiAry[i].foundCount > 0 ? fiAry[i].foundCount : !onlydiff;
  FileLine.reserve(n);
  FoundLine.reserve(n);
}

// Lists the records not yet listed before record end, a burst for the sink.
void Search::list_records(int end) {
  int from = listed_;
  for (; listed_ < end && !stopped_; listed_++) {
    list_record(listed_);
    if (!sink_->keeps()) fiAry[listed_].drop_copies();
  }
  if (listed_ > from) sink_->flush();
}

void Search::list_record(int i) {
  const FileInfo &r = fiAry[i];
  head_of(i, &head_);  // the same in each of its lines
  if (r.foundCount == 0) {
    if (!onlydiff) add_line(i, -1);
    return;
  }
  for (int j = 0; j < r.foundCount && !stopped_; j++) add_line(i, j);
}

// Hands a line of the result to the sink and maps it to record i, copy j;
// events run meanwhile, however long the list.
void Search::add_line(int i, int j) {
  if (progress_.check_due() && !events()) return;
  ListedLine what = line_of(i, j, head_, &line_);
  sink_->line(line_.c_str(), line_.size(), what);
  if (!sink_->keeps()) return;
  FileLine.push_back(i);
  FoundLine.push_back(j);
}

// The record's part of its lines: the first prefix, its relative prefix
// and its name, as shown.
void Search::head_of(int i, std::string *out) const {
  out->assign(projmode ? "PROG-1/" : "PROG/");
  *out += fiAry[i].shownRel;
  *out += fiAry[i].shownName;
}

// The text of the line of record i, copy j (-1: the record alone), whole
// however long: the list cuts what it shows, the report does not; head is
// the record's part.  A pair not compared is light red, RGB 255, 170, 170,
// given as FLTK's 0xRRGGBB00 colour number.
ListedLine Search::line_of(int i, int j, const std::string &head, std::string *out) const {
  static const char *const codes[] = {"@B50", "", "@B3", "@B4289374720"};
  static const char *const words[] = {" non presente", " copia di ", " differente da ",
                                      " non confrontabile con "};
  const FileInfo &r = fiAry[i];
  ListedLine what{ListedLine::MISSING, i, j, j < 0 ? 0 : r.trouble(j)};
  if (j >= 0) what.kind = what.trouble ? ListedLine::NOT_COMPARED
                          : r.foundSame(j) ? ListedLine::SAME : ListedLine::DIFFERS;
  out->assign(codes[what.kind]);
  *out += head;
  *out += words[what.kind];
  if (j < 0) return what;
  *out += projmode ? "PROG-2/" : "LIBR/";
  *out += r.foundShownRel(j);
  *out += r.foundShownName(j);
  return what;
}

bool Search::line_text(long n, std::string *out) const {
  if (n <= 0 || n > lines()) return false;
  std::string head;
  head_of(FileLine[n], &head);
  line_of(FileLine[n], FoundLine[n], head, out);
  return true;
}

// ---- Opening a comparison ----

bool Search::pair_of_line(long n, std::string *left, std::string *right, std::string *title,
                          std::string *message) const {
  char buf[2048];
  if (fiAry.empty() || n <= 0 || n > lines()) return false;
  const FileInfo &r = fiAry[FileLine[n]];
  int j = FoundLine[n];
  if (j >= r.foundCount) return false;
  if (j < 0) {
    snprintf(buf, sizeof buf, "%s%s %s", r.shownRel, r.shownName, "non presente");
    *message = buf;
    return false;
  }
  if (r.trouble(j)) {  // nothing to show side by side: why, instead
    *message = r.trouble(j);
    return false;
  }
  *left = first_path(FileLine[n]);
  *right = std::string(r.foundDir(j)) + "/" + r.foundName(j);
  if (projmode)
    snprintf(buf, sizeof buf, "%s-1/%s%s -vs- %s-2/%s%s", "PROG", r.shownRel, r.shownName, "PROG",
             r.foundShownRel(j), r.foundShownName(j));
  else
    snprintf(buf, sizeof buf, "%s/%s%s -vs- %s/%s%s", "PROG", r.shownRel, r.shownName, "LIBR",
             r.foundShownRel(j), r.foundShownName(j));
  *title = buf;
  return true;
}
